/*
 * Sets up annotate mode when a tool is chosen or a save, copy or pin begins, and loads the drawing
 * surface only when it is stale. enterEditing seeds the undo history and marks the surface, then
 * calls prepareSurface, which shows the loading notice around large loads.
 */
#include "app/editing_session.h"

#include "annotation/mosaic.h"
#include "annotation/undo_history.h"
#include "capture/selection_frame.h"
#include "overlay/tip.h"
#include "panel/panel.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "toolbar/toolbar.h"
#include "ui/platform.h"

namespace {

// Choosing the tool that is already chosen opens or closes its settings panel; another tool
// always opens its own.
void togglePanel() {
  EditorState& e = editorState;
  if (e.currentTool == e.lastTool) {
    e.panelOpen = e.panelOpen == 0 ? 1 : 0;
  } else {
    e.panelOpen = 1;
    e.lastTool = e.currentTool;
  }
}

}  // namespace

void enterEditing(bool choosingTool) {
  showButtonStates(editorState.currentTool, 0);
  editorState.mode = kModeAnnotate;
  if (choosingTool) togglePanel();
  // Read before the push below, which makes the history non-empty.
  const bool newSession = undoHistory.entries.empty();
  if (newSession) pushSnapshot(undoHistory, selectionPicture);
  drawFrame(editorState.selection, 0);
  if (editorState.surfaceState != kSurfacePrepared || newSession) editorState.surfaceState = kSurfaceMustPrepare;
  // After the push, so a new session's mosaic is built from the unannotated picture.
  if (choosingTool && editorState.currentTool == kToolMosaic) makeMosaicSource();
  prepareSurface();
}

void prepareSurface() {
  if (editorState.surfaceState != kSurfaceMustPrepare) return;
  hideTip();
  const Rect& s = editorState.selection;
  const int width = s.right - s.left + 1, height = s.bottom - s.top + 1;
  // Done in long long so width times height cannot overflow int; 1920 x 1080 = 2073600 reaches the
  // threshold.
  const bool notice = static_cast<long long>(width) * height >= kLoadingNoticeFromPixels;
  if (notice) {
    showLoadingNotice();
    // Painted now, because loadSurface blocks until it finishes.
    platform().showStageNow();
  }
  if (loadSurface(width, height)) editorState.surfaceState = kSurfacePrepared;
  if (notice) hideLoadingNotice();
}
