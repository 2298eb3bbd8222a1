// The bundled library as the reader sees it: books in shelf order, checked, with the page
// file names of the resource path scheme and the "Books" catalogue text.
#pragma once

#include <string>
#include <vector>

#include "library.h"

namespace content {

// Every English and Arabic book: English before Arabic, then by series, then book number.
std::vector<Book> Library();

// What is wrong with `books` for the shelf and the progress records (a title used twice, a
// gap in a series' numbers, a page count out of range...); empty when nothing is.
std::vector<std::string> CheckLibrary(const std::vector<Book>& books);

// "1_Page_07": two digits under 100 pages, three from 100 on.
std::string PageName(const Book& book, int page);

// "english/series1/RedKite"
std::string BookFolder(const Book& book);

// `s` as a JSON string literal, quotes included.
std::string JsonString(const std::string& s);

// The "Books" data asset (a BooksCollection) listing `books` in the given order.
std::string CatalogueJson(const std::vector<Book>& books);

}  // namespace content
