// The selection's tick at full-screen sizes, from the tick to the composed frame: the whole
// program on the fake platform, as the capture window runs it.
#include <benchmark/benchmark.h>


#include "bench_pictures.h"
#include "app/capture_window.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "capture/selection.h"
#include "capture/selection_frame.h"
#include "fake_platform.h"

namespace {

// The program started on a w x h screen with two windows side by side.
struct Program {
  FakePlatform fake;
  Program(int w, int h) {
    fake.width = w;
    fake.height = h;
    fake.screen = benchPicture(w, h);
    PlatformWindow left, right;
    left.rect = {w / 10, h / 10, w / 2 - 10, h * 8 / 10};
    right.rect = {w / 2 + 10, h / 10, w * 9 / 10, h * 8 / 10};
    fake.windows = {left, right};
    startProgram();
    mainStage.paintDirty();
  }
  void tick() {
    fake.advance(10);
    const std::vector<PixelBox> painted = mainStage.paintDirty();
    boxes += static_cast<double>(painted.size());
    for (const PixelBox& b : painted) pixels += static_cast<double>(b.area());
  }
  // What the ticks painted, per tick.
  void report(benchmark::State& state) const {
    state.counters["boxes"] = benchmark::Counter(boxes, benchmark::Counter::kAvgIterations);
    state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
  }
  double boxes = 0, pixels = 0;
};

// A tick with the pointer still. The timer sleeps after the first such tick, so this is what one
// would cost if it ran: called directly.
void autoFramePointerStill(benchmark::State& state) {
  Program p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  p.fake.movePointer(p.fake.width / 4, p.fake.height / 2);
  p.tick();
  for (auto _ : state) {
    onMainTick();
    benchmark::DoNotOptimize(mainStage.paintDirty());
  }
}

void autoFrameBetweenWindows(benchmark::State& state) {
  Program p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  bool left = true;
  for (auto _ : state) {
    p.fake.movePointer(left ? p.fake.width / 4 : p.fake.width * 3 / 4, p.fake.height / 2);
    left = !left;
    p.tick();
  }
}

// A drag that grows the selection by (3, 2) pixels a tick, restarting when it nears the corner.
void dragGrowing(benchmark::State& state) {
  Program p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const int w = p.fake.width, h = p.fake.height;
  p.fake.press(PointerButton::Left, 10, 10);
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % (std::min(w / 3, h / 2) - 10);
    p.fake.movePointer(20 + 3 * step, 20 + 2 * step);
    p.tick();
  }
  p.report(state);
}

// The frame alone: handles moved and the four edge pictures redrawn for a new rectangle.
void frameRedraw(benchmark::State& state) {
  Program p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 100;
    drawFrame({10, 10, p.fake.width - 20 - step, p.fake.height - 20 - step}, 1);
  }
}

}  // namespace

BENCHMARK(autoFramePointerStill)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(autoFrameBetweenWindows)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(dragGrowing)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(frameRedraw)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
