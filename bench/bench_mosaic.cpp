// The mosaic at 3840 x 2160: pixelating the whole picture at every block size of the blur
// slider (into the previous result as a knob drag does, and into a fresh picture), one
// knob-drag step whose value changed, making the source when the tool is chosen, and loading
// the pixelated picture into the drawing layer's image.
#include <benchmark/benchmark.h>

#include "annotation/gdip/gdip.h"
#include "annotation/gdip/gdip_globals.h"
#include "annotation/mosaic.h"
#include "bench_pictures.h"
#include "panel/slider.h"
#include "state/globals.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

void megapixelsPerSecond(benchmark::State& state) {
  state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                               benchmark::Counter::kIsIterationInvariantRate);
}

// Every call makes a new full-screen picture, whose first touch costs page faults.
void pixelateFresh(benchmark::State& state) {
  const PictureBytes picture = benchPicture(kWidth, kHeight);
  const int level = static_cast<int>(state.range(0));
  for (auto _ : state) {
    PictureBytes out = pixelate(picture, level);
    benchmark::DoNotOptimize(out.data());
  }
  megapixelsPerSecond(state);
}
BENCHMARK(pixelateFresh)->Arg(2)->Arg(5)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();

// Into the previous result, as the slider does while the knob is dragged.
void pixelateReused(benchmark::State& state) {
  const PictureBytes picture = benchPicture(kWidth, kHeight);
  const int level = static_cast<int>(state.range(0));
  PictureBytes out = pixelate(picture, level);
  for (auto _ : state) {
    pixelateInto(picture, level, out);
    benchmark::DoNotOptimize(out.data());
  }
  megapixelsPerSecond(state);
}
BENCHMARK(pixelateReused)->DenseRange(2, 25)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tick of a knob drag whose value changed, between 5 and 6: pixelate into the previous
// result and redraw the knob and the track; and loading the result into the mosaic image, which
// happens once when the drag ends.
void knobDragStep(benchmark::State& state) {
  resetProgramState();
  for (int& id : panelSprites) id = mainStage.createSprite(-1000, -1000);
  blurSlider = {.value = 5, .min = 2, .max = 25, .fillColor = 0xFF9736, .trackColor = 0xE2E2E2, .width = 110, .scale = 0};
  mosaicBase = benchPicture(kWidth, kHeight);
  mosaicPicture = pixelate(mosaicBase, 5);
  int level = 5;
  for (auto _ : state) {
    level = level == 5 ? 6 : 5;
    blurSlider.value = level;
    mosaicImage.dispose();
    pixelateInto(mosaicBase, level, mosaicPicture);
    showSlider(100, 100);
  }
  resetProgramState();
}
BENCHMARK(knobDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// Choosing the mosaic tool on a full-screen selection: the snapshot drawn onto the canvas and
// taken back as a 24-bit picture, pixelated, and loaded into the mosaic image.
void makeSource(benchmark::State& state) {
  resetProgramState();
  blurSlider.value = 5;
  editorState.selection = {0, 0, kWidth - 1, kHeight - 1};
  undoHistory.entries.push_back(benchPicture(kWidth, kHeight));
  for (auto _ : state) makeMosaicSource();
  resetProgramState();
}
BENCHMARK(makeSource)->Unit(benchmark::kMillisecond)->UseRealTime();

void loadMosaicImage(benchmark::State& state) {
  const PictureBytes picture = pixelate(benchPicture(kWidth, kHeight), 5);
  GdipImage image;
  for (auto _ : state) image.loadFromPicture(picture);
}
BENCHMARK(loadMosaicImage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
