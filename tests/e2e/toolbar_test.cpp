// The toolbar and the settings panel with the real program: a tool chosen by its button, a width
// and a colour picked in its panel, the editing cancelled with a right click on the backdrop, and
// the program left with the exit button.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "overlay_checks.h"
#include "test_scene.h"

using namespace orvex::e2e;

namespace {

constexpr int kBarWidth = 339;
// Where button n's 24 x 20 picture stands in the bar.
constexpr int kButtonX[] = {12, 39, 66, 93, 120, 147, 174, 201, 228, 254, 281, 309};
Point buttonCentre(Point bar, int n) { return {bar.x + kButtonX[n - 1] + 12, bar.y + 5 + 10}; }

}  // namespace

TEST(Toolbar, ChooseAToolPickWidthAndColourCancelThenExit) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  x.movePointer({560, 500});  // bare root
  const RootImage before = x.grabRoot();
  Process orvex = x.spawn({orvexBinary()});
  ASSERT_NE(x.waitForFullScreenWindow("ORVEX"), 0u) << orvex.stderrText();

  // The bar right-aligned below the region; too low for the panel below it, so it opens above
  // the bar, over the selection.
  x.drag({560, 400}, {760, 650});
  const Point bar{760 - kBarWidth, 650 + 5};
  expectSelectionShown(x, before, selectionBox(560, 400, 760, 650), "the region", Box{bar.x - 10, bar.y, 360, 40});
  x.click(buttonCentre(bar, 1));  // rectangle
  const Point panel{bar.x, bar.y + 30 - 80 - 35};
  ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(panel.x + 90, panel.y + 2) == (Rgb{255, 255, 255}); }))
      << "the rectangle's panel above the bar";

  // Width 4, then swatch 3 (235, 70, 70): the width dots are redrawn in that colour.
  x.click({panel.x + 8 + 36 * 3 + 8, panel.y + 5 + 8});
  x.click({panel.x + 5 + 25 * 2 + 10, panel.y + 29 + 10});
  const Point dot{panel.x + 8 + 36 * 3 + 8, panel.y + 5 + 8};
  EXPECT_TRUE(waitUntil([&] { return x.grabRoot().pixel(dot) == (Rgb{235, 70, 70}); })) << "the width dots in red";

  // A right click on the dimmed backdrop: framing follows the pointer again, over bare root the
  // whole screen; bar and panel are gone.
  x.click({980, 60}, Button::Right);
  expectSelectionShown(x, before, Box{0, 0, x.width(), x.height()}, "back to auto-framing", std::nullopt, true);

  const auto yellow = x.rootBox(x.findViewableWindow(scene::kYellow.name));
  ASSERT_TRUE(yellow.has_value());
  x.click({yellow->x + yellow->w / 2, yellow->y + yellow->h / 2});
  const Point bar2{yellow->right() - 1 - kBarWidth, yellow->bottom() - 1 + 5};
  ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(bar2.x + 1, bar2.y) == (Rgb{255, 255, 255}); }));
  x.click(buttonCentre(bar2, 11));  // exit
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
}

namespace {

// A picture file decoded by ImageMagick into RGB pixels, top row first; empty when it fails.
std::vector<Rgb> decodeWithImageMagick(XSession& x, const std::string& file, int w, int h) {
  const std::string raw = file + ".rgb";
  Process convert = x.spawn({"convert", file, "-depth", "8", "rgb:" + raw});
  if (!convert.started() || convert.waitExit() != 0) return {};
  std::vector<Rgb> pixels;
  if (FILE* f = std::fopen(raw.c_str(), "rb")) {
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 3 + 1);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (n != bytes.size() - 1) return {};
    for (size_t i = 0; i + 2 < n; i += 3) pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  }
  return pixels;
}

// The first pixel of the file that is not the screen's in `region`.
std::optional<Point> firstDifference(const std::vector<Rgb>& file, const RootImage& screen, const Box& region) {
  if (file.size() != static_cast<size_t>(region.w) * region.h) return Point{-1, -1};
  for (int y = 0; y < region.h; ++y)
    for (int x = 0; x < region.w; ++x)
      if (!(file[static_cast<size_t>(y) * region.w + x] == screen.pixel(region.x + x, region.y + y))) return Point{x, y};
  return std::nullopt;
}

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok()) << x.error();
    client = x.startTestClient();
    ASSERT_TRUE(client.started());
    x.movePointer({560, 500});
    before = x.grabRoot();
    orvex = x.spawn({orvexBinary()});
    ASSERT_NE(x.waitForFullScreenWindow("ORVEX"), 0u) << orvex.stderrText();
    // Over the red window and its two children: colours to get wrong.
    x.drag({region.x, region.y}, {region.right() - 1, region.bottom() - 1});
    bar = {region.right() - 1 - kBarWidth, region.bottom() - 1 + 5};
    ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(bar.x + 1, bar.y) == (Rgb{255, 255, 255}); }));
  }
  XSession x;
  Process client, orvex;
  RootImage before;
  const Box region{130, 150, 321, 203};
  Point bar;
};

}  // namespace

TEST_F(Output, TheSaveButtonWritesTheRegionWhereTheDialogSays) {
  x.click(buttonCentre(bar, 10));
  const WindowId dialog = x.waitForViewableWindow("另存为");
  ASSERT_NE(dialog, 0u) << orvex.stderrText();
  ASSERT_TRUE(x.waitForFocusIn(dialog)) << "keys typed now would go elsewhere";
  const std::string file = x.scratchDir() + "/shot.png";
  x.tapKeys({XK_Control_L, XK_a});
  x.typeText(file);
  x.tapKey(XK_Return);
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
  const auto bad = firstDifference(decodeWithImageMagick(x, file, region.w, region.h), before, region);
  EXPECT_FALSE(bad.has_value()) << "the file differs from the screen at " << bad->x << "," << bad->y;
}

TEST_F(Output, TheCopyButtonLeavesTheRegionOnTheClipboardAfterTheProgramEnds) {
  x.click(buttonCentre(bar, 12));
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
  const std::string file = x.scratchDir() + "/pasted.png";
  Process paste = x.spawn({"sh", "-c", "xclip -o -selection clipboard -t image/png > '" + file + "'"});
  ASSERT_TRUE(paste.started());
  EXPECT_EQ(paste.waitExit(), 0) << paste.stderrText();
  const auto bad = firstDifference(decodeWithImageMagick(x, file, region.w, region.h), before, region);
  EXPECT_FALSE(bad.has_value()) << "the paste differs from the screen at " << bad->x << "," << bad->y;
}
