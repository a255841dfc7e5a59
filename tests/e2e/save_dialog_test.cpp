// The save dialog on the X11 platform, over the shown capture window with openbox running: it
// stands above the overlay, the keyboard reaches it (a typed path and Return confirm it, the
// default suffix completes a bare name, Esc cancels), and so does its question before a file is
// replaced.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "harness.h"
#include "platform/x11/x11_platform.h"
#include "ui/sprite_stage.h"

namespace e2e = orvex::e2e;

namespace {

void writeText(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f) << path;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

}  // namespace

TEST(SaveDialog, TheDesktopFolderIsTheDesktopsOwnNameForItOrHome) {
  e2e::XSessionOptions bare;
  bare.windowManager = false;
  e2e::XSession x(bare);
  ASSERT_TRUE(x.ok()) << x.error();
  for (const auto& [name, value] : x.env()) setenv(name.c_str(), value.c_str(), 1);
  int argc = 1;
  char arg0[] = "save_dialog_test";
  char* argv[] = {arg0, nullptr};
  QApplication app(argc, argv);
  X11Platform platform;
  const std::string home = x.scratchDir();
  EXPECT_EQ(platform.desktopFolder(), home);  // no desktop folder: home
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  ::mkdir(config.c_str(), 0755);
  writeText(config + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
  EXPECT_EQ(platform.desktopFolder(), home) << "named, but not there";
  ::mkdir((home + "/桌面").c_str(), 0755);
  EXPECT_EQ(platform.desktopFolder(), home + "/桌面");
}

TEST(SaveDialog, StandsAboveTheOverlayAndTakesATypedPath) {
  e2e::XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  for (const auto& [name, value] : x.env()) setenv(name.c_str(), value.c_str(), 1);
  int argc = 1;
  char arg0[] = "save_dialog_test";
  char* argv[] = {arg0, nullptr};
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  X11Platform platform;
  SpriteStage stage;
  stage.resize(x.width(), x.height());
  platform.attachCaptureStage(stage);
  platform.moveCaptureWindow(0, 0, x.width(), x.height());
  platform.showCaptureWindow();
  ASSERT_TRUE(e2e::waitUntil([&] {
    QCoreApplication::processEvents();
    return x.findViewableWindow("ORVEX") != 0;
  }));
  QCoreApplication::processEvents();
  const e2e::Rgb overlay = x.grabRoot().pixel(5, 5);

  const SaveDialogSettings settings{"另存为", x.scratchDir(), "orveX-2026年1月1日",
                                    {"BMP文件(*.bmp)", "JPG文件(*.jpg)", "PNG文件(*.png)"}, "bmp"};
  // A file that exists is replaced only after a question that stands above the overlay too:
  // "yes" (Alt+Y) confirms, Esc returns to the dialog, where another name is typed. A link that
  // points nowhere is asked about as well: saving there creates the file it names.
  const std::string existing = x.scratchDir() + "/exists.png";
  std::fclose(std::fopen(existing.c_str(), "wb"));
  const std::string dangling = x.scratchDir() + "/dangling.png";
  ASSERT_EQ(::symlink("nowhere.png", dangling.c_str()), 0);
  enum Answer { NoQuestion, Yes, NoThenOther };
  // fileType: the first letter of a file type chosen in the dialog's list before the name is
  // typed (P for PNG, J for JPG); 0 leaves the first, BMP.
  const struct {
    std::string typed;
    std::optional<std::string> result;
    Answer answer = NoQuestion;
    e2e::KeySymbol fileType = 0;
  } cases[] = {
      {x.scratchDir() + "/shot.png", x.scratchDir() + "/shot.png"},
      {x.scratchDir() + "/bare", x.scratchDir() + "/bare.bmp"},
      {x.scratchDir() + "/bare", x.scratchDir() + "/bare.png", NoQuestion, XK_p},
      {x.scratchDir() + "/bare", x.scratchDir() + "/bare.jpg", NoQuestion, XK_j},
      {x.scratchDir() + "/own.bmp", x.scratchDir() + "/own.bmp", NoQuestion, XK_p},
      {"", std::nullopt},  // Esc
      {existing, existing, Yes},
      {dangling, dangling, Yes},
      {existing, x.scratchDir() + "/other.jpg", NoThenOther},
  };
  // Whether some pixel of the window's box has changed since `before`: it shows on top.
  auto showsOverPicture = [&](e2e::WindowId w, const e2e::RootImage& before) {
    const e2e::RootImage now = x.grabRoot();
    const auto area = x.rootBox(w);
    if (!area) return false;
    for (int yy = area->y; yy < area->bottom(); yy += 2)
      for (int xx = area->x; xx < area->right(); xx += 2)
        if (!(now.pixel(xx, yy) == before.pixel(xx, yy))) return true;
    return false;
  };
  for (const auto& c : cases) {
    bool above = false, questionShown = false;
    std::thread user([&] {
      const e2e::WindowId dialog = x.waitForViewableWindow("另存为");
      if (!dialog) return;
      // Some of the dialog's pixels show where the overlay would be, were it on top.
      e2e::RootImage root;
      above = e2e::waitUntil([&] {
        root = x.grabRoot();
        const auto box = x.rootBox(dialog);
        return box && root.findMismatch(*box, overlay).has_value();
      });
      (void)x.waitForFocusIn(dialog);
      if (c.typed.empty()) {
        x.tapKey(XK_Escape);
        return;
      }
      if (c.fileType) {
        // The file type list follows the name box in the tab order.
        x.tapKey(XK_Tab);
        x.tapKey(c.fileType);
        x.tapKeys({XK_Shift_L, XK_Tab});
      }
      x.tapKeys({XK_Control_L, XK_a});
      x.typeText(c.typed);
      x.tapKey(XK_Return);
      if (c.answer == NoQuestion) return;
      e2e::WindowId question = 0;
      questionShown = e2e::waitUntil([&] {
        for (e2e::WindowId w : x.findWindows("另存为"))
          if (w != dialog && x.isViewable(w) && showsOverPicture(w, root)) question = w;
        return question != 0;
      });
      (void)x.waitForFocusIn(question);
      if (c.answer == Yes) {
        x.tapKeys({XK_Alt_L, XK_y});
        return;
      }
      x.tapKey(XK_Escape);
      // The dialog comes back, as a window of its own again.
      e2e::WindowId again = 0;
      (void)e2e::waitUntil([&] {
        again = x.findViewableWindow("另存为");
        return again && again != question && !x.isViewable(question);
      });
      (void)x.waitForFocusIn(again);
      x.tapKeys({XK_Control_L, XK_a});
      x.typeText(x.scratchDir() + "/other.jpg");
      x.tapKey(XK_Return);
    });
    const std::optional<std::string> result = platform.saveFileDialog(settings);
    user.join();
    EXPECT_TRUE(above) << c.typed;
    EXPECT_EQ(questionShown, c.answer != NoQuestion) << c.typed;
    EXPECT_EQ(result, c.result) << c.typed;
  }
}

// The toolkit's own words in a message box and in the save dialog come in Chinese, as the
// program's own do: each dialog's buttons and labels are read as soon as it is up.
TEST(SaveDialog, TheToolkitsOwnWordsAreChinese) {
  e2e::XSessionOptions bare;
  bare.windowManager = false;
  e2e::XSession x(bare);
  ASSERT_TRUE(x.ok()) << x.error();
  for (const auto& [name, value] : x.env()) setenv(name.c_str(), value.c_str(), 1);
  int argc = 1;
  char arg0[] = "save_dialog_test";
  char* argv[] = {arg0, nullptr};
  QApplication app(argc, argv);
  X11Platform platform;
  QStringList words;
  QTimer reader;
  QObject::connect(&reader, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    reader.stop();
    for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) words << b->text();
    for (const QLabel* l : dialog->findChildren<QLabel*>()) words << l->text();
    dialog->close();
  });
  reader.start(10);
  platform.messageBox("无法保存", "ORVEX", MessageIcon::Warning);
  EXPECT_TRUE(words.contains("确定")) << words.join(" | ").toStdString();
  EXPECT_FALSE(words.contains("OK"));

  words.clear();
  reader.start(10);
  EXPECT_EQ(platform.saveFileDialog({"另存为", x.scratchDir(), "shot", {"PNG文件(*.png)"}, "png"}), std::nullopt);
  for (const char* word : {"保存(&S)", "取消", "查找范围："})
    EXPECT_TRUE(words.contains(QString::fromUtf8(word))) << word << " in " << words.join(" | ").toStdString();
}
