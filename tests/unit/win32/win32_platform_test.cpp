// The capture window driven by messages, as Windows delivers them: input reaching the stage in
// stage pixels, the program's end after Esc and the holds, timers that wait for the first frame
// and doze until input, the stage's pixels on the screen, and the pointer's confinement.
#include "platform/win32/win32_platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "art.h"
#include "platform/win32/screen_capture.h"
#include "ui/sprite_stage.h"
#include "ui/timer.h"

namespace {

constexpr int kWaitMs = 5000;  // the longest a condition is waited for before the test fails
constexpr int kQuietMs = 150;  // how long nothing is expected to happen, some fifteen timer periods

// Runs the thread's messages until `done` holds or kWaitMs pass; a WM_QUIT met on the way is
// kept. False when the condition did not come.
class MessagePump {
 public:
  bool until(const std::function<bool()>& done, int ms = kWaitMs) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (!done()) {
      if (GetTickCount64() > end) return false;
      runPending();
      if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
  }
  // Runs the messages that come in kQuietMs.
  void quietly() { until([] { return false; }, kQuietMs); }
  void runPending() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        quitCode = static_cast<int>(m.wParam);
        continue;
      }
      DispatchMessageW(&m);
    }
  }
  std::optional<int> quitCode;
};

// A platform over the real virtual screen with a stage of the window's size, installed for the
// test's Timers; the capture window shown and its first frame on screen when asked.
class CaptureWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    setPlatform(&platform);
    platform.attachCaptureStage(stage);
    platform.moveCaptureWindow(0, 0, platform.screenWidth(), platform.screenHeight());
    stage.resize(platform.captureWindowWidth(), platform.captureWindowHeight());
    platform.captureWindowFirstPainted = [this] { firstPainted = true; };
    platform.captureWindowWillBeDestroyed = [this] { ++destroyedCalls; };
  }
  void TearDown() override {
    platform.confinePointer(std::nullopt);
    setPlatform(nullptr);
  }
  void showAndWaitForTheFirstFrame() {
    platform.showCaptureWindow();
    ASSERT_TRUE(pump.until([this] { return firstPainted; })) << "no first frame";
  }
  LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(platform.captureWindow(), message, wParam, lParam);
  }

  SpriteStage stage;
  Win32Platform platform{GetModuleHandleW(nullptr), readVirtualScreen()};
  MessagePump pump;
  bool firstPainted = false;
  int destroyedCalls = 0;
};

using CaptureWindowInput = CaptureWindowTest;

TEST_F(CaptureWindowInput, PressesReleasesMovesAndTheWheelReachTheStageWithTheirKeys) {
  std::vector<std::string> seen;
  auto note = [&seen](const std::string& what, int a, int b, int keys) {
    seen.push_back(what + " " + std::to_string(a) + "," + std::to_string(b) + " keys " + std::to_string(keys));
  };
  stage.events.leftPressed = [&](int x, int y, int keys) { note("left pressed", x, y, keys); };
  stage.events.leftReleased = [&](int x, int y, int keys) { note("left released", x, y, keys); };
  stage.events.rightPressed = [&](int x, int y, int keys) { note("right pressed", x, y, keys); };
  stage.events.moved = [&](int x, int y) { note("moved", x, y, 0); };
  stage.events.wheel = [&](int notches, int keys) { note("wheel", notches, 0, keys); };
  showAndWaitForTheFirstFrame();

  struct Row {
    const char* probe;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string want;  // "" for nothing the stage hears
  };
  const Row rows[] = {
      {"a move", WM_MOUSEMOVE, 0, MAKELPARAM(40, 30), "moved 40,30 keys 0"},
      {"a left press with Ctrl", WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(17, 5),
       "left pressed 17,5 keys 1"},
      {"its release with Shift", WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(19, 6), "left released 19,6 keys 2"},
      {"a right press", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 200), "right pressed 300,200 keys 0"},
      {"two notches towards the user with Shift", WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-240)),
       MAKELPARAM(5, 5), "wheel -2,0 keys 2"},
      {"the middle button is no button of the stage", WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(8, 8), ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.probe);
    seen.clear();
    send(r.message, r.wParam, r.lParam);
    EXPECT_EQ(seen, r.want.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.want});
  }
  EXPECT_EQ(platform.pointerPosition(), (Point{8, 8})) << "where the last pointer message was";
}

TEST_F(CaptureWindowInput, TheWindowKeepsThePointerWhileAButtonIsDown) {
  showAndWaitForTheFirstFrame();
  send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(GetCapture(), platform.captureWindow());
  send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(10, 10));
  send(WM_RBUTTONUP, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(GetCapture(), platform.captureWindow()) << "the left button is still down";
  send(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(GetCapture(), nullptr);
}

using ProgramEnd = CaptureWindowTest;

TEST_F(ProgramEnd, EscClosesTheWindowAndEndsTheProgramWithCode0) {
  showAndWaitForTheFirstFrame();
  const HWND window = platform.captureWindow();
  send(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(destroyedCalls, 1);
  pump.runPending();
  EXPECT_EQ(pump.quitCode, 0);
  platform.closeCaptureWindow();
  EXPECT_EQ(destroyedCalls, 1) << "a window is destroyed once";
}

TEST_F(ProgramEnd, AHoldKeepsTheProgramUntilItIsReleased) {
  showAndWaitForTheFirstFrame();
  platform.holdProgram();
  platform.holdProgram();
  send(WM_KEYDOWN, VK_ESCAPE, 0);
  pump.runPending();
  EXPECT_EQ(pump.quitCode, std::nullopt) << "two holds";
  platform.releaseProgram();
  pump.runPending();
  EXPECT_EQ(pump.quitCode, std::nullopt) << "one hold";
  platform.releaseProgram();
  pump.runPending();
  EXPECT_EQ(pump.quitCode, 0);
}

TEST_F(ProgramEnd, QuitEndsWithItsCodeWhateverHoldsTheProgram) {
  showAndWaitForTheFirstFrame();
  platform.holdProgram();
  platform.quit(3);
  EXPECT_EQ(destroyedCalls, 1);
  pump.runPending();
  EXPECT_EQ(pump.quitCode, 3);
  pump.quitCode.reset();
  platform.releaseProgram();
  pump.runPending();
  EXPECT_EQ(pump.quitCode, std::nullopt) << "nothing ends a second time";
}

using CaptureWindowTimers = CaptureWindowTest;

TEST_F(CaptureWindowTimers, ATimerTicksOnceTheFirstFrameIsOnScreenAndDozesUntilInput) {
  int ticks = 0;
  Timer timer("test");
  timer.onTick = [&ticks] { ++ticks; };
  timer.setPeriod(10);
  // Hidden, the window paints nothing, so nothing ticks.
  pump.quietly();
  EXPECT_EQ(ticks, 0);
  showAndWaitForTheFirstFrame();
  ASSERT_TRUE(pump.until([&ticks] { return ticks >= 2; }));

  timer.doze();
  const int dozed = ticks;
  pump.quietly();
  EXPECT_EQ(ticks, dozed) << "a dozing timer sleeps until input";
  send(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_TRUE(pump.until([&] { return ticks > dozed; })) << "input wakes it";

  timer.setPeriod(0);
  const int stopped = ticks;
  pump.quietly();
  EXPECT_EQ(ticks, stopped);
}

using CaptureWindowPaint = CaptureWindowTest;

// Red on blue, odd width, no symmetry to hide a flip or a shift.
const std::vector<std::string> kArt = {
    "RRRRB",
    "RBBBB",
    "RRBBB",
    "RBBBB",
    "RBBRB",
};
const std::map<char, uint32_t> kArtColours = {{'R', rgb(255, 0, 0)}, {'B', rgb(0, 0, 255)}};

// Whether the screen shows the art with its top-left at (x, y).
bool screenShowsArt(int x, int y) {
  const VirtualScreen screen = readVirtualScreen();
  const PictureBytes shown = captureScreenArea(screen.left + x, screen.top + y, 5, 5);
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 5; ++column)
      if (bmpPixel(shown, column, row) != kArtColours.at(kArt[row][column])) return false;
  return true;
}

TEST_F(CaptureWindowPaint, WhatTheStageComposesReachesTheScreenWhereItStands) {
  const int sprite = stage.createSprite(31, 17);
  stage.setSpritePicture(sprite, bmpFromArt(kArt, kArtColours));
  showAndWaitForTheFirstFrame();
  EXPECT_TRUE(pump.until([] { return screenShowsArt(31, 17); }));
  // A move is painted by the message the stage's change posts, not by an exposure.
  stage.moveSprite(sprite, 200, 101);
  EXPECT_TRUE(pump.until([] { return screenShowsArt(200, 101); }));
  EXPECT_FALSE(screenShowsArt(31, 17)) << "the old place is painted over";
}

using PointerConfinement = CaptureWindowTest;

TEST_F(PointerConfinement, TheClipReachesTheLastPixelAndGoesWithTheWindow) {
  showAndWaitForTheFirstFrame();
  const VirtualScreen screen = readVirtualScreen();
  platform.confinePointer(Rect{10, 20, 109, 69});
  RECT clip{};
  ASSERT_TRUE(GetClipCursor(&clip));
  EXPECT_EQ((Rect{clip.left, clip.top, clip.right, clip.bottom}),
            (Rect{screen.left + 10, screen.top + 20, screen.left + 110, screen.top + 70}));

  const Rect wholeScreen{screen.left, screen.top, screen.left + screen.width, screen.top + screen.height};
  platform.closeCaptureWindow();
  ASSERT_TRUE(GetClipCursor(&clip));
  EXPECT_EQ((Rect{clip.left, clip.top, clip.right, clip.bottom}), wholeScreen);
  platform.confinePointer(Rect{10, 20, 109, 69});
  ASSERT_TRUE(GetClipCursor(&clip));
  EXPECT_EQ((Rect{clip.left, clip.top, clip.right, clip.bottom}), wholeScreen) << "no window, no confinement";
}

}  // namespace
