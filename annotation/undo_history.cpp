#include "annotation/undo_history.h"

#include <optional>

#include "annotation/gdip/gdip_globals.h"
#include "state/globals.h"

namespace {

// workImage as a 32-bit BMP of the selection's exact size would load it. A snapshot of that size
// is read in place: a full-screen edit must not pay for a 32-bit copy of the picture to load
// from, nor make the bytes of an unannotated cut that the stage shows from the screen itself.
// Any other snapshot goes through the edit stage, which pads or cuts it to the selection.
bool loadWorkImage(const PictureBytes& snapshot) {
  const int width = editStage.width(), height = editStage.height();
  const PictureRows rows(snapshot);
  if (rows.valid() && rows.info().width == width && rows.info().height == height &&
      (rows.info().bitCount == 24 || rows.info().bitCount == 32))
    return workImage.loadFromRows(rows);
  editStage.setStageBackground(snapshot);
  const bool loaded = workImage.loadFromPicture(editStage.captureStage(0, 0, width, height));
  editStage.setStageBackground({});
  return loaded;
}

}  // namespace

// baseImage is a copy of workImage, which holds the snapshot at the selection's size.
bool loadSurface(int width, int height) {
  editStage.moveControl(std::nullopt, std::nullopt, width, height);
  if (!loadWorkImage(newestSnapshot(undoHistory))) return false;
  if (!baseImage.cloneFrom(workImage)) return false;
  if (!workGraphics.fromImage(workImage)) return false;
  workGraphics.setSmoothingMode(kSmoothingAntiAlias);
  return true;
}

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

void reloadSurface() {
  baseImage.loadFromPicture(newestSnapshot(undoHistory));
  workGraphics.drawImage(baseImage, 0, 0);
}
