// One step of a stroke on a selection covering the whole screen, from the pointer's move to the
// composed frame: the rectangle (a shape redrawn at every step) and the pen (a segment added),
// repainting what changed or, for comparison, redrawing and re-encoding the whole picture as
// the simplest form of the rule does; a whole short stroke, press to release, whose end
// encodes the picture for the undo history; the surface prepared when a tool is first chosen;
// and the highlighter's step at the start of a long stroke and after a thousand points.
// Counters: pixels repainted per step; whether the loading notice was shown.
#include <benchmark/benchmark.h>

#include <cmath>

#include "annotation/drawing_engine.h"
#include "annotation/undo_history.h"
#include "app/capture_window.h"
#include "app/editing_session.h"
#include "bench_pictures.h"
#include "fake_platform.h"
#include "state/globals.h"

namespace {

struct Program {
  FakePlatform fake;
  Program(int w, int h, int tool) {
    fake.width = w;
    fake.height = h;
    fake.screen = benchPicture(w, h);
    startProgram();
    fake.press(PointerButton::Left, 0, 0);
    fake.release(PointerButton::Left, w - 1, h - 1);
    fake.advance(10);
    const int button = toolbarSprites[static_cast<size_t>(tool - 1)];
    const int x = mainStage.spriteLeft(button) + 5, y = mainStage.spriteTop(button) + 5;
    fake.press(PointerButton::Left, x, y);
    fake.release(PointerButton::Left, x, y);
    fake.advance(10);
    mainStage.paintDirty();
  }
  double paint() {
    double area = 0;
    for (const PixelBox& b : mainStage.paintDirty()) area += static_cast<double>(b.w) * b.h;
    return area;
  }
};

// The pointer goes round a circle of 200 pixels' radius, one degree a step, from a press at its
// centre: a shape about 400 pixels across that changes at every step.
void strokeStep(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  strokeRedrawsWholePicture = state.range(3) != 0;
  Program p(w, h, static_cast<int>(state.range(2)));
  const int cx = w / 2, cy = h / 2;
  p.fake.press(PointerButton::Left, cx, cy);
  p.paint();
  int degree = 0;
  double area = 0;
  for (auto _ : state) {
    const double a = ++degree * 3.14159265358979 / 180;
    p.fake.movePointer(cx + static_cast<int>(200 * std::cos(a)), cy + static_cast<int>(200 * std::sin(a)));
    p.fake.advance(10);
    area += p.paint();
  }
  p.fake.release(PointerButton::Left, cx, cy);
  strokeRedrawsWholePicture = false;
  state.counters["px_per_step"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
}

// The pointer wanders over the whole screen about 6 pixels a step (a Lissajous figure that
// crosses itself), as a hand marks a long passage: `before` steps are drawn untimed, then each
// iteration is the next step of the same stroke. Run with a fixed number of iterations, so
// that the figure says what the steps from `before` on cost.
void highlightStep(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const int before = static_cast<int>(state.range(2));
  Program p(w, h, 4);
  toolStyles[3].width = static_cast<int>(state.range(3));
  const double speed = 6.0 / (1.2 * 0.4 * w);  // radians a step for about 6 pixels
  int step = 0;
  auto next = [&] {
    const double t = ++step * speed;
    p.fake.movePointer(w / 2 + static_cast<int>(0.4 * w * std::sin(3 * t)),
                       h / 2 + static_cast<int>(0.4 * h * std::sin(2 * t + 0.5)));
    p.fake.advance(10);
  };
  p.fake.press(PointerButton::Left, w / 2, h / 2 + static_cast<int>(0.4 * h * std::sin(0.5)));
  for (int i = 0; i < before; ++i) next();
  p.paint();
  double area = 0;
  for (auto _ : state) {
    next();
    area += p.paint();
  }
  p.fake.release(PointerButton::Left, w / 2, h / 2);
  state.counters["px_per_step"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
}

// Press, one step, release: the end encodes the whole picture once for the undo history.
void shortStroke(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Program p(w, h, 1);
  int i = 0;
  for (auto _ : state) {
    const int x = 100 + (i++ % 50);
    p.fake.press(PointerButton::Left, x, 100);
    p.fake.movePointer(x + 60, 160);
    p.fake.advance(10);
    p.fake.release(PointerButton::Left, x + 60, 160);
    p.paint();
    state.PauseTiming();
    undoHistory.entries.resize(1);  // the history would otherwise grow by a screen a stroke
    state.ResumeTiming();
  }
}

// The drawing surface prepared for a selection covering the whole w x h screen, as choosing a
// tool first does: the unannotated picture turned into the two surface images. This is the
// wait the loading notice covers; selections below kLoadingNoticeFromPixels go without it.
void prepareSurfaceOnce(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Program p(w, h, 1);
  const int shownBefore = p.fake.stageShownNow;
  for (auto _ : state) {
    editorState.surfaceState = kSurfaceMustPrepare;
    prepareSurface();
    p.paint();
  }
  state.counters["notice"] = static_cast<double>(p.fake.stageShownNow - shownBefore) / static_cast<double>(state.iterations());
}

}  // namespace

// Arguments: screen width, height, tool (1 rectangle, 3 pen), whole-picture redraw (0 or 1).
BENCHMARK(strokeStep)
    ->Args({1920, 1080, 1, 0})->Args({1920, 1080, 1, 1})->Args({1920, 1080, 3, 0})
    ->Args({3840, 2160, 1, 0})->Args({3840, 2160, 1, 1})->Args({3840, 2160, 3, 0})
    ->Unit(benchmark::kMicrosecond);
// Arguments: screen width, height, points drawn before the measured steps, width level.
BENCHMARK(highlightStep)
    ->Args({1920, 1080, 0, 2})->Args({1920, 1080, 1000, 2})->Args({1920, 1080, 1000, 5})
    ->Args({3840, 2160, 0, 2})->Args({3840, 2160, 1000, 2})
    ->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(shortStroke)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(prepareSurfaceOnce)
    ->Args({320, 200})->Args({640, 400})->Args({800, 600})->Args({1280, 720})->Args({1920, 1080})->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);
