#pragma once
// The catalogue: the "Books" data asset (resources/Books.json), loaded on first use and
// kept for the life of the process.
//
//   { "kind": "BooksCollection",
//     "fields": { "books": [ { "Name": "The Park", "pagesCount": 24, "seriesIndex": 2,
//                              "bookIndex": 1, "ResourceName": "Park", "Language": "English" } ] } }
//
// The order of `books` is the shelf order; Sort puts it in language, series, number order.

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

 private:
  static engine::Ref<BooksCollection> instance_;
};

}  // namespace hikaya
