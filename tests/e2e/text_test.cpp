// The text tool with the real program: the text box takes what is typed, ASCII and Chinese, the
// text stands on the picture where the user clicked, OK confirms it and the copied picture
// carries it; the face list's third row becomes the face the box shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "test_scene.h"

#include <X11/Xlib.h>  // last: its macros clash with ordinary names

using namespace orvex::e2e;

namespace {

constexpr int kBarWidth = 339;
constexpr int kButtonX[] = {12, 39, 66, 93, 120, 147, 174, 201, 228, 254, 281, 309};
Point buttonCentre(Point bar, int n) { return {bar.x + kButtonX[n - 1] + 12, bar.y + 5 + 10}; }

bool dark(Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90; }

// The columns of `box` that hold a dark pixel, as the span from the first to the last.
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

// A PNG decoded by ImageMagick into an image of its own size; empty when it fails.
RootImage decodePng(XSession& x, const std::string& file, int w, int h) {
  const std::string raw = file + ".rgb";
  Process convert = x.spawn({"convert", file, "-depth", "8", "rgb:" + raw});
  if (!convert.started() || convert.waitExit() != 0) return {};
  std::vector<Rgb> pixels;
  if (FILE* f = std::fopen(raw.c_str(), "rb")) {
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 3);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (n != bytes.size()) return {};
    for (size_t i = 0; i + 2 < n; i += 3) pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  }
  return RootImage(w, h, std::move(pixels));
}

// The capture window's child windows: the text box is one of its own.
std::vector<WindowId> childrenOf(XSession& x, WindowId window) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<WindowId> out;
  if (XQueryTree(x.display(), window, &root, &parent, &children, &count) && children) {
    out.assign(children, children + count);
    XFree(children);
  }
  return out;
}

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok()) << x.error();
    client = x.startTestClient();
    ASSERT_TRUE(client.started());
    x.movePointer({560, 500});
    // Chinese characters (截图, 你好) on spare keycodes, bound before the program reads the keyboard
    // map: typing a keysym the map lacks binds it for one press only, and a program that reads
    // the changed map late, under load, finds it gone again.
    Process map = x.spawn({"xmodmap", "-e", "keycode 250 = U622A", "-e", "keycode 251 = U56FE", "-e",
                           "keycode 252 = U4F60", "-e", "keycode 253 = U597D"});
    ASSERT_EQ(map.waitExit(), 0) << map.stderrText();
    before = x.grabRoot();
    orvex = x.spawn({orvexBinary()}, programEnv());
    capture = x.waitForFullScreenWindow("ORVEX");
    ASSERT_NE(capture, 0u) << orvex.stderrText();
    x.drag({region.x, region.y}, {region.right() - 1, region.bottom() - 1});
    ASSERT_TRUE(waitUntil([&] { return x.grabRoot().pixel(bar.x + 1, bar.y) == (Rgb{255, 255, 255}); }));
    x.click(buttonCentre(bar, 8));
    // The text box below the panel's controls, showing its initial text.
    ASSERT_TRUE(waitUntil([&] { return inkWidth(x.grabRoot(), textBox) > 100; })) << orvex.stderrText();
  }
  // What the program runs with besides the session's own environment.
  virtual EnvList programEnv() { return {}; }
  // Keys typed before the box has the keyboard go to the capture window: wait for the focus in
  // the box's own window.
  bool boxHasFocus() {
    return waitUntil([&] {
      for (WindowId child : childrenOf(x, capture))
        if (x.isViewable(child) && x.waitForFocusIn(child, std::chrono::milliseconds(0))) return true;
      return false;
    });
  }
  XSession x;
  Process client, orvex;
  WindowId capture = 0;
  RootImage before;
  // Over the red window, above its green child.
  const Box region{130, 150, 321, 203};
  const Point bar{region.right() - 1 - kBarWidth, region.bottom() - 1 + 5};
  // The text tool's panel stands below the bar, 119 pixels in.
  const Point panel{bar.x + 119, bar.y + 30 + 5};
  const Box textBox{panel.x + 5, panel.y + 102, 171, 30};
};

}  // namespace

TEST_F(Text, TypedTextStandsOnTheCopiedPictureWhereTheUserClicked) {
  const Point at{region.x + 10, region.y + 10};
  x.click(at);  // the box's initial text on the picture
  const Box line{at.x, at.y, 150, 24};
  ASSERT_TRUE(waitUntil([&] { return inkWidth(x.grabRoot(), line) > 100; }));
  ASSERT_TRUE(boxHasFocus());
  x.tapKeys({XK_Control_L, XK_a});
  x.typeText("Hello");
  ASSERT_TRUE(waitUntil([&] {
    const int w = inkWidth(x.grabRoot(), line);
    return w > 25 && w < 60;
  })) << "the typed word in place of the initial text";
  const int ascii = inkWidth(x.grabRoot(), line);
  Process cjk = x.spawn({"xdotool", "key", "U622A", "U56FE"});  // 截图
  ASSERT_EQ(cjk.waitExit(), 0) << cjk.stderrText();
  ASSERT_TRUE(waitUntil([&] { return inkWidth(x.grabRoot(), line) > ascii + 20; })) << "two Chinese characters more";

  x.click({panel.x + 134 + 18, panel.y + 77 + 10});  // OK
  x.click(buttonCentre(bar, 12));                     // copy
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
  const std::string file = x.scratchDir() + "/pasted.png";
  Process paste = x.spawn({"sh", "-c", "xclip -o -selection clipboard -t image/png > '" + file + "'"});
  ASSERT_EQ(paste.waitExit(), 0) << paste.stderrText();
  const RootImage pasted = decodePng(x, file, region.w, region.h);
  ASSERT_FALSE(pasted.empty());
  EXPECT_GT(inkWidth(pasted, {10, 10, 150, 24}), ascii + 20) << "the text where the user clicked";
  EXPECT_EQ(inkWidth(pasted, {0, 0, 10, region.h}), 0) << "nothing left of the click point";
  EXPECT_EQ(pasted.pixel(200, 5), before.pixel(region.x + 200, region.y + 5)) << "the picture elsewhere as it was";
}

TEST_F(Text, TheFaceListsThirdRowBecomesTheFace) {
  const Box faceBox{panel.x + 66, panel.y + 5, 108, 19};
  const RootImage start = x.grabRoot();
  x.click({faceBox.x + faceBox.w / 2, faceBox.y + faceBox.h / 2});
  // The list opens below the boxes, right-aligned with the face box: 130 wide, rows of 20 from
  // 5 pixels in. A row's own background shows left of its text; the chosen row's is dark grey.
  const Point list{faceBox.right() - 130, faceBox.bottom() + 5};
  auto rowLook = [&](int row) { return x.grabRoot().pixel(list.x + 5 + 2, list.y + 5 + 20 * (row - 1) + 10); };
  const Rgb chosenGrey{128, 128, 128}, white{255, 255, 255};
  ASSERT_TRUE(waitUntil([&] { return rowLook(1) == chosenGrey; })) << "the face list open, 宋体 chosen";
  x.click({list.x + 60, list.y + 5 + 2 * 20 + 10});  // row 3: 微软雅黑
  ASSERT_TRUE(waitUntil([&] { return rowLook(3) == chosenGrey && rowLook(1) == white; })) << "row 3 chosen";
  const RootImage chosen = x.grabRoot();
  bool changed = false;
  for (int y = faceBox.y; y < faceBox.bottom() && !changed; ++y)
    for (int px = faceBox.x; px < faceBox.x + 80 && !changed; ++px) changed = !(chosen.pixel(px, y) == start.pixel(px, y));
  EXPECT_TRUE(changed) << "the face box names the new face";
  x.tapKey(XK_Escape);  // the keyboard is the text box's: Esc still ends the program
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
}

// A tip over the panel puts a picture in the box's place and hides the box; when the tip ends
// the box is back exactly where it stood and takes the keyboard again.
TEST_F(Text, ATipOverThePanelGivesTheBoxBackInItsPlace) {
  WindowId box = 0;
  ASSERT_TRUE(waitUntil([&] {
    for (WindowId child : childrenOf(x, capture))
      if (x.isViewable(child)) box = child;
    return box != 0;
  }));
  x.movePointer({panel.x + 19, panel.y + 88});  // the bold toggle
  ASSERT_TRUE(waitUntil([&] { return !x.isViewable(box); })) << "the box gives way to the tip";
  ASSERT_TRUE(waitUntil([&] { return x.isViewable(box); })) << "and comes back when the tip ends";
  const auto at = x.rootBox(box);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->x, textBox.x);
  EXPECT_EQ(at->y, textBox.y);
  EXPECT_TRUE(boxHasFocus());
  x.tapKey(XK_Escape);
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
}

namespace {

// A system with DejaVu and WenQuanYi as its only fonts, as fonts-noto-cjk's Recommends may leave
// it: no Noto CJK face is there for the program's own faces to stand for.
class TextWithoutNoto : public Text {
 protected:
  EnvList programEnv() override {
    const std::string file = x.scratchDir() + "/fonts.conf";
    if (FILE* f = std::fopen(file.c_str(), "w")) {
      std::fprintf(f,
                   "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                   "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n  <dir>/usr/share/fonts/truetype/wqy</dir>\n"
                   "  <cachedir>%s/fontconfig</cachedir>\n  <cachedir>/var/cache/fontconfig</cachedir>\n"
                   "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n",
                   x.scratchDir().c_str());
      std::fclose(f);
    }
    return {{"FONTCONFIG_FILE", file}};
  }
};

}  // namespace

// "Hi 你好" written in each of the program's faces inks the picture, and in exactly the pixels
// the same text has in WenQuanYi chosen by its own name: real glyphs of the face there is.
TEST_F(TextWithoutNoto, EveryProgramFaceWritesInTheChineseFaceThereIs) {
  const Point at{region.x + 10, region.y + 10};
  const Box line{at.x, at.y, 150, 30};
  x.click(at);
  ASSERT_TRUE(boxHasFocus());
  x.tapKeys({XK_Control_L, XK_a});
  x.typeText("Hi ");
  ASSERT_TRUE(waitUntil([&] { return inkWidth(x.grabRoot(), line) > 0; })) << "宋体 writes nothing";
  const int latin = inkWidth(x.grabRoot(), line);
  Process cjk = x.spawn({"xdotool", "key", "U4F60", "U597D"});  // 你好
  ASSERT_EQ(cjk.waitExit(), 0) << cjk.stderrText();
  ASSERT_TRUE(waitUntil([&] { return inkWidth(x.grabRoot(), line) > latin + 20; })) << "two Chinese characters more";

  // The face list: 宋体, 新宋体 and 微软雅黑, then the families sorted by name, WenQuanYi Micro Hei
  // and its Mono last. Scrolled to its end, the list's ten rows show the last ten faces.
  const Box faceBox{panel.x + 66, panel.y + 5, 108, 19};
  const Point list{faceBox.right() - 130, faceBox.bottom() + 5};
  const Rgb chosenGrey{128, 128, 128};
  auto rowLook = [&](int row) { return x.grabRoot().pixel(list.x + 5 + 2, list.y + 5 + 20 * (row - 1) + 10); };
  auto rowCentre = [&](int row) { return Point{list.x + 60, list.y + 5 + 20 * (row - 1) + 10}; };
  auto linePixels = [&] {
    const RootImage root = x.grabRoot();
    std::vector<Rgb> pixels;
    for (int y = line.y; y < line.bottom(); ++y)
      for (int px = line.x; px < line.right(); ++px) pixels.push_back(root.pixel(px, y));
    return pixels;
  };
  x.click({faceBox.x + faceBox.w / 2, faceBox.y + faceBox.h / 2});
  ASSERT_TRUE(waitUntil([&] { return rowLook(1) == chosenGrey; })) << "the face list open, 宋体 chosen";
  for (int notch = 0; notch < 10; ++notch) x.click(rowCentre(5), Button::WheelDown);
  x.click(rowCentre(9));  // WenQuanYi Micro Hei
  ASSERT_TRUE(waitUntil([&] { return rowLook(9) == chosenGrey; })) << "WenQuanYi Micro Hei chosen";
  const std::vector<Rgb> wenQuanYi = linePixels();
  for (int notch = 0; notch < 10; ++notch) x.click(rowCentre(5), Button::WheelUp);
  const struct {
    int row;
    const char* face;
  } faces[] = {{1, "宋体"}, {2, "新宋体"}, {3, "微软雅黑"}};
  for (const auto& f : faces) {
    x.click(rowCentre(f.row));
    EXPECT_TRUE(waitUntil([&] { return rowLook(f.row) == chosenGrey && linePixels() == wenQuanYi; }))
        << f.face << " writes other pixels than WenQuanYi";
  }
  x.tapKey(XK_Escape);
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
}
