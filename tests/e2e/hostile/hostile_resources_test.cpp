// Hostile and broken input against the built binary: damaged scenes, catalogues, tables,
// fonts and pages in the resource folder; damaged profiles and settings in the data
// folder; bad scripts and command lines. Every case ends with a message that says what is
// wrong, the exit code a caller can act on, and a data folder changed only as stated.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/file_io.h"
#include "engine/platform/settings_store.h"
#include "tests/e2e/hikaya_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunHikaya;

std::string Read(const fs::path& path) { return engine::FileIO::ReadFile(path.string()).value_or(""); }

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The built resource folder seen through links, with the files a case replaces made real:
// each case pays for the files it breaks, not for thirty megabytes of pages.
class Resources {
 public:
  explicit Resources(const fs::path& root) : root_(root), base_(testing_support::BuiltResources()) {
    fs::create_directories(root_);
    for (const auto& e : fs::directory_iterator(base_))
      fs::create_symlink(e.path(), root_ / e.path().filename());
  }
  // The built file's text, to be changed by the case.
  std::string Original(const std::string& relative) const { return Read(base_ / relative); }
  void Replace(const std::string& relative, const std::string& bytes) {
    fs::path at = root_;
    fs::path from = base_;
    const fs::path rel(relative);
    for (auto part = rel.begin(); part != rel.end(); ++part) {
      at /= *part;
      from /= *part;
      if (std::next(part) == rel.end()) break;
      if (fs::is_symlink(at)) {  // make the folder real, its entries links
        fs::remove(at);
        fs::create_directory(at);
        for (const auto& e : fs::directory_iterator(from))
          fs::create_symlink(e.path(), at / e.path().filename());
      }
    }
    fs::remove(at);
    Write(at, bytes);
  }
  std::string str() const { return root_.string(); }

 private:
  fs::path root_;
  fs::path base_;
};

// Name and bytes of every file under the data folder.
std::map<std::string, std::string> Snapshot(const fs::path& data) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  if (!fs::is_directory(data, ec)) return files;
  for (const auto& e : fs::recursive_directory_iterator(data))
    if (e.is_regular_file()) files[fs::relative(e.path(), data).string()] = Read(e.path());
  return files;
}

std::string FirstMatchReplaced(const std::string& text, const std::string& pattern, const std::string& with) {
  return std::regex_replace(text, std::regex(pattern), with, std::regex_constants::format_first_only);
}

constexpr const char* kScenes[] = {"Scenes/MainScene-Landscape.json", "Scenes/MainScene-Portrait.json"};
const std::string kBooks = "Books.json";
const std::string kProfile = "kid.json";  // the player id the cases store before the run
const std::string kChild =
    R"([{"name":"The Little Red Kite","pageCount":16,"currentPage":5,"readPageCount":7,"language":"English","reviewStars":3}])";

struct Case {
  using Prepare = std::function<void(Resources&, const fs::path& data)>;
  using Check = std::function<void(const fs::path& data)>;
  Case(const char* name, Prepare prepare, std::vector<std::string> args, std::string script, int exitCode,
       std::vector<std::string> messages, std::set<std::string> mayChange,
       std::vector<std::string> notOnStderr = {"AddressSanitizer", "runtime error"}, Check check = {},
       rlim_t fileSizeLimit = 0)
      : name(name),
        prepare(std::move(prepare)),
        args(std::move(args)),
        script(std::move(script)),
        exitCode(exitCode),
        messages(std::move(messages)),
        mayChange(std::move(mayChange)),
        notOnStderr(std::move(notOnStderr)),
        check(std::move(check)),
        fileSizeLimit(fileSizeLimit) {}

  const char* name;
  // Breaks the resources and the data folder before the run.
  std::function<void(Resources&, const fs::path& data)> prepare;
  std::vector<std::string> args;  // besides --headless, --data-dir and --resources
  std::string script;             // run with --script when not empty
  int exitCode;
  std::vector<std::string> messages;  // each must be on standard error
  // Data-folder files that may change, appear or go; the log and the settings always may.
  std::set<std::string> mayChange;
  std::vector<std::string> notOnStderr;
  Check check;  // anything else the case must hold afterwards
  // Bytes the program may write into any one file (0: no limit). A write past it fails
  // with EFBIG as a write to a full disk fails with ENOSPC: the disk fills up for the run.
  rlim_t fileSizeLimit;
};

// Every scene a headless start may pick, broken the same way.
std::function<void(Resources&, const fs::path&)> BreakScenes(std::function<std::string(std::string)> how) {
  return [how](Resources& r, const fs::path&) {
    for (const char* scene : kScenes) r.Replace(scene, how(r.Original(scene)));
  };
}

std::function<void(Resources&, const fs::path&)> Catalogue(const std::string& text) {
  return [text](Resources& r, const fs::path&) { r.Replace(kBooks, text); };
}

// The page folder of the first English book of the first category, whose cover the shelf
// shows when that category is opened.
std::string FirstShelfBookFolder(const Resources& r) {
  rapidjson::Document doc;
  doc.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag>(r.Original(kBooks).c_str());
  if (doc.HasParseError()) return {};
  for (const auto& book : doc["fields"]["books"].GetArray())
    if (std::string(book["Language"].GetString()) == "English" && book["seriesIndex"].GetInt() == 1)
      return std::string("english/series1/") + book["ResourceName"].GetString();
  return {};
}

std::string WithEntry(const Resources& r, const std::string& entry) {
  return FirstMatchReplaced(r.Original(kBooks), R"(\"books\": *\[)", "\"books\": [" + entry + ",");
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Scenes ---------------------------------------------------------------------------
      {"SceneNumberBeyondAFloat",
       BreakScenes([](std::string s) {
         return FirstMatchReplaced(s, R"(\"anchorMin\": *\[[^\]]*\])", R"("anchorMin": [-1e39, 0])");
       }),
       {"--frames", "30"},
       "",
       1,
       {"hikaya: Hikaya cannot start: Scenes/MainScene-Landscape.json: object ",
        "-1e39 is beyond the range of a float"},
       {}},
      {"SceneUnknownComponent",
       BreakScenes([](std::string s) {
         return FirstMatchReplaced(s, R"(\{\"kind\": *\"RawImage\")", R"({"kind": "RawImagine")");
       }),
       {"--frames", "30"},
       "",
       1,
       {"hikaya: Hikaya cannot start: ", "unknown component kind \"RawImagine\""},
       {}},
      {"SceneWrongType",
       BreakScenes([](std::string s) {
         return FirstMatchReplaced(s, R"(\"anchorMin\": *\[[^\]]*\])", R"("anchorMin": "bottom left")");
       }),
       {"--frames", "30"},
       "",
       1,
       {"hikaya: Hikaya cannot start: ", "expected vec2 as [x, y], not \"bottom left\""},
       {}},
      {"SceneTruncated",
       BreakScenes([](std::string s) { return s.substr(0, s.size() / 2); }),
       {"--frames", "30"},
       "",
       1,
       {"hikaya: Hikaya cannot start: Scenes/MainScene-Landscape.json:"},
       {}},
      {"FirstSceneMissing",
       [](Resources& r, const fs::path&) {
         r.Replace("Scenes/Start.json", "");
         fs::remove(fs::path(r.str()) / "Scenes/Start.json");
       },
       {"--frames", "30"},
       "",
       1,
       {"hikaya: Hikaya cannot start: Scene \"Start\": no Scenes/Start.json"},
       {}},

      // The catalogue -------------------------------------------------------------------------
      {"CatalogueEntryWithAnUnknownLanguage",
       [](Resources& r, const fs::path&) {
         r.Replace(kBooks, WithEntry(r, R"({"Name": "Qapla", "pagesCount": 16, "seriesIndex": 1,
                                            "ResourceName": "RedKite", "Language": "Klingon"})"));
       },
       {"--frames", "30"},
       "",
       0,
       {"Books.json: book 0 \"Qapla\": field \"Language\": \"Klingon\" is not a value of Languages; the book "
        "is left out"},
       {},
       {"the catalogue has no books", "AddressSanitizer"}},
      {"CatalogueEntryClimbingOutOfTheResources",
       [](Resources& r, const fs::path&) {
         r.Replace(kBooks, WithEntry(r, R"({"Name": "Away", "pagesCount": 4, "seriesIndex": 1,
                                            "ResourceName": "../../etc", "Language": "English"})"));
       },
       {"--frames", "30"},
       "",
       0,
       {"field \"ResourceName\": \"../../etc\" is not one folder name"},
       {}},
      {"CatalogueDuplicateName",
       [](Resources& r, const fs::path&) {
         // The second book takes the first one's name.
         const std::string text = r.Original(kBooks);
         std::smatch first;
         ASSERT_TRUE(std::regex_search(text, first, std::regex(R"(\"Name\": *(\"[^\"]*\"))")));
         const size_t after = size_t(first.position(0) + first.length(0));
         r.Replace(kBooks,
                   text.substr(0, after) + FirstMatchReplaced(text.substr(after), R"(\"Name\": *\"[^\"]*\")",
                                                              "\"Name\": " + first[1].str()));
       },
       {"--frames", "30"},
       "",
       0,
       {"book 1 \"", "\": field \"Name\": another book is already called \""},
       {}},
      {"CatalogueStartingWithANulByte",
       Catalogue(std::string("\0{\"kind\": \"BooksCollection\"}", 29)),
       {"--frames", "30"},
       "",
       0,
       {"Books.json:1:1: a NUL byte: this is not a text file, or it was damaged"},
       {}},

      // Other data assets, fonts and pages ----------------------------------------------------------
      // The main scene wires its language buttons to the table: without it the scene
      // cannot be built, and the table's own fault is said first.
      {"LocalizationTableTruncated",
       [](Resources& r, const fs::path&) {
         const std::string t = r.Original("Localization.json");
         r.Replace("Localization.json", t.substr(0, t.size() / 3));
       },
       {"--frames", "30"},
       "",
       1,
       {"Resources: Localization.json:", "hikaya: Hikaya cannot start: "},
       {}},
      {"FontThatIsNoFont",
       [](Resources& r, const fs::path&) { r.Replace("Fonts/DejaVuSans.ttf", "not a font at all"); },
       {"--frames", "30"},
       "",
       0,
       {"Font: cannot read ", "Fonts/DejaVuSans.ttf: "},
       {}},
      {"BookFolderMissing",  // opened all the same: its pages are blank
       [](Resources& r, const fs::path&) {
         r.Replace("english/series1/RedKite", "");
         fs::remove(fs::path(r.str()) / "english/series1/RedKite");
       },
       {"--reader", "RedKite"},
       "wait 60\nkey right\nwait 90\nkey escape\nwait 30\nquit\n",
       0,
       {"Books.json: book ",
        " \"The Little Red Kite\": its folder english/series1/RedKite is not in the resource "
        "folder; its pages show blank"},
       {kProfile}},
      {"CoverThatIsNoPicture",  // shown on the shelf of the first category
       [](Resources& r, const fs::path&) {
         const std::string folder = FirstShelfBookFolder(r);
         ASSERT_FALSE(folder.empty());
         r.Replace(folder + "/1_Page_00.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage");
       },
       {},
       "wait 120\ntap 250 325\nwait 60\n",
       0,
       {"not a PNG or JPEG image", "/1_Page_00.png"},
       {}},

      // The data folder ------------------------------------------------------------------------------
      {"ProfileThatIsBrokenText",
       [](Resources&, const fs::path& data) { Write(data / kProfile, "{broken"); },
       {"--frames", "30"},
       "",
       0,
       {"Missing a name for object member"},
       {kProfile, kProfile + ".corrupt-*"},
       {"must be an array", "AddressSanitizer"}},
      {"ProfileWithANulByte",
       [](Resources&, const fs::path& data) { Write(data / kProfile, std::string("[\0]", 3)); },
       {"--frames", "30"},
       "",
       0,
       {"a NUL byte: this is not a text file, or it was damaged"},
       {kProfile, kProfile + ".corrupt-*"}},
      {"SettingsOfAnotherProgram",
       [](Resources&, const fs::path& data) {
         // Readable by SQLite, but its table is not a settings store's.
         fs::remove(data / engine::SettingsStore::kFileName);
         sqlite3* db = nullptr;
         sqlite3_open((data / engine::SettingsStore::kFileName).string().c_str(), &db);
         sqlite3_exec(
             db, "CREATE TABLE settings (k TEXT, v TEXT); INSERT INTO settings VALUES ('PlayerId', 'kid')",
             nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       {"--frames", "30"},
       "",
       0,
       {"is unreadable (the settings table has the columns (k, v), not (key primary key not null, value)); "
        "moved it to "},
       {"*.json"}},
      {"SettingsThatAreNoDatabase",
       [](Resources&, const fs::path& data) {
         Write(data / engine::SettingsStore::kFileName, "{\"PlayerId\": 1}");
       },
       {"--frames", "30"},
       "",
       0,
       {"is unreadable (", "and started a fresh store"},
       {"*.json"}},
      {"DiskFullWhenSaving",  // the book is left and the program quits: two saves, both refused
       nullptr,
       {"--reader", "RedKite"},
       "wait 60\nkey right\nwait 90\nkey escape\nwait 60\nquit\n",
       0,
       {"PROFILE: cannot save the profile: cannot write ", "kid.json: File too large",
        "the profile could not be written when leaving the reader",
        "the profile could not be written when quitting"},
       {},  // the profile saved before the disk filled up stays as it was, and no temporary file
       {"AddressSanitizer", "runtime error"},
       {},
       64},
      {"DataFolderThatIsAFile",
       [](Resources&, const fs::path& data) {
         fs::remove_all(data);
         Write(data, "a file where the data folder should be");
       },
       {"--frames", "30"},
       "",
       0,
       {"is a file, not a folder"},
       {},
       {"Load Profile not found", "AddressSanitizer"},
       [](const fs::path& data) { EXPECT_EQ(Read(data), "a file where the data folder should be"); }},

      // Scripts and the command line: refused before anything starts, so the data folder is
      // untouched, the log included.
      {"ScriptWithInfiniteCoordinates",
       nullptr,
       {},
       "wait 2\ndrag 1130 740 inf -inf 20\n",
       1,
       {"hikaya: ", ":2: 'inf' is not a finite number"},
       {"-"}},
      {"ScriptWithAnUnknownKey", nullptr, {}, "key escpe\n", 1, {":1: unknown key 'escpe'"}, {"-"}},
      {"ScriptWithNaN", nullptr, {}, "tap nan 10\n", 1, {":1: 'nan' is not a finite number"}, {"-"}},
      {"CommandLineUnknownOption", nullptr, {"--fullscreen"}, "", 2, {"hikaya: "}, {"-"}},
      {"CommandLineBadSize", nullptr, {"--size", "0x-5"}, "", 2, {"hikaya: "}, {"-"}},
  };
  return cases;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HostileInput : public ::testing::TestWithParam<Case> {};

bool Allowed(const std::set<std::string>& mayChange, const std::string& file) {
  if (file.rfind("hikaya.log", 0) == 0 || file.rfind(engine::SettingsStore::kFileName, 0) == 0) return true;
  for (const std::string& pattern : mayChange) {
    if (pattern == file) return true;
    // "*.json": a file that appears with that ending (a new player's profile).
    if (pattern.size() > 1 && pattern[0] == '*' && file.size() >= pattern.size() - 1 &&
        file.compare(file.size() - (pattern.size() - 1), std::string::npos, pattern, 1) == 0)
      return true;
    if (!pattern.empty() && pattern.back() == '*' &&
        file.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0)
      return true;
  }
  return false;
}

TEST_P(HostileInput, EndsWithAClearMessageTheRightCodeAndTheDataFolderAsStated) {
  const Case& c = GetParam();
  testing_support::ScratchDir dir("hostile");
  Resources resources(dir.path() / "resources");
  const fs::path data = dir.path() / "data";
  const bool untouched = c.mayChange.count("-") > 0;
  if (!untouched) {
    // A child who has read a book: the profile a broken start must not lose.
    engine::SettingsStore seed;
    ASSERT_TRUE(seed.Open((data / engine::SettingsStore::kFileName).string()));
    seed.SetString("PlayerId", "kid");
    ASSERT_TRUE(seed.Save());
    seed.Close();
    Write(data / kProfile, kChild);
  }
  if (c.prepare) c.prepare(resources, data);
  const auto before = Snapshot(data);

  std::vector<std::string> args = {"--headless", "--data-dir", data.string(), "--resources", resources.str()};
  args.insert(args.end(), c.args.begin(), c.args.end());
  if (!c.script.empty()) {
    const fs::path script = dir.path() / "run.script";
    Write(script, c.script);
    args.push_back("--script");
    args.push_back(script.string());
  }
  // The limit and the signal's disposition are inherited by the child; the test itself
  // writes no file while it runs.
  rlimit unlimited{};
  getrlimit(RLIMIT_FSIZE, &unlimited);
  if (c.fileSizeLimit) {
    const rlimit limited{c.fileSizeLimit, unlimited.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of killing
  }
  const auto run = RunHikaya(args);
  if (c.fileSizeLimit) {
    setrlimit(RLIMIT_FSIZE, &unlimited);
    signal(SIGXFSZ, SIG_DFL);
  }
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err.substr(0, 4000);
  for (const std::string& m : c.messages)
    EXPECT_NE(run.err.find(m), std::string::npos) << m << "\n" << run.err.substr(0, 4000);
  for (const std::string& m : c.notOnStderr) EXPECT_EQ(run.err.find(m), std::string::npos) << m;

  if (c.check) c.check(data);
  const auto after = Snapshot(data);
  if (untouched) {
    EXPECT_EQ(after, before) << "refused before anything started";
    return;
  }
  for (const auto& [file, bytes] : before)
    if (!Allowed(c.mayChange, file)) {
      auto it = after.find(file);
      EXPECT_TRUE(it != after.end() && it->second == bytes) << file << " changed or went";
    }
  for (const auto& [file, bytes] : after) {
    if (!before.count(file)) {
      EXPECT_TRUE(Allowed(c.mayChange, file)) << file << " appeared";
    }
    // The log stays one entry a line, whatever the messages held.
    if (file.rfind("hikaya.log", 0) == 0) {
      EXPECT_EQ(bytes.find('\0'), std::string::npos) << file;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInput, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
