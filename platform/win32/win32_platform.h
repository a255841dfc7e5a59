// The real platform on Windows: Win32 and GDI. The capture window is a topmost borderless popup
// over the virtual screen without a taskbar entry; the stage composes straight into a 32-bit
// top-down DIB section, and WM_PAINT copies the dirty boxes from it to the window.
//
// Stage pixels are device pixels (the process is per-monitor DPI aware) with (0, 0) at the
// virtual screen's top-left; screen positions are translated at this border (virtual_screen.h).
// Timers are SetTimer timers of the capture window: they end with it.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/services.h"
#include "platform/win32/virtual_screen.h"
#include "ui/platform.h"

// The virtual screen now: every monitor, in device pixels.
VirtualScreen readVirtualScreen();

class Win32Platform : public Platform {
 public:
  // Makes the capture window, hidden, over `screen` together with its frame memory, so the first
  // frame does not wait for them. The capture taken before comes with setScreen.
  Win32Platform(HINSTANCE instance, const VirtualScreen& screen);
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;
  void setScreen(PictureBytes screen) { screenPicture_ = std::move(screen); }
  HWND captureWindow() const { return window_; }

  int screenWidth() const override { return screen_.width; }
  int screenHeight() const override { return screen_.height; }
  PictureBytes captureScreen() override;
  void attachCaptureStage(SpriteStage& stage) override;
  void moveCaptureWindow(int x, int y, int width, int height) override;
  int captureWindowWidth() const override { return clientWidth_; }
  int captureWindowHeight() const override { return clientHeight_; }
  void showCaptureWindow() override;
  void hideCaptureWindow() override;
  void closeCaptureWindow() override;
  void holdProgram() override { ++holds_; }
  void releaseProgram() override;
  bool openReferenceWindow(int x, int y, const PictureBytes& picture) override;
  void closeReferenceWindow() override;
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
  std::optional<std::string> saveFileDialog(const SaveDialogSettings& settings) override;
  std::string desktopFolder() const override;
  void setClipboard(std::vector<ClipboardFormat> formats) override;
  std::vector<PlatformWindow> topLevelWindows() override;
  PictureBytes snapshotScreenArea(int x, int y, int width, int height) override;
  void createTextBox(int width, int height, const std::string& text) override;
  void placeTextBox(bool shown, int x, int y) override;
  bool textBoxShown() const override;
  std::string textBoxText() const override;
  std::vector<std::string> fontFamilies() const override;
  void quit(int exitCode) override;

 private:
  // The window's 32-bit top-down DIB section, selected into a memory DC for the copies to the
  // window.
  struct Frame {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
  };
  // Timers of one interval share one SetTimer clock: on each beat its awake timers tick one after
  // the other in the order they were started, and what they changed is painted once after the
  // last of them (the selection and the magnifier follow the pointer in one frame, not two).
  struct Clock {
    bool running = false;
    std::vector<Timer*> members;
  };

  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void paint();
  void makeFrame(int width, int height);
  void freeFrame();
  void readClientSize();
  // Changes made between the two are weighed once at the end; only real ones are painted.
  // Batches nest: a tick may run a modal menu whose loop runs other ticks.
  void beginBatch() { ++batching_; }
  void endBatch();
  void schedulePresent();
  // Invalidates what the stage marked dirty and paints it now.
  void present();
  void beat(int interval);
  void runClock(int interval, Clock& clock);
  void stopIfAllDozing(int interval, Clock& clock);
  // User input: dozing timers tick again. Called before an input message is handled and again
  // after it, since the handler may have changed what a timer found unchanged while it ran.
  void noteInput();
  Point stagePointOf(LPARAM clientPosition) const;
  void pointerButton(UINT message, WPARAM wParam, LPARAM lParam);
  void pointerMoved(WPARAM wParam, LPARAM lParam);
  void wheelTurned(WPARAM wParam);
  void keyPressed(WPARAM key);
  void activated();
  void textBoxEscape();
  void releaseConfinement();
  void reclaimPointer();
  void regainKeyboard();
  void endWhenDone();
  // The window a menu, a message box or a dialog stands above: the capture window, else the
  // reference window; nullptr when neither is there.
  HWND ownerWindow() const;

  HINSTANCE instance_;
  VirtualScreen screen_;
  PictureBytes screenPicture_;
  HWND window_ = nullptr;
  Point windowOrigin_;  // the stage position of the window's client area
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  Frame frame_;
  SpriteStage* stage_ = nullptr;
  bool presentPending_ = false;
  int batching_ = 0;  // depth of nested batches
  bool dirtyInBatch_ = false;
  bool activatedOnce_ = false;
  bool framePresented_ = false;
  bool windowDestroyed_ = false;
  std::map<int, Clock> clocks_;      // by interval
  std::map<Timer*, int> intervals_;  // the clock of each running timer
  std::set<Timer*> dozing_;          // running timers that sleep until the next input
  Point pointer_;                    // where the last pointer message put it, stage pixels
  int pointerShape_ = -1;
  HCURSOR cursor_ = nullptr;
  std::vector<HCURSOR> pictureCursors_;  // by code - kFirstPicturePointer
  std::optional<RECT> confinement_;  // the ClipCursor rectangle in force, screen pixels
  std::unique_ptr<Win32TextBox> textBox_;
  bool textBoxPlacedShown_ = false;
  Point textBoxClientPlace_;  // where the shown box stands in the client area
  std::unique_ptr<Win32ReferenceWindow> reference_;
  bool referenceHeld_ = false;
  int holds_ = 0;  // what keeps the program running after the capture window closed
  bool quitting_ = false;
};
