// One magnifier tick with the pointer moving, from the move to the composed frame, at
// full-screen sizes: the sample cut from the frozen screen, zoomed, the readout written, and the
// magnifier's old and new places repainted.
#include <benchmark/benchmark.h>


#include "app/capture_window.h"
#include "bench_pictures.h"
#include "fake_platform.h"
#include "overlay/magnifier.h"
#include "state/globals.h"

namespace {

void magnifierTickMoving(benchmark::State& state) {
  FakePlatform fake;
  fake.width = static_cast<int>(state.range(0));
  fake.height = static_cast<int>(state.range(1));
  fake.screen = benchPicture(fake.width, fake.height);
  startProgram();
  fake.advance(10);
  mainStage.paintDirty();
  double pixels = 0;
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 200;
    // The pointer crosses the middle of the screen, 3 pixels a move.
    fake.movePointer(fake.width / 4 + 3 * step, fake.height / 4 + 2 * step);
    onMagnifierTick();
    for (const PixelBox& b : mainStage.paintDirty()) pixels += static_cast<double>(b.area());
  }
  state.counters["pixels"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(magnifierTickMoving)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
