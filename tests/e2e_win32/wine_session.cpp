#include "wine_session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace orvex::e2e {

namespace {


constexpr const char* kWine = "/usr/lib/wine/wine64";
constexpr const char* kWineServer = "/usr/lib/wine/wineserver";
// Making a prefix runs every setup program of Wine once: far longer than anything else here.
constexpr std::chrono::milliseconds kPrefixDeadline{180000};

}  // namespace

std::string windowsBuildDir() {
  const char* chosen = std::getenv("ORVEX_WINDOWS_BUILD");
  return chosen && *chosen ? chosen : ORVEX_WINDOWS_BUILD;
}
std::string windowsOrvex() { return windowsBuildDir() + "/orvex.exe"; }
std::string windowsScene() { return windowsBuildDir() + "/tests/e2e_win32/orvex_scene.exe"; }

WineSession::WineSession(XSession& x, std::string prefix) : x_(x), prefix_(std::move(prefix)) {
  std::filesystem::create_directories(prefix_ + "/home");
  (void)makePrefix();
}

// The server stays while any program of the prefix runs, and a little after: it is ended with
// everything Wine started for the session, so that the next session's desktop and clipboard
// belong to its own X server.
WineSession::~WineSession() {
  Process stop = x_.spawn({kWineServer, "-k"}, env());
  (void)stop.waitExit();
}

// The prefix is made as the Windows build's tests make theirs (the program's own faces stand
// for the CJK faces there too); concurrent runs wait for the one that makes it.
bool WineSession::makePrefix() {
  Process prepare = Process::spawn({{ORVEX_WINE_RUN, prefix_, "prepare"}, env(), {}, {}});
  const std::optional<int> prepared = prepare.waitExit(kPrefixDeadline);
  if (prepared != 0) {
    error_ = "the prefix was not made: " + prepare.stderrText();
    return false;
  }
  const int lock = ::open((prefix_ + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
    error_ = "cannot lock " + prefix_ + ".lock";
    if (lock >= 0) ::close(lock);
    return false;
  }
  if (!wineManagesWindows())
    runToTheEnd({kWine, "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "N", "/f"},
                "reg add");
  ::close(lock);
  return error_.empty();
}

// Wine, not the X window manager, places, stacks and focuses the windows, as Windows itself does:
// the window the program activates has the keyboard at once (a window manager need not give it
// to a window without a taskbar entry), and the system's move runs in the program's own loop,
// from the press on (a window manager's move starts wherever the pointer is when it gets to it).
bool WineSession::wineManagesWindows() const {
  std::ifstream user(prefix_ + "/user.reg");
  const std::string text((std::istreambuf_iterator<char>(user)), std::istreambuf_iterator<char>());
  return text.find("\"Managed\"=\"N\"") != std::string::npos;
}

// The registry is on disk once the server has ended.
void WineSession::runToTheEnd(std::vector<std::string> argv, const std::string& what) {
  Process step = x_.spawn(std::move(argv), env());
  Process settle = step.waitExit(kPrefixDeadline) ? x_.spawn({kWineServer, "-w"}, env()) : Process();
  if (!settle.started() || settle.waitExit(kPrefixDeadline) != 0) error_ = what + " failed: " + step.stderrText();
}

EnvList WineSession::env() const {
  return {{"WINEPREFIX", prefix_},
          {"WINEDEBUG", "-all"},
          // No offer to install Mono or Gecko, no menu entries written for the desktop.
          {"WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d"},
          {"HOME", prefix_ + "/home"}};
}

Process WineSession::spawn(const std::string& exe, std::vector<std::string> args) {
  args.insert(args.begin(), {kWine, exe});
  return x_.spawn(std::move(args), env());
}

std::string WineSession::windowsPath(const std::string& path) {
  std::string out = "Z:" + path;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

}  // namespace orvex::e2e
