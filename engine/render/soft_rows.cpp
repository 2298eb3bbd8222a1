// A frame's rows shared out among threads (see RasterizeBatch in soft_raster.h).
//
// A frame of the page curl is some forty thousand shape rows, each needing its edges'
// crossings and coverage before a pixel is written: work that no span loop removes but that
// splits cleanly by rows. Each thread draws the same rows of the target every frame (runs
// of a few rows taken in turn), so the rows of large pictures it keeps (resampled once,
// copied after) stay its own and no two threads ever write one pixel. The workers sleep
// between frames: a frame at rest draws nothing and wakes none of them.

#include <algorithm>
#include <atomic>
#ifdef __linux__
#include <sched.h>
#endif
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/render/soft_raster.h"

namespace engine {

namespace {

constexpr int kMostThreads = 8;
// Each thread draws runs of this many rows in turn with the others: thin enough that every
// thread has a share of the busiest part of the screen (a page's curl, a caption), thick
// enough that a shape's setup and the texels its rows read are shared by a run's rows
// (runs of 8 and 16 rows cost a fifth more than 32 on the reader's drag frame; 48 balance
// worse).
constexpr int kRunRows = 32;
// A target of fewer rows than this for each thread is drawn by fewer threads.
constexpr int kLeastRows = 32;

int PickedThreads() {
  if (const char* set = std::getenv("HIKAYA_RASTER_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(set, &end, 10);
    if (end != set && *end == '\0' && n >= 1) return int(std::min<long>(n, kMostThreads));
  }
  // The cores this process may run on: under a CPU set (a container's, or taskset) they are
  // fewer than the machine's, and threads beyond them would only take turns.
  int cores = int(std::thread::hardware_concurrency());
#ifdef __linux__
  cpu_set_t usable;
  if (sched_getaffinity(0, sizeof usable, &usable) == 0) cores = CPU_COUNT(&usable);
#endif
  return std::clamp(cores, 1, kMostThreads);
}

class RowThreads {
 public:
  static RowThreads& Get() {
    static RowThreads threads;
    return threads;
  }
  ~RowThreads() { Stop(); }

  int threads() const { return threads_; }
  void SetThreads(int n) {
    Stop();
    threads_ = n >= 1 ? std::min(n, kMostThreads) : PickedThreads();
  }

  void Draw(const SoftTarget& target, const SoftDraw* draws, size_t count, const SoftRect& part) {
    const int shares = std::clamp(target.height / kLeastRows, 1, threads_);
    SoftRasterCounts& counted = SoftRasterCounters();
    auto add = [&](const SoftRasterCounts& c) {
      counted.filled += c.filled, counted.blended += c.blended, counted.texelsRead += c.texelsRead;
    };
    if (shares == 1 || count == 0 || part.x0 >= part.x1 || part.y0 >= part.y1) {
      add(RasterizeRows(target, draws, count, part, SoftRows{}));
      return;
    }
    if (workers_.empty()) Start();
    batch_ = {target, draws, count, part, shares};
    pending_.store(int(workers_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    add(DrawShare(0));
    for (int left; (left = pending_.load(std::memory_order_acquire)) != 0;) pending_.wait(left, std::memory_order_acquire);
    for (const SoftRasterCounts& c : counted_) add(c);
  }

 private:
  struct Batch {
    SoftTarget target;
    const SoftDraw* draws = nullptr;
    size_t count = 0;
    SoftRect part;
    int shares = 1;
  };

  SoftRasterCounts DrawShare(int share) const {
    const Batch& b = batch_;
    if (share >= b.shares) return {};
    return RasterizeRows(b.target, b.draws, b.count, b.part, SoftRows{share * kRunRows, kRunRows, b.shares * kRunRows});
  }

  void Start() {
    const uint64_t now = generation_.load(std::memory_order_relaxed);
    counted_.assign(size_t(threads_ - 1), {});
    for (int share = 1; share < threads_; ++share)
      workers_.emplace_back([this, share, now] {
        uint64_t seen = now;
        for (;;) {
          generation_.wait(seen, std::memory_order_acquire);
          seen = generation_.load(std::memory_order_acquire);
          if (stopping_) return;
          counted_[size_t(share - 1)] = DrawShare(share);
          if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
        }
      });
  }

  void Stop() {
    if (workers_.empty()) return;
    stopping_ = true;
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    stopping_ = false;
  }

  int threads_ = PickedThreads();
  std::vector<std::thread> workers_;
  std::vector<SoftRasterCounts> counted_;  // what each worker drew of the last batch
  Batch batch_;
  std::atomic<uint64_t> generation_{0};  // raised for each batch, and to stop
  std::atomic<int> pending_{0};          // workers still drawing the batch
  bool stopping_ = false;
};

}  // namespace

void RasterizeBatch(const SoftTarget& target, const SoftDraw* draws, size_t count, const SoftRect& part) {
  if (!target.pixels || target.width <= 0 || target.height <= 0) return;
  RowThreads::Get().Draw(target, draws, count, part);
}

void SoftRasterThreads(int threads) { RowThreads::Get().SetThreads(threads); }

int SoftRasterThreadCount() { return RowThreads::Get().threads(); }

}  // namespace engine
