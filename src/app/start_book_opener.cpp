/*
 * Chooses a starting book, hands it to the book controller and only then activates the reader's
 * object. FindBook falls back to the first book for an empty or unknown name, so it comes back
 * empty only for an empty catalogue. Open logs and returns early without a controller or a book,
 * leaving the reader as it was.
 */
#include "src/app/start_book_opener.h"

#include "engine/core/scene_object.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "src/app/app_controller.h"
#include "src/books/books_collection.h"
#include "src/reader/book_controller.h"

namespace hikaya {

namespace {

// "english/series1/RedKite": the folder part of a page path.
std::string BookFolder(const BookItem& book) {
  std::string path = book.PagePath(0);
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(0, slash);
}

}  // namespace

std::optional<BookItem> StartBookOpener::FindBook(const std::vector<BookItem>& books, const std::string& wanted) {
  // Comes first because both fallbacks below call front(), which is undefined on an empty vector.
  if (books.empty()) return std::nullopt;
  if (wanted.empty()) return books.front();
  for (const BookItem& book : books)
    if (book.ResourceName == wanted || book.Name == wanted || BookFolder(book) == wanted) return book;
  engine::Debug::LogError("StartBookOpener: no book \"" + wanted + "\" in the catalogue; opening \"" +
                          books.front().ResourceName + "\"");
  return books.front();
}

void StartBookOpener::Open() {
  BookController* controller = bookController.get();
  if (!controller) {
    engine::Debug::LogError("StartBookOpener: no book controller set; the reader stays closed", this);
    return;
  }
  BooksCollection* catalogue = BooksCollection::Instance();
  // A missing catalogue and an empty one both end as an empty optional, so one check covers both.
  std::optional<BookItem> book =
      catalogue ? FindBook(catalogue->books, AppController::StartBook()) : std::optional<BookItem>{};
  if (!book) {
    engine::Debug::LogError("StartBookOpener: the catalogue has no books; the reader stays closed", this);
    return;
  }
  controller->book = *book;
  engine::Debug::Log("StartBookOpener: opening \"" + book->ResourceName + "\"", this);
  // With no reader set, the controller still receives the book and nothing is activated.
  if (engine::SceneObject* target = reader.get()) target->SetActive(true);
}

HIKAYA_REFLECT(StartBookOpener, engine::Behaviour) {
  kind.field("bookController", &StartBookOpener::bookController).field("reader", &StartBookOpener::reader);
}

}  // namespace hikaya
