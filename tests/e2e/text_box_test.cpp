// The X11 platform's text box and input methods: shown, the box is the object an input method
// talks to (Qt hands composition and committed text to the focus object), composing text leaves
// the box's text alone, and the committed text lands in it as one change the program hears of.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "harness.h"
#include "platform/x11/x11_platform.h"
#include "ui/sprite_stage.h"

namespace e2e = orvex::e2e;

TEST(TextBox, InputMethodTextReachesTheShownBox) {
  e2e::XSession x({.windowManager = false});
  ASSERT_TRUE(x.ok()) << x.error();
  for (const auto& [name, value] : x.env()) setenv(name.c_str(), value.c_str(), 1);
  int argc = 1;
  char arg0[] = "text_box_test";
  char* argv[] = {arg0, nullptr};
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  X11Platform platform;
  SpriteStage stage;
  stage.resize(platform.screenWidth(), platform.screenHeight());
  platform.attachCaptureStage(stage);
  platform.moveCaptureWindow(0, 0, platform.screenWidth(), platform.screenHeight());
  int changes = 0;
  platform.textBoxChanged = [&] { ++changes; };
  platform.createTextBox(171, 73, "ORVEX");
  platform.showCaptureWindow();
  platform.placeTextBox(true, 40, 50);

  // An input method addresses whatever Qt calls the focus object.
  auto box = [] { return qobject_cast<QPlainTextEdit*>(QGuiApplication::focusObject()); };
  ASSERT_TRUE(e2e::waitUntil([&] {
    QCoreApplication::processEvents();
    return box() != nullptr;
  })) << "the shown box has the keyboard focus";
  QInputMethodQueryEvent query(Qt::ImEnabled);
  QCoreApplication::sendEvent(box(), &query);
  EXPECT_TRUE(query.value(Qt::ImEnabled).toBool()) << "the box takes input-method text";

  // Pinyin being composed shows in the box but is not its text yet.
  QInputMethodEvent composing(QStringLiteral("jietu"), {});
  QCoreApplication::sendEvent(box(), &composing);
  EXPECT_EQ(platform.textBoxText(), "ORVEX");
  const int before = changes;

  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("截图"));
  QCoreApplication::sendEvent(box(), &commit);
  EXPECT_NE(platform.textBoxText().find("截图"), std::string::npos) << platform.textBoxText();
  EXPECT_GT(changes, before);

  // A window over the overlay goes away (a popup closing): the exposed overlay leaves the
  // keyboard with the box, where the user was typing.
  {
    QWindow cover;
    cover.setFlags(Qt::Window | Qt::X11BypassWindowManagerHint);
    cover.setGeometry(0, 0, 300, 200);
    cover.show();
    ASSERT_TRUE(e2e::waitUntil([&] {
      QCoreApplication::processEvents();
      return cover.isExposed();
    }));
    cover.hide();
  }
  // Watched for a while: an exposure's focus change comes within a few round trips.
  bool lost = false;
  (void)e2e::waitUntil(
      [&] {
        QCoreApplication::processEvents();
        lost = lost || box() == nullptr;
        return lost;
      },
      std::chrono::milliseconds(500));
  EXPECT_FALSE(lost) << "an exposure of the overlay took the keyboard from the box";
  x.typeText("ok");
  EXPECT_TRUE(e2e::waitUntil([&] {
    QCoreApplication::processEvents();
    return platform.textBoxText().find("ok") != std::string::npos;
  })) << "typed keys reach the box: " << platform.textBoxText();

  // Hidden, the box gives the keyboard back: input methods no longer reach it.
  platform.placeTextBox(false, 0, 0);
  EXPECT_FALSE(platform.textBoxShown());
  EXPECT_TRUE(e2e::waitUntil([&] {
    QCoreApplication::processEvents();
    return box() == nullptr;
  }));
  platform.closeCaptureWindow();
}
