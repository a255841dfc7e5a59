// The settings panel: 50 sprites built once at start-up, parked at (-1000, -1000) until a tool's
// panel opens beside the toolbar; the colour table, each tool's working defaults, and the pickers
// (width dots, colour swatches, font boxes, style toggles, the OK button) with their normal and
// highlighted pictures.
//
// Positions are stage pixels. Panel sprites are named by their index in panelSprites (below);
// pictures are 24-bit BMPs composed on the scratch canvas. Colours are COLORREF 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "state/globals.h"
#include "ui/code_page.h"
#include "ui/geometry.h"
#include "ui/picture.h"
#include "ui/text_style.h"

// The indexes into panelSprites and panelPictures (kPanelBackground ...) are state/globals.h's,
// beside the arrays.

// ---- the panel ----
// Start-up: the 50 sprites parked, the width pictures in black, the palette, the tool defaults.
void buildPanel();
// The loading notice's picture ("工具正在载入"), parked; made once the first frame is on screen.
void buildLoadingNotice();
// The notice at the toolbar's left edge, 5 pixels below it, or 27 above its top where it would
// reach the screen's bottom; hiding parks it again.
void showLoadingNotice();
void hideLoadingNotice();
// The tool's panel below or above the toolbar whose background's lower-left corner is
// (anchorX, anchorY); hides the panel instead for tool 0 or while editorState.panelOpen is 0.
void showPanel(int anchorX, int anchorY, int tool);
// Parks every panel control except the drop-down list and the loading notice.
void hidePanel();
// A stroke has the selection to itself: a toolbar or a panel standing inside it steps aside
// while the button is down, and comes back, the panel as `tool`'s, once the stroke has ended.
void stepAsideForStroke();
void returnAfterStroke(int tool);

// ---- picture builders ----
TextStyle makeTextStyle(int angle, int bold, int italic, int strikeout, int underline, int size, const std::string& face);
// Text on a width x height canvas of `background` (over `base` when given), lines split at "\r\n"
// and written `step` pixels apart from (x, y).
PictureBytes makeTextPicture(const PictureBytes* base, uint32_t background, uint32_t textColour, const TextStyle* font,
                             const std::string& text, int width, int height, int x, int y, int step);
// A 17 x 17 white picture with a soft dot of the radius at (8, 8).
PictureBytes makeDiscPicture(uint32_t colour, int radius);
// The picture with a disc of the colour whose edge fades out over `softness` pixels; anything
// but a 24-bit BMP whose header describes its bytes comes back unchanged.
PictureBytes drawSoftDisc(const PictureBytes& picture, Point centre, uint32_t colour, int radius, int softness);
// A combo box of the width, 19 pixels high, with the text and the arrow button; look 1 normal,
// 2 highlighted. A text too long for the box ends under the arrow button.
PictureBytes makeComboBoxPicture(int width, const std::string& text, const TextStyle& font, uint32_t textColour,
                                 int look);
// The texts' lengths and cuts in the code page: ui/code_page.h.

// ---- pickers ----
void makeWidthPictures(uint32_t colour);  // panelPictures 1..5 in the colour
void buildPalette();                      // palette and the swatch pictures
void setToolDefaults();                   // toolStyles' working defaults
void buildFontBoxPictures();              // shortFaceName and the pictures of the two font boxes
// `at` is the panel's top-left to place the items there; without it only their looks change.
// Items are numbered from 1; 0 means none hovered or none selected.
void showWidthItems(std::optional<Point> at, int hovered, int selected);
void hideWidthItems();
void showSwatches(std::optional<Point> at, int set, int hovered, int selected);  // set 1 or 2
void hideSwatches();
void showFontBoxes(int x, int y);
void hideFontBoxes();
void showTextStyleItems();
void hideTextStyleItems();
