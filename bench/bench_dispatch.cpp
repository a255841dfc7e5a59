// The toolbar's and the panel's pointer events at full-screen sizes, from the event to the
// composed frame: a hover moving between two colour swatches, and a click that opens a tool's
// panel. Counters: the pixels repainted per event.
#include <benchmark/benchmark.h>


#include "app/capture_window.h"
#include "bench_pictures.h"
#include "fake_platform.h"
#include "panel/panel.h"
#include "state/globals.h"

namespace {

// A region framed in the middle of a w x h screen, the rectangle tool's panel open.
struct Program {
  FakePlatform fake;
  Program(int w, int h) {
    fake.width = w;
    fake.height = h;
    fake.screen = benchPicture(w, h);
    startProgram();
    fake.press(PointerButton::Left, w / 4, h / 4);
    fake.release(PointerButton::Left, w / 2, h / 2);
    fake.advance(10);
    click(toolbarSprites[0]);
    mainStage.paintDirty();
  }
  Point centre(int sprite) {
    return {mainStage.spriteLeft(sprite) + mainStage.spriteWidth(sprite) / 2,
            mainStage.spriteTop(sprite) + mainStage.spriteHeight(sprite) / 2};
  }
  void click(int sprite) {
    const Point c = centre(sprite);
    fake.press(PointerButton::Left, c.x, c.y);
    fake.release(PointerButton::Left, c.x, c.y);
  }
  // Composes what the event changed; returns the pixels repainted.
  double paint() {
    double area = 0;
    for (const PixelBox& b : mainStage.paintDirty()) area += static_cast<double>(b.w) * b.h;
    return area;
  }
};

void hoverBetweenSwatches(benchmark::State& state) {
  Program p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const Point a = p.centre(panelSprites[kPanelFirstSet1 + 3]), b = p.centre(panelSprites[kPanelFirstSet1 + 4]);
  bool first = true;
  double area = 0;
  for (auto _ : state) {
    const Point to = first ? a : b;
    first = !first;
    p.fake.movePointer(to.x, to.y);
    area += p.paint();
  }
  state.counters["px_per_event"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
}

// Alternating between two tools: each click opens the other's panel in place of the first's.
void openAToolsPanel(benchmark::State& state) {
  Program p(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  bool first = true;
  double area = 0;
  for (auto _ : state) {
    p.click(toolbarSprites[first ? 1 : 0]);
    first = !first;
    area += p.paint();
  }
  state.counters["px_per_event"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(hoverBetweenSwatches)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(openAToolsPanel)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
