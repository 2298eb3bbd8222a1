#include "src/books/book_item.h"

#include <filesystem>
#include <system_error>

#include "engine/reflect/resources.h"
#include "engine/render/texture.h"
#include "src/util/string_utiles.h"

namespace hikaya {
namespace {

int Compare(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

std::string BookItem::pageFormat() const { return pagesCount < 100 ? "1_Page_{0:00}" : "1_Page_{0:000}"; }

std::string BookItem::PageName(int pageIndex) const { return STRINGUTILES::FormatNumber(pageFormat(), pageIndex); }

std::string BookItem::PagePath(int pageIndex) const {
  const char* folder = Language == Languages::English ? "english/" : "arabic/";
  return folder + std::string("series") + std::to_string(seriesIndex) + "/" + ResourceName + "/" +
         PageName(pageIndex);
}

engine::Texture* BookItem::getPage(int pageIndex) const {
  const std::string path = PagePath(pageIndex);
  // Asked first so that a missing page stays silent: the resource layer warns about
  // every miss, and blank pages are an expected sight for books still being drawn.
  const std::string file = engine::Resources::FilePath(path, ".png");
  std::error_code ignored;
  if (file.empty() || !std::filesystem::is_regular_file(file, ignored)) return nullptr;
  return engine::Resources::Load<engine::Texture>(path);
}

int BookItem::CompareTo(const BookItem& other) const {
  if (int c = Compare(int(Language), int(other.Language))) return c;
  if (int c = Compare(seriesIndex, other.seriesIndex)) return c;
  return Compare(bookIndex, other.bookIndex);
}

}  // namespace hikaya
