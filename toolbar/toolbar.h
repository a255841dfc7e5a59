// The toolbar: 16 sprites (12 buttons, two separators, the background and the grip) whose
// pictures are drawn once at start-up, and where the bar stands beside the selection.
#pragma once

#include <array>

#include "ui/geometry.h"
#include "ui/picture.h"

inline constexpr int kToolbarWidth = 339;
inline constexpr int kToolbarHeight = 30;
inline constexpr int kButtonCount = 12;
inline constexpr int kButtonWidth = 24;
inline constexpr int kButtonHeight = 20;
// Toolbar sprite indexes besides the buttons (0..11 are buttons 1..12).
inline constexpr int kToolbarBackground = 14;
inline constexpr int kToolbarGrip = 15;
// Buttons by number.
inline constexpr int kButtonText = 8;
inline constexpr int kButtonUndo = 9;
inline constexpr int kButtonSave = 10;
inline constexpr int kButtonExit = 11;
inline constexpr int kButtonCopy = 12;

// Where each of the 16 toolbar sprites stands relative to the bar's origin, by sprite index.
struct ToolbarOffset {
  int x, y;
};
extern const std::array<ToolbarOffset, 16> kToolbarOffsets;

// Creates the sprites and pictures, sets the toolbar width and leaves the bar hidden.
void buildToolbar();

// Button numbers 1..12, 0 for none: every button normal, then hovered and current highlighted.
void showButtonStates(int hovered, int current);

// Puts the bar beside `selection` (or off screen when not visible) and records the side in
// editorState.toolbarSide. Returns the bar's origin.
Point placeToolbar(const Rect& selection, bool visible);

// The origin and side placeToolbar chooses for a selection on a screen of the given size.
struct ToolbarPlace {
  Point origin;
  const char* side;
};
ToolbarPlace toolbarPlaceFor(const Rect& selection, int screenWidth, int screenHeight,
                             int toolbarWidth);
