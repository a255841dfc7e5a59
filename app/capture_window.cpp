#include "app/capture_window.h"

#include "annotation/drawing_engine.h"
#include "annotation/gdip/gdip_runtime.h"
#include "annotation/text_tool.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "capture/selection.h"
#include "capture/selection_frame.h"
#include "capture/window_discovery.h"
#include "capture/snapshot.h"
#include "overlay/magnifier.h"
#include "overlay/tip.h"
#include "panel/panel.h"
#include "panel/slider.h"
#include "app/reference_window.h"
#include "app/pointer_dispatch.h"
#include "toolbar/toolbar.h"
#include "ui/glyphs.h"
#include "ui/platform.h"

namespace {

constexpr int kMenuIndexTakeReference = 0;
constexpr int kMenuIndexCancel = 2;
constexpr int kMenuIndexAbout = 4;
constexpr uint32_t kFrameColor = 0xffae00;  // R 0, G 174, B 255: a light blue
constexpr int kSmallestFontSize = 8;
constexpr int kLargestFontSize = 75;

// The faces the program names itself first where they are aliases rather than installed
// families, then every family the system lists except the empty name and vertical-writing variants ("@...").
void fillFontNames() {
  fontNames = aliasFaceNames();
  for (const std::string& name : platform().fontFamilies())
    if (!name.empty() && name[0] != '@') fontNames.push_back(name);
}

void fillFontSizes() {
  fontSizes.clear();
  for (int size = kSmallestFontSize; size <= kLargestFontSize; ++size) fontSizes.push_back(size);
}

// A menu takes the left button's release: whatever the button is dragging ends here, as its
// release would end it, or it would go on after the menu with no button held (a stroke holding
// the pointer inside the selection, a knob leaving the mosaic without its picture, a region or
// a handle following the pointer).
void endLeftButtonDrags() {
  endSpriteDrags();
  if (editorState.buttonState == kButtonDown) {
    const Point p = platform().pointerPosition();
    onStageLeftReleased(p.x, p.y, 0);
  }
}

}  // namespace

const std::vector<std::string>& captureMenuItems() {
  static const std::vector<std::string> items = {kMenuTakeReference, "-", kMenuCancel, "-", kMenuAbout};
  return items;
}

void startProgram() {
  resetProgramState();
  if (startupGdiplusToken == 0) gdiplusStartup(startupGdiplusToken);

  Platform& p = platform();
  p.captureWindowActivated = onCaptureWindowFirstActivated;
  p.captureWindowWillBeDestroyed = onCaptureWindowWillBeDestroyed;
  p.captureWindowFirstPainted = onCaptureWindowFirstPainted;
  p.attachCaptureStage(mainStage);
  mainStage.events.rightPressed = onStageRightPressed;
  mainStage.events.moved = [](int, int) { followStroke(); };
  mainStage.events.leftPressed = onStageLeftPressed;
  mainStage.events.leftReleased = onStageLeftReleased;
  mainStage.events.enterObject = onEnterSprite;
  mainStage.events.leaveObject = onLeaveSprite;
  mainStage.events.objectLeftPressed = onSpriteLeftPressed;
  mainStage.events.objectLeftReleased = onSpriteLeftReleased;
  mainStage.events.objectRightPressed = onSpriteRightPressed;
  mainStage.events.objectRightReleased = onSpriteRightReleased;
  mainStage.events.wheel = onWheel;
  menuHoldTimer.onTick = onMenuHoldTick;
  magnifierTimer.onTick = onMagnifierTick;
  tipTimer.onTick = onTipTick;
  penTimer.onTick = penTimerTick;
  mainTimer.onTick = onMainTick;
  sliderTimer.onTick = onSliderTimer;
  mainTimer.setPeriod(1);
  onCaptureWindowCreated();
  p.showCaptureWindow();
}

void onCaptureWindowCreated() {
  Platform& p = platform();
  screenPicture = captureScreen();
  p.moveCaptureWindow(0, 0, p.screenWidth(), p.screenHeight());
  mainStage.resize(p.captureWindowWidth(), p.captureWindowHeight());
  editorState.currentTool = 0;
  selectionSprite = mainStage.createSprite(0, 0);
  backdropSprite = mainStage.createSprite(0, 0);
  tipSprite = mainStage.createSprite(0, 0);
  hideTip();
  // The backdrop is the frozen screen itself, dimmed by the stage as it paints: a dimmed copy
  // would be a second full-screen picture kept only to be shown.
  mainStage.setSpritePicture(backdropSprite, screenPicture);
  mainStage.setSpriteBrightness(backdropSprite, kBackdropPercent);
  fillFontSizes();
  frameColor = kFrameColor;
  windowRects.clear();
  undoHistory.entries.clear();
  discoverWindows();
  createFrameSprites();
  buildMagnifier();
  buildToolbar();
  buildPanel();
  assignLayers();
  showMagnifier();
  magnifierTimer.setPeriod(1);
  editorState.mode = kModeAutoFrame;
  // The first tick now rather than a period later, so the first frame on screen already frames
  // the window under the pointer.
  onMainTick();
}

// Reading the system's font list means loading the font database, and the loading notice's text
// loads a face: nothing on the first frame needs either, so both come right after that frame is
// on screen, before any input is handled.
void onCaptureWindowFirstPainted() {
  fillFontNames();
  buildLoadingNotice();
}

void onCaptureWindowFirstActivated() {
  if (windowGdiplusToken != 0) return;
  gdiplusStatus = gdiplusStartup(windowGdiplusToken);
}

void onCaptureWindowWillBeDestroyed() {
  if (windowGdiplusToken == 0) return;
  gdiplusShutdown(windowGdiplusToken);
  windowGdiplusToken = 0;
}

void onStageRightPressed(int x, int y, int) {
  endLeftButtonDrags();
  // A press can come between two ticks, after the pointer moved: the framing is brought up to
  // the press first, or the press would be judged against the window the pointer has left.
  onMainTick();
  if (rightClickActs(mainStage.hitTest(x, y))) {
    menuHoldTimer.setPeriod(kMenuHoldMs);
    return;
  }
  menuHoldTimer.setPeriod(0);
  openCaptureMenu();
}

void openCaptureMenu() {
  endLeftButtonDrags();
  switch (platform().popupMenu(kMenuTitle, captureMenuItems())) {
    case kMenuIndexTakeReference: openReferenceWindow(); break;
    case kMenuIndexCancel: onMenuCancel(); break;
    case kMenuIndexAbout: onMenuAbout(); break;
    default: break;  // dismissed
  }
}

void onMenuCancel() { platform().quit(0); }

void onMenuAbout() { platform().messageBox(kAboutText, kAboutTitle, MessageIcon::Information); }
