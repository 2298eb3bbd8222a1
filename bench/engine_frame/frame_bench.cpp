// The cost of one engine frame: 10,000 active objects with one per-frame component each,
// 1,000 of them running a routine that waits a frame in a loop. Reports the time per
// component per frame and the heap allocations of a steady-state frame (expected: 0).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"

// Every heap allocation of the program passes here, so a frame can count its own.
namespace {
std::atomic<size_t> g_allocations{0};

void* CountedAllocate(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void Release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

constexpr int kObjects = 10000;
constexpr int kRoutines = 1000;

class Spinner : public engine::Behaviour {
 public:
  int frames = 0;
  float angle = 0;

 protected:
  void Update() override {
    ++frames;
    angle += engine::Time::deltaTime();
  }
};

engine::Routine EveryFrame(int* ticks) {
  while (true) {
    ++*ticks;
    co_await engine::NextFrame{};
  }
}

void BM_Frame(benchmark::State& state) {
  engine::Engine::Init();
  engine::Time::SetClock(std::make_unique<engine::ManualClock>());
  std::vector<Spinner*> spinners;
  int ticks = 0;
  for (int i = 0; i < kObjects; ++i)
    spinners.push_back(engine::SceneObject::Create("Spinner")->AddComponent<Spinner>());
  for (int i = 0; i < kRoutines; ++i) spinners[size_t(i)]->StartRoutine(EveryFrame(&ticks));
  auto& e = engine::Engine::Get();
  for (int i = 0; i < 3; ++i) e.Step();  // Start calls and first-frame growth

  const size_t before = g_allocations.load();
  for (auto _ : state) e.Step();
  const size_t allocations = g_allocations.load() - before;

  const double frames = double(state.iterations());
  state.counters["ns_per_component"] =
      benchmark::Counter(frames * kObjects, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Update, LateUpdate and OnGUI go to every component.
  state.counters["ns_per_call"] =
      benchmark::Counter(frames * kObjects * 3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = double(allocations) / frames;
  state.counters["routine_ticks_per_frame"] = double(ticks) / (frames + 3);
  benchmark::DoNotOptimize(spinners.front()->frames);
  engine::Engine::Shutdown();
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
