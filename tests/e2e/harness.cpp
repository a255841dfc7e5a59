#include "harness.h"

#include <gtest/gtest.h>

// After gtest: Xlib's Bool and None macros would break its headers.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "test_scene.h"

extern char** environ;

namespace orvex::e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

std::string orvexBinary() {
#ifdef ORVEX_BINARY
  return ORVEX_BINARY;
#else
  return {};
#endif
}

std::string testClientBinary() { return ORVEX_TEST_CLIENT; }

namespace {

std::string readWhole(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace

std::optional<ProcessInfo> processInfo(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid);
  // "pid (name) S ppid ...": the name may hold spaces and parentheses, so the fields after it
  // are found from its last ')'.
  const std::string stat = readWhole(dir + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  ProcessInfo info;
  info.pid = pid;
  if (std::sscanf(stat.c_str() + close + 1, " %c %d", &info.state, &info.parent) != 2) return std::nullopt;
  const std::string cmdline = readWhole(dir + "/cmdline");
  for (size_t start = 0; start < cmdline.size();) {
    const size_t end = std::min(cmdline.find('\0', start), cmdline.size());
    info.args.push_back(cmdline.substr(start, end - start));
    start = end + 1;
  }
  std::error_code error;
  info.exe = std::filesystem::read_symlink(dir + "/exe", error).string();
  return info;
}

std::vector<ProcessInfo> childrenOf(pid_t parent) {
  std::vector<ProcessInfo> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::optional<ProcessInfo> info = processInfo(std::stoi(name));
    if (info && info->parent == parent) children.push_back(*info);
  }
  return children;
}

// ---------------------------------------------------------------------------------------------
// Process

struct Process::State {
  pid_t pid = -1;       // -1 until started; also names the child's process group
  bool reaped = false;  // waitpid has collected the child
  int exitCode = -1;    // once reaped: the exit code, or 128 + the signal that ended it
  std::string error;    // why spawn failed; empty once started
  int outFd = -1;       // read ends of the child's stdout and stderr; closed by kill()
  int errFd = -1;
  std::thread reader;                    // readOutput(), from spawn until kill()
  std::atomic<bool> stopReading{false};  // set by kill(): drain what is there, then stop

  mutable std::mutex mutex;           // guards the fields below, written by the reader thread
  std::condition_variable changed;    // a line, stderr text or the end of stdout arrived
  std::vector<std::string> outLines;  // complete stdout lines, '\n' (and any '\r') removed
  std::string outPartial;             // stdout after the last '\n'
  std::string errText;                // all of stderr
  bool outClosed = false;             // stdout reached its end, or the reader stopped
  bool errClosed = false;             // stderr likewise
};

namespace {

// The environment of this process with `extra` set on top, as "NAME=value" strings.
std::vector<std::string> mergedEnvironment(const EnvList& extra) {
  std::vector<std::string> result;
  for (char** e = environ; *e; ++e) {
    std::string_view entry = *e;
    std::string_view name = entry.substr(0, entry.find('='));
    bool replaced =
        std::any_of(extra.begin(), extra.end(), [&](const auto& kv) { return kv.first == name; });
    if (!replaced) result.emplace_back(entry);
  }
  for (const auto& [name, value] : extra) result.push_back(name + "=" + value);
  return result;
}

std::vector<char*> cStrings(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Runs in the forked child. A threaded parent allows only async-signal-safe calls here, which is
// why everything it needs was built before fork().
[[noreturn]] void execChild(pid_t parent, char** argv, char** envp, const char* cwd, int out, int err,
                            int execError, const std::vector<int>& inheritFds) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the test died before prctl took effect
  int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) dup2(null, 0);
  dup2(out, 1);
  dup2(err, 2);
  for (int fd : inheritFds) fcntl(fd, F_SETFD, 0);
  if (*cwd == '\0' || chdir(cwd) == 0) execvpe(argv[0], argv, envp);
  int e = errno;
  ssize_t ignored = write(execError, &e, sizeof e);
  (void)ignored;
  _exit(127);
}

void appendOutput(Process::State& s, bool isStdout, const char* data, size_t size) {
  std::lock_guard lock(s.mutex);
  if (!isStdout) {
    s.errText.append(data, size);
    return;
  }
  s.outPartial.append(data, size);
  size_t newline;
  while ((newline = s.outPartial.find('\n')) != std::string::npos) {
    std::string line = s.outPartial.substr(0, newline);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    s.outLines.push_back(std::move(line));
    s.outPartial.erase(0, newline + 1);
  }
}

// Reads stdout and stderr as they come, so a chatty child never blocks on a full pipe. Once asked
// to stop it still drains what is already there: the last words of a killed process are kept.
void readOutput(Process::State* s) {
  pollfd fds[2] = {{s->outFd, POLLIN, 0}, {s->errFd, POLLIN, 0}};
  for (;;) {
    const bool stopping = s->stopReading.load();
    if (fds[0].fd < 0 && fds[1].fd < 0) break;
    int ready = poll(fds, 2, stopping ? 0 : 50);
    if (ready <= 0) {
      if (stopping) break;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fds[i].fd = -1;  // poll skips negative descriptors
        std::lock_guard lock(s->mutex);
        (i == 0 ? s->outClosed : s->errClosed) = true;
      } else {
        appendOutput(*s, i == 0, buffer, static_cast<size_t>(n));
      }
      s->changed.notify_all();
    }
  }
  std::lock_guard lock(s->mutex);
  s->outClosed = s->errClosed = true;
  s->changed.notify_all();
}

}  // namespace

Process Process::spawn(const SpawnOptions& options) {
  Process p;
  p.state_ = std::make_unique<State>();
  State& s = *p.state_;
  if (options.argv.empty()) {
    s.error = "no program given";
    return p;
  }
  std::vector<std::string> argvStrings = options.argv;
  std::vector<std::string> envStrings = mergedEnvironment(options.env);
  std::vector<char*> argv = cStrings(argvStrings);
  std::vector<char*> envp = cStrings(envStrings);

  int out[2] = {-1, -1}, err[2] = {-1, -1}, execError[2] = {-1, -1};
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(execError, O_CLOEXEC) != 0) {
    s.error = "pipe: " + std::string(strerror(errno));
    for (int fd : {out[0], out[1], err[0], err[1], execError[0], execError[1]})
      if (fd >= 0) close(fd);
    return p;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0)
    execChild(parent, argv.data(), envp.data(), options.workingDirectory.c_str(), out[1], err[1],
              execError[1], options.inheritFds);
  // Set here too: the parent may signal the group before the child got to run.
  if (pid > 0) setpgid(pid, pid);
  close(out[1]);
  close(err[1]);
  close(execError[1]);

  int childErrno = 0;
  ssize_t n;
  do {
    n = pid > 0 ? read(execError[0], &childErrno, sizeof childErrno) : -1;
  } while (n < 0 && errno == EINTR);
  close(execError[0]);
  if (pid < 0 || n == sizeof childErrno) {
    if (pid > 0) waitpid(pid, nullptr, 0);
    close(out[0]);
    close(err[0]);
    s.error = options.argv[0] + ": " + strerror(pid < 0 ? errno : childErrno);
    return p;
  }
  s.pid = pid;
  s.outFd = out[0];
  s.errFd = err[0];
  s.reader = std::thread(readOutput, &s);
  return p;
}

Process Process::spawn(std::vector<std::string> argv, EnvList env) {
  return spawn(SpawnOptions{std::move(argv), std::move(env), {}, {}});
}

Process::Process() = default;
Process::Process(Process&&) noexcept = default;

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    kill();
    state_ = std::move(other.state_);
  }
  return *this;
}

Process::~Process() { kill(); }

bool Process::started() const { return state_ && state_->pid > 0; }
pid_t Process::pid() const { return state_ ? state_->pid : -1; }

const std::string& Process::error() const {
  static const std::string none = "not started";
  return state_ ? state_->error : none;
}

bool Process::running() {
  if (!started() || state_->reaped) return false;
  int status = 0;
  if (waitpid(state_->pid, &status, WNOHANG) == state_->pid) {
    state_->reaped = true;
    state_->exitCode = exitCodeOf(status);
  }
  return !state_->reaped;
}

std::optional<int> Process::waitExit(std::chrono::milliseconds timeout) {
  if (!started()) return std::nullopt;
  if (!waitUntil([this] { return !running(); }, timeout)) return std::nullopt;
  // The reader may not have taken in the last writes yet: it has once both pipes are closed,
  // which is at once unless a descendant still holds them.
  std::unique_lock lock(state_->mutex);
  state_->changed.wait_for(lock, 1s, [this] { return state_->outClosed && state_->errClosed; });
  return state_->exitCode;
}

void Process::kill() {
  if (!started()) return;
  State& s = *state_;
  if (!s.reaped) {
    ::kill(-s.pid, SIGTERM);
    // WNOWAIT leaves the leader a zombie, so its pid, which names the group, cannot be reused
    // before the SIGKILL below sweeps up whatever of the group is left.
    (void)waitUntil(
        [&] {
          siginfo_t info{};
          return waitid(P_PID, static_cast<id_t>(s.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                 info.si_pid == s.pid;
        },
        3s);
    ::kill(-s.pid, SIGKILL);
    int status = 0;
    while (waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {
    }
    s.reaped = true;
    s.exitCode = exitCodeOf(status);
  }
  if (s.reader.joinable()) {
    s.stopReading = true;
    s.reader.join();
    close(s.outFd);
    close(s.errFd);
  }
}

bool Process::waitForLine(std::string_view line, std::chrono::milliseconds timeout) {
  if (!started()) return false;
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  auto seen = [&] { return std::find(s.outLines.begin(), s.outLines.end(), line) != s.outLines.end(); };
  s.changed.wait_for(lock, timeout, [&] { return seen() || s.outClosed; });
  return seen();
}

std::vector<std::string> Process::stdoutLines() const {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  return state_->outLines;
}

std::string Process::stderrText() const {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  return state_->errText;
}

// ---------------------------------------------------------------------------------------------
// RootImage

RootImage::RootImage(int width, int height, std::vector<Rgb> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

Rgb RootImage::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

std::optional<Point> RootImage::findMismatch(const Box& box, Rgb colour) const {
  for (int y = box.y; y < box.bottom(); ++y)
    for (int x = box.x; x < box.right(); ++x)
      if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixel(x, y) != colour) return Point{x, y};
  return std::nullopt;
}

bool RootImage::savePpm(const std::string& path) const {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  fprintf(f, "P6\n%d %d\n255\n", width_, height_);
  bool written = fwrite(pixels_.data(), sizeof(Rgb), pixels_.size(), f) == pixels_.size();
  return fclose(f) == 0 && written;
}

static_assert(sizeof(Rgb) == 3, "savePpm writes the pixel array as it is");

// ---------------------------------------------------------------------------------------------
// XSession

namespace {

// Windows come and go while the harness walks the tree; a BadWindow must not end the test
// process, as Xlib's default handler would. Every query checks its own status instead.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// An 8-bit channel from a TrueColor pixel, whatever the visual's mask.
uint8_t channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long max = mask >> shift;
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

std::string readTextProperty(Display* dpy, Window w, Atom property) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(dpy, w, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 8)
    text.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return text;
}

bool windowIsNamed(Display* dpy, Window w, std::string_view name) {
  if (readTextProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False)) == name) return true;
  if (readTextProperty(dpy, w, XA_WM_NAME) == name) return true;
  XClassHint cls{};
  if (!XGetClassHint(dpy, w, &cls)) return false;
  bool match = (cls.res_name && name == cls.res_name) || (cls.res_class && name == cls.res_class);
  XFree(cls.res_name);
  XFree(cls.res_class);
  return match;
}

void collectNamed(Display* dpy, Window w, std::string_view name, std::vector<WindowId>& found) {
  if (windowIsNamed(dpy, w, name)) found.push_back(w);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return;
  std::vector<Window> list(children, children + count);
  if (children) XFree(children);
  for (Window child : list) collectNamed(dpy, child, name, found);
}

bool hasProperty(Display* dpy, Window w, Atom property) {
  Atom type = None;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(dpy, w, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                     &data);
  if (data) XFree(data);
  return type != None;
}

// Display numbers from 90 up stay clear of desktops and of servers started by hand.
constexpr int kFirstDisplay = 90;
constexpr int kDisplaysToTry = 100;

bool displayInUse(int number) {
  const std::string n = std::to_string(number);
  return access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) == 0 ||
         access(("/tmp/.X" + n + "-lock").c_str(), F_OK) == 0;
}

// The line Xvfb writes to its -displayfd once it accepts connections; empty if it exits first.
std::string readReadyLine(int fd, Process& server) {
  std::string text;
  bool complete = false;
  (void)waitUntil([&] {
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
      char c;
      if (read(fd, &c, 1) != 1) return true;  // closed: Xvfb gave up
      if (c == '\n') return complete = true;
      text += c;
    }
    return !server.running();
  });
  return complete ? text : std::string();
}

}  // namespace

XSession::XSession(XSessionOptions options) : options_(std::move(options)) {
  XSetErrorHandler(ignoreXError);
  std::string pattern = (std::filesystem::temp_directory_path() / "orvex-e2e-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    error_ = "cannot create a scratch directory: " + std::string(strerror(errno));
    return;
  }
  scratchDir_ = pattern;
  for (const char* sub : {"config", "cache", "data", "runtime"})
    mkdir((scratchDir_ + "/" + sub).c_str(), 0700);
  if (!startServer()) return;
  if (options_.windowManager) startWindowManager();
}

XSession::~XSession() {
  if (dpy_) XCloseDisplay(dpy_);
  windowManager_.kill();
  server_.kill();
  if (!scratchDir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDir_, ignored);
  }
}

// Starts Xvfb on display `number`; false when it exits before it accepts connections, which is
// how it answers a number that another server holds. -noreset keeps the root background when
// the last client disconnects.
bool XSession::launchServer(int number) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> argv = {
      "Xvfb",
      ":" + std::to_string(number),
      "-displayfd",
      std::to_string(fds[1]),
      "-screen",
      "0",
      std::to_string(options_.width) + "x" + std::to_string(options_.height) + "x" + std::to_string(options_.depth),
      "-nolisten",
      "tcp",
      "-noreset"};
  argv.insert(argv.end(), options_.extraXvfbArgs.begin(), options_.extraXvfbArgs.end());
  server_ = Process::spawn({argv, {}, {}, {fds[1]}});
  close(fds[1]);
  const bool ready = server_.started() && readReadyLine(fds[0], server_) == std::to_string(number);
  close(fds[0]);
  return ready;
}

bool XSession::startServer() {
  // The socket and lock files only save a doomed start: two sessions racing for a number are
  // settled by Xvfb's own lock file, and the loser goes on to the next number.
  for (int number = kFirstDisplay; number < kFirstDisplay + kDisplaysToTry && displayNumber_ < 0;
       ++number) {
    if (displayInUse(number)) continue;
    if (launchServer(number)) {
      displayNumber_ = number;
    } else if (!server_.started()) {
      error_ = "cannot run Xvfb: " + server_.error();
      return false;
    } else if (!server_.waitExit()) {  // a loser closes the pipe first, then exits
      error_ = "Xvfb :" + std::to_string(number) + " did not get ready in time; its stderr:\n" +
               server_.stderrText();
      return false;
    }
  }
  if (displayNumber_ < 0) {
    error_ = "no display number from :" + std::to_string(kFirstDisplay) +
             " on could be had; the last Xvfb said:\n" + server_.stderrText();
    return false;
  }
  const std::string name = displayName();
  if (!waitUntil([&] { return (dpy_ = XOpenDisplay(name.c_str())) != nullptr || !server_.running(); }) ||
      !dpy_) {
    error_ = "cannot connect to Xvfb on " + name + "; its stderr:\n" + server_.stderrText();
    return false;
  }
  int eventBase, errorBase, major, minor;
  if (!XTestQueryExtension(dpy_, &eventBase, &errorBase, &major, &minor)) {
    error_ = "Xvfb on " + name + " has no XTEST extension";
    return false;
  }
  return true;
}

bool XSession::startWindowManager() {
  windowManager_ = spawn({"openbox", "--sm-disable"});
  if (!windowManager_.started()) {
    error_ = "cannot run openbox: " + windowManager_.error();
    return false;
  }
  // openbox owns WM_S0 and sets _NET_SUPPORTING_WM_CHECK early in its start-up, but a window
  // mapped before start-up ends may never be framed. Only a window it has framed proves it
  // ready: a probe, mapped again now and then in case a request fell into that gap.
  const int screen = DefaultScreen(dpy_);
  const Atom selection = XInternAtom(dpy_, ("WM_S" + std::to_string(screen)).c_str(), False);
  const Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
  const Window root = RootWindow(dpy_, screen);
  bool claimed = false, framed = false;
  (void)waitUntil([&] {
    claimed = XGetSelectionOwner(dpy_, selection) != None && hasProperty(dpy_, root, check);
    return claimed || !windowManager_.running();
  });
  if (claimed) {
    const Window probe = XCreateSimpleWindow(dpy_, root, 0, 0, 8, 8, 0, 0, 0);
    int round = 0;
    (void)waitUntil([&] {
      if (round++ % 5 == 0) XMapWindow(dpy_, probe);
      framed = isViewable(probe) && topLevelOf(probe) != probe;
      return framed || !windowManager_.running();
    });
    XDestroyWindow(dpy_, probe);
    sync();
  }
  if (!framed) {
    error_ = std::string(!windowManager_.running() ? "openbox exited"
                         : claimed                 ? "openbox framed no window in time"
                                                   : "openbox did not take the screen in time") +
             "; its stderr:\n" + windowManager_.stderrText();
    return false;
  }
  return true;
}

std::string XSession::displayName() const { return ":" + std::to_string(displayNumber_); }

EnvList XSession::env() const {
  return {
      {"DISPLAY", displayName()},
      {"HOME", scratchDir_},
      {"XDG_CONFIG_HOME", scratchDir_ + "/config"},
      {"XDG_CACHE_HOME", scratchDir_ + "/cache"},
      {"XDG_DATA_HOME", scratchDir_ + "/data"},
      {"XDG_RUNTIME_DIR", scratchDir_ + "/runtime"},
      {"XDG_SESSION_TYPE", "x11"},
      {"QT_QPA_PLATFORM", "xcb"},
      // No session bus: a program under test must not reach the desktop of whoever runs the tests.
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + scratchDir_ + "/no-bus"},
  };
}

Process XSession::spawn(std::vector<std::string> argv, EnvList extraEnv) {
  EnvList environment = env();
  for (auto& [name, value] : extraEnv) {
    auto same = std::find_if(environment.begin(), environment.end(), [&](const auto& kv) { return kv.first == name; });
    if (same != environment.end())
      same->second = std::move(value);
    else
      environment.emplace_back(std::move(name), std::move(value));
  }
  return Process::spawn({std::move(argv), std::move(environment), {}, {}});
}

Process XSession::startTestClient(std::vector<std::string> args) {
  args.insert(args.begin(), testClientBinary());
  Process client = spawn(std::move(args));
  if (client.waitForLine(scene::kReadyLine)) return client;
  ADD_FAILURE() << "orvex_test_client did not get ready on " << displayName() << ": "
                << (client.started() ? "no ready line" : client.error()) << "\nits stderr:\n"
                << client.stderrText();
  return Process();
}

void XSession::sync() const { XSync(dpy_, False); }

RootImage XSession::grabRoot() const {
  const int screen = DefaultScreen(dpy_);
  const int w = DisplayWidth(dpy_, screen), h = DisplayHeight(dpy_, screen);
  XImage* image = XGetImage(dpy_, RootWindow(dpy_, screen), 0, 0, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return {};
  const Visual* visual = DefaultVisual(dpy_, screen);
  std::vector<Rgb> pixels;
  pixels.reserve(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      pixels.push_back(
          {channel(p, visual->red_mask), channel(p, visual->green_mask), channel(p, visual->blue_mask)});
    }
  XDestroyImage(image);
  return RootImage(w, h, std::move(pixels));
}

void XSession::movePointer(Point to) {
  XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), to.x, to.y, CurrentTime);
  sync();
}

void XSession::movePointerBy(int dx, int dy) {
  XTestFakeRelativeMotionEvent(dpy_, dx, dy, CurrentTime);
  sync();
}

void XSession::press(Button button) {
  XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), True, CurrentTime);
  sync();
}

void XSession::release(Button button) {
  XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), False, CurrentTime);
  sync();
}

void XSession::click(Point at, Button button) {
  movePointer(at);
  press(button);
  release(button);
}

void XSession::drag(Point from, Point to, Button button, int steps) {
  steps = std::max(steps, 1);
  movePointer(from);
  press(button);
  for (int i = 1; i <= steps; ++i)
    movePointer({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  release(button);
}

Point XSession::pointerPosition() const {
  Window root, child;
  int rootX = 0, rootY = 0, winX, winY;
  unsigned mask;
  XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
  return {rootX, rootY};
}

std::optional<XSession::PointerLook> XSession::pointerLook() const {
  XFixesCursorImage* image = XFixesGetCursorImage(dpy_);
  if (!image) return std::nullopt;
  PointerLook shape{image->width, image->height, {image->xhot, image->yhot}};
  XFree(image);
  return shape;
}

void XSession::fakeKey(KeySymbol key, bool down) {
  const KeyCode code = XKeysymToKeycode(dpy_, key);
  if (code == 0) {
    ADD_FAILURE() << "no key on the keyboard map gives keysym " << XKeysymToString(key);
    return;
  }
  XTestFakeKeyEvent(dpy_, code, down ? True : False, CurrentTime);
  sync();
}

void XSession::keyDown(KeySymbol key) { fakeKey(key, true); }
void XSession::keyUp(KeySymbol key) { fakeKey(key, false); }

void XSession::tapKeys(std::initializer_list<KeySymbol> keys) {
  for (KeySymbol key : keys) keyDown(key);
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) keyUp(*it);
}

void XSession::typeText(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7e) {
      ADD_FAILURE() << "typeText types printable ASCII only, not code " << static_cast<int>(c);
      continue;
    }
    // Printable ASCII keysyms equal their character codes.
    const KeySymbol key = static_cast<unsigned char>(c);
    const KeyCode code = XKeysymToKeycode(dpy_, key);
    const bool shifted = code != 0 && XkbKeycodeToKeysym(dpy_, code, 0, 0) != key;
    if (shifted)
      tapKeys({XK_Shift_L, key});
    else
      tapKey(key);
  }
}

std::vector<WindowId> XSession::findWindows(std::string_view name) const {
  std::vector<WindowId> found;
  collectNamed(dpy_, DefaultRootWindow(dpy_), name, found);
  return found;
}

WindowId XSession::findViewableWindow(std::string_view name) const {
  const std::vector<WindowId> found = findWindows(name);
  for (auto it = found.rbegin(); it != found.rend(); ++it)
    if (isViewable(*it)) return *it;
  return 0;
}

WindowId XSession::waitForViewableWindow(std::string_view name,
                                         std::chrono::milliseconds timeout) const {
  WindowId window = 0;
  (void)waitUntil([&] { return (window = findViewableWindow(name)) != 0; }, timeout);
  return window;
}

WindowId XSession::waitForFullScreenWindow(std::string_view name,
                                           std::chrono::milliseconds timeout) const {
  const Box screen{0, 0, width(), height()};
  WindowId window = 0;
  (void)waitUntil(
      [&] {
        for (WindowId w : findWindows(name)) {
          std::optional<Box> box = rootBox(w);
          if (isViewable(w) && box && box->covers(screen)) {
            window = w;
            return true;
          }
        }
        return false;
      },
      timeout);
  return window;
}

bool XSession::isViewable(WindowId window) const {
  XWindowAttributes attributes;
  return XGetWindowAttributes(dpy_, window, &attributes) && attributes.map_state == IsViewable;
}

std::optional<Box> XSession::rootBox(WindowId window) const {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(dpy_, window, &attributes)) return std::nullopt;
  int x, y;
  Window child;
  if (!XTranslateCoordinates(dpy_, window, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child))
    return std::nullopt;
  return Box{x, y, attributes.width, attributes.height};
}

bool XSession::waitForFocusIn(WindowId window, std::chrono::milliseconds timeout) const {
  return waitUntil([&] {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    // From the focus up to the root: is `window` on the way?
    for (Window w = focus; w != 0 && w != PointerRoot;) {
      if (w == window) return true;
      Window root, parent, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(dpy_, w, &root, &parent, &children, &count)) return false;
      if (children) XFree(children);
      if (parent == root) return false;
      w = parent;
    }
    return false;
  }, timeout);
}

WindowId XSession::topLevelOf(WindowId window) const {
  const Window rootWindow = DefaultRootWindow(dpy_);
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy_, window, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == rootWindow || parent == None) return window;
    window = parent;
  }
}

}  // namespace orvex::e2e
