#include "src/reader/page_prefetcher.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "engine/core/object.h"
#include "engine/input/screen.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/reflect/resources.h"
#include "engine/render/image_resize.h"
#include "engine/render/texture.h"

namespace hikaya {
namespace {

// A page decoded on a worker, in the texture's own layout, for the main thread to hand over.
struct DecodedPage {
  std::string file;  // absolute file, as the resource folder names it to its loaders
  std::string path;  // resource path
  engine::DecodedImage image;
  std::string error;  // set when decoding failed; logged on the main thread
};

// Worker-thread decode: file bytes → pixels, art larger than `bound` reduced to fit it (as
// BookItem::getPage holds it). No engine objects are touched here.
DecodedPage Decode(const std::string& file, const std::string& path, engine::ImageSize bound) {
  DecodedPage out;
  out.file = file;
  out.path = path;
  // The header is checked before the rest of the file is read: a page file of gigabytes,
  // or one stating a picture of gigabytes, goes no further than its first bytes.
  std::optional<std::vector<uint8_t>> read = engine::Texture::ReadImageFile(file, &out.error);
  if (!read) return out;
  std::optional<engine::DecodedImage> image = engine::Texture::DecodeImage(read->data(), read->size(), &out.error);
  if (!image) return out;
  engine::ReduceToFit(*image, bound);
  out.image = std::move(*image);
  return out;
}

// Decoded pixels waiting for the resource folder's texture loader (main thread only).
std::unordered_map<std::string, engine::DecodedImage>& Staged() {
  static std::unordered_map<std::string, engine::DecodedImage> staged;
  return staged;
}

std::vector<engine::Object*> LoadStagedOrFile(const std::string& file) {
  auto& staged = Staged();
  if (auto it = staged.find(file); it != staged.end()) {
    // The pixels are taken over as decoded: no copy or conversion on the main thread, and
    // the upload (where the display has one) waits its turn among the frames to come.
    auto* texture = engine::Object::Create<engine::Texture>(std::move(it->second),
                                                            std::filesystem::path(file).stem().string());
    staged.erase(it);
    texture->ApplySoon();
    return {texture};
  }
  engine::Texture* texture = engine::Texture::LoadFromFile(file);
  if (!texture) return {};
  return {texture};
}

void InstallLoader() {
  static const bool installed = [] {
    IMG_Init(IMG_INIT_PNG);  // on the main thread, before any worker decodes
    engine::Resources::RegisterLoader<engine::Texture>(".png", &LoadStagedOrFile);
    return true;
  }();
  (void)installed;
}

struct Job {
  std::string file;
  std::string path;
  engine::ImageSize bound;  // the screen's size when the job was queued (read on the main thread)
};

}  // namespace

struct PagePrefetcher::Shared : std::enable_shared_from_this<PagePrefetcher::Shared> {
  // Worker side, guarded by `mutex`.
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<Job> jobs;
  std::deque<DecodedPage> done;
  int busy = 0;
  int decoded = 0;
  bool stop = false;
  // A second worker starts once pages wait behind one being decoded (a window opened or
  // moved two spreads at once).
  std::vector<std::thread> workers;

  // Main thread only.
  std::map<std::string, engine::Ref<engine::Texture>> held;  // by resource path
  std::set<std::string> window;                              // resource paths wanted now
  std::set<std::string> queued;                              // asked of the worker, not delivered
  std::optional<BookItem> book;                              // the window's book and current page
  int page = 0;
  engine::ListenerId resized;                                // on the screen's size changes

  void Run() {
    std::unique_lock lock(mutex);
    while (true) {
      wake.wait(lock, [&] { return stop || !jobs.empty(); });
      if (stop) return;
      Job job = std::move(jobs.front());
      jobs.pop_front();
      ++busy;
      lock.unlock();
      DecodedPage image = Decode(job.file, job.path, job.bound);
      lock.lock();
      --busy;
      ++decoded;
      done.push_back(std::move(image));
      std::weak_ptr<Shared> weak = weak_from_this();
      engine::MainThread::Post([weak] {
        if (auto self = weak.lock()) self->Deliver();
      });
      if (jobs.empty() && busy == 0) idle.notify_all();
    }
  }

  // Main thread: the decoded pages enter the resource cache and are held while wanted.
  void Deliver() {
    std::deque<DecodedPage> ready;
    {
      std::lock_guard lock(mutex);
      ready.swap(done);
    }
    for (DecodedPage& image : ready) {
      queued.erase(image.path);
      if (!window.count(image.path)) continue;  // the reader moved on meanwhile
      if (!image.error.empty()) {
        engine::Debug::LogError("PagePrefetcher: '" + image.path + "': " + image.error);
        continue;
      }
      const std::string file = image.file;
      const std::string path = image.path;
      Staged()[file] = std::move(image.image);
      engine::Texture* texture = engine::Resources::Load<engine::Texture>(path);
      // Not consumed when the page was loaded already: the ordinary way meanwhile, or for a
      // smaller screen than this decode's. The larger pixels replace the softer ones in
      // place, so the page views showing it need not be laid out again.
      if (auto it = Staged().find(file); it != Staged().end()) {
        engine::DecodedImage& larger = it->second;
        if (texture && (larger.width > texture->width() || larger.height > texture->height()) &&
            texture->SetImage(std::move(larger)))
          texture->ApplySoon();
        Staged().erase(it);
      }
      if (texture) held[path] = texture;
    }
  }
};

namespace {
std::atomic<int> workerLimit_{2};
}
int PagePrefetcher::workerLimit() { return workerLimit_; }
void PagePrefetcher::setWorkerLimit(int limit) { workerLimit_ = std::max(1, limit); }

PagePrefetcher::PagePrefetcher() : shared_(std::make_shared<Shared>()) {
  InstallLoader();
  // A window made larger, or the screen turned, shows pages reduced for the old size soft:
  // the window is asked for again, which decodes those anew at the new size.
  shared_->resized = engine::Screen::resized().Add([this](int, int) {
    if (shared_->book) SetWindow(*shared_->book, shared_->page);
  });
}

PagePrefetcher::~PagePrefetcher() {
  engine::Screen::resized().Remove(shared_->resized);
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
    shared_->jobs.clear();
  }
  shared_->wake.notify_all();
  for (std::thread& worker : shared_->workers)
    if (worker.joinable()) worker.join();
  Clear();
}

std::vector<int> PagePrefetcher::WindowPages(const BookItem& book, int currentPage) {
  std::vector<int> pages;
  for (int p = currentPage - 3; p <= currentPage + 2; ++p)
    if (p >= 1 && p < book.pagesCount) pages.push_back(p);
  return pages;
}

void PagePrefetcher::SetWindow(const BookItem& book, int currentPage) {
  Shared& s = *shared_;
  s.book = book;
  s.page = currentPage;
  const engine::ImageSize bound = BookItem::PageBound();
  std::set<std::string> wanted;
  std::vector<Job> fresh;
  for (int p : WindowPages(book, currentPage)) {
    const std::string path = book.PagePath(p);
    wanted.insert(path);
    if (s.queued.count(path)) continue;
    if (auto it = s.held.find(path); it != s.held.end() && !(it->second && engine::ReducedBelow(*it->second, bound)))
      continue;
    const std::string file = engine::Resources::FilePath(path, ".png");
    std::error_code ignored;
    // A missing page is a blank page, not an error; an unsafe path has no file at all.
    if (file.empty() || !std::filesystem::is_regular_file(file, ignored)) continue;
    s.queued.insert(path);
    fresh.push_back({file, path, bound});
  }
  s.window = std::move(wanted);
  // Pages that left the window go, unless something else (a page view) still shows them.
  for (auto it = s.held.begin(); it != s.held.end();) {
    if (s.window.count(it->first)) {
      ++it;
      continue;
    }
    engine::Texture* texture = it->second.get();
    it = s.held.erase(it);
    // Held by the texture itself and by the cache entry only: nobody shows it.
    if (texture && engine::Resources::IsCached(texture) && texture->liveness().use_count() <= 2)
      engine::Object::DestroyImmediate(texture);
  }
  if (fresh.empty()) return;
  {
    std::lock_guard lock(s.mutex);
    for (Job& job : fresh) s.jobs.push_back(std::move(job));
    const size_t waiting = s.jobs.size() + size_t(s.busy);
    while (int(s.workers.size()) < std::min(workerLimit(), int(waiting)))
      s.workers.emplace_back([self = &s] { self->Run(); });
  }
  s.wake.notify_all();
}

void PagePrefetcher::Hold(const std::string& path, engine::Texture* texture) {
  if (texture && engine::Resources::IsCached(texture)) shared_->held[path] = texture;
}

void PagePrefetcher::Clear() {
  Shared& s = *shared_;
  s.window.clear();
  s.book.reset();
  for (auto& [path, ref] : s.held) {
    engine::Texture* texture = ref.get();
    ref.reset();
    if (texture && engine::Resources::IsCached(texture) && texture->liveness().use_count() <= 2)
      engine::Object::DestroyImmediate(texture);
  }
  s.held.clear();
}

void PagePrefetcher::WaitIdle() {
  Shared& s = *shared_;
  {
    std::unique_lock lock(s.mutex);
    s.idle.wait(lock, [&] { return s.stop || (s.jobs.empty() && s.busy == 0); });
  }
  s.Deliver();
}

std::vector<std::string> PagePrefetcher::heldPaths() const {
  std::vector<std::string> out;
  for (auto& [path, ref] : shared_->held)
    if (ref) out.push_back(path);
  return out;
}

int PagePrefetcher::decodedCount() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->decoded;
}

}  // namespace hikaya
