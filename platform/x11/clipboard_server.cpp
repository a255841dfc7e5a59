#include "platform/x11/clipboard_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
// A requestor that stops fetching the pieces of a transfer is given up after this long.
constexpr auto kStalledTransfer = std::chrono::seconds(15);

int ignoreError(Display*, XErrorEvent*) { return 0; }
int connectionGone(Display*) { _exit(0); }

void tellParent(int& fd, char what) {
  if (fd < 0) return;
  while (write(fd, &what, 1) < 0 && errno == EINTR) {}
  close(fd);
  fd = -1;
}

struct Transfer {
  Atom type;
  const std::vector<uint8_t>* bytes;
  size_t sent = 0;
  Clock::time_point lastStep;
};

class Server {
 public:
  Server(Display* dpy, std::vector<ClipboardFormat> formats) : dpy_(dpy), formats_(std::move(formats)) {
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
    for (const ClipboardFormat& f : formats_) formatAtoms_.push_back(atom(f.mimeType.c_str()));
    bytes_.resize(formats_.size());
    made_.resize(formats_.size(), false);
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

  // Makes every format's bytes now, so the first paste does not wait for them, then asks a
  // clipboard manager, if one runs, to keep a copy.
  void prepare() {
    for (size_t i = 0; i < formats_.size(); ++i) bytesOf(i);
    if (XGetSelectionOwner(dpy_, manager_) == None) return;
    std::vector<Atom> saved = formatAtoms_;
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

  const std::vector<uint8_t>& bytesOf(size_t i) {
    if (!made_[i]) {
      bytes_[i] = formats_[i].make();
      made_[i] = true;
    }
    return bytes_[i];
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
      list.insert(list.end(), formatAtoms_.begin(), formatAtoms_.end());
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
      const std::vector<uint8_t>& bytes = bytesOf(i);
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
  std::vector<ClipboardFormat> formats_;
  std::vector<Atom> formatAtoms_;
  std::vector<std::vector<uint8_t>> bytes_;
  std::vector<bool> made_;
  Window window_ = None;
  Time time_ = CurrentTime;
  size_t piece_ = 4096;
  Atom clipboard_, manager_, targets_, timestamp_, multiple_, atomPair_, incr_, saveTargets_, saveProperty_;
  std::map<std::pair<Window, Atom>, Transfer> transfers_;
  bool lost_ = false;
  bool saved_ = false;
};

}  // namespace

int serveClipboard(std::vector<ClipboardFormat> formats, int readyFd) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    tellParent(readyFd, 'F');
    return 1;
  }
  Server server(dpy, std::move(formats));
  if (!server.takeClipboard()) {
    tellParent(readyFd, 'F');
    XCloseDisplay(dpy);
    return 1;
  }
  tellParent(readyFd, 'R');
  server.prepare();
  server.run();
  XCloseDisplay(dpy);
  return 0;
}

ClipboardServer startClipboardServer(std::vector<ClipboardFormat> formats) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) {
    close(ready[0]);
    close(ready[1]);
    return {};
  }
  if (pid == 0) {
    // The child: a session of its own (the terminal's hang-up does not end the copy), no
    // descriptor of the parent's but the pipe (a shell reading the program's output sees its end
    // when the program ends), and the process's X handlers replaced by ones that end it quietly.
    setsid();
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    const int fd = dup2(ready[1], 3) == 3 ? 3 : -1;
    close_range(4, ~0U, 0);
    const int null = open("/dev/null", O_RDWR);
    for (int i = 0; i < 3; ++i) dup2(null, i);
    if (null > 2) close(null);
    XSetErrorHandler(ignoreError);
    XSetIOErrorHandler(connectionGone);
    _exit(serveClipboard(std::move(formats), fd));
  }
  close(ready[1]);
  return {pid, ready[0]};
}
