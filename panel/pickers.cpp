// The pickers inside the panel: the colour table, each tool's working defaults, the width dots,
// the colour swatches, the font boxes, the text-style toggles and the OK button, with the
// operations that place them and show which item is hovered and which is selected.
#include <string>

#include "panel/panel.h"
#include "state/globals.h"
#include "ui/picture_helpers.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kHighlightGrey = 0xCCCCCC;
constexpr uint32_t kOkOutline = 0xF6D7BE;      // R 190, G 215, B 246
constexpr uint32_t kOkHighlighted = 0xEEB98C;  // R 140, G 185, B 238
constexpr int kHidden = -1000;

constexpr int kWidthCount = 5;
constexpr int kWidthSide = 17;
constexpr int kSwatchSide = 21;
constexpr int kSet1Count = 14;
constexpr int kSet2Count = 7;
constexpr int kSizeBoxWidth = 55;
constexpr int kFaceBoxWidth = 108;
constexpr int kToggleWidth = 25;
constexpr int kToggleHeight = 19;
constexpr int kOkWidth = 36;
constexpr int kOkHeight = 21;
constexpr int kFaceChars = 12;  // code-page bytes of a face name the face box shows whole
constexpr const char* kEllipsis = "...";
constexpr const char* kUiFace = "微软雅黑";
constexpr const char* kOkLabel = "确定";

constexpr uint32_t kPalette[21] = {
    0x000000, 0x5D5D5D, 0x4646EB, 0xE851B3, 0xF5A054, 0x4AD167, 0x4FDCF4,  // set 1, first row
    0xE8E8E8, 0xA2A2A3, 0x1E259D, 0xBF2484, 0xF25137, 0x4F965B, 0x377AE9,  // set 1, second row
    0x00FFB4, 0x1DFBFE, 0x6262FF, 0xFF58F9, 0xFF9936, 0xEAFF00, 0x8AFF00,  // set 2: bright
};

// A toggle: its sample text, its font flags, where the text stands on the 25 x 19 picture.
struct Toggle {
  int element;
  const char* sample;
  int italic, strikeout, underline;
  int x;
};
constexpr Toggle kToggles[] = {
    {kPanelBold, "B", 0, 0, 0, 7},
    {kPanelItalic, "I", 1, 0, 0, 8},
    {kPanelUnderline, "U", 0, 0, 1, 7},
    {kPanelStrikeout, "MJ", 0, 1, 0, 2},
};

int sprite(int element) { return panelSprites[static_cast<size_t>(element)]; }
PanelPictures& pictures(int element) { return panelPictures[static_cast<size_t>(element)]; }
void park(int element) { mainStage.moveSprite(sprite(element), kHidden, kHidden); }
void showLook(int element, bool highlighted) {
  const PanelPictures& p = pictures(element);
  mainStage.setSpritePicture(sprite(element), highlighted ? p.highlighted : p.normal);
}

// 8 points, not the OK button's 9: the installed face's Latin letters are wider than the face
// box was drawn for, and a 12-byte name plus "..." at 9 points runs up to ten pixels under the
// arrow button.
TextStyle boxFont() { return makeTextStyle(0, 0, 0, 0, 0, 8, kUiFace); }

bool toggleIsOn(int element) {
  const TextStyle& t = toolStyles[7].textStyle;
  switch (element) {
    case kPanelBold: return t.bold != 0;
    case kPanelItalic: return t.italic != 0;
    case kPanelUnderline: return t.underline != 0;
    default: return t.strikeout != 0;
  }
}

PictureBytes swatchPicture(uint32_t colour) {
  return makeBoxPicture(scratchCanvas, kWhite, colour, colour, kSwatchSide, kSwatchSide, 2, 2, 17, 17, 1, kCornersNone, 0);
}

PictureBytes okPicture(uint32_t background, uint32_t outline) {
  const PictureBytes box =
      makeBoxPicture(scratchCanvas, background, background, outline, kOkWidth, kOkHeight, 0, 0, kOkWidth, kOkHeight, 1, kCornersNone, 0);
  const TextStyle font = makeTextStyle(0, 0, 0, 0, 0, 9, kUiFace);
  return makeTextPicture(&box, background, kBlack, &font, kOkLabel, kOkWidth, kOkHeight, 6, 2, 0);
}

// The swatches of a set: its first element and its count.
struct SwatchSet {
  int first, count;
};
SwatchSet swatchSet(int set) { return set == 2 ? SwatchSet{kPanelFirstSet2, kSet2Count} : SwatchSet{kPanelFirstSet1, kSet1Count}; }

// Seven swatches to a row, 25 pixels apart; the second row of set 1 25 pixels lower.
Point swatchPlace(Point panel, int k) {
  const int row = (k - 1) / 7, column = (k - 1) % 7;
  return {panel.x + 5 + 25 * column, panel.y + 29 + 25 * row};
}

}  // namespace

void makeWidthPictures(uint32_t colour) {
  for (int w = 1; w <= kWidthCount; ++w) pictures(w).normal = makeDiscPicture(colour, w);
  for (int w = 1; w <= kWidthCount; ++w)
    pictures(w).highlighted = makeFramedPicture(scratchCanvas, pictures(w).normal, kWidthSide, kWidthSide, kHighlightGrey);
}

void buildPalette() {
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = kPalette[i];
  for (int k = 1; k <= kSet1Count; ++k) pictures(kPanelFirstSet1 + k - 1).normal = swatchPicture(palette[static_cast<size_t>(k - 1)]);
  for (int k = 1; k <= kSet2Count; ++k)
    pictures(kPanelFirstSet2 + k - 1).normal = swatchPicture(palette[static_cast<size_t>(kSet1Count + k - 1)]);
  for (int set = 1; set <= 2; ++set) {
    const SwatchSet s = swatchSet(set);
    for (int e = s.first; e < s.first + s.count; ++e)
      pictures(e).highlighted = makeFramedPicture(scratchCanvas, pictures(e).normal, kSwatchSide, kSwatchSide, kHighlightGrey);
  }
}

void setToolDefaults() {
  for (int tool : {1, 2, 3, 5, 6}) {
    toolStyles[static_cast<size_t>(tool - 1)].width = 2;
    toolStyles[static_cast<size_t>(tool - 1)].colorIndex = 1;
  }
  toolStyles[3].width = 2;
  toolStyles[3].colorIndex = 3;  // counted within set 2: the bright red
  toolStyles[6].width = 2;
  toolStyles[6].colorIndex = 0;  // the mosaic has no colour
  TextStyle text = defaultTextStyle();
  text.size = 12;
  toolStyles[7].textStyle = text;
  toolStyles[7].width = 0;
  toolStyles[7].colorIndex = 1;
  // The mosaic's blocks: 5 pixels to begin with, 2 to 25 over a 110-pixel track filled in blue
  // (R 54, G 151, B 255) on light grey (R 226, G 226, B 226).
  blurSlider = {.value = 5, .min = 2, .max = 25, .fillColor = 0xFF9736, .trackColor = 0xE2E2E2, .width = 110, .scale = 0};
}

void buildFontBoxPictures() {
  const TextStyle& text = toolStyles[7].textStyle;
  shortFaceName = shortenText(text.face, kFaceChars, kEllipsis);
  const TextStyle font = boxFont();
  const std::string size = std::to_string(text.size);
  pictures(kPanelSizeBox).normal = makeComboBoxPicture(kSizeBoxWidth, size, font, kBlack, 1);
  pictures(kPanelFaceBox).normal = makeComboBoxPicture(kFaceBoxWidth, shortFaceName, font, kBlack, 1);
  pictures(kPanelSizeBox).highlighted = makeComboBoxPicture(kSizeBoxWidth, size, font, kBlack, 2);
  pictures(kPanelFaceBox).highlighted = makeComboBoxPicture(kFaceBoxWidth, shortFaceName, font, kBlack, 2);
}

void showWidthItems(std::optional<Point> at, int hovered, int selected) {
  for (int w = 1; w <= kWidthCount; ++w) {
    if (at) mainStage.moveSprite(sprite(w), at->x + 8 + 36 * (w - 1), at->y + 5);
    showLook(w, w == hovered || w == selected);
  }
}

void hideWidthItems() {
  for (int w = 1; w <= kWidthCount; ++w) park(w);
}

void showSwatches(std::optional<Point> at, int set, int hovered, int selected) {
  const SwatchSet s = swatchSet(set);
  if (at) {
    const SwatchSet other = swatchSet(set == 2 ? 1 : 2);
    for (int e = other.first; e < other.first + other.count; ++e) park(e);
  }
  for (int k = 1; k <= s.count; ++k) {
    const int element = s.first + k - 1;
    if (at) {
      const Point place = swatchPlace(*at, k);
      mainStage.moveSprite(sprite(element), place.x, place.y);
    }
    showLook(element, k == hovered || k == selected);
  }
}

void hideSwatches() {
  for (int set = 1; set <= 2; ++set) {
    const SwatchSet s = swatchSet(set);
    for (int e = s.first; e < s.first + s.count; ++e) park(e);
  }
}

void showFontBoxes(int x, int y) {
  mainStage.moveSprite(sprite(kPanelSizeBox), x + 8, y + 5);
  mainStage.moveSprite(sprite(kPanelFaceBox), x + 66, y + 5);
  showLook(kPanelSizeBox, false);
  showLook(kPanelFaceBox, false);
}

void hideFontBoxes() {
  park(kPanelSizeBox);
  park(kPanelFaceBox);
}

void showTextStyleItems() {
  const int x = mainStage.spriteLeft(sprite(kPanelBackground)), y = mainStage.spriteTop(sprite(kPanelBackground));
  for (int t = 0; t < 4; ++t) mainStage.moveSprite(sprite(kToggles[t].element), x + 8 + 30 * t, y + 78);
  mainStage.moveSprite(sprite(kPanelOk), x + 134, y + 77);
  mainStage.moveSprite(sprite(kPanelTextSubstitute), x + 5, y + 102);

  for (const Toggle& t : kToggles) {
    const TextStyle font = makeTextStyle(0, 1, t.italic, t.strikeout, t.underline, 10, kUiFace);
    pictures(t.element).normal =
        makeTextPicture(nullptr, kWhite, kBlack, &font, t.sample, kToggleWidth, kToggleHeight, t.x, 0, 0);
  }
  pictures(kPanelOk).normal = okPicture(kWhite, kOkOutline);
  pictures(kPanelOk).highlighted = okPicture(kOkHighlighted, kOkHighlighted);
  for (const Toggle& t : kToggles)
    pictures(t.element).highlighted =
        makeFramedPicture(scratchCanvas, pictures(t.element).normal, kToggleWidth, kToggleHeight, kHighlightGrey);

  // A toggle that is on keeps the hovered look.
  for (const Toggle& t : kToggles) showLook(t.element, toggleIsOn(t.element));
  showLook(kPanelOk, false);
}

void hideTextStyleItems() {
  for (int e = kPanelBold; e <= kPanelOk; ++e) park(e);
  park(kPanelTextSubstitute);
}
