// Stage pixels against the Windows screen's. The stage's (0, 0) is the virtual screen's top-left
// (all monitors together), which lies at negative screen coordinates when a monitor stands left
// of or above the primary one. Every screen position crosses between the two here, once each way:
// the pointer, the pointer's confinement, window rectangles, the reference window's place and
// screen snapshots.
//
// The process is per-monitor DPI aware, so both sides count device pixels.
#pragma once

#include <optional>

#include "ui/geometry.h"

struct VirtualScreen {
  int left = 0;    // screen pixels of the stage's (0, 0) (SM_XVIRTUALSCREEN; may be negative)
  int top = 0;     // (SM_YVIRTUALSCREEN)
  int width = 0;   // device pixels (SM_CXVIRTUALSCREEN)
  int height = 0;  // (SM_CYVIRTUALSCREEN)
};

Point stagePoint(const VirtualScreen& screen, Point onScreen);
Point screenPoint(const VirtualScreen& screen, Point onStage);
// A rectangle moved from screen to stage pixels; its edges keep whatever meaning they had
// (inclusive or one past the last pixel).
Rect stageRect(const VirtualScreen& screen, const Rect& onScreen);
// What ClipCursor takes for an inclusive stage rectangle: screen pixels, right and bottom one
// past the last pixel the pointer may reach. nullopt for a rectangle with no pixel in it.
std::optional<Rect> cursorClip(const VirtualScreen& screen, const Rect& inclusiveOnStage);
// The part of a stage box that lies on the virtual screen; empty when none does.
PixelBox onVirtualScreen(const VirtualScreen& screen, const PixelBox& onStage);
