// A frame's rows shared out among threads (see RasterizeBatch in soft_raster.h).
//
// A frame of the page curl is some forty thousand shape rows, each needing its edges'
// crossings and coverage before a pixel is written: work that no span loop removes but that
// splits cleanly by rows. The target's rows are cut into runs of a few rows; what a run
// keeps of large pictures (resampled once, copied after) is the run's own, so no two
// threads ever write one pixel or one kept row, whichever thread draws a run. The workers
// sleep between frames: a frame at rest draws nothing and wakes none of them. Waking them
// is slow on some machines (seven sleeping threads take 70 µs to wake, most of it in the
// waking call), so while frames follow one another they are woken as a frame begins
// (SoftRasterWakeAhead): one by the main thread, the others by that one, while the main
// thread updates and lays out the scene; they wait awake for the batch a short while.

#include <algorithm>
#include <atomic>
#include <chrono>
#ifdef __linux__
#include <sched.h>
#endif
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "engine/render/soft_raster.h"

namespace engine {

namespace {

// Once their wake no longer holds up a frame (see WakeAhead), more threads keep shortening
// it: on a fifteen-core machine twelve draw the reader's drag frame in a sixth less time
// than eight, and fifteen a fifth less at 2560 × 1600.
constexpr int kMostThreads = 16;
// Rows are drawn in runs of this many: thin enough that the busiest part of the screen (a
// page's curl, a caption) is shared out, thick enough that a shape's setup and the texels
// its rows read are shared by a run's rows (runs of 8, 16 and 24 rows cost more than 32 on
// the reader's drag frame, and 48 balance worse).
constexpr int kRunRows = 32;
// A target of fewer rows than this for each thread is drawn by fewer threads.
constexpr int kLeastRows = 32;
// Up to this many threads, each draws every n-th run (n the threads), all its runs in one
// pass over the batch's shapes: its share is much like the others'. More threads have
// shares of a few runs each, as uneven as the rows (a caption's run costs twice another),
// so they take the runs one at a time as they come free, the dearest of the last batch
// first (on eight threads the frame is a third shorter than with every n-th run; on two,
// a run at a time costs a few per cent more, each tall shape being set up for every run).
constexpr int kFewThreads = 2;
// How long workers woken ahead wait awake for the batch before they sleep again: a frame's
// own work before its batch takes a fraction of a millisecond, and a frame that turns out
// to be at rest should not hold the cores for long.
constexpr auto kAwakeFor = std::chrono::milliseconds(2);

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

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

  // A frame begins: if the last one drew a batch on the workers, one is woken now, who wakes
  // the others, and the next batch finds them awake. After a frame at rest none is woken.
  void WakeAhead() {
    const bool drew = std::exchange(drewSinceWake_, false);
    if (!drew || workers_.empty() || asleep_.load(std::memory_order_relaxed) == 0) return;
    relay_.store(true, std::memory_order_relaxed);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_one();
  }
  void SetThreads(int n) {
    Stop();
    threads_ = n >= 1 ? std::min(n, kMostThreads) : PickedThreads();
  }

  void Draw(const SoftTarget& target, const SoftDraw* draws, size_t count, const SoftRect& part) {
    const int shares = std::clamp(target.height / kLeastRows, 1, threads_);
    SoftRasterCounts& counted = SoftRasterCounters();
    if (shares == 1 || count == 0 || part.x0 >= part.x1 || part.y0 >= part.y1) {
      shapes_.Reset(target, draws, count);
      Add(counted, RasterizeRows(target, shapes_, part, SoftRows{}, nullptr));
      return;
    }
    if (workers_.empty()) Start();
    const bool taken = shares > kFewThreads;
    const int runs = (target.height + kRunRows - 1) / kRunRows;
    const int units = taken ? runs : shares;
    if (units != units_ || taken != taken_) {
      // Other rows: what the old ones kept is of no use.
      kept_.clear();
      for (int u = 0; u < units; ++u) kept_.push_back(std::make_unique<SoftKeptRows>());
      order_.resize(size_t(units));
      for (int u = 0; u < units; ++u) order_[size_t(u)] = u;
      took_.assign(size_t(units), 0.0f);
      units_ = units, taken_ = taken;
    } else if (taken) {
      std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return took_[size_t(a)] > took_[size_t(b)]; });
    }
    batch_ = {target, part, shares, runs};
    drewSinceWake_ = true;
    next_.store(0, std::memory_order_relaxed);
    shapes_.Reset(target, draws, count);
    pending_.store(int(workers_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_seq_cst);
    // Workers woken ahead are waiting awake: only the sleeping ones need the (slow) call.
    if (asleep_.load(std::memory_order_seq_cst) > 0) {
      wake_.fetch_add(1, std::memory_order_release);
      wake_.notify_all();
    }
    Add(counted, DrawShare(0));
    // The workers end about when this thread does: asleep, it would wait for its own wake
    // too (100 µs on some machines), so it waits awake a while first.
    AwaitAwake([&] { return pending_.load(std::memory_order_acquire) == 0; });
    for (int left; (left = pending_.load(std::memory_order_acquire)) != 0;) pending_.wait(left, std::memory_order_acquire);
    for (const SoftRasterCounts& c : counted_) Add(counted, c);
  }

 private:
  struct Batch {
    SoftTarget target;
    SoftRect part;
    int shares = 1;  // threads that draw it
    int runs = 0;    // of kRunRows rows, from the top
  };

  static void Add(SoftRasterCounts& to, const SoftRasterCounts& c) {
    to.filled += c.filled, to.blended += c.blended, to.texelsRead += c.texelsRead;
  }

  // Thread `share`'s part of the batch: every n-th run, or runs taken one at a time until
  // none is left (a thread that wakes late or has light rows taking more of them).
  SoftRasterCounts DrawShare(int share) {
    const Batch& b = batch_;
    if (share >= b.shares) return {};
    if (!taken_)
      return RasterizeRows(b.target, shapes_, b.part, SoftRows{share * kRunRows, kRunRows, b.shares * kRunRows},
                           kept_[size_t(share)].get());
    SoftRasterCounts drawn;
    for (int next; (next = next_.fetch_add(1, std::memory_order_relaxed)) < b.runs;) {
      const int run = order_[size_t(next)], top = run * kRunRows;
      if (top >= b.part.y1 || top + kRunRows <= b.part.y0) continue;
      const auto start = std::chrono::steady_clock::now();
      Add(drawn, RasterizeRows(b.target, shapes_, b.part, SoftRows{top, kRunRows, b.runs * kRunRows},
                               kept_[size_t(run)].get()));
      took_[size_t(run)] = std::chrono::duration<float, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    return drawn;
  }

  void Start() {
    const uint64_t now = generation_.load(std::memory_order_relaxed);
    counted_.assign(size_t(threads_ - 1), {});
    for (int share = 1; share < threads_; ++share)
      workers_.emplace_back([this, share, now] {
        uint64_t seen = now;
        for (;;) {
          AwaitBatch(seen);
          seen = generation_.load(std::memory_order_acquire);
          if (stopping_) return;
          counted_[size_t(share - 1)] = DrawShare(share);
          if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
        }
      });
  }

  // Returns once the generation is past `seen`: asleep until woken (ahead of a batch or for
  // one), then awake a while.
  void AwaitBatch(uint64_t seen) {
    for (;;) {
      const uint32_t woken = wake_.load(std::memory_order_acquire);
      // Counted asleep before the generation is looked at, as Draw raises it before it
      // counts the sleepers: one of the two sees the other.
      asleep_.fetch_add(1, std::memory_order_seq_cst);
      if (generation_.load(std::memory_order_seq_cst) != seen) {
        asleep_.fetch_sub(1, std::memory_order_relaxed);
        return;
      }
      wake_.wait(woken, std::memory_order_acquire);
      asleep_.fetch_sub(1, std::memory_order_relaxed);
      if (relay_.exchange(false, std::memory_order_relaxed)) wake_.notify_all();
      if (AwaitAwake([&] { return generation_.load(std::memory_order_acquire) != seen; })) return;
    }
  }

  // Whether `done` came true within kAwakeFor, asked over and over.
  template <typename Done>
  static bool AwaitAwake(Done&& done) {
    const auto until = std::chrono::steady_clock::now() + kAwakeFor;
    for (int spun = 0;; ++spun) {
      if (done()) return true;
      Pause();
      if (spun % 64 == 63) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();  // a loaded machine's other work goes first
      }
    }
  }

  void Stop() {
    if (workers_.empty()) return;
    stopping_ = true;
    generation_.fetch_add(1, std::memory_order_seq_cst);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    stopping_ = false;
  }

  int threads_ = PickedThreads();
  std::vector<std::thread> workers_;
  std::vector<SoftRasterCounts> counted_;  // what each worker drew of the last batch
  Batch batch_;
  SoftBatchShapes shapes_;  // the batch's, found by the threads as they reach them
  // What each run (or each thread's every n-th run) keeps of the pictures, and for runs
  // taken one at a time, the order they are taken in and how long each took last time.
  std::vector<std::unique_ptr<SoftKeptRows>> kept_;
  std::vector<int> order_;
  std::vector<float> took_;
  int units_ = 0;
  bool taken_ = false;
  std::atomic<int> next_{0};  // how many of the batch's runs are taken
  std::atomic<uint64_t> generation_{0};  // raised for each batch, and to stop
  std::atomic<int> pending_{0};          // workers still drawing the batch
  std::atomic<uint32_t> wake_{0};        // raised to wake the workers asleep
  std::atomic<int> asleep_{0};           // workers asleep, or about to be
  std::atomic<bool> relay_{false};       // the first woken ahead wakes the others
  bool drewSinceWake_ = false;           // a batch went to the workers since a frame began
  bool stopping_ = false;
};

}  // namespace

void RasterizeBatch(const SoftTarget& target, const SoftDraw* draws, size_t count, const SoftRect& part) {
  if (!target.pixels || target.width <= 0 || target.height <= 0) return;
  RowThreads::Get().Draw(target, draws, count, part);
}

void SoftRasterWakeAhead() { RowThreads::Get().WakeAhead(); }

void SoftRasterThreads(int threads) { RowThreads::Get().SetThreads(threads); }

int SoftRasterThreadCount() { return RowThreads::Get().threads(); }

}  // namespace engine
