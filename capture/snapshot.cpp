/*
 * Takes the screen capture through the platform, makes dimmed copies of 24-bit BMPs for the
 * backdrop, and stacks every stage sprite on its layer.
 */
#include "capture/snapshot.h"

#include <cstring>

#include "state/globals.h"
#include "ui/brightness.h"
#include "ui/platform.h"

PictureBytes captureScreen() { return platform().captureScreen(); }

PictureBytes dimPicture(const PictureBytes& picture, int percent) {
  const auto info = readBmpInfo(picture);
  if (!info || info->bitCount != 24 || info->imageSize == 0) return {};
  // For width 3, height 2 and an image-size field of 24 the stride is 12: 9 bytes of pixels and 3
  // of padding per row.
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
  const uint32_t m = brightnessMultiplier(percent);
  const size_t end = kBmpHeaderSize + stride * static_cast<size_t>(info->height);
  for (int r = 0; r < info->height; ++r) {
    const size_t at = kBmpHeaderSize + static_cast<size_t>(r) * stride;
    for (size_t i = 0; i < rowBytes; ++i) d[at + i] = scaledChannel(src[at + i], m);
    std::memcpy(d + at + rowBytes, src + at + rowBytes, stride - rowBytes);
  }
  // Whatever follows the pixel rows is copied as it is.
  std::memcpy(d + end, src + end, picture.size() - end);
  return out;
}

void assignLayers() {
  SpriteStage& s = mainStage;
  auto put = [&s](int id, int layer) { s.setSpriteLayer(id, layer); };
  auto range = [&put](const auto& ids, int from, int to, int layer) {
    for (int i = from; i <= to; ++i) put(ids[static_cast<size_t>(i)], layer);
  };
  // When two calls name the same sprite the later one wins: panelSprites[20] lies in the 1..23
  // range set to 10 and is then lifted to 11, so that order must stay.
  put(backdropSprite, 1);
  put(selectionSprite, 2);
  range(frameSprites, 0, 11, 3);
  put(magnifierSprites[0], 4);
  put(magnifierSprites[1], 5);
  put(magnifierSprites[2], 6);
  put(magnifierSprites[3], 5);
  // toolbarSprites[14] sits on 7, under the other toolbar sprites on 8.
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
