// The Windows program end to end: orvex.exe under Wine on a private Xvfb with openbox, over
// orvex_scene.exe's windows, driven through XTest and checked on the X screen, the saved file
// and the X clipboard that Wine's bridge fills. One X server and one Wine session serve every
// test here: starting Wine costs seconds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "harness.h"
#include "overlay_checks.h"
#include "test_scene.h"
#include "wine_session.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

using namespace orvex::e2e;

namespace {

constexpr int kBarWidth = 339;
// Where toolbar button n's 24 x 20 picture stands in the bar: 1 to 8 the tools, 10 save, 12 copy.
constexpr int kButtonX[] = {12, 39, 66, 93, 120, 147, 174, 201, 228, 254, 281, 309};
constexpr int kRectangleButton = 1, kSaveButton = 10, kCopyButton = 12;
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kSwatchRed{235, 70, 70};  // the panel's third swatch

Point buttonCentre(Point bar, int n) { return {bar.x + kButtonX[n - 1] + 12, bar.y + 5 + 10}; }

// Over the red window and both its children: colours to get wrong, an odd width.
constexpr Box kRegion{130, 150, 321, 203};

// The scene's bare desktop shows this colour, so that dimming it shows.
void paintRoot(XSession& x, Rgb colour) {
  Display* dpy = x.display();
  const int screen = DefaultScreen(dpy);
  XColor c{};
  c.red = static_cast<unsigned short>(colour.r * 257);
  c.green = static_cast<unsigned short>(colour.g * 257);
  c.blue = static_cast<unsigned short>(colour.b * 257);
  XAllocColor(dpy, DefaultColormap(dpy, screen), &c);
  XSetWindowBackground(dpy, RootWindow(dpy, screen), c.pixel);
  XClearWindow(dpy, RootWindow(dpy, screen));
  XSync(dpy, False);
}

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// A picture file decoded by ImageMagick: empty when it cannot be read.
RootImage decodeFile(const std::string& path) {
  const std::string ppm = run("convert '" + path + "' -depth 8 ppm:- 2>/dev/null");
  int w = 0, h = 0, max = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255) return {};
  const size_t start = static_cast<size_t>(used) + 1;  // one whitespace byte ends the header
  if (ppm.size() < start + static_cast<size_t>(w) * h * 3) return {};
  std::vector<Rgb> pixels(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = {static_cast<uint8_t>(ppm[start + 3 * i]), static_cast<uint8_t>(ppm[start + 3 * i + 1]),
                 static_cast<uint8_t>(ppm[start + 3 * i + 2])};
  return RootImage(w, h, std::move(pixels));
}

// Bytes of a picture file, decoded through a file at `scratch`.
RootImage decodeBytes(const std::string& bytes, const std::string& scratch) {
  if (FILE* f = std::fopen(scratch.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return decodeFile(scratch);
}

// The first pixel of the w x h area at `from` in `a` that differs from the area at `to` in `b`,
// leaving out `inset` pixels along its edges (where the selection's frame and handles stand).
std::optional<Point> firstDifference(const RootImage& a, Point from, const RootImage& b, Point to, int w, int h,
                                     int inset = 0) {
  for (int y = inset; y < h - inset; ++y)
    for (int x = inset; x < w - inset; ++x)
      if (!(a.pixel(from.x + x, from.y + y) == b.pixel(to.x + x, to.y + y))) return Point{x, y};
  return std::nullopt;
}

std::string describe(std::optional<Point> p) {
  return p ? "(" + std::to_string(p->x) + "," + std::to_string(p->y) + ")" : "none";
}

class WindowsProgram : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    x_ = std::make_unique<XSession>();
    if (!x_->ok()) return;
    wine_ = std::make_unique<WineSession>(*x_, windowsBuildDir() + "/wine-prefix-e2e");
    if (!wine_->ok()) return;
    paintRoot(*x_, scene::kRootColour);
    scene_ = std::make_unique<Process>(wine_->spawn(windowsScene()));
    sceneReady_ = scene_->waitForLine(scene::kReadyLine, std::chrono::seconds(60));
    // What Wine shows of the windows reaches the X server a moment after they are painted.
    sceneReady_ = sceneReady_ && waitUntil([] {
      const RootImage root = x_->grabRoot();
      return root.pixel(kRegion.x, kRegion.y) == scene::kRed.colour &&
             root.pixel(scene::kYellow.box.x + 5, scene::kYellow.box.y + 5) == scene::kYellow.colour;
    });
  }
  static void TearDownTestSuite() {
    scene_.reset();
    wine_.reset();
    x_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(x_->ok()) << x_->error();
    ASSERT_TRUE(wine_->ok()) << wine_->error();
    ASSERT_TRUE(sceneReady_) << "the scene did not come up: " << scene_->stderrText();
    ASSERT_TRUE(std::filesystem::exists(windowsOrvex())) << windowsOrvex() << ": run `make windows` first";
    x_->movePointer({560, 500});  // bare desktop
    desktop_ = x_->grabRoot();
  }

  // orvex.exe, once its overlay covers the screen.
  Process startOrvex() {
    Process orvex = wine_->spawn(windowsOrvex());
    EXPECT_NE(x_->waitForFullScreenWindow("ORVEX", std::chrono::seconds(30)), 0u) << orvex.stderrText();
    return orvex;
  }
  // The region dragged out, once the toolbar stands below it; the bar's top-left.
  Point frameRegion(const Box& region) {
    x_->drag({region.x, region.y}, {region.right() - 1, region.bottom() - 1});
    const Point bar{region.right() - 1 - kBarWidth, region.bottom() - 1 + 5};
    EXPECT_TRUE(waitUntil([&] { return x_->grabRoot().pixel(bar.x + 1, bar.y) == kWhite; })) << "the toolbar";
    return bar;
  }

  static std::unique_ptr<XSession> x_;
  static std::unique_ptr<WineSession> wine_;
  static std::unique_ptr<Process> scene_;
  static bool sceneReady_;
  RootImage desktop_;
};

std::unique_ptr<XSession> WindowsProgram::x_;
std::unique_ptr<WineSession> WindowsProgram::wine_;
std::unique_ptr<Process> WindowsProgram::scene_;
bool WindowsProgram::sceneReady_ = false;

TEST_F(WindowsProgram, TheOverlayDimsTheScreenAndFramesTheWindowUnderThePointerThenEscEnds) {
  const Box yellow = scene::kYellow.box;
  x_->movePointer({yellow.x + 40, yellow.y + 40});
  desktop_ = x_->grabRoot();
  Process orvex = startOrvex();
  expectSelectionShown(*x_, desktop_, yellow, "the yellow window under the pointer", std::nullopt, true);
  // The red window's child, in front of it.
  const Box green{scene::kRed.box.x + scene::kGreen.box.x, scene::kRed.box.y + scene::kGreen.box.y,
                  scene::kGreen.box.w, scene::kGreen.box.h};
  x_->movePointer({green.x + 60, green.y + 40});
  expectSelectionShown(*x_, desktop_, green, "the green child window", std::nullopt, true);
  x_->tapKey(XK_Escape);
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
}

TEST_F(WindowsProgram, ARegionWithARectangleIsSavedThroughTheDialogAsAPngOfTheRegion) {
  Process orvex = startOrvex();
  const Point bar = frameRegion(kRegion);
  x_->click(buttonCentre(bar, kRectangleButton));
  std::optional<Point> swatch;
  ASSERT_TRUE(waitUntil([&] {
    const RootImage root = x_->grabRoot();
    for (int y = bar.y + 30; y < bar.y + 180 && !swatch; ++y)
      for (int x = bar.x - 100; x < bar.x + 400 && !swatch; ++x)
        if (root.pixel(x, y) == kSwatchRed) swatch = Point{x, y};
    return swatch.has_value();
  })) << "the rectangle's panel with its red swatch";
  x_->click({swatch->x + 4, swatch->y + 4});
  x_->drag({kRegion.x + 60, kRegion.y + 40}, {kRegion.x + 200, kRegion.y + 150});
  ASSERT_TRUE(waitUntil([&] { return x_->grabRoot().pixel(kRegion.x + 60, kRegion.y + 100) == kSwatchRed; }))
      << "the rectangle's left edge";
  const RootImage shown = x_->grabRoot();

  x_->click(buttonCentre(bar, kSaveButton));
  const WindowId dialog = x_->waitForViewableWindow("另存为", std::chrono::seconds(30));
  ASSERT_NE(dialog, 0u) << "the save dialog";
  ASSERT_TRUE(x_->waitForFocusIn(dialog));
  const std::string file = x_->scratchDir() + "/shot.png";
  x_->tapKeys({XK_Control_L, XK_a});
  x_->typeText(WineSession::windowsPath(file));
  x_->tapKey(XK_Return);
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();

  const RootImage saved = decodeFile(file);
  ASSERT_EQ(saved.width(), kRegion.w) << file;
  ASSERT_EQ(saved.height(), kRegion.h);
  const auto wrong = firstDifference(saved, {0, 0}, shown, {kRegion.x, kRegion.y}, kRegion.w, kRegion.h, 4);
  EXPECT_EQ(wrong, std::nullopt) << "the file's pixel " << describe(wrong) << " is not what the region showed";
  EXPECT_EQ(saved.pixel(60, 100), kSwatchRed) << "the rectangle in the file";
}

TEST_F(WindowsProgram, ACopyReachesXThroughWinesClipboard) {
  Process orvex = startOrvex();
  const Point bar = frameRegion(kRegion);
  x_->click(buttonCentre(bar, kCopyButton));
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
  const std::string xclip = "DISPLAY=" + x_->displayName() + " xclip -selection clipboard -o ";
  ASSERT_TRUE(waitUntil([&] { return run(xclip + "-t TARGETS").find("image/png") != std::string::npos; }))
      << "targets: " << run(xclip + "-t TARGETS");
  const RootImage pasted = decodeBytes(run(xclip + "-t image/png"), x_->scratchDir() + "/pasted.png");
  ASSERT_EQ(pasted.width(), kRegion.w);
  ASSERT_EQ(pasted.height(), kRegion.h);
  const auto wrong = firstDifference(pasted, {0, 0}, desktop_, {kRegion.x, kRegion.y}, kRegion.w, kRegion.h);
  EXPECT_EQ(wrong, std::nullopt) << "the pasted pixel " << describe(wrong) << " is not the desktop's";
}

TEST_F(WindowsProgram, APinnedRegionStandsWhereItWasCutAndEscEndsIt) {
  Process orvex = startOrvex();
  frameRegion(kRegion);
  const Point inside{kRegion.x + kRegion.w / 2, kRegion.y + kRegion.h / 2};
  const RootImage framed = x_->grabRoot();
  x_->click(inside, Button::Right);
  // The menu opens at the pointer, over the region; its first item pins.
  ASSERT_TRUE(waitUntil([&] {
    const RootImage root = x_->grabRoot();
    return !(root.pixel(inside.x + 20, inside.y + 8) == framed.pixel(inside.x + 20, inside.y + 8));
  })) << "the capture menu";
  x_->tapKey(XK_Down);
  x_->tapKey(XK_Return);
  // The overlay goes, and the pinned picture shows the region where it was...
  const Point yellow{scene::kYellow.box.x + 5, scene::kYellow.box.y + 5};
  const Point at{kRegion.x, kRegion.y};
  std::optional<Point> wrong;
  EXPECT_TRUE(waitUntil([&] {
    const RootImage root = x_->grabRoot();
    wrong = firstDifference(root, at, desktop_, at, kRegion.w, kRegion.h);
    return !wrong && root.pixel(yellow) == scene::kYellow.colour;
  })) << "the pinned picture over its place, the overlay gone; pixel " << describe(wrong);
  // ...and goes where the system's move takes it.
  const Point moved{at.x + 40, at.y + 30};
  x_->drag(inside, {inside.x + 40, inside.y + 30});
  EXPECT_TRUE(waitUntil([&] {
    wrong = firstDifference(x_->grabRoot(), moved, desktop_, at, kRegion.w, kRegion.h);
    return !wrong;
  })) << "the picture dragged by 40, 30; pixel " << describe(wrong);
  x_->tapKey(XK_Escape);
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
}

}  // namespace
