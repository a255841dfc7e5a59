/*
 * Decides which sprites keep a right click's own action and runs it on release. A nonzero
 * menuHoldTimer period marks a waiting right press, and both the tick and the release zero it
 * first, so only the first of the two acts.
 */
#include "toolbar/pointer_dispatch.h"

#include "app/capture_window.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "capture/selection_frame.h"
#include "toolbar/toolbar.h"
#include "ui/platform.h"

bool rightClickActs(int sprite) {
  if (sprite == 0) return false;
  // On the selection, the click acts only while auto-framing; in any other mode the press opens
  // the menu at once.
  if (sprite == selectionSprite) return editorState.mode == kModeAutoFrame;
  return sprite == backdropSprite;
}

void onMenuHoldTick() {
  // Zeroed before the menu opens, so the release that follows finds no waiting press and does
  // nothing.
  menuHoldTimer.setPeriod(0);
  openCaptureMenu();
}

// A release acts only for a press that waited and was let go before the menu opened.
void onSpriteRightReleased(int sprite) {
  if (menuHoldTimer.period() == 0) return;
  menuHoldTimer.setPeriod(0);
  if (sprite == selectionSprite && editorState.mode == kModeAutoFrame) {
    platform().closeCaptureWindow();
    return;
  }
  if (sprite == backdropSprite) cancelEditing();
}

void cancelEditing() {
  editorState.mode = kModeAutoFrame;
  editorState.currentTool = 0;
  showButtonStates(0, 0);
  placeToolbar(Rect{}, false);
  drawFrame(editorState.selection, 1);
  undoHistory.entries.clear();
  mainTimer.wake();
}
