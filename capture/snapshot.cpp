#include "capture/snapshot.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "state/globals.h"
#include "ui/platform.h"

PictureBytes captureScreen() { return platform().captureScreen(); }

namespace {

// floor(v * percent / 100) for every byte value as (v * m) >> 16: the fractions of v * percent / 100
// are whole hundredths, and m's rounding error stays below 255 / 65536, so the result is exact.
// The check keeps that promise honest; the plain loop vectorises, unlike a table lookup. Worked
// out once per percent, since rows are dimmed one by one. 0 means the check failed.
uint32_t multiplierFor(int percent) {
  static const std::array<uint32_t, 101> multipliers = [] {
    std::array<uint32_t, 101> all{};
    for (uint32_t p = 0; p <= 100; ++p) {
      const uint32_t m = (65536u * p + 99) / 100;
      bool exact = true;
      for (uint32_t v = 0; v < 256; ++v) exact &= (v * m) >> 16 == v * p / 100;
      all[p] = exact ? m : 0;
    }
    return all;
  }();
  return multipliers[static_cast<size_t>(percent)];
}

// The last dimming, so that a picture dimmed ahead of time (the screen, while the application
// starts) is not dimmed a second time when the program asks for it.
struct DimMemo {
  std::mutex lock;
  PictureBytes source, result;
  int percent = -1;
};
DimMemo& dimMemo() {
  static DimMemo memo;
  return memo;
}

PictureBytes dimmed(const PictureBytes& picture, int percent) {
  const auto info = readBmpInfo(picture);
  if (!info || info->bitCount != 24 || info->imageSize == 0) return {};
  const size_t stride = info->imageSize / static_cast<uint32_t>(info->height);
  // The stride comes from the header's own field: it must hold a row's pixels and stay in bounds.
  if (stride < static_cast<size_t>(info->width) * 3 ||
      kBmpHeaderSize + stride * static_cast<size_t>(info->height) > picture.size())
    return {};

  // A fresh buffer written once: headers, then each row's pixels scaled and its padding as it was.
  PictureBytes out = PictureBytes::zeroed(picture.size());
  uint8_t* d = out.mutableData();
  const uint8_t* src = picture.data();
  std::memcpy(d, src, kBmpHeaderSize);
  const size_t rowBytes = static_cast<size_t>(info->width) * 3;
  const size_t end = kBmpHeaderSize + stride * static_cast<size_t>(info->height);
  for (int r = 0; r < info->height; ++r) {
    const size_t at = kBmpHeaderSize + static_cast<size_t>(r) * stride;
    dimBytes(src + at, d + at, rowBytes, percent);
    std::memcpy(d + at + rowBytes, src + at + rowBytes, stride - rowBytes);
  }
  std::memcpy(d + end, src + end, picture.size() - end);
  return out;
}

}  // namespace

void dimBytes(const uint8_t* in, uint8_t* out, size_t n, int percent) {
  percent = std::clamp(percent, 0, 100);
  const uint32_t m = multiplierFor(percent);
  if (m != 0 || percent == 0) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((in[i] * m) >> 16);
    return;
  }
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] * percent / 100);
}

void rememberDimmedPicture(const PictureBytes& source, int percent, const PictureBytes& dimmed) {
  DimMemo& memo = dimMemo();
  std::lock_guard<std::mutex> hold(memo.lock);
  memo.source = source;
  memo.result = dimmed;
  memo.percent = percent;
}

PictureBytes dimPicture(const PictureBytes& picture, int percent) {
  DimMemo& memo = dimMemo();
  {
    std::lock_guard<std::mutex> hold(memo.lock);
    if (memo.percent == percent && !picture.empty() && memo.source.sharesBufferWith(picture)) return memo.result;
  }
  PictureBytes result = dimmed(picture, percent);
  std::lock_guard<std::mutex> hold(memo.lock);
  memo.source = picture;
  memo.result = result;
  memo.percent = percent;
  return result;
}

void assignLayers() {
  SpriteStage& s = mainStage;
  auto put = [&s](int id, int layer) { s.setSpriteLayer(id, layer); };
  auto range = [&put](const auto& ids, int from, int to, int layer) {
    for (int i = from; i <= to; ++i) put(ids[static_cast<size_t>(i)], layer);
  };
  put(backdropSprite, 1);
  put(selectionSprite, 2);
  range(frameSprites, 0, 11, 3);
  put(magnifierSprites[0], 4);
  range(magnifierSprites, 1, 2, 5);
  put(magnifierSprites[3], 6);
  put(toolbarSprites[14], 7);
  range(toolbarSprites, 0, 13, 8);
  put(toolbarSprites[15], 8);
  put(panelSprites[0], 9);
  put(panelSprites[48], 9);
  put(panelSprites[49], 10);
  range(panelSprites, 1, 23, 10);
  range(panelSprites, 36, 42, 10);
  range(panelSprites, 43, 47, 10);
  put(panelSprites[20], 11);
  put(panelSprites[35], 12);
  range(panelSprites, 24, 34, 13);
  put(tipSprite, 14);
}
