// The text tool: one change of the text box's text (a keystroke) redrawing the unconfirmed text
// on a selection of the whole screen, from the change to the composed frame. Counters: the
// pixels repainted per keystroke.
#include <benchmark/benchmark.h>


#include "app/capture_window.h"
#include "bench_pictures.h"
#include "fake_platform.h"
#include "state/globals.h"

namespace {

void keystroke(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  FakePlatform fake;
  fake.width = w;
  fake.height = h;
  fake.screen = benchPicture(w, h);
  startProgram();
  fake.press(PointerButton::Left, 0, 0);
  fake.release(PointerButton::Left, w - 1, h - 1);
  fake.advance(10);
  const int text = toolbarSprites[7];
  const int x = mainStage.spriteLeft(text) + 5, y = mainStage.spriteTop(text) + 5;
  fake.press(PointerButton::Left, x, y);
  fake.release(PointerButton::Left, x, y);
  fake.press(PointerButton::Left, w / 8, h / 8);
  fake.release(PointerButton::Left, w / 8, h / 8);
  mainStage.paintDirty();
  std::string typed = "ORVEX";
  double area = 0;
  for (auto _ : state) {
    typed += typed.size() % 20 == 0 ? '\n' : 'x';
    fake.typeInTextBox(typed);
    for (const PixelBox& b : mainStage.paintDirty()) area += static_cast<double>(b.w) * b.h;
  }
  state.counters["px_per_event"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(keystroke)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
