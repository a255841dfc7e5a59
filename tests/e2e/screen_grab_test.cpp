// The X11 captures on a private X server: the whole root before the program starts, and a
// snapshot of part of the screen as it is now.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/x11/screen_grab.h"
#include "test_scene.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

namespace e2e = orvex::e2e;
namespace sc = orvex::e2e::scene;

uint32_t colorref(e2e::Rgb c) { return c.r | c.g << 8 | c.b << 16; }

int callersHandler(Display*, XErrorEvent*) { return 0; }
int toolkitsHandler(Display*, XErrorEvent*) { return 0; }

}  // namespace

TEST(ScreenGrab, RootAndAreasShowTheScene) {
  e2e::XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  e2e::Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  const auto green = x.rootBox(x.findViewableWindow(sc::kGreen.name));
  ASSERT_TRUE(green.has_value());

  const PictureBytes root = grabRootWindow(x.display());
  const auto info = readBmpInfo(root);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->width, x.width());
  EXPECT_EQ(info->height, x.height());
  EXPECT_EQ(info->imageSize, static_cast<uint32_t>(info->stride * info->height));
  EXPECT_EQ(bmpPixel(root, green->x, green->y), colorref(sc::kGreen.colour));
  EXPECT_EQ(bmpPixel(root, 1, 1), colorref(sc::kRootColour));

  // The green child with one pixel of red around it.
  const PictureBytes area = grabRootArea(x.display(), green->x - 1, green->y - 1, green->w + 2, green->h + 2);
  const auto a = readBmpInfo(area);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->width, green->w + 2);
  EXPECT_EQ(a->height, green->h + 2);
  EXPECT_EQ(bmpPixel(area, 0, 0), colorref(sc::kRed.colour));
  EXPECT_EQ(bmpPixel(area, 1, 1), colorref(sc::kGreen.colour));
  EXPECT_EQ(bmpPixel(area, green->w, green->h), colorref(sc::kGreen.colour));
  EXPECT_EQ(bmpPixel(area, green->w + 1, green->h + 1), colorref(sc::kRed.colour));

  // Clipped to the screen; nothing on it gives nothing.
  const auto corner = readBmpInfo(grabRootArea(x.display(), -5, -5, 10, 10));
  ASSERT_TRUE(corner.has_value());
  EXPECT_EQ(corner->width, 5);
  EXPECT_TRUE(grabRootArea(x.display(), x.width(), 0, 10, 10).empty());
  EXPECT_TRUE(grabRootArea(x.display(), 0, 0, 0, 10).empty());
}

// The program captures on a thread of its own while the toolkit starts on the main one and
// installs its X error handler: the capture must never put back an older one.
TEST(ScreenGrab, TheCapturesLeaveTheErrorHandlerAsOthersSetIt) {
  e2e::XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  const XErrorHandler harness = XSetErrorHandler(callersHandler);
  const PictureBytes root = grabRootWindow(x.display(), [](const PictureBytes&, const BmpInfo&, int firstRow, int) {
    if (firstRow == 0) XSetErrorHandler(toolkitsHandler);  // the toolkit, meanwhile
  });
  EXPECT_FALSE(root.empty());
  EXPECT_EQ(XSetErrorHandler(toolkitsHandler), toolkitsHandler) << "the whole-screen capture put back an older handler";
  EXPECT_FALSE(grabRootArea(x.display(), 10, 10, 20, 20).empty());
  EXPECT_EQ(XSetErrorHandler(harness), toolkitsHandler) << "the area capture left another handler";
}
