#include "app/reference_window.h"

#include "annotation/text_tool.h"
#include "annotation/undo_history.h"
#include "app/capture_window.h"
#include "capture/selection_frame.h"
#include "output/copy.h"
#include "output/save.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "ui/platform.h"

namespace {

constexpr int kMenuIndexSave = 0;
constexpr int kMenuIndexExit = 2;
constexpr int kMenuIndexAbout = 4;

// Nothing of the capture window runs once it is gone; its timers would only wake the process.
void stopCaptureTimers() {
  for (Timer* t : {&mainTimer, &magnifierTimer, &penTimer, &sliderTimer, &tipTimer, &menuHoldTimer}) t->setPeriod(0);
}

}  // namespace

const std::vector<std::string>& referenceMenuItems() {
  static const std::vector<std::string> items = {kReferenceMenuSave, "-", kReferenceMenuExit, "-", kMenuAbout};
  return items;
}

// The editing is entered as far as pinning needs it: the picture in the history, the frame
// hidden. The drawing surface is not prepared: nothing is drawn on the selection after this, and
// loading it costs more than everything else pinning does (a third of a second at 3840 x 2160).
void openReferenceWindow() {
  commitText();  // the pinned picture holds a text typed but not confirmed
  editorState.mode = kModeAnnotate;
  if (undoHistory.entries.empty()) pushSnapshot(undoHistory, selectionPicture);
  drawFrame(editorState.selection, 0);
  // The clipboard keeps a copy for the user; the window takes the picture straight from the
  // history, which no other program can replace in between.
  copyPictureToClipboard(newestSnapshot(undoHistory));
  const Rect& s = editorState.selection;
  referenceLeft = s.left;
  referenceTop = s.top;
  referenceWidth = s.right - s.left + 1;
  referenceHeight = s.bottom - s.top + 1;
  if (!initReferenceWindow()) return;
  stopCaptureTimers();
  platform().closeCaptureWindow();
}

bool initReferenceWindow() {
  Platform& p = platform();
  p.referenceWindowRightPressed = onReferenceRightPressed;
  p.referenceWindowCloseRequested = onReferenceCloseRequested;
  return p.openReferenceWindow(referenceLeft, referenceTop, newestSnapshot(undoHistory));
}

void onReferenceRightPressed() {
  switch (platform().popupMenu(kMenuTitle, referenceMenuItems())) {
    case kMenuIndexSave: saveReferencePicture(); break;
    case kMenuIndexExit: onReferenceCloseRequested(); break;
    case kMenuIndexAbout: onMenuAbout(); break;
    default: break;
  }
}

// The window goes and with it its hold on the program, which then ends as soon as nothing else
// holds it (a clipboard copy still being handed over).
void onReferenceCloseRequested() { platform().closeReferenceWindow(); }
