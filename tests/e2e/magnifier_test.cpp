// The magnifier with the real program: beside the pointer it shows the pixels around it
// enlarged, the centre pixel's colour in the crosshair's open square; it moves with the pointer,
// flips near the right and bottom edges, and is gone once a region has been dragged.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "overlay_checks.h"
#include "test_scene.h"

using namespace orvex::e2e;

namespace {

constexpr Rgb kBlack{0, 0, 0};

class Magnifier : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok()) << x.error();
    client = x.startTestClient();
    ASSERT_TRUE(client.started());
    const auto box = x.rootBox(x.findViewableWindow(scene::kYellow.name));
    ASSERT_TRUE(box.has_value());
    yellow = *box;
    x.movePointer({5, 5});
    before = x.grabRoot();
    orvex = x.spawn({orvexBinary()});
    ASSERT_NE(x.waitForFullScreenWindow("ORVEX"), 0u) << orvex.stderrText();
  }
  void TearDown() override {
    x.tapKey(XK_Escape);
    EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
  }
  // With the pointer at p: the magnifier's frame corner is black, the centre pixel fills the open
  // square of the crosshair, and the 8-pixel blocks of its left and right neighbours two rows up
  // stand beside it.
  void expectMagnifierAt(Point p, const std::string& what) {
    const Box m = magnifierBox(p, x.width(), x.height());
    std::string wrong;
    const bool shown = waitUntil([&] {
      const RootImage now = x.grabRoot();
      const struct {
        Point at;
        Rgb colour;
        const char* name;
      } checks[] = {
          {{m.x, m.y}, kBlack, "frame corner"},
          {{m.x + 73, m.y + 73}, before.pixel(p), "centre, first pixel"},
          {{m.x + 80, m.y + 80}, before.pixel(p), "centre, last pixel"},
          {{m.x + 68, m.y + 60}, before.pixel(p.x - 1, p.y - 2), "left neighbour"},
          {{m.x + 84, m.y + 60}, before.pixel(p.x + 1, p.y - 2), "right neighbour"},
      };
      for (const auto& c : checks)
        if (now.pixel(c.at) != c.colour) {
          wrong = c.name;
          return false;
        }
      return true;
    });
    if (!shown) {
      x.grabRoot().savePpm("/tmp/orvex-e2e-magnifier.ppm");
      ADD_FAILURE() << what << ": " << wrong << " wrong (screen in /tmp/orvex-e2e-magnifier.ppm)";
    }
  }

  XSession x;
  Process client, orvex;
  RootImage before;
  Box yellow;
};

}  // namespace

TEST_F(Magnifier, BesideThePointerItShowsThePixelsAroundIt) {
  // On the yellow window's first and last columns: one neighbour is root, the other yellow.
  x.movePointer({yellow.x, yellow.y + 50});
  expectMagnifierAt({yellow.x, yellow.y + 50}, "at the yellow window's left edge");
  const Point right{yellow.right() - 1, yellow.y + 60};
  x.movePointer(right);
  expectMagnifierAt(right, "at its right edge");
}

TEST_F(Magnifier, FlipsNearTheRightAndBottomEdges) {
  const struct {
    Point p;
    const char* what;
  } cases[] = {
      {{x.width() - 170, 300}, "last place right of the pointer"},
      {{x.width() - 169, 300}, "first place left of it"},
      {{300, x.height() - 240}, "last place below"},
      {{300, x.height() - 239}, "first place above"},
      {{x.width() - 1, x.height() - 1}, "the last pixel"},
  };
  for (const auto& c : cases) {
    x.movePointer(c.p);
    expectMagnifierAt(c.p, c.what);
  }
}

TEST_F(Magnifier, GoneAfterARegionIsDragged) {
  x.movePointer({560, 500});
  expectMagnifierAt({560, 500}, "before the drag");
  x.drag({560, 500}, {860, 700});
  // Every pixel outside the toolbar is the overlay's own: no magnifier at the old or new place.
  expectSelectionShown(x, before, selectionBox(560, 500, 860, 700), "after the drag", Box{860 - 339 - 10, 700, 360, 40});
}

// The toolkit drops font hinting when a scale factor is set; the readout (and any text the
// program writes) must come out in the same pixels whatever the scale.
TEST_F(Magnifier, TheReadoutIsTheSamePixelsAtAFractionalScale) {
  const Point p{400, 300};
  const Box m = magnifierBox(p, x.width(), x.height());
  auto readout = [&](const char* what) {
    x.movePointer(p);
    expectMagnifierAt(p, what);
    const RootImage now = x.grabRoot();
    std::vector<Rgb> pixels;
    for (int y = m.y + 150; y < m.y + 191; ++y)
      for (int i = m.x; i < m.x + 152; ++i) pixels.push_back(now.pixel(Point{i, y}));
    return pixels;
  };
  const std::vector<Rgb> atOne = readout("at scale 1");
  x.tapKey(XK_Escape);
  ASSERT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
  orvex = x.spawn({orvexBinary()}, {{"QT_SCALE_FACTOR", "1.75"}});
  ASSERT_NE(x.waitForFullScreenWindow("ORVEX"), 0u) << orvex.stderrText();
  const std::vector<Rgb> atScale = readout("at scale 1.75");
  int differing = 0;
  for (size_t i = 0; i < atOne.size(); ++i) differing += atOne[i] != atScale[i];
  EXPECT_EQ(differing, 0);
}
