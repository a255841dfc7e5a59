// A scripted platform for tests: a given screen picture, a pointer the test moves, timers the
// test advances by hand, and menus that return prepared answers. Installs itself on
// construction and uninstalls on destruction.
#pragma once

#include <deque>
#include <functional>
#include <utility>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/platform.h"
#include "ui/sprite_stage.h"
#include "ui/timer.h"

class FakePlatform : public Platform {
 public:
  FakePlatform();
  ~FakePlatform() override;

  // --- what the test prepares ---
  int width = 64;
  int height = 48;
  PictureBytes screen;                       // what captureScreen returns
  std::vector<std::string> families;         // fontFamilies
  std::deque<int> menuAnswers;               // popupMenu results in order; -1 when empty
  std::vector<PlatformWindow> windows;       // topLevelWindows, front to back
  std::deque<std::optional<std::string>> saveAnswers;  // saveFileDialog results; nullopt (cancel) when empty
  std::string desktop = "/nonexistent-desktop";        // desktopFolder

  // --- what the program did ---
  struct MenuCall { std::string title; std::vector<std::string> items; Point at; };
  std::vector<MenuCall> menus;
  struct Message { std::string text, title; MessageIcon icon; };
  std::vector<Message> messages;
  std::vector<SaveDialogSettings> saveDialogs;
  std::vector<ClipboardFormat> clipboard;    // the newest contents
  int clipboardSets = 0;
  int pointerShape = kPointerDefault;
  bool captureWindowShown = false;
  bool captureWindowDestroyed = false;
  int windowX = 0, windowY = 0, windowW = 0, windowH = 0;
  SpriteStage* stage = nullptr;
  struct Reference { int x = 0, y = 0; PictureBytes picture; };
  std::optional<Reference> referenceWindow;  // the reference window while it is open
  int referenceWindowsOpened = 0;
  int exitCode = -1;                         // -1 until the program ends
  int holds = 0;                             // holdProgram calls not yet released
  int captureCalls = 0;

  // --- the test's hands ---
  // Moves the clock forward, ticking every running timer at its interval, in time order.
  void advance(int ms);
  // Pointer actions on the attached stage, like the window would deliver them.
  void movePointer(int x, int y);
  void press(PointerButton b, int x, int y, int keys = 0);
  void release(PointerButton b, int x, int y, int keys = 0);
  void turnWheel(int angleDelta, int keys = 0);  // 120 units a notch, positive away from the user
  int now() const { return now_; }
  bool running(const Timer& t) const { return timers_.count(&t) != 0 || dozing_.count(&t) != 0; }

  // Platform
  int screenWidth() const override { return width; }
  int screenHeight() const override { return height; }
  PictureBytes captureScreen() override { ++captureCalls; return screen; }
  void attachCaptureStage(SpriteStage& s) override { stage = &s; }
  void moveCaptureWindow(int x, int y, int w, int h) override { windowX = x; windowY = y; windowW = w; windowH = h; }
  int captureWindowWidth() const override { return windowW; }
  int captureWindowHeight() const override { return windowH; }
  void showCaptureWindow() override {
    captureWindowShown = true;
    if (captureWindowFirstPainted) std::exchange(captureWindowFirstPainted, nullptr)();
  }
  void hideCaptureWindow() override { captureWindowShown = false; }
  void closeCaptureWindow() override;
  void holdProgram() override { ++holds; }
  void releaseProgram() override;
  void activateCaptureWindow() { if (captureWindowActivated) captureWindowActivated(); }
  Point pointerPosition() const override { return pointer_; }
  // Like the X server: a confined pointer that is moved past the rectangle stops at its edge.
  void confinePointer(std::optional<Rect> area) override;
  std::optional<Rect> confinement;           // in force now
  int confinements = 0;                      // confinePointer calls with a rectangle
  void setPointerShape(int code) override { pointerShape = code; }
  // Shapes made from pictures, by code - kFirstPicturePointer.
  struct PicturePointer { PictureBytes picture; Point hotSpot; };
  std::vector<PicturePointer> picturePointers;
  int definePointerShape(const PictureBytes& picture, Point hotSpot) override;
  void startTimer(Timer& t, int intervalMs) override;
  void stopTimer(Timer& t) override {
    timers_.erase(&t);
    dozing_.erase(&t);
  }
  void dozeTimer(Timer& t) override;
  void wakeTimer(Timer& t) override;
  bool dozing(const Timer& t) const { return dozing_.count(&t) != 0; }
  // What the stage shows is always up to date here; the test may look at it at this moment.
  void showStageNow() override {
    ++stageShownNow;
    if (whileStageShownNow) whileStageShownNow();
  }
  int stageShownNow = 0;
  std::function<void()> whileStageShownNow;
  int popupMenu(const std::string& title, const std::vector<std::string>& items) override;
  void messageBox(const std::string& text, const std::string& title, MessageIcon icon) override {
    messages.push_back({text, title, icon});
  }
  std::optional<std::string> saveFileDialog(const SaveDialogSettings& settings) override;
  std::string desktopFolder() const override { return desktop; }
  void setClipboard(std::vector<ClipboardFormat> formats) override {
    clipboard = std::move(formats);
    ++clipboardSets;
  }
  bool openReferenceWindow(int x, int y, const PictureBytes& picture) override;
  void closeReferenceWindow() override;
  std::vector<PlatformWindow> topLevelWindows() override { return windows; }
  // The screen does not change on the fake: a snapshot is a cut of `screen`.
  PictureBytes snapshotScreenArea(int x, int y, int w, int h) override;
  // Where the program's faces are installed as themselves (Windows), the system lists them
  // among its families; the fake lists them first, so the face list reads as on Linux, where
  // the program puts them first itself.
  std::vector<std::string> fontFamilies() const override {
    std::vector<std::string> listed;
#ifdef _WIN32
    listed = {"宋体", "新宋体", "微软雅黑"};
#endif
    listed.insert(listed.end(), families.begin(), families.end());
    return listed;
  }
  void createTextBox(int w, int h, const std::string& text) override {
    textBoxWidth = w;
    textBoxHeight = h;
    textBox = text;
  }
  void placeTextBox(bool shown, int x, int y) override {
    textBoxVisible = shown;
    textBoxX = x;
    textBoxY = y;
  }
  bool textBoxShown() const override { return textBoxVisible; }
  std::string textBoxText() const override { return textBox; }
  // The user typing: the box's whole text becomes `text`, one change.
  void typeInTextBox(const std::string& text) {
    textBox = text;
    if (textBoxChanged) textBoxChanged();
  }
  // Esc pressed while the box has the keyboard.
  void escapeInTextBox() {
    if (textBoxEscaped) textBoxEscaped();
  }
  std::string textBox;
  bool textBoxVisible = false;
  int textBoxX = 0, textBoxY = 0, textBoxWidth = 0, textBoxHeight = 0;
  void quit(int code) override;

 private:
  struct Scheduled { int interval; int due; };
  std::map<const Timer*, Scheduled> timers_;
  std::map<const Timer*, int> dozing_;  // interval, until the next input
  void wake();
  int now_ = 0;
  Point pointer_;
};
