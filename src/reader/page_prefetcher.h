#pragma once
// Decodes page images of the spreads around the current one ahead of time, so that a drag
// start finds its three pages in the resource cache instead of decoding them on the spot.
//
// The window is the current spread and one spread each way: pages currentPage − 3 ..
// currentPage + 2, clipped to 1 .. pagesCount − 1 (both reading directions and both scenes
// need no more). Files are read and decoded to pixels on a worker thread (a second one
// joins while pages wait behind the first); the main thread (through engine::MainThread)
// hands the pixels, decoded in the texture's own layout, to a texture by move that enters the
// resource cache under the page's path, so BookItem::getPage then finds it there. The
// prefetcher holds each window page's texture, and a page that leaves the window is
// unloaded when nothing else uses it, so reading a whole book keeps about six pages loaded.
//
// Art larger than the screen is reduced on the worker to fit the screen's size when the
// window moved (BookItem::PageBound, read on the main thread), as BookItem::getPage holds
// it. When the screen grows (a window made larger, the screen turned), window pages reduced
// for the smaller size are decoded again at the new one and take the place of the softer
// pixels in the same texture.
//
// The resource folder's ".png" texture loader is replaced, once, by one that takes pixels
// decoded here and otherwise loads the file exactly as before.

#include <memory>
#include <string>
#include <vector>

#include "src/books/book_item.h"

namespace engine {
class Texture;
}

namespace hikaya {

class PagePrefetcher {
 public:
  PagePrefetcher();
  ~PagePrefetcher();  // stops the worker; pending decodes are dropped
  PagePrefetcher(const PagePrefetcher&) = delete;
  PagePrefetcher& operator=(const PagePrefetcher&) = delete;

  // The pages the window around `currentPage` covers, in ascending order.
  static std::vector<int> WindowPages(const BookItem& book, int currentPage);

  // Moves the window: queues decodes of the pages not yet loaded (or loaded for a smaller
  // screen) and lets go of the pages that left it (unloading those nothing else uses).
  void SetWindow(const BookItem& book, int currentPage);
  // A page texture loaded the ordinary way (the spread laid out before its neighbours were
  // decoded): held like a decoded one, so it is not decoded again.
  void Hold(const std::string& path, engine::Texture* texture);
  // Lets go of every page (the reader is closed).
  void Clear();

  // Blocks until the worker has decoded everything queued so far, then hands the results
  // to the cache on this (main) thread. For tests and the benchmark; the reader never waits.
  void WaitIdle();

  // Resource paths of the textures held for the window now, ascending by page.
  std::vector<std::string> heldPaths() const;
  // Decodes finished on the workers since creation (for tests).
  int decodedCount() const;

  // The most decoding threads a prefetcher runs (default 2, at least 1), read when a window
  // moves. The benchmark sets it to weigh the second worker.
  static int workerLimit();
  static void setWorkerLimit(int limit);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace hikaya
