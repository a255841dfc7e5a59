// Whole-program figures on an X display: time from exec to the overlay painted, peak memory and
// CPU used while idle, for any command that puts a full-screen overlay up (ours or a peer's).
//
//   overlay_probe [--idle-seconds N] [--scene bare|busy] [--hover] -- command args...
//
// The probe covers the screen with a window of one known colour, samples a grid of root-window
// pixels before the launch and reports the first moment at least half of them changed (the
// overlay dims the whole screen). Peak memory is the sum of VmHWM over the launched process and
// its descendants; CPU is the scheduler's run time of their threads over the idle span. Then a
// drag of 200 pointer moves (XTest), and the CPU it cost; with --hover the same 200 moves
// without a button held (the overlay follows the pointer, framing what lies under it).
//
// Scenes: "bare" is the backdrop with one small window under the pointer; the drag starts on
// the backdrop. "busy" adds application-like windows with child windows (bars, text areas,
// scrollbars) over the screen, and the drag starts inside a small one of them after the pointer
// has rested there, so a tool that frames the window under the pointer shows it first.
// Prints one line: "painted_ms=<ms> peak_kib=<kib> idle_cpu_ms=<ms> drag_cpu_ms=<ms>".
#include <algorithm>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<unsigned long> sampleGrid(Display* d, Window root, int w, int h) {
  std::vector<unsigned long> px;
  for (int gy = 1; gy <= 7; ++gy)
    for (int gx = 1; gx <= 7; ++gx) {
      XImage* im = XGetImage(d, root, w * gx / 8, h * gy / 8, 1, 1, AllPlanes, ZPixmap);
      px.push_back(im ? XGetPixel(im, 0, 0) : 0);
      if (im) XDestroyImage(im);
    }
  return px;
}

std::vector<int> descendants(int pid) {
  std::vector<int> all{pid};
  for (size_t i = 0; i < all.size(); ++i) {
    std::ifstream children("/proc/" + std::to_string(all[i]) + "/task/" + std::to_string(all[i]) + "/children");
    int c;
    while (children >> c) all.push_back(c);
  }
  return all;
}

long statusKib(int pid, const char* key) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return 0;
}

// CPU time in ticks of the clock (10 ms here): the fallback when the scheduler's own count is
// not available.
double statCpuMs(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), {});
  const size_t close = s.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

// CPU time of a process's live threads to the nanosecond, from the scheduler's sum_exec_runtime
// (a drag costs some tens of milliseconds, a few ticks of the clock); the clock ticks when the
// kernel does not expose it.
double cpuMs(int pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return 0;
  double ms = 0;
  bool found = false;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream f(tasks + "/" + e->d_name + "/sched");
    std::string line;
    while (std::getline(f, line))
      if (line.rfind("se.sum_exec_runtime", 0) == 0) {
        ms += std::atof(line.c_str() + line.find(':') + 1);
        found = true;
        break;
      }
  }
  closedir(dir);
  return found ? ms : statCpuMs(pid);
}

constexpr unsigned long kTextArea = 0xf4f0e8;

// An override-redirect window of one colour (the server paints it; the probe never draws).
Window solidWindow(Display* d, Window parent, int x, int y, int w, int h, unsigned long colour) {
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = colour;
  const Window win = XCreateWindow(d, parent, x, y, static_cast<unsigned>(std::max(w, 1)), static_cast<unsigned>(std::max(h, 1)),
                                   0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
  XMapRaised(d, win);
  return win;
}

// An application-like window: a bar on top, a text area with a scrollbar, a status line; sizes
// in fractions of the screen so both screen sizes show the same layout.
void appWindow(Display* d, Window root, int x, int y, int w, int h, unsigned long body) {
  const Window top = solidWindow(d, root, x, y, w, h, body);
  const int bar = std::max(20, h / 14), scroll = std::max(12, w / 40);
  solidWindow(d, top, 0, 0, w, bar, 0x303840);
  solidWindow(d, top, 4, bar + 4, w - scroll - 12, h - 2 * bar - 8, kTextArea);
  solidWindow(d, top, w - scroll - 4, bar + 4, scroll, h - 2 * bar - 8, 0xa0a8b0);
  solidWindow(d, top, 0, h - bar, w, bar, 0x586470);
}

// Windows over most of the screen, and last (on top) the small one the drag starts in.
void busyDesktop(Display* d, Window root, int w, int h, int dragX, int dragY) {
  struct Place { double x, y, w, h; unsigned long colour; };
  const Place places[] = {{0.30, 0.06, 0.36, 0.42, 0x2060a0}, {0.60, 0.18, 0.34, 0.46, 0xd08030},
                          {0.04, 0.40, 0.32, 0.50, 0x208040}, {0.38, 0.52, 0.28, 0.40, 0x8030a0},
                          {0.70, 0.68, 0.27, 0.28, 0xa02030}, {0.02, 0.03, 0.22, 0.30, 0x606060}};
  for (const Place& p : places)
    appWindow(d, root, static_cast<int>(p.x * w), static_cast<int>(p.y * h), static_cast<int>(p.w * w),
              static_cast<int>(p.h * h), p.colour);
  appWindow(d, root, dragX - w / 32, dragY - h / 27, w / 8, h / 7, 0x40a0c0);
}

}  // namespace

int main(int argc, char** argv) {
  int idleSeconds = 5;
  bool busy = false;
  bool hover = false;
  int argi = 1;
  for (; argi < argc && std::strcmp(argv[argi], "--") != 0; ++argi) {
    if (!std::strcmp(argv[argi], "--idle-seconds") && argi + 1 < argc) idleSeconds = std::atoi(argv[++argi]);
    else if (!std::strcmp(argv[argi], "--scene") && argi + 1 < argc) busy = !std::strcmp(argv[++argi], "busy");
    else if (!std::strcmp(argv[argi], "--hover")) hover = true;
  }
  if (argi + 1 >= argc) {
    std::fprintf(stderr, "usage: overlay_probe [--idle-seconds N] [--scene bare|busy] [--hover] -- command args...\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 2;
  const Window root = DefaultRootWindow(d);
  const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
  // A full-screen backdrop of a known bright colour, so every sampled pixel changes when the
  // overlay dims the screen.
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = 0xc89664;
  const Window backdrop = XCreateWindow(d, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                                        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
  XMapWindow(d, backdrop);
  // A small window under the pointer: a tool that frames the window under the pointer shows
  // that one bright and dims the rest, so most samples still change.
  attrs.background_pixel = 0x64c896;
  const Window spot = XCreateWindow(d, root, w / 2 - 100, h / 2 - 100, 200, 200, 0, CopyFromParent, InputOutput,
                                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
  XMapRaised(d, spot);
  const int x0 = w / 8, y0 = h / 8, x1 = w * 7 / 8, y1 = h * 7 / 8;  // the drag
  XWarpPointer(d, 0, root, 0, 0, 0, 0, w / 2, h / 2);
  XSync(d, False);
  for (int i = 0; i < 2000 && sampleGrid(d, root, w, h).front() != 0xc89664; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (busy) {
    // The first sample is where the drag starts: inside the small window's text area.
    busyDesktop(d, root, w, h, x0, y0);
    XSync(d, False);
    for (int i = 0; i < 2000 && sampleGrid(d, root, w, h).front() != kTextArea; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto before = sampleGrid(d, root, w, h);

  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    execvp(argv[argi + 1], argv + argi + 1);
    _exit(127);
  }
  double paintedMs = -1;
  while (Clock::now() - start < std::chrono::seconds(10)) {
    const auto now = sampleGrid(d, root, w, h);
    int changed = 0;
    for (size_t i = 0; i < now.size(); ++i) changed += now[i] != before[i];
    if (changed * 2 >= static_cast<int>(now.size())) {
      paintedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The launched process, its descendants and, when asked, processes by name (flameshot's
  // daemon is not our child).
  auto processes = [pid] {
    std::vector<int> all = descendants(pid);
    if (const char* extra = std::getenv("PROBE_EXTRA_PROCESS")) {
      FILE* ps = popen((std::string("pgrep -x ") + extra).c_str(), "r");
      int p;
      while (ps && std::fscanf(ps, "%d", &p) == 1)
        if (std::find(all.begin(), all.end(), p) == all.end()) all.push_back(p);
      if (ps) pclose(ps);
    }
    return all;
  };
  auto cpuAll = [&] {
    double ms = 0;
    for (int p : processes()) ms += cpuMs(p);
    return ms;
  };
  // Let start-up settle, then measure the idle span.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double cpuBefore = cpuAll();
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  const double cpuAfter = cpuAll();
  long peak = 0;
  for (int p : processes()) peak += statusKib(p, "VmHWM:");

  // A drag of 200 pointer moves across the screen, 5 ms apart (a 200 Hz mouse), as XTest input.
  // On the busy desktop the pointer first rests on the small window where the drag starts.
  if (busy) {
    XTestFakeMotionEvent(d, -1, x0, y0, 0);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  const double dragBefore = cpuAll();
  XTestFakeMotionEvent(d, -1, x0, y0, 0);
  if (!hover) XTestFakeButtonEvent(d, 1, True, 0);
  XFlush(d);
  for (int i = 1; i <= 200; ++i) {
    XTestFakeMotionEvent(d, -1, x0 + (x1 - x0) * i / 200, y0 + (y1 - y0) * i / 200, 0);
    XFlush(d);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!hover) XTestFakeButtonEvent(d, 1, False, 0);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double dragCpu = cpuAll() - dragBefore;
  kill(-pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  std::printf("painted_ms=%.1f peak_kib=%ld idle_cpu_ms=%.1f drag_cpu_ms=%.1f\n", paintedMs, peak,
              cpuAfter - cpuBefore, dragCpu);
  XCloseDisplay(d);
  return paintedMs < 0 ? 1 : 0;
}
