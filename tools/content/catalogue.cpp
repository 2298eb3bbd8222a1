/*
 * Joins the English and Arabic story tables into one list in shelf order, checks that list and
 * writes it as JSON. CheckLibrary gathers every problem it finds instead of stopping at the first,
 * so one run shows them all. BookFolder serves both as the path and as the key by which two books
 * are found to collide. CatalogueJson neither sorts nor checks, so it expects the list as Library
 * returns it and CheckLibrary accepts it.
 */
#include "catalogue.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "text_layer.h"

namespace content {

std::vector<Book> Library() {
  std::vector<Book> books = EnglishBooks();
  for (Book& book : ArabicBooks()) books.push_back(std::move(book));
  std::stable_sort(books.begin(), books.end(), [](const Book& a, const Book& b) {
    // False sorts before true, which puts English first; series and book number decide after that.
    // Books with equal keys keep their table order, and CheckLibrary reports them.
    return std::tuple(a.arabic, a.seriesIndex, a.bookIndex) < std::tuple(b.arabic, b.seriesIndex, b.bookIndex);
  });
  return books;
}

// The shelf, the progress records and the page paths all lean on these; a slip in the story
// tables should stop the build rather than ship a shelf with a gap or two books sharing
// their progress.
std::vector<std::string> CheckLibrary(const std::vector<Book>& books) {
  std::vector<std::string> errors;
  std::set<std::string> names, folders;
  // The key holds the language too, because series 1 exists once for English and once for Arabic
  // and each counts its books from 1.
  std::map<std::tuple<bool, int>, std::set<int>> numbers;
  for (const Book& book : books) {
    const std::string title = "\"" + book.name + "\"";
    if (!names.insert(book.name).second) errors.push_back("two books are called " + title);
    if (!folders.insert(BookFolder(book)).second) errors.push_back("two books share the folder " + BookFolder(book));
    if (book.resourceName.empty() ||
        book.resourceName.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") !=
            std::string::npos)
      errors.push_back(title + ": a folder name is letters and digits only");
    if (book.seriesIndex < 1) errors.push_back(title + ": series are numbered from 1");
    if (book.pagesCount() < 10 || book.pagesCount() > 30)
      errors.push_back(title + " has " + std::to_string(book.pagesCount()) + " pages; a book has 10 to 30");
    if (!numbers[{book.arabic, book.seriesIndex}].insert(book.bookIndex).second)
      errors.push_back(title + " repeats book number " + std::to_string(book.bookIndex));
    for (size_t i = 0; i < book.pages.size(); ++i) {
      const Page& page = book.pages[i];
      // Pages are counted from 1 in the messages, as PageName and the pictures count them.
      const std::string where = title + " page " + std::to_string(i + 1);
      if (page.text.empty()) errors.push_back(where + " has no text");
      if (page.translation.empty()) errors.push_back(where + " has no translation");
      // A beginning reader of Arabic reads by the vowels; a word left bare is a slip in the table.
      for (const std::string& word : CaptionWords(book.arabic ? page.text : page.translation))
        if (LacksVowelMarks(word)) errors.push_back(where + ": \"" + word + "\" is not vowelled");
    }
  }
  // A set holds each number once, so it runs without a gap exactly when it starts at 1 and its
  // last number equals its size: 1, 2, 4 ends in 4 with a size of 3. No set is empty, since a key
  // appears only together with its first number.
  for (const auto& [key, indices] : numbers)
    if (*indices.begin() != 1 || *indices.rbegin() != int(indices.size()))
      errors.push_back(std::string(std::get<0>(key) ? "Arabic" : "English") + " series " +
                       std::to_string(std::get<1>(key)) + ": book numbers do not run 1, 2, 3...");
  return errors;
}

// The width follows the length of the book and not the page, so the names of one book sort in page
// order: page 7 is 1_Page_07 in a book of 12 pages and 1_Page_007 in one of 120.
std::string PageName(const Book& book, int page) {
  char buf[32];
  std::snprintf(buf, sizeof buf, book.pagesCount() < 100 ? "1_Page_%02d" : "1_Page_%03d", page);
  return buf;
}

std::string BookFolder(const Book& book) {
  return std::string(book.arabic ? "arabic" : "english") + "/series" + std::to_string(book.seriesIndex) + "/" +
         book.resourceName;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\')
      out += '\\', out += ch;
    else if (static_cast<unsigned char>(ch) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", ch);
      out += buf;
    } else
      out += ch;
  }
  return out + "\"";
}

std::string CatalogueJson(const std::vector<Book>& books) {
  std::string json = "{\n  \"kind\": \"BooksCollection\",\n  \"fields\": {\"books\": [\n";
  for (size_t i = 0; i < books.size(); ++i) {
    const Book& book = books[i];
    // The comma goes before every book but the first, since JSON allows none after the last.
    json += i ? ",\n" : "";
    json += "    {\"Name\": " + JsonString(book.name) + ", \"pagesCount\": " + std::to_string(book.pagesCount()) +
            ", \"seriesIndex\": " + std::to_string(book.seriesIndex) + ", \"bookIndex\": " +
            std::to_string(book.bookIndex) + ", \"ResourceName\": " + JsonString(book.resourceName) +
            ", \"Language\": \"" + (book.arabic ? "Arabic" : "English") + "\"}";
  }
  return json + "\n  ]}\n}\n";
}

}  // namespace content
