/*
 * Defines every global that state/globals.h declares, each with its start value.
 * resetProgramState() assigns those same values again, so a test starts from the state a fresh
 * process has. Any global added to this file needs a matching line in the reset, or it keeps its
 * value from one test to the next.
 */
#include "state/globals.h"

#include "annotation/drawing_engine.h"
#include "annotation/gdip/gdip_globals.h"

EditorState editorState;
std::array<ToolStyle, 8> toolStyles;
std::array<uint32_t, 21> palette;
PictureBytes screenPicture;
PictureBytes selectionPicture;
Point magnifierPoint;
int textBoxHiddenByTip = 0;
Rect startRect;
WindowRectList windowRects;
std::vector<std::string> fontNames;
std::vector<int32_t> fontSizes;
int backdropSprite = 0;
int selectionSprite = 0;
int tipSprite = 0;
std::array<int, 12> frameSprites;
uint32_t frameColor = 0;
std::array<int, 4> magnifierSprites;
std::array<int, 16> toolbarSprites;
std::array<ButtonPictures, 12> buttonPictures;
std::array<int, 50> panelSprites;
std::array<PanelPictures, 50> panelPictures;
std::string shortFaceName;
UndoHistory undoHistory;
SliderState blurSlider;
PictureBytes mosaicBase;
PictureBytes mosaicPicture;
int32_t listPressState = 0;
// -1 means no row is hovered; the reset below restores -1, not 0.
int32_t hoveredListRow = -1;
std::array<int, 5> mosaicPointers{};
int32_t referenceLeft = 0, referenceTop = 0, referenceWidth = 0, referenceHeight = 0;
FontListState fontList;
bool textInputBoxMade = false;
int32_t textState = 0;
Point textAnchor;
RectF textRect;
PixelBox textInk;
GdipToken startupGdiplusToken = 0;
GdipToken windowGdiplusToken = 0;

SpriteStage mainStage;
EditStage editStage;
ScratchCanvas scratchCanvas;
// Each timer keeps its name across resetProgramState(), which only calls reset() on it.
Timer penTimer("画笔时钟");
Timer sliderTimer("滑块时钟");
Timer tipTimer("提示时钟");
Timer magnifierTimer("放大镜时钟");
Timer mainTimer("时钟");
Timer menuHoldTimer("menu hold");

void resetProgramState() {
  for (Timer* t : {&penTimer, &sliderTimer, &tipTimer, &magnifierTimer, &mainTimer, &menuHoldTimer}) t->reset();
  editorState = {};
  toolStyles = {};
  palette = {};
  screenPicture = selectionPicture = {};
  magnifierPoint = {};
  textBoxHiddenByTip = 0;
  startRect = {};
  windowRects.clear();
  fontNames.clear();
  fontSizes.clear();
  backdropSprite = selectionSprite = tipSprite = 0;
  frameSprites = {};
  frameColor = 0;
  magnifierSprites = {};
  toolbarSprites = {};
  buttonPictures = {};
  panelSprites = {};
  panelPictures = {};
  shortFaceName.clear();
  undoHistory = {};
  blurSlider = {};
  mosaicBase = mosaicPicture = {};
  listPressState = 0;
  hoveredListRow = -1;
  mosaicPointers = {};
  referenceLeft = referenceTop = referenceWidth = referenceHeight = 0;
  fontList = {};
  textInputBoxMade = false;
  textState = 0;
  textAnchor = {};
  textRect = {};
  textInk = {};
  startupGdiplusToken = windowGdiplusToken = 0;
  // The drawing engine's and drawing layer's own state is cleared through their reset functions,
  // not by assignments here.
  resetStrokeState();
  resetGdipInstances();
  resetGdiplusRuntime();
  mainStage.reset(0, 0);
  editStage.reset(0, 0);
  // The scratch canvas is replaced by a default-constructed one rather than reset in place.
  scratchCanvas = ScratchCanvas();
}
