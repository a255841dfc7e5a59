#include "annotation/undo_history.h"

#include <optional>

#include "annotation/gdip/gdip_globals.h"
#include "annotation/mosaic.h"
#include "state/state_words.h"
#include "capture/selection_frame.h"
#include "overlay/tip.h"
#include "panel/panel.h"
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

// The edit stage turns the snapshot, whatever its depth, into 32-bit BMPs of the selection's
// exact size, which is the form the surface images are loaded from.
bool loadSurfaceImages(int width, int height) {
  editStage.moveControl(std::nullopt, std::nullopt, width, height);
  editStage.setStageBackground(newestSnapshot(undoHistory));
  const int w = editStage.width(), h = editStage.height();
  if (!workImage.loadFromPicture(editStage.captureStage(0, 0, w, h))) return false;
  if (!baseImage.loadFromPicture(editStage.captureStage(0, 0, w, h))) return false;
  if (!workGraphics.fromImage(workImage)) return false;
  workGraphics.setSmoothingMode(kSmoothingAntiAlias);
  return true;
}

}  // namespace

void pushSnapshot(UndoHistory& history, const PictureBytes& picture) {
  if (!history.entries.empty() && history.entries.back() == picture) return;
  history.entries.push_back(picture);
}

void popSnapshot(UndoHistory& history) {
  if (!history.entries.empty()) history.entries.pop_back();
}

PictureBytes newestSnapshot(const UndoHistory& history) {
  return history.entries.empty() ? PictureBytes{} : history.entries.back();
}

void enterEditing(bool choosingTool) {
  showButtonStates(editorState.currentTool, 0);
  editorState.mode = kModeAnnotate;
  if (choosingTool) togglePanel();
  const bool newSession = undoHistory.entries.empty();
  if (newSession) pushSnapshot(undoHistory, selectionPicture);
  drawFrame(editorState.selection, 0);
  if (editorState.surfaceState != kSurfacePrepared || newSession) editorState.surfaceState = kSurfaceMustPrepare;
  if (choosingTool && editorState.currentTool == kToolMosaic) makeMosaicSource();
  prepareSurface();
}

void prepareSurface() {
  if (editorState.surfaceState != kSurfaceMustPrepare) return;
  hideTip();
  const Rect& s = editorState.selection;
  const int width = s.right - s.left + 1, height = s.bottom - s.top + 1;
  const bool notice = static_cast<long long>(width) * height >= kLoadingNoticeFromPixels;
  if (notice) {
    showLoadingNotice();
    platform().showStageNow();
  }
  if (loadSurfaceImages(width, height)) editorState.surfaceState = kSurfacePrepared;
  if (notice) hideLoadingNotice();
}

void reloadSurface() {
  baseImage.loadFromPicture(newestSnapshot(undoHistory));
  workGraphics.drawImage(baseImage, 0, 0);
}
