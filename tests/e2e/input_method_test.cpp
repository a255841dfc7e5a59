// Real input methods in the text box, each on a private session bus: ibus with its pinyin
// engine through Qt's ibus module, and fcitx5's pinyin with its candidate window through
// fcitx5's Qt module. Pinyin typed into the box and committed with the space bar becomes Chinese
// text in the box and on the picture where the user clicked.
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

// fcitx5 with its pinyin engine and its own candidate window (the classic user interface, drawn
// as an X window over whatever is below, as users have it), active from the start.
constexpr const char* kFcitxScript = R"sh(
mkdir -p "$XDG_CONFIG_HOME/fcitx5" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
cat > "$XDG_CONFIG_HOME/fcitx5/profile" <<'END'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
END
cat > "$XDG_CONFIG_HOME/fcitx5/config" <<'END'
[Behavior]
ActiveByDefault=True
ShareInputState=All
END
fcitx5 --replace --disable=cloudpinyin,xim,wayland,notificationitem,kimpanel,ibusfrontend 2> "$XDG_CACHE_HOME/fcitx5.log" &
for i in $(seq 400); do
  grep -q "Loaded addon pinyin" "$XDG_CACHE_HOME/fcitx5.log" && break
  sleep 0.05
done
grep -q "Loaded addon pinyin" "$XDG_CACHE_HOME/fcitx5.log" || exit 1
echo "bus $DBUS_SESSION_BUS_ADDRESS"
echo ready
wait
)sh";

// An input method running on a session bus of its own: the script prints the bus, then "ready".
std::string startInputMethod(XSession& x, Process& im, const char* script) {
  im = x.spawn({"dbus-run-session", "--", "sh", "-c", script});
  if (!im.waitForLine("ready")) return "";
  for (const std::string& line : im.stdoutLines())
    if (line.rfind("bus ", 0) == 0) return line.substr(4);
  return "";
}

// ORVEX started over the test client with the text tool chosen on a region of the red window,
// the box's text placed at `at` and the keyboard in the box.
struct TextToolSession {
  Process orvex;
  WindowId capture = 0;
  Point textButton;
  Box textBox;
};

void startWithTextPlaced(XSession& x, TextToolSession& s, EnvList env, const Box& region, Point at) {
  x.movePointer({560, 500});
  s.orvex = x.spawn({orvexBinary()}, std::move(env));
  s.capture = x.waitForFullScreenWindow("ORVEX");
  ASSERT_NE(s.capture, 0u) << s.orvex.stderrText();
  x.drag({region.x, region.y}, {region.right() - 1, region.bottom() - 1});
  const Point bar{region.right() - 1 - kBarWidth, region.bottom() - 1 + 5};
  ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(bar.x + 1, bar.y) == (Rgb{255, 255, 255}); }));
  s.textButton = {bar.x + kTextButtonX + 12, bar.y + 15};
  x.click(s.textButton);
  s.textBox = {bar.x + 119 + 5, bar.y + 35 + 102, 171, 30};
  ASSERT_TRUE(waitUntil([&] { return inkWidth(x.grabRoot(), s.textBox) > 100; })) << "the box with its initial text";
  x.click(at);
  ASSERT_TRUE(waitUntil([&] { return focusInChildOf(x, s.capture); })) << "keys typed now would miss the box";
}

// Whether a text box shows the same text in two screenshots: the only difference allowed is the
// blinking caret, one column drawn dark over the box's white in one of them.
bool sameTextInBox(const RootImage& a, const RootImage& b, const Box& box) {
  const Rgb white{255, 255, 255};
  for (int x = box.x; x < box.right(); ++x) {
    bool caretInA = true, caretInB = true, same = true;
    for (int y = box.y; y < box.bottom(); ++y) {
      const Rgb pa = a.pixel(x, y), pb = b.pixel(x, y);
      if (pa == pb) continue;
      same = false;
      caretInA = caretInA && dark(pa) && pb == white;
      caretInB = caretInB && dark(pb) && pa == white;
    }
    if (!same && !caretInA && !caretInB) return false;
  }
  return true;
}

// The first pixel where two boxes of two screenshots differ.
std::optional<Point> firstDifference(const RootImage& a, const RootImage& b, const Box& box) {
  for (int y = box.y; y < box.bottom(); ++y)
    for (int x = box.x; x < box.right(); ++x)
      if (!(a.pixel(x, y) == b.pixel(x, y))) return Point{x, y};
  return std::nullopt;
}

// Keys typed before fcitx5 has the program's input context, focused and in pinyin, go past the
// input method as plain letters. Exits 1 when that does not come within five seconds.
constexpr const char* kFcitxFocusedScript = R"sh(
for i in $(seq 100); do
  dbus-send --session --print-reply --dest=org.fcitx.Fcitx5 /controller org.fcitx.Fcitx.Controller1.DebugInfo 2>/dev/null |
    grep -q "program:orvex .*focus:1" && [ "$(fcitx5-remote -n 2>/dev/null)" = pinyin ] && exit 0
  sleep 0.05
done
exit 1
)sh";

// Waits until fcitx5 has the box's input context focused. fcitx5's Qt module now and then
// creates a window's input context without ever focusing it, whatever the program does (the
// box has the keyboard at the server and in Qt); the user's cure, closing the text tool's panel
// and opening it again, is the test's too.
bool fcitxFocused(XSession& x, const TextToolSession& s, const std::string& bus) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    Process focused = x.spawn({"sh", "-c", kFcitxFocusedScript}, {{"DBUS_SESSION_BUS_ADDRESS", bus}});
    if (focused.waitExit(std::chrono::seconds(30)) == 0) return true;
    x.click(s.textButton);  // the panel and the box close
    x.click(s.textButton);  // and open again
    if (!waitUntil([&] { return focusInChildOf(x, s.capture); })) return false;
  }
  return false;
}

}  // namespace

TEST(InputMethod, PinyinCommittedInTheBoxStandsOnThePicture) {
  if (!installed("/usr/bin/ibus-daemon") || !installed("/usr/libexec/ibus-engine-libpinyin") ||
      !installed("/usr/bin/dbus-run-session"))
    GTEST_SKIP() << "ibus with its pinyin engine is not installed (make deps installs it)";
  XSession x({.windowManager = false});
  ASSERT_TRUE(x.ok()) << x.error();
  Process im;
  const std::string bus = startInputMethod(x, im, kInputMethodScript);
  ASSERT_FALSE(bus.empty()) << im.stderrText();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  const Box region{130, 150, 321, 203};  // over the red window
  const Point at{region.x + 10, region.y + 10};
  TextToolSession s;
  ASSERT_NO_FATAL_FAILURE(startWithTextPlaced(x, s, {{"QT_IM_MODULE", "ibus"}, {"DBUS_SESSION_BUS_ADDRESS", bus}}, region, at));

  const Box line{at.x, at.y, 150, 24};
  // Two characters, some 22 pixels wide; the letters "nihao" themselves would be over 30.
  auto committed = [&] {
    const RootImage now = x.grabRoot();
    const int onPicture = inkWidth(now, line), inBox = inkWidth(now, s.textBox);
    return onPicture > 15 && onPicture < 28 && inBox > 15 && inBox < 28;
  };
  // Qt's ibus module now and then leaves a fresh window's input context unfocused, and the keys
  // then pass as plain letters; the user's cure, closing the text tool's panel and opening it
  // again, is the test's too.
  bool done = false;
  for (int attempt = 0; attempt < 3 && !done; ++attempt) {
    if (attempt > 0) {
      x.click(s.textButton);
      x.click(s.textButton);
      ASSERT_TRUE(waitUntil([&] { return focusInChildOf(x, s.capture); }));
    }
    x.tapKeys({XK_Control_L, XK_a});
    x.typeText("nihao");
    x.tapKey(XK_space);  // the first candidate: 你好
    done = waitUntil(committed);
  }
  EXPECT_TRUE(done) << "the committed characters in the box and on the picture";
  x.tapKey(XK_Escape);  // the unconfirmed text goes
  x.tapKey(XK_Escape);  // and then the program
  EXPECT_EQ(s.orvex.waitExit(), 0) << s.orvex.stderrText();
}

// With fcitx5, its candidate window shows over the overlay at every keystroke and exposes it
// as it moves; the composition must survive that. The pinyin committed must be exactly what
// the same characters put straight in give, in the box and on the picture; then Esc takes the
// unconfirmed text off the picture and leaves the program running, and a second Esc ends it.
TEST(InputMethod, FcitxPinyinWithItsCandidateWindowWritesWhatTheSameCharactersPastedWrite) {
  if (!installed("/usr/bin/fcitx5") || !installed("/usr/bin/fcitx5-remote") || !installed("/usr/bin/dbus-run-session"))
    GTEST_SKIP() << "fcitx5 is not installed (make deps installs it)";
  XSession x({.windowManager = false});
  ASSERT_TRUE(x.ok()) << x.error();
  Process im;
  const std::string bus = startInputMethod(x, im, kFcitxScript);
  ASSERT_FALSE(bus.empty()) << im.stderrText();
  Process client = x.startTestClient();
  ASSERT_TRUE(client.started());
  const Box region{130, 150, 321, 203};
  const Point at{region.x + 10, region.y + 10};
  TextToolSession s;
  ASSERT_NO_FATAL_FAILURE(startWithTextPlaced(x, s, {{"QT_IM_MODULE", "fcitx"}, {"DBUS_SESSION_BUS_ADDRESS", bus}}, region, at));
  const Box line{at.x, at.y, 150, 24};
  ASSERT_TRUE(fcitxFocused(x, s, bus)) << "fcitx5 never had the box's input context in pinyin";

  x.tapKeys({XK_Control_L, XK_a});
  x.typeText("nihao");
  x.tapKey(XK_space);  // the first candidate: 你好
  ASSERT_TRUE(waitUntil([&] {
    const RootImage now = x.grabRoot();
    const int onPicture = inkWidth(now, line);
    return onPicture > 15 && onPicture < 28 && inkWidth(now, s.textBox) > 15;
  })) << "the committed characters in the box and on the picture";
  // The candidate window goes away with the composition; wait for the box to show it whole.
  RootImage byPinyin;
  ASSERT_TRUE(waitUntil([&] {
    byPinyin = x.grabRoot();
    return !firstDifference(byPinyin, x.grabRoot(), {0, 0, 640, 480});
  }));

  // The same characters straight in: pasted, past the input method.
  Process copied = x.spawn({"sh", "-c", "printf '你好' | xclip -selection clipboard"});
  ASSERT_EQ(copied.waitExit(), 0) << copied.stderrText();
  x.tapKeys({XK_Control_L, XK_a});
  x.tapKey(XK_BackSpace);
  ASSERT_TRUE(waitUntil([&] { return inkWidth(x.grabRoot(), line) == 0; }));
  x.tapKeys({XK_Control_L, XK_v});
  RootImage typed;
  ASSERT_TRUE(waitUntil([&] {
    typed = x.grabRoot();
    return !firstDifference(typed, byPinyin, line) && sameTextInBox(typed, byPinyin, s.textBox);
  })) << "the picture or the box differs from the characters put straight in";

  x.tapKey(XK_Escape);
  ASSERT_TRUE(waitUntil([&] { return inkWidth(x.grabRoot(), line) == 0; })) << "Esc takes the unconfirmed text off the picture";
  EXPECT_TRUE(s.orvex.running()) << "the first Esc ended the program";
  x.tapKey(XK_Escape);
  EXPECT_EQ(s.orvex.waitExit(), 0) << s.orvex.stderrText();
}
