#include "src/books/books_collection.h"

#include <algorithm>

#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"
#include "src/util/utiles.h"

namespace hikaya {

HIKAYA_REFLECT_RECORD(BookItem) {
  kind.field("Name", &BookItem::Name)
      .field("pagesCount", &BookItem::pagesCount)
      .field("seriesIndex", &BookItem::seriesIndex)
      .field("bookIndex", &BookItem::bookIndex)
      .field("ResourceName", &BookItem::ResourceName)
      .field("Language", &BookItem::Language);
}

HIKAYA_REFLECT(BooksCollection, engine::Object) { kind.field("books", &BooksCollection::books); }

// A handle, not a pointer: the engine destroys every object when it shuts down (tests
// restart it), and a handle notices so the next call loads afresh.
engine::Ref<BooksCollection> BooksCollection::instance_;

BooksCollection* BooksCollection::Instance() {
  if (!instance_) instance_ = engine::Resources::Load<BooksCollection>(DATA_NAME());
  return instance_.get();
}

void BooksCollection::Sort() {
  std::vector<BookItem> sorted = books;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const BookItem& a, const BookItem& b) { return a.CompareTo(b) < 0; });
  books = std::move(sorted);
  UTILES::setDirty(this);
}

}  // namespace hikaya
