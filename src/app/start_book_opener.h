#pragma once
// StartBookOpener: opens a book in a reader scene before the reader comes alive. Until the
// shelf hands books to the reader, the reader scenes start on the book the command line
// named (AppController::StartBook) or else on the first book of the catalogue.
//
// The reader's object is kept inactive in the scene file: the book controller and the
// flipper read the book when they are enabled, so the book is set first and the object is
// activated after.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "src/books/book_item.h"

namespace engine {
class SceneObject;
}

namespace hikaya {

class BookController;

class StartBookOpener : public engine::Behaviour {
 public:
  engine::Ref<BookController> bookController;  // receives the book
  engine::Ref<engine::SceneObject> reader;     // activated once the book is set

  // The book named `wanted` (its ResourceName, its Name, or its resource folder such as
  // "english/series1/RedKite"); the first book when `wanted` is empty. A name that matches
  // nothing is logged and gives the first book; an empty catalogue gives nothing.
  static std::optional<BookItem> FindBook(const std::vector<BookItem>& books, const std::string& wanted);
  // Hands the chosen book to the controller and activates the reader. Without a catalogue
  // or a controller the reader stays closed (logged).
  void Open();

 protected:
  void Start() override { Open(); }
};

}  // namespace hikaya
