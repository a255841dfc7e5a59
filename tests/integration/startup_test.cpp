// The program started on the fake platform: the created sequence, the menu, the about box and
// the ends of the program, checked on state and on the composed frame.
#include <gtest/gtest.h>

#include "annotation/gdip/gdip_runtime.h"
#include "app/capture_window.h"
#include "state/globals.h"
#include "app/pointer_dispatch.h"
#include "state/state_words.h"
#include "art.h"
#include "fake_platform.h"

namespace {

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.width = 7;
    fake.height = 4;
    // A screen with an odd width (padding) and distinct channels.
    fake.screen = bmpFromArt({"wwrgbkw", "w.....w", "wabcdew", "wwwwwww"},
                             {{'w', rgb(255, 255, 255)}, {'r', rgb(255, 0, 0)}, {'g', rgb(0, 255, 0)},
                              {'b', rgb(0, 0, 255)}, {'k', 0}, {'.', rgb(2, 3, 4)}, {'a', rgb(10, 20, 30)},
                              {'c', rgb(99, 98, 97)}, {'d', rgb(1, 1, 1)},
                              {'e', rgb(250, 5, 128)}});
    fake.families = {"Noto Sans", "@Noto Sans CJK SC", "", "Mono@Space", "DejaVu Serif"};
    startProgram();
  }
  FakePlatform fake;
};

}  // namespace

TEST_F(Startup, CreatedSequenceFreezesAndDimsTheScreen) {
  EXPECT_EQ(fake.captureCalls, 1);
  EXPECT_TRUE(fake.captureWindowShown);
  EXPECT_EQ((std::array<int, 4>{fake.windowX, fake.windowY, fake.windowW, fake.windowH}), (std::array<int, 4>{0, 0, 7, 4}));
  EXPECT_EQ(mainStage.width(), 7);
  EXPECT_EQ(mainStage.height(), 4);
  EXPECT_EQ(screenPicture, fake.screen);
  EXPECT_EQ((std::array<int, 3>{selectionSprite, backdropSprite, tipSprite}), (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(editorState.mode, kModeAutoFrame);
  EXPECT_EQ(editorState.currentTool, 0);
  EXPECT_EQ(frameColor, rgb(0, 174, 255));
  const std::vector<int>& order = mainStage.paintOrder();
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], backdropSprite);
  EXPECT_EQ(order[1], selectionSprite);
  EXPECT_EQ(order.back(), tipSprite);

  // No window lies under the pointer: the first tick has already framed the whole screen.
  EXPECT_EQ(editorState.selection, (Rect{0, 0, 6, 3}));

  // The backdrop shows the screen itself (no copy) at floor(40 %), every pixel: seen with the
  // bright selection and its frame moved away.
  EXPECT_TRUE(mainStage.sprite(backdropSprite)->picture.sharesBufferWith(screenPicture));
  mainStage.moveSprite(selectionSprite, -1000, -1000);
  for (int id : frameSprites) mainStage.moveSprite(id, -1000, -1000);
  const PictureBytes shown = mainStage.captureStage(0, 0, 7, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) {
      const uint32_t c = bmpPixel(fake.screen, x, y);
      const uint32_t dim = rgb((c & 0xff) * 40 / 100, (c >> 8 & 0xff) * 40 / 100, (c >> 16 & 0xff) * 40 / 100);
      EXPECT_EQ(bmpPixel(shown, x, y), dim) << x << "," << y;
    }
}

// The program's own face names are aliases, never installed families: they lead the face list.
TEST_F(Startup, FontListsStartWithTheOwnFacesAndKeepNamesNotStartingWithTheAtSign) {
  EXPECT_EQ(fontNames,
            (std::vector<std::string>{"宋体", "新宋体", "微软雅黑", "Noto Sans", "Mono@Space", "DejaVu Serif"}));
  ASSERT_EQ(fontSizes.size(), 68u);
  EXPECT_EQ(fontSizes.front(), 8);
  EXPECT_EQ(fontSizes.back(), 75);
}

TEST_F(Startup, AHeldRightPressOpensTheMenuAtThePointer) {
  fake.menuAnswers = {-1};
  fake.press(PointerButton::Right, 5, 2);
  fake.advance(kMenuHoldMs);
  ASSERT_EQ(fake.menus.size(), 1u);
  EXPECT_EQ(fake.menus[0].title, "菜单");
  EXPECT_EQ(fake.menus[0].items, (std::vector<std::string>{"截参考图", "-", "取消截图", "-", "版本信息"}));
  EXPECT_EQ(fake.menus[0].at, (Point{5, 2}));
  EXPECT_EQ(fake.exitCode, -1) << "dismissing the menu changes nothing";
  EXPECT_EQ(editorState.mode, kModeAutoFrame);
}

TEST_F(Startup, AboutBoxHasABlankLineBetweenVersionAndAuthor) {
  fake.menuAnswers = {4};
  fake.press(PointerButton::Right, 1, 1);
  fake.advance(kMenuHoldMs);
  ASSERT_EQ(fake.messages.size(), 1u);
  const std::string& text = fake.messages[0].text;
  const size_t firstBreak = text.find('\n');
  ASSERT_NE(firstBreak, std::string::npos);
  EXPECT_NE(text.substr(0, firstBreak).find(kProgramVersion), std::string::npos);
  EXPECT_EQ(text.substr(firstBreak, 2), "\n\n");
  EXPECT_FALSE(text.substr(firstBreak + 2).empty());
  EXPECT_EQ(fake.messages[0].title, "版本信息");
  EXPECT_EQ(fake.exitCode, -1);
}

TEST_F(Startup, CancelEndsWithCodeZeroAndReleasesTheWindowTokenOnce) {
  fake.activateCaptureWindow();
  const GdipToken first = windowGdiplusToken;
  EXPECT_NE(first, 0u);
  fake.activateCaptureWindow();
  EXPECT_EQ(windowGdiplusToken, first) << "a second activation starts nothing";
  EXPECT_EQ(gdiplusLiveTokens(), 2) << "the start-up token and the window's";

  fake.menuAnswers = {2};
  fake.press(PointerButton::Right, 1, 1);
  fake.advance(kMenuHoldMs);
  EXPECT_EQ(fake.exitCode, 0);
  EXPECT_TRUE(fake.captureWindowDestroyed);
  EXPECT_EQ(windowGdiplusToken, 0u);
  EXPECT_EQ(gdiplusLiveTokens(), 1) << "the start-up token is never released";
  onCaptureWindowWillBeDestroyed();
  EXPECT_EQ(gdiplusLiveTokens(), 1);
}
