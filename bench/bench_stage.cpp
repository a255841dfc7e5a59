// Compositor costs at full-screen sizes: a whole frame, the thin repaint of a growing selection,
// and replacing a full-screen sprite picture.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_pictures.h"
#include "ui/sprite_stage.h"

namespace {

struct Scene {
  SpriteStage stage;
  int selection = 0;
  PictureBytes bright;
  explicit Scene(int w, int h, int backdropBrightness = 40) {
    stage.reset(w, h);
    const int backdrop = stage.createSprite(0, 0);  // the frozen screen, dimmed as the program shows it
    stage.setSpritePicture(backdrop, benchPicture(w, h, 1));
    stage.setSpriteBrightness(backdrop, backdropBrightness);
    bright = benchPicture(w / 2, h / 2, 2);
    selection = stage.createSprite(w / 4, h / 4);
    stage.setSpritePicture(selection, bright);
    const PictureBytes icon = benchPicture(24, 20, 3);
    for (int i = 0; i < 12; ++i) {
      const int id = stage.createSprite(w / 4 + 27 * i, h * 3 / 4 + 8);
      stage.setSpritePicture(id, icon, 0x000000);
    }
    stage.paintDirty();
  }
};

// The third argument is the backdrop's brightness: 100 paints a plain copy.
void fullFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  for (auto _ : state) {
    scene.stage.markAllDirty();
    benchmark::DoNotOptimize(scene.stage.paintDirty());
  }
}

// A drag grows the selection by 3 pixels a tick: a new, slightly larger bright picture.
void growingSelection(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Scene scene(w, h);
  const PictureBytes a = benchPicture(w / 2, h / 2, 4), b = benchPicture(w / 2 + 3, h / 2 + 3, 4);
  bool flip = false;
  for (auto _ : state) {
    scene.stage.setSpritePicture(scene.selection, flip ? a : b);
    flip = !flip;
    benchmark::DoNotOptimize(scene.stage.paintDirty());
  }
}

void replaceFullScreenPicture(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Scene scene(w, h);
  const PictureBytes a = benchPicture(w, h, 5), b = benchPicture(w, h, 6);
  bool flip = false;
  for (auto _ : state) {
    scene.stage.setSpritePicture(1, flip ? a : b);
    flip = !flip;
    scene.stage.dirtyBoxes();
  }
  scene.stage.paintDirty();
}

}  // namespace

BENCHMARK(fullFrame)->Args({1920, 1080, 100})->Args({1920, 1080, 40})->Args({3840, 2160, 100})->Args({3840, 2160, 40})->Unit(benchmark::kMillisecond);
BENCHMARK(growingSelection)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(replaceFullScreenPicture)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
