// The drop-down list of the text tool's font boxes: the sizes (8 to 75) or the installed faces,
// ten rows at a time with a scroll thumb, each face row written in its own face. A click on a
// row makes its item the text tool's size or face; the wheel and the thumb scroll.
//
// The list is panel sprites: the background, ten rows and the thumb (panel.h). Its state is
// fontList (state/globals.h); one list is open at a time.
#pragma once

#include <string>

inline constexpr int kSizeList = 1;
inline constexpr int kFaceList = 2;
inline constexpr int kRowsShown = 10;
// sliderTimer's period while the thumb is dragged.
inline constexpr int kSliderListThumb = 4;

// Opens the size or face list under (or, without room, above) the font boxes, right-aligned with
// the box it belongs to, scrolled so that the chosen item shows.
void openFontList(int kind);
// Parks the list and shows the font boxes' current texts.
void closeFontList();
bool fontListOpen();
// Row 1..10 clicked: its item becomes the text tool's size or face. The list stays open.
void chooseListRow(int row);
// Wheel notches; positive ones scroll towards the first item.
void scrollFontList(int notches);
// A press on the thumb starts its drag: the pointer's offset from its top-left is kept.
void beginThumbDrag();
// One step of the thumb drag: the list follows the pointer's height.
void onThumbDragTick();
// Recomputes and redraws the open list. kind 0 keeps the chosen item as it is; mode 1 rebuilds
// the thumb, 2 only moves it, 0 hides it.
void updateFontList(int kind, int mode);
// Redraws the rows with one hovered and one selected (1..10, 0 for none).
void drawListRows(int hoveredRow, int selectedRow);
// The row 1..10 of a sprite id, 0 for any other sprite.
int listRowOf(int sprite);
// Row 1..10 that shows the chosen item, 0 while it is scrolled out of view.
int selectedListRow();
// The pointer is over the row sprite: it shows hovered, and an item shortened in its row shows
// whole in a tip, which follows the row's item as the list scrolls under a resting pointer.
void hoverListRow(int sprite);
// The full text of row 1..10; empty for a row that shows nothing.
std::string listRowText(int row);
// Whether row 1..10 shows its item shortened (a face name too long for the row).
bool listRowShortened(int row);
