// The end-to-end harness: a private X server for each test, the programs on it, input as a user
// gives it, and what ends up on the screen.
//
// - XSession owns an Xvfb (and optionally openbox) on the first free display from :90 up; Xvfb's
//   lock file settles races, so parallel tests never share a server. The destructor ends both.
//   A session that failed to start has ok() == false and says why in error().
// - Process runs one program in its own process group; destroying it ends the whole group.
//   Every child also dies with the test process, so a crashed or timed-out test leaves nothing.
// - Coordinates are root-window pixels; boxes are half-open (see geometry.h).
// - No fixed sleeps: anything that takes time is waited for with waitUntil() and a deadline.
// - Input goes through XTest and is flushed with XSync before the call returns, so the server
//   has seen it; whether the program has reacted yet is for the caller to wait for.
// - Input failures (a keysym with no key) are reported as non-fatal gtest failures.
//
// Xlib's own header is kept out of here (its macros clash with Qt and gtest): windows are plain
// X ids, keysyms are the XK_ constants of <X11/keysym.h>.
#pragma once

#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "geometry.h"

struct _XDisplay;  // Xlib's Display

namespace orvex::e2e {

using WindowId = unsigned long;   // an X window id; 0 is none
using KeySymbol = unsigned long;  // an X keysym, e.g. XK_Escape
using EnvList = std::vector<std::pair<std::string, std::string>>;

// Long enough for a loaded two-core machine; a healthy run waits a fraction of it.
inline constexpr std::chrono::milliseconds kDeadline{10000};

// Calls `done` every few milliseconds until it returns true (then true) or `timeout` has passed
// (then false, after one last call).
[[nodiscard]] bool waitUntil(const std::function<bool()>& done,
                             std::chrono::milliseconds timeout = kDeadline);

// The program under test and the scene client, as built beside this harness. orvexBinary() is
// empty in a build without the orvex target.
std::string orvexBinary();
std::string testClientBinary();

// A process as /proc shows it.
struct ProcessInfo {
  pid_t pid = 0;
  pid_t parent = 0;
  char state = '?';               // R, S, Z (a zombie: ended, not yet reaped), ...
  std::vector<std::string> args;  // its command line; empty for a zombie
  std::string exe;                // the binary it runs; "" when unreadable (a zombie)
};
// nullopt for a process that is not there (any more).
std::optional<ProcessInfo> processInfo(pid_t pid);
// Every child of `parent`, zombies included.
std::vector<ProcessInfo> childrenOf(pid_t parent);

struct SpawnOptions {
  std::vector<std::string> argv;  // argv[0] is looked up in PATH unless it holds a '/'
  EnvList env;                    // set in the child on top of this process's environment
  std::string workingDirectory;   // empty: this process's own
  std::vector<int> inheritFds;    // descriptors the child keeps open across exec
};

class Process {
 public:
  Process();
  // An unstarted Process (started() false, error() says why) when the program cannot be run.
  static Process spawn(const SpawnOptions& options);
  static Process spawn(std::vector<std::string> argv, EnvList env = {});

  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;
  ~Process();  // kill()

  bool started() const;
  pid_t pid() const;
  const std::string& error() const;
  bool running();

  // The exit code (128 + signal number when killed by a signal), or nullopt if the process is
  // still running after `timeout`. With a code, stdout and stderr hold all the process wrote.
  std::optional<int> waitExit(std::chrono::milliseconds timeout = kDeadline);
  // Ends the process group: SIGTERM, then SIGKILL for whatever is left after a grace period.
  void kill();

  // Waits until stdout has carried exactly this line. False on timeout or if stdout closed first.
  bool waitForLine(std::string_view line, std::chrono::milliseconds timeout = kDeadline);
  std::vector<std::string> stdoutLines() const;  // complete lines so far, without '\n'
  std::string stderrText() const;                // everything so far

  struct State;  // shared with the output reader thread; lives in harness.cpp

 private:
  std::unique_ptr<State> state_;
};

// A screenshot of the root window, in RGB.
class RootImage {
 public:
  RootImage() = default;
  RootImage(int width, int height, std::vector<Rgb> pixels);

  bool empty() const { return pixels_.empty(); }
  int width() const { return width_; }
  int height() const { return height_; }
  Rgb pixel(int x, int y) const;  // black outside the image
  Rgb pixel(Point p) const { return pixel(p.x, p.y); }
  // The first pixel of `box` (row by row) that is not `colour`; a box reaching outside the image
  // mismatches there.
  std::optional<Point> findMismatch(const Box& box, Rgb colour) const;
  // Binary PPM, which ImageMagick converts to anything: for looking at a failure.
  bool savePpm(const std::string& path) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Rgb> pixels_;  // row-major, top row first
};

// The wheel turns one notch a click of its up or down button.
enum class Button { Left = 1, Middle = 2, Right = 3, WheelUp = 4, WheelDown = 5 };

struct XSessionOptions {
  int width = 1024;
  int height = 768;
  int depth = 24;                          // bits per pixel of the screen's default visual
  bool windowManager = true;               // run openbox
  std::vector<std::string> extraXvfbArgs = {};  // appended to Xvfb's command line
};

class XSession {
 public:
  explicit XSession(XSessionOptions options = {});
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::string displayName() const;  // ":N"
  int width() const { return options_.width; }
  int height() const { return options_.height; }
  _XDisplay* display() const { return dpy_; }  // the harness's own connection
  // A private directory, removed with the session: HOME and the XDG directories of every program
  // started here point into it, so tests never read or write the user's settings.
  const std::string& scratchDir() const { return scratchDir_; }

  // DISPLAY, HOME, XDG_* and QT_QPA_PLATFORM=xcb for a program that is to run on this server.
  EnvList env() const;
  // A program on this server with env(), which `extraEnv` extends or overrides.
  Process spawn(std::vector<std::string> argv, EnvList extraEnv = {});
  // orvex_test_client, once it has reported every window on screen. On failure an unstarted
  // Process, and a gtest failure saying why. `args` go to the client (e.g. "--edges").
  Process startTestClient(std::vector<std::string> args = {});

  RootImage grabRoot() const;

  void movePointer(Point to);
  // A relative move, as a mouse reports it (absolute moves are what a tablet reports).
  void movePointerBy(int dx, int dy);
  void press(Button button = Button::Left);
  void release(Button button = Button::Left);
  void click(Point at, Button button = Button::Left);
  // Press at `from`, move in `steps` even steps to `to`, release there.
  void drag(Point from, Point to, Button button = Button::Left, int steps = 8);
  Point pointerPosition() const;
  // The pointer's shape as the server shows it now (XFixes): its size and hot spot.
  struct PointerLook {
    int width = 0, height = 0;
    Point hotSpot;
  };
  std::optional<PointerLook> pointerLook() const;
  void keyDown(KeySymbol key);
  void keyUp(KeySymbol key);
  // Presses the keys in order and releases them in reverse: tapKeys({XK_Control_L, XK_z}).
  void tapKeys(std::initializer_list<KeySymbol> keys);
  void tapKey(KeySymbol key) { tapKeys({key}); }
  // Printable ASCII, with Shift where the keyboard map needs it.
  void typeText(std::string_view text);

  // Windows whose title (_NET_WM_NAME or WM_NAME) or WM_CLASS name or class is `name`, in tree
  // order (parents first, bottom of the stack first among siblings).
  std::vector<WindowId> findWindows(std::string_view name) const;
  // The topmost viewable one of findWindows(name), or 0.
  WindowId findViewableWindow(std::string_view name) const;
  WindowId waitForViewableWindow(std::string_view name,
                                 std::chrono::milliseconds timeout = kDeadline) const;
  // A viewable window named `name` whose box covers the whole screen, or 0 on timeout.
  WindowId waitForFullScreenWindow(std::string_view name = "ORVEX",
                                   std::chrono::milliseconds timeout = kDeadline) const;
  bool isViewable(WindowId window) const;
  // Waits until the keyboard focus is on `window` or inside it: keys typed before then go elsewhere.
  bool waitForFocusIn(WindowId window, std::chrono::milliseconds timeout = kDeadline) const;
  // Where the window really is, in root coordinates (inside its border), whatever a window
  // manager made of its requested position; nullopt for a window that is gone.
  std::optional<Box> rootBox(WindowId window) const;
  // The ancestor that is a child of the root: the window manager's frame, or the window itself.
  WindowId topLevelOf(WindowId window) const;

 private:
  bool startServer();
  bool launchServer(int number);
  bool startWindowManager();
  void sync() const;
  void fakeKey(KeySymbol key, bool down);

  XSessionOptions options_;
  std::string error_;
  std::string scratchDir_;
  int displayNumber_ = -1;
  Process server_;
  Process windowManager_;
  _XDisplay* dpy_ = nullptr;
};

}  // namespace orvex::e2e
