// The X11 platform's end of the program: closing the capture window ends the process unless
// something still holds it (the reference window, the clipboard's contents); then the last
// release ends it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "harness.h"
#include "platform/x11/x11_platform.h"

namespace e2e = orvex::e2e;

namespace {

// The steps run inside the event loop; returns the loop's exit code.
int runLoop(const std::function<void()>& steps) {
  QTimer::singleShot(0, steps);
  return QApplication::exec();
}

}  // namespace

TEST(PlatformLifetime, TheProgramEndsWhenTheWindowIsClosedAndTheLastHoldIsReleased) {
  e2e::XSession x({.windowManager = false});
  ASSERT_TRUE(x.ok()) << x.error();
  for (const auto& [name, value] : x.env()) setenv(name.c_str(), value.c_str(), 1);
  int argc = 1;
  char arg0[] = "platform_lifetime_test";
  char* argv[] = {arg0, nullptr};
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  X11Platform platform;

  // Two holds: the window's close and the first release leave the loop running.
  std::vector<std::string> seen;
  const int code = runLoop([&] {
    platform.holdProgram();
    platform.holdProgram();
    platform.closeCaptureWindow();
    QTimer::singleShot(0, [&] {
      seen.push_back("after the close");
      platform.releaseProgram();
      QTimer::singleShot(0, [&] {
        seen.push_back("after the first release");
        platform.releaseProgram();
        QTimer::singleShot(0, [&] { seen.push_back("after the last release"); });
      });
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"after the close", "after the first release"}));
}
