// The shipped scene and catalogue files, mutated: every input is read both as a scene and as
// the "Books" catalogue.
//
// As a scene it is refused with a message and leaves no object behind, or it loads, and
// then every rectangle it lays out is finite and the scene dump is valid JSON. As a
// catalogue, every book that loads passes the entry checks (a name no other book has, 1 to
// 999 pages, a ResourceName that is one folder name), so its page paths stay inside the
// resource folder.
//
// The seeds are the real files (run-fuzzers copies the generated ones of a build tree); the mutator
// below knows JSON: it changes one value of a parsed file into a neighbour that has broken
// the program before (a number beyond a float, a negative or huge count, a path that
// climbs, a value of another kind, a member gone), so most mutants stay parseable and reach
// the layout and the checks instead of the parser's first error.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/automation/scene_dump.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/reflect/data_file.h"
#include "engine/reflect/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "src/books/books_collection.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

namespace fs = std::filesystem;

fs::path& ResourceDir() {
  static fs::path dir;
  return dir;
}

// The holder the scene's objects hang under: inactive, so no component wakes up and starts
// sign-ins or sounds; layout is computed all the same.
engine::SceneObject*& Holder() {
  static engine::SceneObject* holder = nullptr;
  return holder;
}

void CheckAsScene(std::string_view text) {
  std::string error;
  const auto roots = engine::DataFile::LoadObjects(text, "fuzz.json", Holder()->transform(), &error);
  if (roots.empty()) {  // refused, or a scene of no objects
    FUZZ_CHECK(Holder()->children().empty(), "a refused scene leaves nothing behind");
    return;
  }
  FUZZ_CHECK(error.empty(), "a loaded scene has no error");
  for (engine::SceneObject* o : engine::Engine::Get().AllSceneObjects()) {
    auto* rt = dynamic_cast<engine::RectTransform*>(o->transform());
    if (!rt) continue;
    const engine::Rect r = rt->rect();
    FUZZ_CHECK(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height),
               "a laid-out rectangle is finite");
  }
  const std::string dump = engine::DumpSceneJson(800);
  rapidjson::Document parsed;
  parsed.Parse<rapidjson::kParseValidateEncodingFlag>(dump.c_str(), dump.size());
  FUZZ_CHECK(!parsed.HasParseError(), "the scene dump is valid JSON");
  while (!Holder()->children().empty()) engine::Object::DestroyImmediate(Holder()->children().back().get());
}

void CheckAsCatalogue(std::string_view text) {
  {
    std::ofstream file(ResourceDir() / "Books.json", std::ios::binary | std::ios::trunc);
    file.write(text.data(), std::streamsize(text.size()));
  }
  hikaya::BooksCollection* catalogue = hikaya::BooksCollection::Instance();
  if (!catalogue) return;
  std::set<std::string> names;
  for (const hikaya::BookItem& book : catalogue->books) {
    FUZZ_CHECK(!book.Name.empty() && names.insert(book.Name).second, "book names are unique and not empty");
    FUZZ_CHECK(book.pagesCount >= 1 && book.pagesCount <= 999, "a book has 1 to 999 pages");
    FUZZ_CHECK(hikaya::BooksCollection::IsFolderName(book.ResourceName),
               "a book's folder is one folder name");
    FUZZ_CHECK(engine::Resources::IsSafePath(book.PagePath(book.pagesCount - 1)), "page paths stay inside");
  }
  engine::Object::DestroyImmediate(catalogue);
}

// Mutation -------------------------------------------------------------------------------------

using Json = rapidjson::Value;

void Collect(Json& v, std::vector<Json*>& out) {
  out.push_back(&v);
  if (v.IsObject())
    for (auto& m : v.GetObject()) Collect(m.value, out);
  else if (v.IsArray())
    for (auto& e : v.GetArray()) Collect(e, out);
}

void MutateValue(Json& v, rapidjson::Document::AllocatorType& a, std::mt19937& rng) {
  static const double kNumbers[] = {-1e39, 1e39, 3.5e38,       -3.5e38,      1e300,         0,   -1,   -5,
                                    16.5,  1e10, 2147483647.0, 2147483648.0, -2147483649.0, 999, 1000, 1e-45};
  static const char* kTexts[] = {"..",  "../../etc", "/etc",       "a/b",           "",
                                 ".",   "Klingon",   "Arabic",     "English",       "\\",
                                 "#FF", "#GGGGGG",   "RawImagine", "RectTransform", "Canvas"};
  switch (rng() % 8) {
    case 0:
    case 1:
      v.SetDouble(kNumbers[rng() % std::size(kNumbers)]);
      break;
    case 2:
      v.SetInt(int(rng() % 2000) - 1000);
      break;
    case 3:
      v.SetString(kTexts[rng() % std::size(kTexts)], a);
      break;
    case 4:
      v.SetNull();
      break;
    case 5:
      if (v.IsObject() && v.MemberCount() > 0) {
        v.RemoveMember(v.MemberBegin() + int(rng() % v.MemberCount()));
      } else if (v.IsArray() && !v.Empty()) {
        v.Erase(v.Begin() + int(rng() % v.Size()));
      }
      break;
    case 6:
      if (v.IsArray() && !v.Empty()) {  // a duplicate element: duplicate names, ids, books
        Json copy(v[rapidjson::SizeType(rng() % v.Size())], a);
        v.PushBack(copy, a);
      } else {
        v.SetArray();
        v.PushBack(Json(-1e39), a).PushBack(Json(0), a);
      }
      break;
    default:
      v.SetBool(rng() % 2 == 0);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Debug::SetTerminalEnabled(false);
  std::string pattern = (fs::temp_directory_path() / "hikaya-data-file-fuzz.XXXXXX").string();
  FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr, "a scratch resource folder");
  ResourceDir() = pattern;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(ResourceDir(), ignored);
  });
  // The built resources (templates, fonts, tables) seen through links; only the catalogue
  // is the fuzzer's own file.
  std::error_code ec;
  const fs::path shipped =
      fs::is_directory(HIKAYA_BUILD_RESOURCES, ec) ? HIKAYA_BUILD_RESOURCES : HIKAYA_SOURCE_RESOURCES;
  for (const auto& entry : fs::directory_iterator(shipped, ec))
    if (entry.path().filename() != "Books.json")
      fs::create_symlink(entry.path(), ResourceDir() / entry.path().filename(), ec);
  engine::Paths::SetResourcesOverride(ResourceDir().string());
  engine::Paths::SetDataDirOverride((ResourceDir() / "data").string());
  engine::Engine::Init();
  engine::Time::SetClock(std::make_unique<engine::ManualClock>());
  engine::InstallDataFileLoading();
  engine::Canvas::SetScreenSize({1280, 800});
  Holder() = engine::SceneObject::Create("Holder");
  Holder()->SetActive(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckAsScene(text);
  CheckAsCatalogue(text);
  // Templates the scene loaded and the catalogue go, so every input starts from the same
  // state and memory stays flat.
  engine::Resources::UnloadUnusedAssets();
  engine::Resources::ClearCache();
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::mt19937 rng(seed);
  rapidjson::Document doc;
  doc.Parse<rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag>(
      reinterpret_cast<const char*>(data), size);
  if (doc.HasParseError() || rng() % 4 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  std::vector<Json*> values;
  Collect(doc, values);
  const int changes = 1 + int(rng() % 3);
  for (int i = 0; i < changes; ++i) {
    Json* v = values[rng() % values.size()];
    if (v == &doc && values.size() > 1) continue;
    MutateValue(*v, doc.GetAllocator(), rng);
    values.clear();
    Collect(doc, values);
  }
  rapidjson::StringBuffer out;
  rapidjson::Writer<rapidjson::StringBuffer> writer(out);
  doc.Accept(writer);
  if (out.GetSize() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, out.GetString(), out.GetSize());
  return out.GetSize();
}
