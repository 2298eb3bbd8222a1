/*
 * Turns the book catalogue asset into a list of books and keeps one shared instance of it.
 * ReadCatalogue is registered during static initialisation as the reader for BooksCollection, so a
 * load started by Instance can fill `books` through it. Each entry passes through ReadEntry, which
 * converts it and checks it against the names accepted so far, before it is appended in file
 * order. Sort is a separate step that loading does not call.
 */
#include "src/books/books_collection.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "engine/platform/json.h"
#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/reflect/data_file.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"
#include "src/util/utiles.h"

namespace hikaya {

// ReadEntry converts entries through this table, so the strings are the file's keys: changing one
// here changes what the catalogue file must contain.
HIKAYA_REFLECT_RECORD(BookItem) {
  kind.field("Name", &BookItem::Name)
      .field("pagesCount", &BookItem::pagesCount)
      .field("seriesIndex", &BookItem::seriesIndex)
      .field("bookIndex", &BookItem::bookIndex)
      .field("ResourceName", &BookItem::ResourceName)
      .field("Language", &BookItem::Language);
}

HIKAYA_REFLECT(BooksCollection, engine::Object) { kind.field("books", &BooksCollection::books); }

namespace {

// One bad entry used to hide every book ("the catalogue has no books" and an empty
// shelf); now each entry is taken on its own and a bad one is left out with an error that
// names it and its field.
bool ReadCatalogue(engine::Object* asset, const rapidjson::Value* fields, std::string_view source,
                   std::string* error) {
  auto* catalogue = static_cast<BooksCollection*>(asset);
  // An asset without "fields" is accepted and leaves the catalogue with no books; a missing
  // "books" list is treated the same way below.
  if (!fields) return true;
  if (!fields->IsObject()) {
    if (error) *error = std::string("\"fields\" must be an object, not ") + engine::Json::KindName(*fields);
    return false;
  }
  // Unlike a bad entry, which costs only itself, an unknown field here fails the whole asset, so a
  // misspelt "books" is reported instead of giving an empty shelf.
  for (const auto& m : fields->GetObject())
    if (std::string_view(m.name.GetString()) != "books") {
      if (error) *error = std::string("field \"") + m.name.GetString() + "\": unknown field";
      return false;
    }
  if (!fields->HasMember("books")) return true;
  const rapidjson::Value& books = (*fields)["books"];
  if (!books.IsArray()) {
    if (error)
      *error = std::string("field \"books\": expected a list of books, not ") + engine::Json::KindName(books);
    return false;
  }
  // Holds the names of accepted entries only. If a first "Park" fails on its page count, a later
  // "Park" can still load.
  std::set<std::string> names;
  for (rapidjson::SizeType i = 0; i < books.Size(); ++i) {
    const rapidjson::Value& entry = books[i];
    // Built from the raw JSON before the entry is checked, so an error can name the book even when
    // its other fields are bad. The index counts from 0.
    std::string label = "book " + std::to_string(i);
    if (entry.IsObject() && entry.HasMember("Name") && entry["Name"].IsString())
      label += " \"" + std::string(entry["Name"].GetString(), entry["Name"].GetStringLength()) + "\"";
    std::string why;
    // Declared inside the loop so that an optional field left out of one entry takes its default,
    // not the value of the entry before.
    BookItem book;
    if (!BooksCollection::ReadEntry(entry, names, book, why)) {
      engine::Debug::LogError(std::string(source) + ": " + label + ": " + why + "; the book is left out");
      continue;
    }
    // Pages missing one by one are blank without a word (a book still being drawn); a book
    // without its folder would open on nothing but blank pages as silently.
    if (!engine::Paths::ResourcesPath().empty()) {
      // Page 0 only serves to find the folder; whether that page's image exists is not checked.
      const std::filesystem::path folder =
          std::filesystem::path(engine::Resources::FilePath(book.PagePath(0), ".png")).parent_path();
      // The error_code overload does not throw; a failed lookup reads as "not a directory" and
      // leads to the warning. Either way the book is kept.
      std::error_code ignored;
      if (!folder.empty() && !std::filesystem::is_directory(folder, ignored))
        engine::Debug::LogWarning(std::string(source) + ": " + label + ": its folder " +
                                  std::filesystem::path(book.PagePath(0)).parent_path().string() +
                                  " is not in the resource folder; its pages show blank");
    }
    // The name must be recorded before the move below, which leaves the string in `book`
    // unspecified.
    names.insert(book.Name);
    catalogue->books.push_back(std::move(book));
  }
  return true;
}

// The comma expression makes the call and yields true, which lets a namespace-scope constant carry
// the registration into static initialisation.
const bool kCatalogueReader =
    (engine::DataFile::SetAssetReader(typeid(BooksCollection), &ReadCatalogue), true);

}  // namespace

// Checks the shape first, then converts, then tests the values. On false `book` may already be
// filled, so the caller must discard it. `taken` is only read: adding the accepted name is the
// caller's job.
bool BooksCollection::ReadEntry(const rapidjson::Value& entry, const std::set<std::string>& taken,
                                BookItem& book, std::string& why) {
  if (!entry.IsObject()) {
    why = std::string("expected a book (an object), not ") + engine::Json::KindName(entry);
    return false;
  }
  for (const char* required : {"Name", "pagesCount", "ResourceName"})
    if (!entry.HasMember(required)) {
      why = std::string("field \"") + required + "\" is missing";
      return false;
    }
  engine::Value value;
  if (!engine::DataFile::ReadValue(engine::TypeOf<BookItem>(), entry, value, &why)) return false;
  if (!engine::TypeOf<BookItem>().write(&book, value, &why)) return false;
  // Always returns false, so each check below can set `why` and leave in one statement.
  auto fail = [&](const char* field, std::string message) {
    why = std::string("field \"") + field + "\": " + message;
    return false;
  };
  if (book.Name.empty()) return fail("Name", "a book needs a name");
  if (taken.count(book.Name))
    return fail("Name",
                "another book is already called \"" + book.Name + "\" (names key the reading progress)");
  // Both ends are inclusive: 1 and 999 pass, 0 and 1000 are refused.
  if (book.pagesCount < kMinPages || book.pagesCount > kMaxPages)
    return fail("pagesCount", std::to_string(book.pagesCount) + " is outside " + std::to_string(kMinPages) +
                                  ".." + std::to_string(kMaxPages));
  if (book.seriesIndex < 0) return fail("seriesIndex", std::to_string(book.seriesIndex) + " is below 0");
  if (!IsFolderName(book.ResourceName))
    return fail("ResourceName",
                "\"" + book.ResourceName + "\" is not one folder name (no \"/\", \"\\\", \".\" or \"..\")");
  return true;
}

// Only the whole name is compared with "." and "..", so "Park..old" passes. The NUL test matters
// because a std::string can carry one, while C path functions would stop there and see a shorter
// name.
bool BooksCollection::IsFolderName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

// A handle, not a pointer: the engine destroys every object when it shuts down (tests
// restart it), and a handle notices so the next call loads afresh.
engine::Ref<BooksCollection> BooksCollection::instance_;

BooksCollection* BooksCollection::Instance() {
  if (!instance_) instance_ = engine::Resources::Load<BooksCollection>(DATA_NAME());
  return instance_.get();
}

void BooksCollection::Sort() {
  std::vector<BookItem> sorted = books;
  // The three-way result becomes a strict less-than. With "<= 0" equal books would each come
  // before the other, which breaks the ordering the sort requires.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const BookItem& a, const BookItem& b) { return a.CompareTo(b) < 0; });
  books = std::move(sorted);
  UTILES::setDirty(this);
}

}  // namespace hikaya
