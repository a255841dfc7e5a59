// A real input method in the text box: ibus with its pinyin engine on a private session bus,
// the program started with Qt's ibus module. Pinyin typed into the box and committed with the
// space bar becomes Chinese text in the box and on the picture where the user clicked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "harness.h"
#include "test_scene.h"

#include <X11/Xlib.h>  // last: its macros clash with ordinary names

using namespace orvex::e2e;

namespace {

constexpr int kBarWidth = 339;
constexpr int kTextButtonX = 201;  // where the text tool's button stands in the bar

bool dark(Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90; }

// The columns of `box` holding a dark pixel, from the first to the last.
int inkWidth(const RootImage& image, const Box& box) {
  int first = -1, last = -1;
  for (int x = box.x; x < box.right(); ++x)
    for (int y = box.y; y < box.bottom(); ++y)
      if (dark(image.pixel(x, y))) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

// Whether the keyboard focus is in a shown child window of the capture window: the text box.
bool focusInChildOf(XSession& x, WindowId window) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  bool found = false;
  if (XQueryTree(x.display(), window, &root, &parent, &children, &count) && children) {
    for (unsigned i = 0; i < count && !found; ++i)
      found = x.isViewable(children[i]) && x.waitForFocusIn(children[i], std::chrono::milliseconds(0));
    XFree(children);
  }
  return found;
}

bool installed(const char* path) { return access(path, X_OK) == 0; }

// ibus on a session bus of its own with its pinyin engine chosen; prints the bus address, then
// "ready", and lives until the test ends it (the daemon stays in the script's process group).
// The engine keeps its user data in the cache folder and cannot start without one. Choosing
// the engine answers failure even when it worked, so the choice is read back.
constexpr const char* kInputMethodScript = R"sh(
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
ibus-daemon --xim=false --panel=disable --replace &
for i in $(seq 200); do
  ibus engine libpinyin 2>/dev/null
  [ "$(ibus engine 2>/dev/null)" = libpinyin ] && break
  sleep 0.05
done
[ "$(ibus engine 2>/dev/null)" = libpinyin ] || exit 1
echo "bus $DBUS_SESSION_BUS_ADDRESS"
echo ready
wait
)sh";

}  // namespace

TEST(InputMethod, PinyinCommittedInTheBoxStandsOnThePicture) {
  if (!installed("/usr/bin/ibus-daemon") || !installed("/usr/libexec/ibus-engine-libpinyin") ||
      !installed("/usr/bin/dbus-run-session"))
    GTEST_SKIP() << "ibus with its pinyin engine is not installed (make deps installs it)";
  XSession x({.windowManager = false});
  ASSERT_TRUE(x.ok()) << x.error();
  Process im = x.spawn({"dbus-run-session", "--", "sh", "-c", kInputMethodScript});
  ASSERT_TRUE(im.waitForLine("ready")) << im.stderrText();
  std::string bus;
  for (const std::string& line : im.stdoutLines())
    if (line.rfind("bus ", 0) == 0) bus = line.substr(4);
  ASSERT_FALSE(bus.empty());

  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  x.movePointer({560, 500});
  Process orvex = x.spawn({orvexBinary()}, {{"QT_IM_MODULE", "ibus"}, {"DBUS_SESSION_BUS_ADDRESS", bus}});
  const WindowId capture = x.waitForFullScreenWindow("ORVEX");
  ASSERT_NE(capture, 0u) << orvex.stderrText();
  const Box region{130, 150, 321, 203};  // over the red window
  x.drag({region.x, region.y}, {region.right() - 1, region.bottom() - 1});
  const Point bar{region.right() - 1 - kBarWidth, region.bottom() - 1 + 5};
  ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(bar.x + 1, bar.y) == (Rgb{255, 255, 255}); }));
  x.click({bar.x + kTextButtonX + 12, bar.y + 15});
  const Box textBox{bar.x + 119 + 5, bar.y + 35 + 102, 171, 30};
  ASSERT_TRUE(waitUntil([&] { return inkWidth(x.grabRoot(), textBox) > 100; })) << "the box with its initial text";

  const Point at{region.x + 10, region.y + 10};
  x.click(at);
  ASSERT_TRUE(waitUntil([&] { return focusInChildOf(x, capture); })) << "keys typed now would miss the box";
  x.tapKeys({XK_Control_L, XK_a});
  x.typeText("nihao");
  x.tapKey(XK_space);  // the first candidate: 你好
  const Box line{at.x, at.y, 150, 24};
  // Two characters, some 22 pixels wide; the letters "nihao" themselves would be over 30.
  EXPECT_TRUE(waitUntil([&] {
    const RootImage now = x.grabRoot();
    const int onPicture = inkWidth(now, line), inBox = inkWidth(now, textBox);
    return onPicture > 15 && onPicture < 28 && inBox > 15 && inBox < 28;
  })) << "the committed characters in the box and on the picture";
  x.tapKey(XK_Escape);
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
}
