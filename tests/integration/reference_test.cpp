// Pinning on the fake platform: a framed region is pinned from the capture menu, the capture
// window goes, and the pinned window's menu saves, shows the about box or ends the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "annotation/undo_history.h"
#include "app/capture_window.h"
#include "app/editing_session.h"
#include "art.h"
#include "fake_platform.h"
#include "scratch_folder.h"
#include "state/globals.h"
#include "state/state_words.h"
#include "ui/image_codecs.h"

namespace {

constexpr int kTakeReference = 0;
constexpr int kSave = 0, kExit = 2, kAbout = 4;

class Reference : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = makeScratchFolder("orvex-reference");
    ASSERT_FALSE(dir.empty());
    fake.width = 320;
    fake.height = 240;
    fake.screen = patternBmp(320, 240);
    fake.desktop = dir;
    startProgram();
    // A region from (30, 40) to (129, 89), 100 x 50.
    fake.press(PointerButton::Left, 30, 40);
    fake.release(PointerButton::Left, 129, 89);
    fake.advance(10);
    ASSERT_EQ(editorState.mode, kModeEdit);
  }
  void TearDown() override { removeScratchFolder(dir); }

  // The capture menu opens at once on a right press on the selection while editing.
  void pin() {
    fake.menuAnswers.push_back(kTakeReference);
    fake.press(PointerButton::Right, 60, 60);
    fake.release(PointerButton::Right, 60, 60);
    ASSERT_TRUE(fake.referenceWindow.has_value());
  }
  void referenceMenu(int answer) {
    fake.menuAnswers.push_back(answer);
    ASSERT_TRUE(fake.referenceWindowRightPressed);
    fake.referenceWindowRightPressed();
  }

  FakePlatform fake;
  std::string dir;
};

TEST_F(Reference, TheRegionIsPinnedAtItsPlaceTheCaptureWindowGoesAndTheClipboardKeepsACopy) {
  pin();
  const FakePlatform::Reference& r = *fake.referenceWindow;
  EXPECT_EQ(r.x, 30);
  EXPECT_EQ(r.y, 40);
  const DecodedPicture shown = decodePicture(r.picture);
  ASSERT_EQ(shown.width, 100);
  ASSERT_EQ(shown.height, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(shown.at(x, y) & 0xFFFFFF, patternColour(30 + x, 40 + y)) << x << "," << y;
  EXPECT_EQ(editorState.mode, kModeAnnotate);
  EXPECT_EQ(undoHistory.entries.size(), 1u);
  EXPECT_EQ((std::vector<int>{referenceLeft, referenceTop, referenceWidth, referenceHeight}),
            (std::vector<int>{30, 40, 100, 50}));

  ASSERT_EQ(fake.clipboardSets, 1);
  const auto bmp = std::find_if(fake.clipboard.begin(), fake.clipboard.end(),
                                [](const ClipboardFormat& f) { return f.mimeType == "image/bmp"; });
  ASSERT_NE(bmp, fake.clipboard.end());
  EXPECT_EQ(bmp->make(), r.picture.toVector());

  // The capture window is gone for good and nothing of it ticks; the pinned window holds the
  // program.
  EXPECT_TRUE(fake.captureWindowDestroyed);
  EXPECT_EQ(fake.exitCode, -1);
  for (const Timer* t : {&mainTimer, &magnifierTimer, &penTimer, &sliderTimer, &tipTimer, &menuHoldTimer})
    EXPECT_FALSE(fake.running(*t));
}

TEST_F(Reference, TheNewestDrawingIsWhatIsPinned) {
  enterEditing();
  const PictureBytes drawn = solidBmp(100, 50, rgb(200, 30, 40));
  pushSnapshot(undoHistory, drawn);
  pin();
  EXPECT_EQ(fake.referenceWindow->picture.toVector(), drawn.toVector());
}

TEST_F(Reference, ItsMenuShowsTheAboutBoxAndAnEmptyChoiceChangesNothing) {
  pin();
  referenceMenu(-1);
  referenceMenu(kAbout);
  ASSERT_EQ(fake.menus.size(), 3u);
  EXPECT_EQ(fake.menus[1].items, (std::vector<std::string>{"保存图片", "-", "退出参考", "-", "版本信息"}));
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].title, "版本信息");
  EXPECT_TRUE(fake.referenceWindow.has_value());
  EXPECT_EQ(fake.exitCode, -1);
}

TEST_F(Reference, ExitFromItsMenuEndsTheProgram) {
  pin();
  referenceMenu(kExit);
  EXPECT_FALSE(fake.referenceWindow.has_value());
  EXPECT_EQ(fake.exitCode, 0);
}

TEST_F(Reference, ACloseRequestEndsTheProgram) {
  pin();
  ASSERT_TRUE(fake.referenceWindowCloseRequested);
  fake.referenceWindowCloseRequested();
  EXPECT_FALSE(fake.referenceWindow.has_value());
  EXPECT_EQ(fake.exitCode, 0);
}

TEST_F(Reference, ACancelledOrFailedSaveKeepsTheWindowAWrittenOneEndsTheProgram) {
  pin();
  referenceMenu(kSave);  // cancelled: no answer prepared
  ASSERT_EQ(fake.saveDialogs.size(), 1u);
  EXPECT_EQ(fake.saveDialogs[0].folder, dir);
  EXPECT_TRUE(fake.referenceWindow.has_value());

  // A folder root cannot write into either: a path below a regular file.
  std::fclose(std::fopen((dir + "/file").c_str(), "w"));
  fake.saveAnswers.push_back(dir + "/file/pinned.png");
  referenceMenu(kSave);
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].title, "保存失败");
  EXPECT_TRUE(fake.referenceWindow.has_value());
  EXPECT_EQ(fake.exitCode, -1);

  fake.saveAnswers.push_back(dir + "/pinned.png");
  referenceMenu(kSave);
  EXPECT_EQ(fake.exitCode, 0);
  EXPECT_TRUE(pathExists(dir + "/pinned.png"));
}

}  // namespace
