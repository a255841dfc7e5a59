#include "platform/x11/window_list.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/x11/window_geometry.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int ignoreError(Display*, XErrorEvent*) { return 0; }

// Xlib's default handler ends the process on the BadWindow of a window that closed between two
// requests. Errors of requests made before are still the old handler's; those made while the
// trap is set are dropped, as each call's own result already says it failed.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* d) : dpy_(d) {
    XSync(dpy_, False);
    old_ = XSetErrorHandler(ignoreError);
  }
  ~ErrorTrap() {
    XSync(dpy_, False);
    XSetErrorHandler(old_);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  Display* dpy_;
  XErrorHandler old_;
};

enum AtomIndex {
  kNetWmName, kUtf8String, kWmState, kNetWmState, kNetWmStateHidden, kNetWmWindowType,
  kNetWmWindowTypeDesktop, kNetWmPid, kGtkFrameExtents, kNetClientList, kAtomCount
};
const char* const kAtomNames[kAtomCount] = {
    "_NET_WM_NAME", "UTF8_STRING", "WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_PID", "_GTK_FRAME_EXTENTS", "_NET_CLIENT_LIST"};

class Lister {
 public:
  Lister(Display* d, const OwnWindows& own) : dpy_(d), root_(DefaultRootWindow(d)), own_(own) {
    XInternAtoms(dpy_, const_cast<char**>(kAtomNames), kAtomCount, False, atoms_);
    const auto clients = longs(root_, atoms_[kNetClientList], XA_WINDOW);
    clientList_.assign(clients.begin(), clients.end());
    std::sort(clientList_.begin(), clientList_.end());
  }

  std::vector<PlatformWindow> list() {
    std::vector<Window> tops = children(root_);  // bottom of the stack first
    std::vector<PlatformWindow> out;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
      if (auto w = describe(*it); w && clipToScreen(*w)) out.push_back(std::move(*w));
    return out;
  }

 private:
  std::optional<PlatformWindow> describe(Window top) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, top, &a) || isOwnId(top)) return std::nullopt;
    PlatformWindow pw;
    pw.rect = {a.x, a.y, a.x + a.width + 2 * a.border_width, a.y + a.height + 2 * a.border_width};
    pw.visible = a.map_state == IsViewable && a.c_class != InputOnly;
    const Window client = findClient(top);
    if (!client && !pw.visible) return pw;
    const Window named = client ? client : top;
    if (isOwnId(named) || (own_.pid != 0 && pidOf(named) == own_.pid)) return std::nullopt;
    if (isDesktop(top) || (named != top && isDesktop(named))) return std::nullopt;
    pw.title = title(named);
    pw.className = className(named);
    pw.minimised = isMinimised(named);
    const std::vector<long> extents = longs(named, atoms_[kGtkFrameExtents], XA_CARDINAL);
    pw.rect = withoutFrameExtents(pw.rect, extents);
    if (!pw.visible) return pw;
    if (named == top) {
      pw.children = childRects(top, {a.x + a.border_width, a.y + a.border_width});
      return pw;
    }
    XWindowAttributes ca;
    int x = 0, y = 0;
    Window unused;
    if (!XGetWindowAttributes(dpy_, named, &ca) || !XTranslateCoordinates(dpy_, named, root_, 0, 0, &x, &y, &unused))
      return pw;
    pw.children = childRects(named, {x, y});
    const int b = ca.border_width;
    pw.children.push_back(withoutFrameExtents({x - b, y - b, x + ca.width + b, y + ca.height + b}, extents));
    return pw;
  }

  // Keeps what of the window and its children is on screen; false when nothing of the window is.
  bool clipToScreen(PlatformWindow& w) const {
    const int width = DisplayWidth(dpy_, DefaultScreen(dpy_)), height = DisplayHeight(dpy_, DefaultScreen(dpy_));
    const std::optional<Rect> rect = onScreenPart(w.rect, width, height);
    if (!rect) return false;
    w.rect = *rect;
    std::vector<Rect> children;
    for (const Rect& c : w.children)
      if (const std::optional<Rect> part = onScreenPart(c, width, height)) children.push_back(*part);
    w.children = std::move(children);
    return true;
  }

  // The rects of `parent`'s children, front to back; `origin` is the root position of the
  // parent's inside (past its border), to which the children's positions are relative.
  std::vector<Rect> childRects(Window parent, Point origin) {
    std::vector<Window> kids = children(parent);
    std::vector<Rect> rects;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      Window root;
      int x, y;
      unsigned w, h, border, depth;
      if (!XGetGeometry(dpy_, *it, &root, &x, &y, &w, &h, &border, &depth)) continue;
      const int outerW = static_cast<int>(w + 2 * border), outerH = static_cast<int>(h + 2 * border);
      rects.push_back({origin.x + x, origin.y + y, origin.x + x + outerW, origin.y + y + outerH});
    }
    return rects;
  }

  // The application window inside a top-level: the top-level itself when it is a managed client,
  // else the first managed window below it, nearest levels first. 0 when there is none, which is
  // the case for every window when no window manager runs.
  Window findClient(Window top) {
    if (isClient(top)) return top;
    std::vector<Window> level{top};
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
      std::vector<Window> next;
      for (Window w : level)
        for (Window c : children(w)) {
          if (isClient(c)) return c;
          next.push_back(c);
        }
      level = std::move(next);
    }
    return 0;
  }

  // A window manager that keeps _NET_CLIENT_LIST names its clients in one read; others mark
  // each client with WM_STATE.
  bool isClient(Window w) {
    if (!clientList_.empty()) return std::binary_search(clientList_.begin(), clientList_.end(), w);
    return !longs(w, atoms_[kWmState], atoms_[kWmState]).empty();
  }

  bool isOwnId(Window w) const {
    return std::find(own_.windows.begin(), own_.windows.end(), w) != own_.windows.end();
  }

  long pidOf(Window w) {
    const auto pid = longs(w, atoms_[kNetWmPid], XA_CARDINAL);
    return pid.empty() ? 0 : pid[0];
  }

  bool isDesktop(Window w) {
    const auto types = longs(w, atoms_[kNetWmWindowType], XA_ATOM);
    return std::find(types.begin(), types.end(), static_cast<long>(atoms_[kNetWmWindowTypeDesktop])) != types.end();
  }

  bool isMinimised(Window w) {
    const auto wmState = longs(w, atoms_[kWmState], atoms_[kWmState]);
    if (!wmState.empty() && wmState[0] == IconicState) return true;
    const auto states = longs(w, atoms_[kNetWmState], XA_ATOM);
    return std::find(states.begin(), states.end(), static_cast<long>(atoms_[kNetWmStateHidden])) != states.end();
  }

  std::string title(Window w) {
    std::string name = string(w, atoms_[kNetWmName], atoms_[kUtf8String]);
    if (!name.empty()) return name;
    XTextProperty prop{};
    if (!XGetWMName(dpy_, w, &prop)) return "";
    char** list = nullptr;
    int count = 0;
    if (prop.value && Xutf8TextPropertyToTextList(dpy_, &prop, &list, &count) >= Success && count > 0 && list)
      name = list[0];
    if (list) XFreeStringList(list);
    if (prop.value) XFree(prop.value);
    return name;
  }

  std::string className(Window w) {
    XClassHint hint{};
    if (!XGetClassHint(dpy_, w, &hint)) return "";
    std::string name = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return name;
  }

  // Stacking order: bottom first. Empty for a window that is gone.
  std::vector<Window> children(Window w) {
    Window root, parent, *kids = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy_, w, &root, &parent, &kids, &count)) return {};
    std::vector<Window> out(kids, kids + count);
    if (kids) XFree(kids);
    return out;
  }

  // A property of the given type and format as raw items (longs for format 32, bytes for 8),
  // handed to use and then freed. Nothing when it is missing or of another type or format.
  template <typename Use>
  void withProperty(Window w, Atom property, Atom type, int wantFormat, Use use) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, w, property, 0, 4096, False, type, &actualType, &format, &count, &after, &data) !=
        Success)
      return;
    if (data && actualType == type && format == wantFormat) use(data, count);
    if (data) XFree(data);
  }

  // A format-32 property of the given type; Xlib hands its items over as longs.
  std::vector<long> longs(Window w, Atom property, Atom type) {
    std::vector<long> out;
    withProperty(w, property, type, 32, [&out](unsigned char* data, unsigned long count) {
      const long* items = reinterpret_cast<const long*>(data);
      out.assign(items, items + count);
    });
    return out;
  }

  std::string string(Window w, Atom property, Atom type) {
    std::string out;
    withProperty(w, property, type, 8, [&out](unsigned char* data, unsigned long count) {
      out.assign(reinterpret_cast<const char*>(data), count);
    });
    return out;
  }

  Display* dpy_;
  Window root_;
  const OwnWindows& own_;
  Atom atoms_[kAtomCount] = {};
  std::vector<Window> clientList_;  // sorted
};

}  // namespace

std::vector<PlatformWindow> listTopLevelWindows(_XDisplay* display, const OwnWindows& own) {
  if (!display) return {};
  ErrorTrap trap(display);
  return Lister(display, own).list();
}
