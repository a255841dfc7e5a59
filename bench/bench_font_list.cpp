// The text tool's face list at 1920 x 1080, from the wheel event to the composed frame: a notch
// that brings a face never shown before into view (the list scrolled down a list of 1000 faces
// that all differ), a notch back and forth over rows already drawn, and a tick of the thumb
// drag. Counters: the pixels repainted per event.
#include <benchmark/benchmark.h>

#include <QFontDatabase>
#include <QStringList>

#include "app/capture_window.h"
#include "bench_pictures.h"
#include "fake_platform.h"
#include "panel/font_list.h"
#include "panel/panel.h"
#include "state/globals.h"
#include "panel/slider.h"

namespace {

constexpr int kFaces = 1000;

// The installed families over and over, each name made different, so every row is drawn anew.
std::vector<std::string> manyFaces() {
  const QStringList installed = QFontDatabase::families();
  std::vector<std::string> faces;
  for (int i = 0; faces.size() < static_cast<size_t>(kFaces); ++i) {
    const std::string name = installed.isEmpty() ? "Face" : installed[i % installed.size()].toStdString();
    faces.push_back(i < installed.size() ? name : name + " " + std::to_string(i));
  }
  return faces;
}

// A region framed on the screen, the text tool's panel open and its face list open at the top.
struct Program {
  FakePlatform fake;
  Program() {
    fake.width = 1920;
    fake.height = 1080;
    fake.screen = benchPicture(1920, 1080);
    fake.families = manyFaces();
    startProgram();
    fake.press(PointerButton::Left, 480, 270);
    fake.release(PointerButton::Left, 960, 540);
    fake.advance(10);
    click(toolbarSprites[7]);
    click(panelSprites[kPanelFaceBox]);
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
  double paint() {
    double area = 0;
    for (const PixelBox& b : mainStage.paintDirty()) area += static_cast<double>(b.w) * b.h;
    return area;
  }
};

void wheelNotchNewFace(benchmark::State& state) {
  Program p;
  double area = 0;
  for (auto _ : state) {
    mainStage.wheelTurned(-120, 0);
    area += p.paint();
  }
  state.counters["px_per_event"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
  state.counters["first_item"] = fontList.firstItem;
}

void wheelNotchSeenFaces(benchmark::State& state) {
  Program p;
  mainStage.wheelTurned(-120, 0);
  p.paint();
  bool down = false;
  double area = 0;
  for (auto _ : state) {
    mainStage.wheelTurned(down ? -120 : 120, 0);
    down = !down;
    area += p.paint();
  }
  state.counters["px_per_event"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
}

// The thumb dragged between two heights 20 items apart, over rows drawn on the first pass.
void thumbDragTick(benchmark::State& state) {
  Program p;
  const Point t = p.centre(panelSprites[kPanelListThumb]);
  p.fake.press(PointerButton::Left, t.x, t.y);
  const int step = static_cast<int>(20 * fontList.pixelsPerItem) + 1;
  for (int pass = 0; pass < 2; ++pass) {
    p.fake.movePointer(t.x, t.y + step);
    onSliderTimer();
    p.fake.movePointer(t.x, t.y);
    onSliderTimer();
  }
  p.paint();
  bool down = false;
  double area = 0;
  for (auto _ : state) {
    down = !down;
    p.fake.movePointer(t.x, down ? t.y + step : t.y);
    onSliderTimer();
    area += p.paint();
  }
  state.counters["px_per_event"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
}

}  // namespace

// Each notch brings the next face in: 980 notches reach the end of the list.
BENCHMARK(wheelNotchNewFace)->Iterations(980)->Unit(benchmark::kMicrosecond);
BENCHMARK(wheelNotchSeenFaces)->Unit(benchmark::kMicrosecond);
BENCHMARK(thumbDragTick)->Unit(benchmark::kMicrosecond);
