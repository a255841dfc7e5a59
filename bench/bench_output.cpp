// The picture leaving the program: PNG and JPEG encoding of a desktop-like screenshot (text,
// gradients, a photo) at 1920 x 1080 and 3840 x 2160, side by side with Qt's own writers
// (QImage::save, which the Qt screenshot tools use). Each benchmark reports the file's size and,
// for PNG, its size relative to Qt's.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "output/encoders.h"

namespace {

// Windows with title bars and lines of text over a gradient wallpaper, and a photo-like area of
// smooth shapes with sensor-like noise.
QImage desktopPicture(int width, int height) {
  // One QRgb per pixel, so the photo loop below can write rows directly through scanLine.
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient wallpaper(0, 0, width, height);
  wallpaper.setColorAt(0, QColor(30, 60, 110));
  wallpaper.setColorAt(1, QColor(120, 40, 90));
  p.fillRect(image.rect(), wallpaper);
  // A layout unit of a 64th of the width: 30 at 1920 and 60 at 3840, so the windows scale with the
  // screen.
  const int unit = width / 64;
  // A fixed seed gives the same words and grain on every run, so sizes can be compared between
  // runs.
  std::mt19937 random(7);
  const char* words[] = {"screenshot", "保存图片", "the quick brown fox", "编辑中", "make test", "0x00BBGGRR",
                         "窗口", "int main(int argc, char** argv)", "选中区域", "ORVEX"};
  for (int w = 0; w < 4; ++w) {
    // Each window steps 7.5 units right and 4 down from the last; at 1920 (unit 30) the first is
    // at (30, 90) and is 660 x 600.
    const QRect frame(unit * (2 + 15 * w) / 2, unit * (3 + 4 * w), unit * 22, unit * 20);
    p.fillRect(frame, Qt::white);
    QLinearGradient title(frame.topLeft(), frame.topLeft() + QPoint(0, unit * 2));
    title.setColorAt(0, QColor(230, 230, 235));
    title.setColorAt(1, QColor(200, 200, 210));
    p.fillRect(QRect(frame.topLeft(), QSize(frame.width(), unit * 2)), title);
    QFont font(w % 2 ? "Noto Sans CJK SC" : "DejaVu Sans Mono");
    // A 13-pixel font at 1080 rows and 27 at 2160, never under 11.
    font.setPixelSize(std::max(11, height / 80));
    p.setFont(font);
    p.setPen(Qt::black);
    // Lines step by the font size plus 4 and stop one unit above the frame's bottom.
    for (int y = frame.top() + unit * 3; y < frame.bottom() - unit; y += font.pixelSize() + 4) {
      QString line;
      for (int k = 0; k < 5; ++k) line += QString::fromUtf8(words[random() % 10]) + ' ';
      p.drawText(frame.left() + unit / 2, y, line);
    }
  }
  // The painter is finished before the loop below writes pixels straight into the image.
  p.end();
  // The photo: the lower right quarter.
  std::normal_distribution<float> grain(0, 4);
  // Each channel is a slow wave plus Gaussian noise of deviation 4, clamped to 0..255. The same
  // generator drew the words, so the grain follows from them.
  for (int y = height / 2; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = width / 2; x < width; ++x) {
      const float u = static_cast<float>(x) / width, v = static_cast<float>(y) / height;
      const float r = 120 + 80 * std::sin(9 * u + 3 * v) + grain(random);
      const float g = 110 + 70 * std::sin(5 * v - 4 * u * v) + grain(random);
      const float b = 90 + 60 * std::cos(7 * u * u + 6 * v) + grain(random);
      auto c = [](float f) { return static_cast<int>(std::clamp(f, 0.f, 255.f)); };
      row[x] = qRgb(c(r), c(g), c(b));
    }
  }
  return image;
}

// One per width: the source image, its 24-bit BMP, and Qt's PNG size, the baseline for size_vs_qt.
struct Fixture {
  QImage image;
  PictureBytes bmp;
  size_t qtPngSize = 0;
};

// The BMP the undo history holds: 24-bit, bottom-up.
PictureBytes toBmp(const QImage& image) {
  // Rows are placed through rowOffset, leaving the bottom-up order to the BMP's layout. Each pixel
  // is stored as blue, green, red.
  PictureBytes bmp = makeBlankBmp(image.width(), image.height(), 24);
  const auto info = readBmpInfo(bmp);
  uint8_t* d = bmp.mutableData();
  for (int y = 0; y < image.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uint8_t* out = d + info->rowOffset(y);
    for (int x = 0; x < image.width(); ++x, out += 3) {
      out[0] = static_cast<uint8_t>(qBlue(in[x]));
      out[1] = static_cast<uint8_t>(qGreen(in[x]));
      out[2] = static_cast<uint8_t>(qRed(in[x]));
    }
  }
  return bmp;
}

QByteArray qtSave(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer grows the byte array in memory, so no file writing enters the timing.
  buffer.open(QIODevice::WriteOnly);
  // A quality of -1 leaves the choice to Qt's default.
  image.save(&buffer, format, quality);
  return bytes;
}

Fixture& fixture(int width) {
  // Keyed by width, with an empty bmp marking an entry not yet built. Each picture and its Qt
  // baseline are made once, outside the timed loops. The height is width*9/16: 1080 for 1920, 2160
  // for 3840.
  static std::map<int, Fixture> fixtures;
  Fixture& f = fixtures[width];
  if (f.bmp.empty()) {
    f.image = desktopPicture(width, width * 9 / 16);
    f.bmp = toBmp(f.image);
    f.qtPngSize = static_cast<size_t>(qtSave(f.image, "PNG", -1).size());
  }
  return f;
}

void qtPng(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  size_t size = 0;
  // Only the last iteration's size is kept for the counter.
  for (auto _ : state) size = static_cast<size_t>(qtSave(f.image, "PNG", -1).size());
  state.counters["bytes"] = static_cast<double>(size);
}

// Arguments: width, deflater (0 zlib, 1 libdeflate), level, filter, bands.
void ourPng(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  // The argument order must match pngSweep's Args and ArgNames: width, deflater flag, level,
  // filter, bands.
  const PngOptions o{state.range(1) ? Deflater::Libdeflate : Deflater::Zlib, static_cast<int>(state.range(2)),
                     static_cast<PngFilter>(state.range(3)), static_cast<int>(state.range(4))};
  size_t size = 0;
  for (auto _ : state) size = encodePng(f.bmp, o).size();
  state.counters["bytes"] = static_cast<double>(size);
  // Below 1 means smaller than Qt's PNG of the same image.
  state.counters["size_vs_qt"] = static_cast<double>(size) / static_cast<double>(f.qtPngSize);
}

void qtJpeg(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  size_t size = 0;
  for (auto _ : state) size = static_cast<size_t>(qtSave(f.image, "JPG", 100).size());
  state.counters["bytes"] = static_cast<double>(size);
}

void ourJpeg(benchmark::State& state) {
  Fixture& f = fixture(static_cast<int>(state.range(0)));
  size_t size = 0;
  for (auto _ : state) size = encodeJpeg(f.bmp).size();
  state.counters["bytes"] = static_cast<double>(size);
}

void pngSweep(benchmark::internal::Benchmark* b) {
  // These numbers become the PngFilter values through the cast in ourPng.
  const int none = 0, sub = 1, up = 2, paeth = 3, adaptive = 4;
  // For each width: 24 zlib runs, 9 libdeflate runs at two bands, and 2 zlib runs at level 1 with
  // the remaining filters, 35 in all.
  for (int width : {1920, 3840}) {
    for (int level : {1, 2, 3, 6})
      for (int filter : {up, paeth, adaptive})
        for (int bands : {1, 2}) b->Args({width, 0, level, filter, bands});
    for (int level : {1, 3, 6})
      for (int filter : {up, paeth, adaptive}) b->Args({width, 1, level, filter, 2});
    for (int filter : {none, sub}) b->Args({width, 0, 1, filter, 2});
  }
  b->ArgNames({"width", "libdeflate", "level", "filter", "bands"});
}

}  // namespace

// Wall-clock time is reported rather than CPU time.
BENCHMARK(qtPng)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ourPng)->Apply(pngSweep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(qtJpeg)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ourJpeg)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime();
