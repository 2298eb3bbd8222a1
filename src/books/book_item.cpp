#include "src/books/book_item.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "engine/input/screen.h"
#include "engine/platform/log.h"
#include "engine/reflect/resources.h"
#include "engine/render/image_resize.h"
#include "engine/render/texture.h"
#include "src/util/string_utiles.h"

namespace hikaya {
namespace {

int Compare(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Brings a page texture to what decoding its file at `bound` gives, which is what the page
// prefetcher's workers hand over: the resource folder's loader makes the file's own pixels,
// and a page loaded earlier may have been reduced for a smaller screen.
void FitToBound(engine::Texture& page, const std::string& path, const std::string& file, engine::ImageSize bound) {
  const engine::ImageSize held{page.width(), page.height()};
  if (page.sourceWidth() == held.width && page.sourceHeight() == held.height) {
    if (engine::FitWithin(held, bound) == held) return;  // art that fits is left as it is
    engine::DecodedImage image;
    image.width = held.width;
    image.height = held.height;
    image.format = page.format();
    image.pixels = page.GetPixels32();
    image.opaque = page.isOpaque();
    if (!engine::ReduceToFit(image, bound)) return;
    page.SetImage(std::move(image));
    page.ApplySoon();
    return;
  }
  if (!engine::ReducedBelow(page, bound)) return;
  std::string error;
  std::optional<engine::DecodedImage> image;
  if (auto bytes = engine::Texture::ReadImageFile(file, &error))
    image = engine::Texture::DecodeImage(bytes->data(), bytes->size(), &error);
  if (!image) {
    // The softer pixels already held still show the page.
    engine::Debug::LogError("BookItem: '" + path + "': " + error);
    return;
  }
  engine::ReduceToFit(*image, bound);
  page.SetImage(std::move(*image));
  page.ApplySoon();
}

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
  engine::Texture* texture = engine::Resources::Load<engine::Texture>(path);
  if (texture) FitToBound(*texture, path, file, PageBound());
  return texture;
}

engine::ImageSize BookItem::PageBound() {
  // A window minimised to nothing keeps the size it had: its pages are neither reduced to a
  // pixel (the canvas's size stays at least 1 × 1) nor decoded again whole for a screen
  // nobody sees.
  static engine::ImageSize last{engine::Screen::width(), engine::Screen::height()};
  if (engine::Screen::width() >= 1 && engine::Screen::height() >= 1)
    last = {engine::Screen::width(), engine::Screen::height()};
  return last;
}

int BookItem::CompareTo(const BookItem& other) const {
  if (int c = Compare(int(Language), int(other.Language))) return c;
  if (int c = Compare(seriesIndex, other.seriesIndex)) return c;
  return Compare(bookIndex, other.bookIndex);
}

}  // namespace hikaya
