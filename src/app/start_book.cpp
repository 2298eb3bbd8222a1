/*
 * Resolves a book name by linear search through the catalogue and builds the refusal text when
 * nothing matches. Check relies on FindBook, so its verdict cannot differ from the lookup's.
 */
#include "src/app/start_book.h"

namespace hikaya {

namespace {

// "english/series1/RedKite": the folder part of a page path.
std::string BookFolder(const BookItem& book) {
  // Page 0 of a 24-page book gives "english/series1/RedKite/1_Page_00"; cutting at the last slash
  // leaves the folder.
  std::string path = book.PagePath(0);
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(0, slash);
}

}  // namespace

std::optional<BookItem> StartBook::FindBook(const std::vector<BookItem>& books, const std::string& wanted) {
  if (wanted.empty()) return std::nullopt;
  // Catalogue order settles duplicates: an earlier title match beats a later ResourceName match.
  for (const BookItem& book : books)
    if (book.ResourceName == wanted || book.Name == wanted || BookFolder(book) == wanted) return book;
  return std::nullopt;
}

std::string StartBook::Check(const std::vector<BookItem>& books, const std::string& wanted) {
  if (FindBook(books, wanted)) return {};
  if (books.empty()) return "no book \"" + wanted + "\": the catalogue has no books";
  std::string why = "no book \"" + wanted + "\" in the catalogue; the books are:";
  for (const BookItem& book : books) why += "\n  " + book.ResourceName + "  \"" + book.Name + "\"  (" + BookFolder(book) + ")";
  return why;
}

}  // namespace hikaya
