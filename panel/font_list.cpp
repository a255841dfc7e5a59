/*
 * Drives the text tool's drop-down list of font sizes or faces, drawn as panel sprites over a
 * background picture. openFontList sizes and places the background. updateFontList then finds the
 * chosen item and the first item shown, places the thumb and the rows, and records the shown items
 * in fontList.visibleTexts as "|"-separated text. drawListRows, listRowText and chooseListRow read
 * the rows back from that string, so it must be rebuilt whenever firstItem changes. Wheel and
 * thumb only change firstItem and call updateFontList(0, 2); row pictures are cached by text and
 * look, so shifting rows reuses them.
 */
#include "panel/font_list.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "annotation/text_tool.h"
#include "overlay/tip.h"
#include "panel/panel.h"
#include "state/globals.h"
#include "ui/picture_helpers.h"
#include "ui/platform.h"

namespace {

constexpr int kHidden = -1000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
// Colours are 0x00BBGGRR, so this is pure red; it serves as the key colour for left-out pixels.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kTrackGrey = 0xE2E2E2;
constexpr uint32_t kSelectedGrey = 0x808080;
constexpr uint32_t kHoveredGrey = 0xC0C0C0;
constexpr int kTintPercent = 40;
// Bytes of an item a row shows before it is cut and ends in kEllipsis; listRowShortened uses the
// same limit.
constexpr int kRowShortBytes = 12;
constexpr const char* kEllipsis = "...";
constexpr const char* kUiFace = "微软雅黑";
constexpr int kSizeRowWidth = 43;
constexpr int kFaceRowWidth = 110;

int sprite(int element) { return panelSprites[static_cast<size_t>(element)]; }
// Rows 1..10 map onto consecutive panel sprites from kPanelFirstListRow.
int rowSprite(int row) { return sprite(kPanelFirstListRow + row - 1); }
int background() { return sprite(kPanelListBackground); }
TextStyle& textStyle() { return toolStyles[7].textStyle; }

int itemsOf(int kind) {
  return static_cast<int>(kind == kSizeList ? fontSizes.size() : fontNames.size());
}
std::string itemText(int kind, int item) {
  // item is 1-based; item 0 or below wraps to a huge size_t, so out-of-range items on either side
  // give an empty text.
  const size_t i = static_cast<size_t>(item - 1);
  if (kind == kSizeList) return i < fontSizes.size() ? std::to_string(fontSizes[i]) : std::string();
  return i < fontNames.size() ? fontNames[i] : std::string();
}

// Rows that show an item: all ten, or every item of a shorter list.
int rowsUsed() { return std::min(kRowsShown, fontList.itemCount); }

// The texts between the "|" marks of visibleTexts; element 0 is the empty text before the first.
std::vector<std::string> visibleItems() {
  std::vector<std::string> items;
  size_t from = 0;
  for (;;) {
    // Example: "|8|9" yields "", "8", "9", so each row number equals its index.
    const size_t bar = fontList.visibleTexts.find('|', from);
    items.push_back(fontList.visibleTexts.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return items;
}

// `top` over `bottom` at (x, y), pixels of the key colour left out; both 24-bit BMPs.
PictureBytes pasteKeyed(PictureBytes bottom, const PictureBytes& top, int x, int y, uint32_t key) {
  // Unless both headers read as 24-bit BMPs, the bottom picture comes back unchanged.
  const auto b = readBmpInfo(bottom), t = readBmpInfo(top);
  if (!b || !t || b->bitCount != 24 || t->bitCount != 24) return bottom;
  uint8_t* out = bottom.mutableData();
  for (int r = 0; r < t->height; ++r) {
    // Rows and columns outside bottom are skipped, so top may hang over any edge.
    if (y + r < 0 || y + r >= b->height) continue;
    const uint8_t* src = top.data() + t->rowOffset(r);
    uint8_t* dst = out + b->rowOffset(y + r);
    for (int c = 0; c < t->width; ++c) {
      if (x + c < 0 || x + c >= b->width) continue;
      const uint8_t* p = src + 3 * c;
      // BMP pixels are stored blue, green, red, so this packs them as 0x00BBGGRR like key; the red
      // key matches bytes 0, 0, 255.
      if ((static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]) == key) continue;
      std::copy(p, p + 3, dst + 3 * (x + c));
    }
  }
  return bottom;
}

// A row's picture depends only on its text, look and list; scrolling shifts the same pictures
// from row to row, so each is drawn once.
using RowKey = std::tuple<int, std::string, uint32_t>;
std::map<RowKey, PictureBytes>& rowPictures() {
  static std::map<RowKey, PictureBytes> cache;
  return cache;
}

PictureBytes rowPicture(int kind, const std::string& item, uint32_t look) {
  const RowKey key{kind, item, look};
  auto& cache = rowPictures();
  // Nothing here erases entries, so each kind, text and look is built at most once.
  if (const auto hit = cache.find(key); hit != cache.end()) return hit->second;
  const int width = kind == kSizeList ? kSizeRowWidth : kFaceRowWidth;
  // The cut corners are painted in red, which drawListRows passes as the key when it sets the row
  // picture.
  const PictureBytes box = makeBoxPicture(scratchCanvas, look, look, look, width, 20, 0, 0, width, 20, 1, kCornersCut, kRed);
  // Each face is previewed in itself; the full name finds the face where the shortened one would not.
  const TextStyle font = makeTextStyle(0, 0, 0, 0, 0, 10, kind == kSizeList ? std::string(kUiFace) : item);
  const PictureBytes picture = makeTextPicture(&box, look, kBlack, &font, shortenText(item, kRowShortBytes, kEllipsis),
                                               width, 20, 5, kind == kSizeList ? 0 : 2, 0);
  return cache.emplace(key, picture).first->second;
}

// The font boxes show the text tool's size and face; rebuilt only when those changed.
void refreshFontBoxes() {
  static TextStyle shown;
  static bool built = false;
  const PanelPictures& size = panelPictures[kPanelSizeBox];
  // An empty size-box picture forces a build too, whatever shown holds.
  if (!built || !(shown == textStyle()) || size.normal.empty()) {
    buildFontBoxPictures();
    shown = textStyle();
    built = true;
  }
  mainStage.setSpritePicture(sprite(kPanelSizeBox), panelPictures[kPanelSizeBox].normal);
  mainStage.setSpritePicture(sprite(kPanelFaceBox), panelPictures[kPanelFaceBox].normal);
}

void placeThumb() {
  // The thumb runs in the track's column, 11 pixels in from the background's right edge, where
  // openFontList pasted the track.
  const int x = mainStage.spriteLeft(background()) + mainStage.spriteWidth(background()) - 11;
  // Example: firstItem 12 with pixelsPerItem 2.948 gives floor(32.4) = 32, so the thumb's top
  // stands 37 below the background's, 5 being the track's margin.
  const int y = mainStage.spriteTop(background()) + static_cast<int>(std::floor((fontList.firstItem - 1) * fontList.pixelsPerItem)) + 5;
  mainStage.moveSprite(sprite(kPanelListThumb), x, y);
}

void parkList() {
  for (int row = 1; row <= kRowsShown; ++row) mainStage.moveSprite(rowSprite(row), kHidden, kHidden);
  mainStage.moveSprite(sprite(kPanelListThumb), kHidden, kHidden);
  mainStage.moveSprite(background(), kHidden, kHidden);
}

}  // namespace

// listKind 0 marks the list closed; closeFontList sets it.
bool fontListOpen() { return fontList.listKind != 0; }

void openFontList(int kind) {
  FontListState& f = fontList;
  f.rowHeight = 20;
  f.listKind = kind;
  f.rowWidth = kind == kSizeList ? kSizeRowWidth : kFaceRowWidth;
  const int n = itemsOf(kind);
  f.itemCount = n;
  // Over ten items 10 more pixels hold the 8-pixel track; 210 is ten 20-pixel rows plus 5 above
  // and below. Example: 68 sizes give 63 x 210, 5 faces 120 x 110.
  const int width = n > kRowsShown ? f.rowWidth + 20 : f.rowWidth + 10;
  const int height = n > kRowsShown ? 210 : 20 * n + 10;
  f.thumbWidth = 8;
  f.trackHeight = height - 10;
  f.minFirstItem = 1;
  f.thumbColour = kSelectedGrey;
  // listKind is already set, so closeFontList counts the empty list as open and redraws the font
  // boxes.
  if (n < 1) {
    closeFontList();
    return;
  }
  const int sizeBox = sprite(kPanelSizeBox);
  const int box = sprite(kind == kSizeList ? kPanelSizeBox : kPanelFaceBox);
  const int boxBottom = mainStage.spriteTop(sizeBox) + mainStage.spriteHeight(sizeBox);
  // Both lists hang from the size box, so sizes and faces open at the same height.
  const int y = boxBottom + height + 10 >= platform().screenHeight() ? mainStage.spriteTop(sizeBox) - height - 5
                                                                      : boxBottom + 5;
  const int x = mainStage.spriteLeft(box) + mainStage.spriteWidth(box) - width;
  coverTextBox();
  mainStage.moveSprite(background(), x, y);
  PictureBytes picture = makeBoxPicture(scratchCanvas, kWhite, kWhite, kWhite, width, height, 0, 0, width, height, 1, kCornersCut, kBlack);
  if (n > kRowsShown) {
    const PictureBytes track = makeBoxPicture(scratchCanvas, kTrackGrey, kTrackGrey, kTrackGrey, 8, f.trackHeight, 0, 0, 8, f.trackHeight,
                                              1, kCornersRound, kRed);
    // The track's corners are red and keyed out as it is pasted 5 pixels below the top.
    picture = pasteKeyed(picture, track, width - 11, 5, kRed);
    mainStage.setSpritePicture(background(), picture, kBlack);
    mainStage.setSpriteTint(background(), kWhite, kTintPercent);
    // Mode 1 builds the thumb, which only a list over ten items has.
    updateFontList(kind, 1);
  } else {
    // Ten items or fewer: every item has its row, nothing scrolls and no thumb shows.
    mainStage.setSpritePicture(background(), picture, kBlack);
    mainStage.setSpriteTint(background(), kWhite, 0);
    updateFontList(kind, 0);
  }
}

void closeFontList() {
  const bool wasOpen = fontListOpen();
  parkList();
  // Cleared so listRowText and hovering see no rows while the list is parked.
  fontList.visibleTexts.clear();
  fontList.listKind = 0;
  // Only a list that was open redraws the boxes, which may now show a size or face chosen from it.
  if (wasOpen) refreshFontBoxes();
}

void updateFontList(int kind, int mode) {
  FontListState& f = fontList;
  if (kind == kSizeList || kind == kFaceList) {
    const int n = itemsOf(kind);
    for (int item = 1; item <= n; ++item) {
      // Every item is compared, so the last match wins; with no match selectedItem keeps its
      // previous value.
      const bool equal = kind == kSizeList ? fontSizes[static_cast<size_t>(item - 1)] == textStyle().size
                                           : fontNames[static_cast<size_t>(item - 1)] == textStyle().face;
      if (equal) f.selectedItem = item;
    }
    f.itemCount = n;
    // Near the end the last ten items show, past the first page the selection lands third, else
    // item 1 leads. With 68 items: selected 30 gives 28, selected 62 gives 59; with 5 items n - 9
    // = -4 and the max lifts it to 1.
    if (f.selectedItem >= n - 9) f.firstItem = n - 9;
    else if (f.selectedItem > kRowsShown) f.firstItem = f.selectedItem - 2;
    else f.firstItem = 1;
    f.firstItem = std::max(f.firstItem, 1);
  }
  if (mode == 0) {
    mainStage.moveSprite(sprite(kPanelListThumb), kHidden, kHidden);
    // Mode 0 draws rows only for a list that fits in ten; a longer one returns with its thumb
    // hidden.
    if (f.itemCount > kRowsShown) return;
  }
  if (mode == 1) {
    // Thumb is the track over the page count, at least 20: 68 items on a 200-pixel track give
    // floor(200 / 6.8) = 29, then pixelsPerItem is 171 / 58 ≈ 2.948, so firstItem 59 puts the
    // thumb at the track's end.
    f.thumbHeight = std::max(20, static_cast<int>(std::floor(f.trackHeight / (f.itemCount / 10.0))));
    f.pixelsPerItem = static_cast<double>(f.trackHeight - f.thumbHeight) / (f.itemCount - 10);
    mainStage.setSpritePicture(sprite(kPanelListThumb),
                               makeBoxPicture(scratchCanvas, f.thumbColour, f.thumbColour, f.thumbColour, 8, f.thumbHeight, 0, 0, 8,
                                              f.thumbHeight, 1, kCornersRound, kBlack),
                               kBlack);
  }
  if (mode != 0) placeThumb();
  const int x = mainStage.spriteLeft(background()), y = mainStage.spriteTop(background());
  f.visibleTexts.clear();
  for (int row = 1; row <= rowsUsed(); ++row) {
    mainStage.moveSprite(rowSprite(row), x + 5, y + 20 * (row - 1) + 5);
    f.visibleTexts += "|" + itemText(f.listKind, f.firstItem + row - 1);
  }
  // A selection scrolled out of view is passed as row 0, none.
  const int selectedRow = f.selectedItem - f.firstItem + 1;
  drawListRows(0, selectedRow >= 1 && selectedRow <= kRowsShown ? selectedRow : 0);
  // A pointer resting on a row keeps the hovered look, and its tip follows the row's new item.
  if (listRowOf(hoveredListRow) != 0) hoverListRow(hoveredListRow);
}

void drawListRows(int hoveredRow, int selectedRow) {
  const std::vector<std::string> items = visibleItems();
  // Stops at the rows visibleTexts holds, so a short list leaves its unused row sprites untouched.
  for (int row = 1; row < static_cast<int>(items.size()) && row <= kRowsShown; ++row) {
    // The selected look wins over hovered on the same row.
    const uint32_t look = row == selectedRow ? kSelectedGrey : row == hoveredRow ? kHoveredGrey : kWhite;
    mainStage.setSpritePicture(rowSprite(row), rowPicture(fontList.listKind, items[static_cast<size_t>(row)], look), kRed);
  }
  refreshFontBoxes();
}

void chooseListRow(int row) {
  const std::string item = listRowText(row);
  if (item.empty()) return;
  // Size rows hold std::to_string of fontSizes entries, so stoi reads them back.
  if (fontList.listKind == kSizeList) textStyle().size = std::stoi(item);
  else textStyle().face = item;
  fontList.selectedItem = fontList.firstItem + row - 1;
  drawListRows(0, row);
  // Text being edited takes the new size or face at once and is redrawn at textAnchor.
  if (textState == kTextEditing) {
    applyTextStyle();
    renderText(textAnchor);
  }
}

void scrollFontList(int notches) {
  FontListState& f = fontList;
  if (f.itemCount <= kRowsShown) return;  // nothing to scroll
  const int first = f.firstItem - notches;
  // Example: firstItem 5 with 3 notches gives 2; with 10 gives -5, held at 1; with -60 on 68 items
  // it stops at 59.
  f.firstItem = first > f.minFirstItem ? std::min(first, f.itemCount - 9) : f.minFirstItem;
  f.firstItem = std::max(f.firstItem, 1);
  // Kind 0 keeps the selection; mode 2 only moves the thumb.
  updateFontList(0, 2);
}

void beginThumbDrag() {
  const Point p = platform().pointerPosition();
  const int thumb = sprite(kPanelListThumb);
  // Only the y part is read by onThumbDragTick, keeping the grab point under the pointer.
  fontList.dragOffset = {p.x - mainStage.spriteLeft(thumb), p.y - mainStage.spriteTop(thumb)};
}

void onThumbDragTick() {
  FontListState& f = fontList;
  // A list of ten or fewer has no thumb, and pixelsPerItem is a divisor below.
  if (f.itemCount <= kRowsShown || f.pixelsPerItem <= 0) return;
  const int py = platform().pointerPosition().y;
  const int top = mainStage.spriteTop(background()), height = mainStage.spriteHeight(background());
  const int g = f.dragOffset.y;
  int first = 1;
  // Inverts placeThumb: the thumb's top is the pointer less g, past the 5-pixel margin. Example:
  // background top 100, g 10, pixelsPerItem 2.948, pointer 150: floor(35 / 2.948) = 11, so
  // firstItem 12. A pointer high enough to put the thumb's bottom at the track's end gives the
  // last page.
  if (py > top + g + 5) {
    first = py >= top + height - (f.thumbHeight - g) - 5
                ? f.itemCount - 9
                : 1 + static_cast<int>(std::floor((py - top - 5 - g) / f.pixelsPerItem));
  }
  // The thumb stands where firstItem puts it: a tick that leaves it changes nothing.
  if (first == f.firstItem) return;
  f.firstItem = first;
  updateFontList(0, 2);
}

int listRowOf(int id) {
  for (int row = 1; row <= kRowsShown; ++row)
    if (id != 0 && rowSprite(row) == id) return row;
  return 0;
}

std::string listRowText(int row) {
  const std::vector<std::string> items = visibleItems();
  return row >= 1 && row < static_cast<int>(items.size()) ? items[static_cast<size_t>(row)] : std::string();
}

bool listRowShortened(int row) {
  const std::string item = listRowText(row);
  // Uses the row pictures' cut, so this is true when the row shows its item shortened.
  return shortenText(item, kRowShortBytes, kEllipsis) != item;
}

int selectedListRow() {
  const int row = fontList.selectedItem - fontList.firstItem + 1;
  return row >= 1 && row <= kRowsShown ? row : 0;
}

void hoverListRow(int sprite) {
  const int row = listRowOf(sprite);
  if (row == 0) return;
  // Kept as the sprite id, so updateFontList can re-hover after scrolling.
  hoveredListRow = sprite;
  drawListRows(row, selectedListRow());
  // Only a shortened row shows its whole text in a tip; otherwise any shown tip ends.
  if (listRowShortened(row)) return showTip(listRowText(row), kTipUntilEnded);
  endTip();
}
