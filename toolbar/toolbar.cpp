/*
 * Builds the toolbar's 16 sprites on mainStage and places them beside a selection. buildToolbar
 * creates the sprites and draws every button's normal and highlighted pictures into
 * buttonPictures. It then sets the toolbar width, draws the bar's other pictures and hides the
 * bar. After that, showButtonStates swaps button pictures, and placeToolbar moves every sprite to
 * an origin chosen by toolbarPlaceFor plus its entry in kToolbarOffsets.
 */
#include "toolbar/toolbar.h"

#include <optional>

#include "state/globals.h"
#include "state/state_words.h"
#include "assets/assets.h"
#include "ui/picture_helpers.h"
#include "ui/platform.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
// The channels sit as 0xBBGGRR, with red in the low byte: 0x36 is 54.
constexpr uint32_t kRectangleBlue = 0xFF9736;  // R 54, G 151, B 255
constexpr uint32_t kHighlightGrey = 0xCCCCCC;
constexpr uint32_t kSeparatorGrey = 0xC0C0C0;
constexpr uint32_t kGripGrey = 0xDDDDDD;

// Indexes into toolbarSprites, not button numbers: index 12 is the first separator, while button
// 12 (Copy) lives at index 11.
constexpr int kFirstSeparator = 12, kSecondSeparator = 13, kBackground = 14, kGrip = 15;
constexpr int kHidden = -1000;  // a bar origin that puts every sprite off screen

// Buttons drawn from an icon: the icon and where it stands on the 24 x 20 button.
struct IconButton {
  int button;
  Asset icon;
  int x, y;
};
// Buttons 1 and 7 are absent here because buildButtonPictures draws them separately.
constexpr IconButton kIconButtons[] = {
    {2, Asset::IconEllipse, 5, 3},     {3, Asset::IconPen, 2, 2},
    {4, Asset::IconHighlighter, 5, 2}, {5, Asset::IconArrow, 7, 2},
    {6, Asset::IconDoubleArrow, 7, 2}, {8, Asset::IconText, 6, 3},
    {9, Asset::IconUndo, 4, 2},        {10, Asset::IconSave, 5, 2},
    {11, Asset::IconExit, 6, 4},       {12, Asset::IconCopy, 4, 3},
};

// Button numbers start at 1 and the array at 0, so button 1 is entry 0.
ButtonPictures& picturesOf(int button) { return buttonPictures[static_cast<size_t>(button - 1)]; }

void buildButtonPictures() {
  picturesOf(1).normal =
      makeBoxPicture(scratchCanvas, kWhite, kWhite, kRectangleBlue, kButtonWidth, kButtonHeight, 4, 4, 16, 12, 1,
                     kCornersNone, 0);
  for (const IconButton& b : kIconButtons)
    picturesOf(b.button).normal =
        makeIconPicture(scratchCanvas, assetPicture(b.icon), kWhite, kButtonWidth, kButtonHeight, b.x, b.y);
  picturesOf(7).normal = makeMosaicIcon(scratchCanvas);
  // Runs after every normal picture exists, since each highlighted picture frames its normal one.
  for (ButtonPictures& p : buttonPictures)
    p.highlighted = makeFramedPicture(scratchCanvas, p.normal, kButtonWidth, kButtonHeight, kHighlightGrey);
}

}  // namespace

// Buttons mostly stand 27 pixels apart. The separators fill the gaps: 226 lies between button 8's
// end at 201 + 24 = 225 and button 9 at 228.
const std::array<ToolbarOffset, 16> kToolbarOffsets = {{
    {12, 5}, {39, 5}, {66, 5}, {93, 5}, {120, 5}, {147, 5}, {174, 5}, {201, 5},  // tools
    {228, 5}, {254, 5}, {281, 5}, {309, 5},                                      // actions
    {226, 5}, {279, 5},                                                          // separators
    {0, 0},                                                                      // background
    {3, 0},                                                                      // grip
}};

void buildToolbar() {
  SpriteStage& s = mainStage;
  // Every sprite must exist before showButtonStates and the setSpritePicture calls below address
  // it by index.
  for (int& id : toolbarSprites) id = s.createSprite(0, 0);
  buildButtonPictures();
  // Set before the background is drawn, which reads it back as w.
  editorState.toolbarWidth = kToolbarWidth;
  showButtonStates(0, 0);

  const PictureBytes separator =
      makeBoxPicture(scratchCanvas, kWhite, kWhite, kSeparatorGrey, 1, kButtonHeight, 0, 3, 1, 14, 1, kCornersNone, 0);
  s.setSpritePicture(toolbarSprites[kFirstSeparator], separator);
  s.setSpritePicture(toolbarSprites[kSecondSeparator], separator);
  const int w = editorState.toolbarWidth;
  s.setSpritePicture(toolbarSprites[kBackground],
                     makeBoxPicture(scratchCanvas, kWhite, kWhite, kWhite, w, kToolbarHeight, 0, 0, w,
                                    kToolbarHeight, 1, kCornersCut, kBlack),
                     kBlack);
  s.setSpritePicture(toolbarSprites[kGrip],
                     makeStripesPicture(scratchCanvas, kWhite, kWhite, kGripGrey, 6, kToolbarHeight, 1, 3, 5, 3,
                                        0, 2, 1, 12));
  placeToolbar(Rect{}, false);
}

void showButtonStates(int hovered, int current) {
  for (int button = 1; button <= kButtonCount; ++button)
    mainStage.setSpritePicture(toolbarSprites[static_cast<size_t>(button - 1)], picturesOf(button).normal);
  // Applied after the reset to normal, so a button that is no longer hovered loses its highlight.
  // A value of 0 or out of range highlights nothing, and hovered == current simply sets the same
  // picture twice.
  for (int button : {hovered, current})
    if (button >= 1 && button <= kButtonCount)
      mainStage.setSpritePicture(toolbarSprites[static_cast<size_t>(button - 1)],
                                 picturesOf(button).highlighted);
}

// Example on a 1920 x 1080 screen with w 339 and selection (100, 100, 800, 600). B is below 1040,
// so y = 605 and the side is below. The selection is wide (700 >= 344) and neither near the right
// edge nor inside, so x = 800 - 339 = 461.
ToolbarPlace toolbarPlaceFor(const Rect& r, int sw, int sh, int w) {
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  int y;
  const char* side;
  // The selection reaches within 40 pixels of the screen's bottom. The bar goes above if there is
  // room for it, otherwise 5 pixels inside the selection's top.
  if (B >= sh - 40) {
    if (T > 40) {
      y = T - 35;
      side = kSideAbove;
    } else {
      y = T + 5;
      side = kSideInside;
    }
  } else {
    y = B + 5;
    // y equals T + 5 only when B equals T, a selection one row high.
    side = y == T + 5 ? kSideInside : kSideBelow;
  }

  // The vertical choice and `inside` use different thresholds on purpose; see the tests.
  const bool wide = R - L >= w + 5, nearRight = R > sw - 5, inside = B > sh - 40 && T < 40;
  int x;
  // The bar is right-aligned to the selection and pulled 5 pixels in when it would touch the
  // screen's right edge or sits inside.
  if (wide) x = nearRight || inside ? R - w - 5 : R - w;
  else if (nearRight) x = inside ? R - w - 5 : R - w;
  else if (R < w + 5) x = 5;
  else x = inside && R >= w + 10 ? R - w - 5 : R - w;
  return {{x, y}, side};
}

Point placeToolbar(const Rect& selection, bool visible) {
  const Platform& p = platform();
  ToolbarPlace place =
      toolbarPlaceFor(selection, p.screenWidth(), p.screenHeight(), editorState.toolbarWidth);
  editorState.toolbarSide = place.side;
  // The side is still recorded while the bar is hidden.
  if (!visible) place.origin = {kHidden, kHidden};
  for (size_t i = 0; i < toolbarSprites.size(); ++i)
    mainStage.moveSprite(toolbarSprites[i], place.origin.x + kToolbarOffsets[i].x,
                         place.origin.y + kToolbarOffsets[i].y);
  return place.origin;
}
