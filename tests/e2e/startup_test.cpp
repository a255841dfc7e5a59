// Start-up on X servers that make it hard: one that refuses the toolkit's connection, one that
// cannot show true colour, a keyboard another client still holds, and a kill in the middle of
// the screen capture; and sessions it cannot capture: no X display, a Wayland session. The
// program either comes up usable or says why in one line and leaves no shared memory behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/shm.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "harness.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

using namespace orvex::e2e;
using namespace std::chrono_literals;

// The System V shared-memory segments that process `pid` created and that still exist, whether
// or not they are already marked for removal. One-byte segments are left out: the toolkit makes
// one to probe for shared memory, which is not the capture's.
std::vector<int> segmentsOf(pid_t pid) {
  std::ifstream table("/proc/sysvipc/shm");
  std::string line;
  std::getline(table, line);  // the column names
  std::vector<int> ids;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    long key = 0, creator = 0;
    int id = -1;
    std::string perms;
    unsigned long size = 0;
    if (fields >> key >> id >> perms >> size >> creator && creator == pid && size > 1) ids.push_back(id);
  }
  return ids;
}

// Waits until none of `pid`'s segments is left; removes any that are, so a failing run does
// not leave them behind until the next reboot.
void expectNoSegmentLeft(pid_t pid) {
  EXPECT_TRUE(waitUntil([&] { return segmentsOf(pid).empty(); })) << "a shared-memory segment outlived the program";
  for (int id : segmentsOf(pid)) shmctl(id, IPC_RMID, nullptr);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A refusal: exit code 1 and one line of its own on stderr, which holds `says` when given.
void expectRefusal(Process& orvex, const std::string& what, const std::string& says = "") {
  const std::optional<int> code = orvex.waitExit();
  ASSERT_TRUE(code.has_value()) << what << ": still running\n" << orvex.stderrText();
  EXPECT_EQ(*code, 1) << what << "\n" << orvex.stderrText();
  const std::vector<std::string> said = lines(orvex.stderrText());
  ASSERT_EQ(said.size(), 1u) << what << ":\n" << orvex.stderrText();
  EXPECT_EQ(said[0].rfind("orvex: ", 0), 0u) << said[0];
  EXPECT_NE(said[0].find(says), std::string::npos) << what << ": " << said[0];
}

// Watches for windows that any client creates at the top of the server's tree from now on; a
// toolkit that starts up creates some even before it shows one.
class WindowCreations {
 public:
  explicit WindowCreations(const std::string& displayName) : dpy_(XOpenDisplay(displayName.c_str())) {
    if (!dpy_) return;
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
    XSync(dpy_, False);
  }
  ~WindowCreations() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  bool watching() const { return dpy_ != nullptr; }
  int seen() {
    XSync(dpy_, False);
    while (XPending(dpy_)) {
      XEvent event;
      XNextEvent(dpy_, &event);
      if (event.type == CreateNotify) ++created_;
    }
    return created_;
  }

 private:
  Display* dpy_;
  int created_ = 0;
};

// A display name that no server answers.
std::string displayWithoutServer() {
  int number = 7000;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
         std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
    ++number;
  return ":" + std::to_string(number);
}

TEST(Startup, WhenTheToolkitCannotConnectItSaysSoOnceAndLeavesNoSegment) {
  // A big screen keeps the capture's own connection busy long after the toolkit tries its own.
  XSessionOptions options;
  options.width = options.height = 4000;
  options.windowManager = false;
  options.extraXvfbArgs = {"-maxclients", "64"};
  XSession x(options);
  ASSERT_TRUE(x.ok()) << x.error();
  // Every connection the server takes but one, which the capture gets.
  std::vector<Display*> held;
  while (Display* d = XOpenDisplay(x.displayName().c_str())) held.push_back(d);
  ASSERT_GT(held.size(), 10u);
  XCloseDisplay(held.back());
  held.pop_back();

  Process orvex = x.spawn({orvexBinary()});
  expectRefusal(orvex, "no second connection");
  expectNoSegmentLeft(orvex.pid());
  for (Display* d : held) XCloseDisplay(d);
}

TEST(Startup, AScreenWithoutTrueColourIsRefusedBeforeAnythingShows) {
  XSessionOptions options;
  options.depth = 8;
  options.windowManager = false;
  XSession x(options);
  ASSERT_TRUE(x.ok()) << x.error();
  Process orvex = x.spawn({orvexBinary()});
  expectRefusal(orvex, "an 8-bit screen");
}

TEST(Startup, KilledDuringTheCaptureItLeavesNoSegment) {
  XSessionOptions options;
  options.width = options.height = 8000;
  options.windowManager = false;
  XSession x(options);
  ASSERT_TRUE(x.ok()) << x.error();
  Process orvex = x.spawn({orvexBinary()});
  // Killed as soon as the capture's segment exists: often before it is marked for removal.
  ASSERT_TRUE(waitUntil([&] { return !segmentsOf(orvex.pid()).empty() || !orvex.running(); }));
  ASSERT_TRUE(orvex.running()) << "the capture ended before it could be interrupted\n" << orvex.stderrText();
  kill(orvex.pid(), SIGTERM);
  EXPECT_EQ(orvex.waitExit(), 128 + SIGTERM);
  expectNoSegmentLeft(orvex.pid());
}

TEST(Startup, WithoutAnXDisplayItSaysWhichAndWhy) {
  const std::string nowhere = displayWithoutServer();
  struct Row {
    const char* what;
    std::vector<std::string> argv;
    std::string says;
  };
  const Row rows[] = {
      {"DISPLAY unset", {"env", "-u", "DISPLAY", orvexBinary()}, "DISPLAY is unset"},
      {"DISPLAY empty", {"env", "DISPLAY=", orvexBinary()}, "DISPLAY is unset"},
      {"no server at DISPLAY", {"env", "DISPLAY=" + nowhere, orvexBinary()}, "X display " + nowhere + ":"},
  };
  for (const Row& row : rows) {
    Process orvex = Process::spawn(row.argv, {{"XDG_SESSION_TYPE", "x11"}});
    ASSERT_TRUE(orvex.started()) << orvex.error();
    expectRefusal(orvex, row.what, row.says);
  }
}

// XWayland cannot read the windows of Wayland programs, so the overlay would show them black:
// a Wayland session is refused before any window exists, whether the session says so or the X
// server does (XWayland before 23.1 names its monitors XWAYLAND<n>; Xvfb stands in for it here).
TEST(Startup, AWaylandSessionIsRefusedBeforeAnyWindowExists) {
  struct Row {
    const char* what;
    EnvList env;
    bool serverIsXWayland;
    std::string says;
  };
  const Row rows[] = {
      {"the session says Wayland", {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}}, false,
       "Wayland session (XDG_SESSION_TYPE=wayland)"},
      {"the X server is XWayland", {}, true, " is XWayland"},
  };
  for (const Row& row : rows) {
    XSessionOptions options;
    options.windowManager = false;
    XSession x(options);
    ASSERT_TRUE(x.ok()) << x.error();
    if (row.serverIsXWayland) {
      Display* dpy = x.display();
      XRRMonitorInfo* monitor = XRRAllocateMonitor(dpy, 0);
      monitor->name = XInternAtom(dpy, "XWAYLAND0", False);
      monitor->width = x.width();
      monitor->height = x.height();
      monitor->mwidth = 300;
      monitor->mheight = 200;
      XRRSetMonitor(dpy, DefaultRootWindow(dpy), monitor);
      XRRFreeMonitors(monitor);
      XSync(dpy, False);
    }
    WindowCreations windows(x.displayName());
    ASSERT_TRUE(windows.watching());
    Process orvex = x.spawn({orvexBinary()}, row.env);
    expectRefusal(orvex, row.what, row.says);
    if (row.serverIsXWayland) {
      EXPECT_NE(orvex.stderrText().find("X display " + x.displayName() + " is"), std::string::npos) << orvex.stderrText();
    }
    EXPECT_EQ(windows.seen(), 0) << row.what << ": a window was made before the refusal";
  }
}

// A Wayland compositor nested in an X11 session leaves WAYLAND_DISPLAY in the environment of
// what starts from there; the X11 session is still captured.
TEST(Startup, AnX11SessionWithWaylandDisplaySetComesUp) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  Process orvex = x.spawn({orvexBinary()}, {{"WAYLAND_DISPLAY", "wayland-0"}});
  ASSERT_NE(x.waitForFullScreenWindow("ORVEX"), 0u) << orvex.stderrText();
  EXPECT_TRUE(waitUntil([&] {
    x.tapKey(XK_Escape);
    return !orvex.running();
  })) << "Esc never reached the program";
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
}

TEST(Startup, AKeyboardHeldByAnotherClientAtStartIsTakenOnceFreeAndEscEnds) {
  XSession x;
  ASSERT_TRUE(x.ok()) << x.error();
  // A hotkey daemon that started the program holds the keyboard until its key comes up, then
  // hands the focus back to the window the user typed in before.
  Display* daemon = XOpenDisplay(x.displayName().c_str());
  ASSERT_TRUE(daemon);
  const Window typedIn = XCreateSimpleWindow(daemon, DefaultRootWindow(daemon), 50, 50, 200, 100, 0, 0, 0);
  XStoreName(daemon, typedIn, "orvex-typed-in");
  XMapWindow(daemon, typedIn);
  XSync(daemon, False);
  ASSERT_NE(x.waitForViewableWindow("orvex-typed-in"), 0u);
  XSetInputFocus(daemon, typedIn, RevertToParent, CurrentTime);
  ASSERT_EQ(XGrabKeyboard(daemon, DefaultRootWindow(daemon), False, GrabModeAsync, GrabModeAsync, CurrentTime),
            GrabSuccess);
  XSync(daemon, False);

  Process orvex = x.spawn({orvexBinary()});
  const bool up = x.waitForFullScreenWindow("ORVEX") != 0;
  std::this_thread::sleep_for(300ms);  // the key is still held a while after the overlay is up
  XSetInputFocus(daemon, typedIn, RevertToParent, CurrentTime);
  XUngrabKeyboard(daemon, CurrentTime);
  XSync(daemon, False);
  ASSERT_TRUE(up) << orvex.stderrText();

  EXPECT_TRUE(waitUntil([&] {
    x.tapKey(XK_Escape);
    return !orvex.running();
  })) << "Esc never reached the program";
  EXPECT_EQ(orvex.waitExit(), 0) << orvex.stderrText();
  XCloseDisplay(daemon);
}

}  // namespace
