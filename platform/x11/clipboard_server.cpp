#include "platform/x11/clipboard_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// A requestor that stops fetching the pieces of a transfer is given up after this long.
constexpr auto kStalledTransfer = std::chrono::seconds(15);
// The server's end of the hand-over: the first descriptor after the standard three.
constexpr int kServerSocket = 3;
// Bounds on what the hand-over may announce, so that garbage cannot make the server allocate
// without end: more than a few formats, long names or pictures larger than the largest BMP
// (32768 x 32768 at 32 bits) are refused.
constexpr uint32_t kMaxFormats = 64;
constexpr uint32_t kMaxTypeLength = 256;
constexpr uint64_t kMaxFormatBytes = uint64_t{1} << 32;

int ignoreError(Display*, XErrorEvent*) { return 0; }
int connectionGone(Display*) { _exit(0); }

bool readAll(int fd, void* into, size_t n) {
  auto* p = static_cast<uint8_t*>(into);
  while (n > 0) {
    const ssize_t got = read(fd, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

// MSG_NOSIGNAL: a server that has gone is a failed send, not a SIGPIPE for the whole program.
bool sendAll(int fd, const void* from, size_t n) {
  const auto* p = static_cast<const uint8_t*>(from);
  while (n > 0) {
    const ssize_t sent = send(fd, p, n, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    p += sent;
    n -= static_cast<size_t>(sent);
  }
  return true;
}

void answerProgram(int fd, char what) {
  while (write(fd, &what, 1) < 0 && errno == EINTR) {}
}

std::optional<std::vector<std::string>> receiveTypes(int fd) {
  uint32_t count = 0;
  if (!readAll(fd, &count, sizeof count) || count == 0 || count > kMaxFormats) return std::nullopt;
  std::vector<std::string> types(count);
  for (std::string& type : types) {
    uint32_t length = 0;
    if (!readAll(fd, &length, sizeof length) || length == 0 || length > kMaxTypeLength) return std::nullopt;
    type.resize(length);
    if (!readAll(fd, type.data(), length)) return std::nullopt;
  }
  return types;
}

struct Transfer {
  Atom type;
  const std::vector<uint8_t>* bytes;
  size_t sent = 0;
  Clock::time_point lastStep;
};

class Server {
 public:
  Server(Display* dpy, std::vector<std::string> types) : dpy_(dpy), types_(std::move(types)) {
    auto atom = [dpy](const char* name) { return XInternAtom(dpy, name, False); };
    clipboard_ = atom("CLIPBOARD");
    manager_ = atom("CLIPBOARD_MANAGER");
    targets_ = atom("TARGETS");
    timestamp_ = atom("TIMESTAMP");
    multiple_ = atom("MULTIPLE");
    atomPair_ = atom("ATOM_PAIR");
    incr_ = atom("INCR");
    saveTargets_ = atom("SAVE_TARGETS");
    saveProperty_ = atom("_ORVEX_SAVE_TARGETS");
    for (const std::string& type : types_) formatAtoms_.push_back(atom(type.c_str()));
    bytes_.resize(types_.size());
    // Xlib allows larger requests through BIG-REQUESTS, but receivers expect pieces of the
    // classic size.
    piece_ = static_cast<size_t>(std::max(XMaxRequestSize(dpy) * 4 - 256, 4096L));
    window_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy, window_, PropertyChangeMask);
  }

  bool takeClipboard() {
    time_ = serverTime();
    XSetSelectionOwner(dpy_, clipboard_, window_, time_);
    return XGetSelectionOwner(dpy_, clipboard_) == window_;
  }

  // Each format's bytes, in order, as the program sends them. A format cut short (the program
  // ended in the middle) stays empty and is not offered. False when nothing at all arrived.
  bool receive(int fd) {
    for (std::vector<uint8_t>& bytes : bytes_) {
      uint64_t size = 0;
      if (!readAll(fd, &size, sizeof size) || size > kMaxFormatBytes) break;
      bytes.resize(size);
      if (!readAll(fd, bytes.data(), bytes.size())) {
        std::vector<uint8_t>().swap(bytes);
        break;
      }
    }
    return std::any_of(bytes_.begin(), bytes_.end(), [](const auto& b) { return !b.empty(); });
  }

  // Asks a clipboard manager, if one runs, to keep a copy.
  void askManagerToSave() {
    if (XGetSelectionOwner(dpy_, manager_) == None) return;
    const std::vector<Atom> saved = offeredAtoms();
    XChangeProperty(dpy_, window_, saveProperty_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(saved.data()), static_cast<int>(saved.size()));
    XConvertSelection(dpy_, manager_, saveTargets_, saveProperty_, window_, time_);
    XFlush(dpy_);
  }

  void run() {
    const int fd = ConnectionNumber(dpy_);
    while (!(lost_ || saved_) || !transfers_.empty()) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        handle(e);
      }
      dropStalled();
      if ((lost_ || saved_) && transfers_.empty()) break;
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 1000);
    }
  }

 private:
  // A timestamp from the server: the time of a zero-length change to our own window's property.
  Time serverTime() {
    const Atom stamp = XInternAtom(dpy_, "_ORVEX_TIME", False);
    XChangeProperty(dpy_, window_, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent e;
    XWindowEvent(dpy_, window_, PropertyChangeMask, &e);
    return e.xproperty.time;
  }

  std::vector<Atom> offeredAtoms() const {
    std::vector<Atom> offered;
    for (size_t i = 0; i < formatAtoms_.size(); ++i)
      if (!bytes_[i].empty()) offered.push_back(formatAtoms_[i]);
    return offered;
  }

  void handle(XEvent& e) {
    switch (e.type) {
      case SelectionRequest:
        answer(e.xselectionrequest);
        break;
      case SelectionClear:
        if (e.xselectionclear.selection == clipboard_) lost_ = true;
        break;
      case SelectionNotify:
        // The manager's answer: a property means it holds a copy now.
        if (e.xselection.selection == manager_ && e.xselection.property != None) saved_ = true;
        break;
      case PropertyNotify:
        if (e.xproperty.state == PropertyDelete) step(e.xproperty.window, e.xproperty.atom);
        break;
      case DestroyNotify:
        for (auto it = transfers_.begin(); it != transfers_.end();)
          it = it->first.first == e.xdestroywindow.window ? transfers_.erase(it) : std::next(it);
        break;
      default:
        break;
    }
  }

  void answer(const XSelectionRequestEvent& r) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = dpy_;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    // Clients of old conventions name no property: the target's name serves.
    const Atom property = r.property == None ? r.target : r.property;
    const bool ours = r.selection == clipboard_ && !lost_ && (r.time == CurrentTime || r.time >= time_);
    bool done = false;
    if (ours && r.target == multiple_) done = convertMultiple(r.requestor, property);
    else if (ours) done = convert(r.requestor, r.target, property);
    reply.xselection.property = done ? property : None;
    XSendEvent(dpy_, r.requestor, False, NoEventMask, &reply);
    XFlush(dpy_);
  }

  // The pairs of (target, property) in the requestor's property; a pair that fails gets None.
  bool convertMultiple(Window requestor, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, requestor, property, 0, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success || !data || format != 32) {
      if (data) XFree(data);
      return false;
    }
    auto* pairs = reinterpret_cast<Atom*>(data);  // format 32 arrives as longs
    for (unsigned long i = 0; i + 1 < count; i += 2)
      if (!convert(requestor, pairs[i], pairs[i + 1])) pairs[i + 1] = None;
    XChangeProperty(dpy_, requestor, property, atomPair_, 32, PropModeReplace, data, static_cast<int>(count));
    XFree(data);
    return true;
  }

  bool convert(Window requestor, Atom target, Atom property) {
    if (target == targets_) {
      std::vector<Atom> list{targets_, timestamp_, multiple_};
      const std::vector<Atom> offered = offeredAtoms();
      list.insert(list.end(), offered.begin(), offered.end());
      XChangeProperty(dpy_, requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
      return true;
    }
    if (target == timestamp_) {
      const long t = static_cast<long>(time_);
      XChangeProperty(dpy_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&t), 1);
      return true;
    }
    for (size_t i = 0; i < formatAtoms_.size(); ++i) {
      if (formatAtoms_[i] != target) continue;
      const std::vector<uint8_t>& bytes = bytes_[i];
      if (bytes.empty()) return false;
      if (bytes.size() <= piece_) {
        XChangeProperty(dpy_, requestor, property, target, 8, PropModeReplace, bytes.data(), static_cast<int>(bytes.size()));
        return true;
      }
      // Too large for one request: the requestor deletes the property for each next piece.
      XSelectInput(dpy_, requestor, PropertyChangeMask | StructureNotifyMask);
      const long size = static_cast<long>(bytes.size());
      XChangeProperty(dpy_, requestor, property, incr_, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
      transfers_[{requestor, property}] = Transfer{target, &bytes, 0, Clock::now()};
      return true;
    }
    return false;
  }

  // The requestor took a piece (or the INCR announcement): the next one, and a last empty one.
  void step(Window requestor, Atom property) {
    const auto it = transfers_.find({requestor, property});
    if (it == transfers_.end()) return;
    Transfer& t = it->second;
    const size_t n = std::min(piece_, t.bytes->size() - t.sent);
    XChangeProperty(dpy_, requestor, property, t.type, 8, PropModeReplace, t.bytes->data() + t.sent, static_cast<int>(n));
    t.sent += n;
    t.lastStep = Clock::now();
    if (n == 0) {
      transfers_.erase(it);
      bool other = false;
      for (const auto& [key, rest] : transfers_) other = other || key.first == requestor;
      if (!other) XSelectInput(dpy_, requestor, NoEventMask);
    }
    XFlush(dpy_);
  }

  void dropStalled() {
    const auto now = Clock::now();
    for (auto it = transfers_.begin(); it != transfers_.end();)
      it = now - it->second.lastStep > kStalledTransfer ? transfers_.erase(it) : std::next(it);
  }

  Display* dpy_;
  std::vector<std::string> types_;
  std::vector<Atom> formatAtoms_;
  std::vector<std::vector<uint8_t>> bytes_;  // by format; empty until received, or cut short
  Window window_ = None;
  Time time_ = CurrentTime;
  size_t piece_ = 4096;
  Atom clipboard_, manager_, targets_, timestamp_, multiple_, atomPair_, incr_, saveTargets_, saveProperty_;
  std::map<std::pair<Window, Atom>, Transfer> transfers_;
  bool lost_ = false;
  bool saved_ = false;
};

// The serving process's whole life. Its standard descriptors lead nowhere and it has a session
// of its own; the program's signal handlers and X handlers are not here, so the ones it needs are
// set first.
int serve(int fd) {
  signal(SIGHUP, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  XSetErrorHandler(ignoreError);
  XSetIOErrorHandler(connectionGone);
  std::optional<std::vector<std::string>> types = receiveTypes(fd);
  Display* dpy = types ? XOpenDisplay(nullptr) : nullptr;
  if (!dpy) {
    answerProgram(fd, kServerGaveUp);
    return 1;
  }
  Server server(dpy, std::move(*types));
  if (!server.takeClipboard()) {
    answerProgram(fd, kServerGaveUp);
    XCloseDisplay(dpy);
    return 1;
  }
  answerProgram(fd, kServerOwnsClipboard);
  const bool received = server.receive(fd);
  close(fd);
  if (!received) {
    XCloseDisplay(dpy);
    return 1;
  }
  server.askManagerToSave();
  server.run();
  XCloseDisplay(dpy);
  return 0;
}

}  // namespace

std::optional<int> serveClipboardIfAsked(int argc, char** argv) {
  if (argc != 2 || std::string_view(argv[1]) != kServeClipboardArgument) return std::nullopt;
  // Typed by a user, the argument finds no hand-over here.
  struct stat st {};
  if (fstat(kServerSocket, &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
  return serve(kServerSocket);
}

pid_t startClipboardServer(const std::string& program, int serverEnd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, serverEnd, kServerSocket);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, kServerSocket + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Nothing of the program's signal state carries over: no blocked signal, no ignored one.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // The binary's own name for a process list to show, rather than /proc/self/exe.
  char* resolved = realpath(program.c_str(), nullptr);
  std::string name = resolved ? resolved : program;
  free(resolved);
  std::string argument = kServeClipboardArgument;
  char* argv[] = {name.data(), argument.data(), nullptr};
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

bool sendClipboardTypes(int socket, const std::vector<std::string>& mimeTypes) {
  const auto count = static_cast<uint32_t>(mimeTypes.size());
  bool sent = sendAll(socket, &count, sizeof count);
  for (const std::string& type : mimeTypes) {
    const auto length = static_cast<uint32_t>(type.size());
    sent = sent && sendAll(socket, &length, sizeof length) && sendAll(socket, type.data(), length);
  }
  return sent;
}

bool sendClipboardBytes(int socket, const std::vector<uint8_t>& bytes) {
  const uint64_t size = bytes.size();
  return sendAll(socket, &size, sizeof size) && sendAll(socket, bytes.data(), bytes.size());
}
