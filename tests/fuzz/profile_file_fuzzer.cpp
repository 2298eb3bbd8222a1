// The profile file reader on arbitrary bytes: it either refuses the text with a reason or
// gives records that write as plain ASCII and read back as the same records. A name that
// held malformed UTF-8 is repaired on the first write; from then on writing is stable, so
// a backup that goes to the cloud and back never drifts.
//
// The same bytes then go through the profile's own load from its data folder: a profile
// that reads replaces the list; one that does not leaves the list as it was and is set
// aside whole, byte for byte, so the next save cannot destroy it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "src/books/book_progress.h"
#include "src/books/player_profile.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t length = b < 0x80             ? 1
                    : (b & 0xE0) == 0xC0 ? 2
                    : (b & 0xF0) == 0xE0 ? 3
                    : (b & 0xF8) == 0xF0 ? 4
                                         : 0;
    if (length == 0 || i + length > s.size()) return false;
    uint32_t cp = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    const uint32_t min = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

bool SameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // Only text that was valid UTF-8 has to come back byte for byte.
  if (a && !ValidUtf8(*a)) return b.has_value();
  return a == b;
}

namespace fs = std::filesystem;

fs::path& DataDir() {
  static fs::path dir;
  return dir;
}

hikaya::PlayerProfile*& Profile() {
  static hikaya::PlayerProfile* profile = nullptr;
  return profile;
}

// What the profile held before each load: a refused file must leave exactly this.
const std::vector<hikaya::BookProgress>& Before() {
  static const std::vector<hikaya::BookProgress> before{{"Kept", 24, 3, 5, "English", 2}};
  return before;
}

void LoadThroughTheProfile(std::string_view text,
                           const std::optional<std::vector<hikaya::BookProgress>>& records) {
  hikaya::PlayerProfile* profile = Profile();
  const std::string path = profile->filePath();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);  // no flush to disk: speed
    file.write(text.data(), std::streamsize(text.size()));
    FUZZ_CHECK(file.good(), "the fuzz input is written as a profile file");
  }
  profile->bookProgress = Before();
  hikaya::PlayerProfile::setModified(false);
  profile->LoadProfile();

  if (records) {
    FUZZ_CHECK(profile->bookProgress == *records, "a readable file replaces the list");
    FUZZ_CHECK(hikaya::PlayerProfile::Modified(), "a load counts as a change");
  } else {
    FUZZ_CHECK(profile->bookProgress == Before(), "an unreadable file leaves the list as it was");
    FUZZ_CHECK(!hikaya::PlayerProfile::Modified(), "an unreadable file is no change");
    FUZZ_CHECK(!fs::exists(path), "an unreadable file does not stay where the next save goes");
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(DataDir())) {
      if (entry.path().filename().string().find(".corrupt-") == std::string::npos) continue;
      ++aside;
      FUZZ_CHECK(engine::FileIO::ReadFile(entry.path().string()) == std::string(text),
                 "the file set aside holds the bytes that were there");
    }
    FUZZ_CHECK(aside == 1, "an unreadable file is set aside once");
  }
  for (const auto& entry : fs::directory_iterator(DataDir())) fs::remove(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Debug::SetTerminalEnabled(false);
  std::string pattern = (fs::temp_directory_path() / "hikaya-profile-fuzz.XXXXXX").string();
  FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr, "a scratch data folder");
  DataDir() = pattern;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(DataDir(), ignored);
  });
  engine::Paths::SetDataDirOverride(DataDir().string());
  engine::Engine::Init();
  engine::Time::SetClock(std::make_unique<engine::ManualClock>());
  engine::SettingsStore::Get().SetString(hikaya::PlayerProfile::kPlayerIdKey, "fuzz-player");
  hikaya::PlayerProfile::hooks().ratingUpload = [] {};  // nothing pending, no database
  Profile() = engine::SceneObject::Create("Profile")->AddComponent<hikaya::PlayerProfile>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using hikaya::ProfileFile;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto records = ProfileFile::Read(text, &error);
  LoadThroughTheProfile(text, records);
  if (!records) {
    FUZZ_CHECK(!error.empty(), "a refused profile says why");
    return 0;
  }

  const std::string written = ProfileFile::Write(*records);
  for (char c : written) FUZZ_CHECK(c >= 32 && c <= 126, "the profile file is printable ASCII");

  error.clear();
  const auto again = ProfileFile::Read(written, &error);
  FUZZ_CHECK(again.has_value(), "what the writer wrote reads back");
  FUZZ_CHECK(again->size() == records->size(), "every record comes back");
  for (size_t i = 0; i < records->size(); ++i) {
    const auto& a = (*records)[i];
    const auto& b = (*again)[i];
    FUZZ_CHECK(a.pageCount == b.pageCount && a.currentPage == b.currentPage &&
                   a.readPageCount == b.readPageCount && a.reviewStars == b.reviewStars,
               "the numbers come back unchanged");
    FUZZ_CHECK(SameText(a.name, b.name) && SameText(a.language, b.language), "the texts come back unchanged");
  }
  FUZZ_CHECK(ProfileFile::Write(*again) == written, "writing what was read back gives the same bytes");
  return 0;
}
