#pragma once
// The catalogue: the "Books" data asset (resources/Books.json), loaded on first use and
// kept for the life of the process.
//
//   { "kind": "BooksCollection",
//     "fields": { "books": [ { "Name": "The Park", "pagesCount": 24, "seriesIndex": 2,
//                              "bookIndex": 1, "ResourceName": "Park", "Language": "English" } ] } }
//
// The order of `books` is the shelf order; Sort puts it in language, series, number order.
//
// Each entry is read on its own: one without Name, pagesCount or ResourceName, with a field of the wrong
// type, a page count outside 1..999, a name another book already has, or a ResourceName that is not one
// folder name is left out with an error naming it and its field, and the others load.

#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "src/books/book_item.h"

namespace hikaya {

class BooksCollection : public engine::Object {
 public:
  BooksCollection() : Object(DATA_NAME()) {}

  static std::string DATA_NAME() { return "Books"; }
  // Loads "Books" from the resource folder when it is not loaded yet; none when the asset
  // is missing or malformed (the resource layer logs why), tried again on the next call.
  static BooksCollection* Instance();

  // An authoring step: sorts `books` with BookItem::CompareTo (records that compare equal
  // keep their order) and marks the asset as changed so the order is saved with it.
  void Sort();

  std::vector<BookItem> books;  // every book, in shelf order

  // Checks on an entry of the file -------------------------------------------------------------
  static constexpr int kMinPages = 1;    // the cover alone
  static constexpr int kMaxPages = 999;  // more is a slip of the keyboard, not a picture book
  // Reads one entry of "books" into `book`; false with `why` naming the field at fault.
  // `taken` holds the names of the entries read before it.
  static bool ReadEntry(const rapidjson::Value& entry, const std::set<std::string>& taken, BookItem& book,
                        std::string& why);
  // One folder below the series folder: not empty, not "." or "..", no separator.
  static bool IsFolderName(const std::string& name);

 private:
  static engine::Ref<BooksCollection> instance_;
};

}  // namespace hikaya
