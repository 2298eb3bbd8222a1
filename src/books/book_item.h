#pragma once
// One book of the catalogue, and where its page images live.
//
// Page i of a book is the texture at
//   <"english/" | "arabic/"> "series" <seriesIndex> "/" <ResourceName> "/" "1_Page_" <i>
// with i zero-padded to at least two digits, or at least three when the book has 100
// pages or more (a minimum width: page 1000 is "1_Page_1000"). Page 0 is the cover.
//
// Records are filled in the "Books" data asset and read-only while the program runs.

#include <string>

#include "src/books/languages.h"

namespace engine {
class Texture;
struct ImageSize;
}

namespace hikaya {

struct BookItem {
  std::string Name;          // title on the shelf and in the reader; the book's key in the profile
  int pagesCount = 0;        // page images, cover included: 0 .. pagesCount − 1
  int seriesIndex = 0;       // the shelf category that lists the book
  int bookIndex = 0;         // number inside the series; only for sorting
  std::string ResourceName;  // the folder of its page images
  Languages Language = Languages::English;

  // "1_Page_{0:00}" below 100 pages, else "1_Page_{0:000}".
  std::string pageFormat() const;
  // "1_Page_07" for page 7 of a 24-page book.
  std::string PageName(int pageIndex) const;
  // The resource path of a page image (no extension).
  std::string PagePath(int pageIndex) const;
  // Loads the page image afresh on every call; none, without a log line, when the book
  // has no such image (a missing page shows as a blank page). Art larger than PageBound()
  // is held reduced to fit it (image_resize.h), as the page prefetcher decodes it: a page
  // found loaded for a smaller bound is decoded again at this one.
  engine::Texture* getPage(int pageIndex) const;
  // The most pixels a page is held at: the screen's size now, in its orientation (the last
  // size it had while it has none: a window minimised). No page is drawn larger (a spread
  // shows a page at half the screen's width, the preview at most the whole screen). Main
  // thread.
  static engine::ImageSize PageBound();

  // By Language, then seriesIndex, then bookIndex: −1, 0 or 1. Name takes no part.
  int CompareTo(const BookItem& other) const;
};

}  // namespace hikaya
