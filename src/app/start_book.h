#pragma once
// The book named on the command line (hikaya --reader BOOK), which the menu opens at start
// as a tap on its shelf button would. Authors name a book by its ResourceName, its title or
// its resource folder ("english/series1/RedKite"); a name that matches no book is refused
// before the program starts, with the names that would have matched.

#include <optional>
#include <string>
#include <vector>

#include "src/books/book_item.h"

namespace hikaya {

class StartBook {
 public:
  StartBook() = delete;

  // The first book that `wanted` names; nothing for an empty name or a name of no book.
  static std::optional<BookItem> FindBook(const std::vector<BookItem>& books, const std::string& wanted);
  // Why `wanted` cannot be opened, listing the catalogue's books one per line; empty when
  // it names a book.
  static std::string Check(const std::vector<BookItem>& books, const std::string& wanted);
};

}  // namespace hikaya
