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
  CursorMosaic1,    // a 5 x 5 ring on 7 x 7
  CursorMosaic2,    // 9 x 9 on 11 x 11
  CursorMosaic3,    // 13 x 13 on 15 x 15
  CursorMosaic4,    // 17 x 17 on 19 x 19
  CursorMosaic5,    // 21 x 21 on 23 x 23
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
// Cursor k is a ring of (4k+1) pixels on a transparent picture one pixel wider on every side;
// its hot spot is the ring's centre (2k+1, 2k+1), counted from 0.
struct CursorHotSpot {
  int x, y;
};
CursorHotSpot mosaicCursorHotSpot(int width);
Asset mosaicCursorAsset(int width);
