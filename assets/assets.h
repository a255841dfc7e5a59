// The program's artwork, embedded at build time from the PNGs in assets/ (drawn by
// draw_assets.cpp). assetPicture hands out the PNG file bytes; decoding is the caller's job.
#pragma once

#include "ui/picture.h"

enum class Asset {
  IconEllipse,      // 14x14
  IconPen,          // 19x16
  IconHighlighter,  // 14x16
  IconArrow,        // 11x17
  IconDoubleArrow,  // 11x16
  IconText,         // 12x16
  IconUndo,         // 15x15
  IconSave,         // 14x15
  IconExit,         // 12x12
  IconCopy,         // 17x14
  SliderKnob,       // 14x14, drawn over pure red which is then keyed out
  CursorMosaic1,    // 5x5
  CursorMosaic2,    // 9x9
  CursorMosaic3,    // 13x13
  CursorMosaic4,    // 17x17
  CursorMosaic5,    // 21x21
  ProgramIcon16,
  ProgramIcon32,
  ProgramIcon48,
  ProgramIcon64,
  ProgramIcon128,
  ProgramIcon256,
};
constexpr int kAssetCount = static_cast<int>(Asset::ProgramIcon256) + 1;

// The PNG file of `asset`. Each call copies the bytes out of static storage into the picture.
PictureBytes assetPicture(Asset asset);

// Round cursors of the mosaic tool, one per mosaic width 1..5 (widths outside are clamped).
// Cursor k is (4k+1) pixels square; its hot spot is (2k+1, 2k+1).
struct CursorHotSpot {
  int x, y;
};
CursorHotSpot mosaicCursorHotSpot(int width);
Asset mosaicCursorAsset(int width);
