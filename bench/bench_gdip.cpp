// One drawing step of the rectangle tool at full-screen sizes: a 24-bit picture loaded into an
// image, a 4-pixel antialiased rectangle drawn over it, the image encoded back to BMP.
#include <benchmark/benchmark.h>

#include "bench_pictures.h"
#include "annotation/gdip/gdip.h"

namespace {

void rectangleStep(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const PictureBytes picture = benchPicture(w, h);
  GdipImage image;
  GdipGraphics graphics;
  GdipPen pen;
  pen.createSolidPen(0xFFFF0000u, 4);
  for (auto _ : state) {
    image.loadFromPicture(picture);
    graphics.fromImage(image);
    graphics.setSmoothingMode(kSmoothingAntiAlias);
    graphics.strokeRectangle(pen, w / 4.0f, h / 4.0f, w / 2.0f, h / 2.0f);
    PictureBytes encoded = image.saveToPicture();
    benchmark::DoNotOptimize(encoded.data());
  }
}
BENCHMARK(rectangleStep)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
