// The real platform: Qt 6 on X11. The capture window is a raster QWindow whose backing store
// the stage composes into directly, so a dirty rectangle is painted once and flushed once.
// Stage pixels are device pixels: at a device pixel ratio of 2 the window is half as many
// logical pixels and pointer positions are scaled up on the way in.
#pragma once

#include <QBackingStore>
#include <QCursor>
#include <QWindow>
#include <sys/types.h>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/dialog_above.h"
#include "platform/x11/keyboard_grab.h"
#include "platform/x11/pointer_confinement.h"
#include "platform/x11/text_box.h"
#include "platform/x11/x_screen.h"
#include "ui/platform.h"

class QTimer;
class QTranslator;
class ReferenceWindow;
class X11Platform;

class CaptureWindow : public QWindow {
 public:
  explicit CaptureWindow(X11Platform& platform);
  ~CaptureWindow() override;
  void setStage(SpriteStage* stage);
  void presentDirty();  // composes and flushes what the stage marked dirty
  void grabKeyboard(bool on);
  // Creates the native window (unmapped) and its frame memory at the given logical geometry,
  // while the capture is still being taken, so the first frame does not wait for them.
  void prepare(const QRect& geometry);
  // Changes made between the two are weighed once at the end; only real ones ask for a paint.
  // Batches nest: a tick may run a modal menu whose event loop runs other ticks.
  void beginBatch() { ++batching_; }
  void endBatch();
  bool framePresented() const { return framePresented_; }

 protected:
  bool event(QEvent* e) override;
  void exposeEvent(QExposeEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  Point devicePoint(const QPointF& logical) const;
  X11Platform& platform_;
  SpriteStage* stage_ = nullptr;
  QBackingStore store_;
  std::thread toucher_;  // faults the frame memory in while the capture is fetched
  KeyboardGrab keyboard_{*this};
  void scheduleUpdate();
  bool updatePending_ = false;
  int batching_ = 0;  // depth of nested batches
  bool dirtyInBatch_ = false;
  bool activatedOnce_ = false;
  bool framePresented_ = false;
};

class X11Platform : public Platform {
 public:
  // Prepares the full-screen window at once; the capture taken before Qt started comes with
  // setScreen, before the program starts.
  X11Platform();
  void setScreen(PictureBytes screen) { screen_ = std::move(screen); }
  ~X11Platform() override;

  int screenWidth() const override;
  int screenHeight() const override;
  PictureBytes captureScreen() override;
  void attachCaptureStage(SpriteStage& stage) override;
  void moveCaptureWindow(int x, int y, int width, int height) override;
  int captureWindowWidth() const override;
  int captureWindowHeight() const override;
  void showCaptureWindow() override;
  void hideCaptureWindow() override;
  void closeCaptureWindow() override;
  void holdProgram() override { ++holds_; }
  void releaseProgram() override;
  Point pointerPosition() const override { return pointer_; }
  void confinePointer(std::optional<Rect> area) override;
  void setPointerShape(int code) override;
  int definePointerShape(const PictureBytes& picture, Point hotSpot) override;
  void startTimer(Timer& timer, int intervalMs) override;
  void stopTimer(Timer& timer) override;
  void dozeTimer(Timer& timer) override;
  void wakeTimer(Timer& timer) override;
  void showStageNow() override;
  int popupMenu(const std::string& title, const std::vector<std::string>& items) override;
  void messageBox(const std::string& text, const std::string& title, MessageIcon icon) override;
  // x11_output.cpp: the save dialog, the desktop folder and the clipboard.
  std::optional<std::string> saveFileDialog(const SaveDialogSettings& settings) override;
  std::string desktopFolder() const override;
  void setClipboard(std::vector<ClipboardFormat> formats) override;
  // The child serving the newest clipboard contents; -1 until a copy's server has started.
  pid_t clipboardServer() const { return clipboardServer_; }
  // That child's wait status once it has ended (reaped here when the event loop has not done it
  // yet); nullopt while it serves, and before a copy.
  std::optional<int> reapClipboardServer();
  // The binary whose serving mode serves the clipboard: this program's own, unless the program
  // is not orvex (a test, a benchmark) and names it.
  void setClipboardServerProgram(std::string path) { clipboardServerProgram_ = std::move(path); }
  // reference_window_x11.cpp
  bool openReferenceWindow(int x, int y, const PictureBytes& picture) override;
  void closeReferenceWindow() override;
  ReferenceWindow* referenceWindow() const { return reference_.get(); }
  std::vector<PlatformWindow> topLevelWindows() override;
  PictureBytes snapshotScreenArea(int x, int y, int width, int height) override;
  std::vector<std::string> fontFamilies() const override;
  void quit(int exitCode) override;
  // text_box.cpp's widget inside the capture window.
  void createTextBox(int width, int height, const std::string& text) override;
  void placeTextBox(bool shown, int x, int y) override;
  bool textBoxShown() const override;
  std::string textBoxText() const override;

  void notePointer(Point p) {
    pointer_ = p;
    noteInput();
  }
  // User input on the capture window: dozing timers tick again. Called before an input event is
  // handled and again after it, since the handler may have changed the state that a timer
  // found unchanged while it ran (a release's catch-up tick, then the mode switch).
  void noteInput();
  qreal ratio() const;
  bool dialogOpen() const { return dialogs_ > 0; }
  // Gives the keyboard focus back after the overlay was covered: to the text box while it is
  // shown (typing goes on where it was), else to the capture window.
  void refocus();
  Point devicePoint(const QPointF& logical) const;
  // Where the pointer is allowed to be: inside the confinement while one is in force (the
  // capture window is at the screen's origin, so its pixels are the screen's).
  Point heldPoint(Point p) {
    confinement_.putBack(p.x, p.y);
    return p;
  }
  // The toolkit's own words (the dialogs' buttons and labels, the text box's menu) in Chinese,
  // beside the program's Chinese texts. Reading the translations takes tens of milliseconds
  // from a cold disk, so they are loaded once the first frame is on screen, and before any
  // dialog at the latest; later calls do nothing.
  void loadQtTranslations();

 private:
  QRect logicalCover(int x, int y, int width, int height) const;
  PictureBytes screen_;
  ScreenSize screenSize_;     // the whole X screen, device pixels
  ScreenSize requestedSize_;  // the capture window's size as the program asked for it
  std::unique_ptr<CaptureWindow> window_;
  std::unique_ptr<ReferenceWindow> reference_;
  std::unique_ptr<TextBox> textBox_;  // after window_: a child of it, so it goes first
  std::unique_ptr<QTranslator> qtTranslations_;  // installed in the application while it lives
  // Timers of one interval share one clock: on each beat its awake timers tick one after the
  // other, in the order they were started, and what they changed is presented once after the
  // last of them (the selection and the magnifier follow the pointer in one frame, not two).
  struct Clock {
    QTimer* qtimer = nullptr;
    std::vector<Timer*> members;
  };
  std::map<int, Clock> clocks_;      // by interval
  std::map<Timer*, int> intervals_;  // the clock of each running timer
  std::set<Timer*> dozing_;          // running timers that sleep until the next input
  void beat(int interval);
  void stopIfAllDozing(Clock& clock);
  Point pointer_;
  int pointerShape_ = -1;
  std::vector<QCursor> pictureCursors_;  // by code - kFirstPicturePointer
  PointerConfinement confinement_;
  bool windowDestroyed_ = false;
  pid_t clipboardServer_ = -1;
  std::optional<int> clipboardServerStatus_;       // set once the newest server was reaped
  std::string clipboardServerProgram_ = "/proc/self/exe";
  std::unique_ptr<QObject> clipboardWork_;         // the hand-overs and the servers' reapers
  int dialogs_ = 0;     // modal dialogs open above the capture window
  int holds_ = 0;       // what keeps the program running after the capture window closed
  bool quitting_ = false;
  void endWhenDone();
  // Runs a modal dialog above the capture window, with the keyboard its own meanwhile.
  template <class Dialog> int execAbove(DialogAbove<Dialog>& dialog);
};

// With ORVEX_TRACE_STARTUP set, prints "<ms since main> <what>" to stderr: where start-up time goes.
void traceStartup(const char* what);
