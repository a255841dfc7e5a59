/*
 * Collects facts about each top-level window from Win32 and DWM, then turns them into the
 * stage-pixel list used for auto-framing. enumerateWindows runs record on each window EnumWindows
 * visits, front first. record stops early for hidden, cloaked or own windows, since listedWindows
 * drops exactly those. listedWindows works only on the records, choosing frame bounds or the
 * window rectangle and translating both that rectangle and the children into stage pixels.
 */
#include "platform/win32/window_list.h"

#include <windows.h>
#include <dwmapi.h>

#include "platform/win32/wide_text.h"

namespace {

// Right and bottom are exclusive, so {10, 10, 10, 20} is zero pixels wide and gives false.
bool hasPixels(const Rect& r) { return r.right > r.left && r.bottom > r.top; }

Rect fromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

bool cloaked(HWND window) {
  DWORD value = 0;
  // A failed query counts as not cloaked, so the window stays in the list.
  return SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &value, sizeof value)) && value != 0;
}

std::optional<Rect> frameBounds(HWND window) {
  RECT r{};
  if (FAILED(DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r))) return std::nullopt;
  return fromRECT(r);
}

std::string title(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return "";
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int read = GetWindowTextW(window, text.data(), length + 1);
  // The title may shrink between the two calls, so the string is cut to what GetWindowTextW
  // actually copied, and to empty on failure.
  text.resize(static_cast<size_t>(read > 0 ? read : 0));
  return narrow(text);
}

std::string className(HWND window) {
  wchar_t name[260] = {};  // the longest class name Windows registers is 256 characters
  const int read = GetClassNameW(window, name, 260);
  return read > 0 ? narrow(std::wstring_view(name, static_cast<size_t>(read))) : std::string();
}

// EnumChildWindows goes down the whole tree; a child's own children are not framing targets.
std::vector<Rect> directChildren(HWND parent) {
  struct Walk {
    HWND parent;
    std::vector<Rect> rects;
  } walk{parent, {}};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* w = reinterpret_cast<Walk*>(data);
        RECT r{};
        // EnumChildWindows recurses, so the GA_PARENT check keeps direct children only; a child
        // whose GetWindowRect fails is skipped.
        if (GetAncestor(child, GA_PARENT) == w->parent && GetWindowRect(child, &r)) w->rects.push_back(fromRECT(r));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return std::move(walk.rects);
}

WindowRecord record(HWND window) {
  WindowRecord r;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  r.ours = process == GetCurrentProcessId();
  r.visible = IsWindowVisible(window);
  RECT rect{};
  if (GetWindowRect(window, &rect)) r.windowRect = fromRECT(rect);
  if (r.ours || !r.visible) return r;
  r.cloaked = cloaked(window);
  if (r.cloaked) return r;
  r.minimised = IsIconic(window);
  r.frameBounds = frameBounds(window);
  r.title = title(window);
  r.className = className(window);
  r.children = directChildren(window);
  return r;
}

}  // namespace

std::vector<PlatformWindow> listedWindows(const std::vector<WindowRecord>& records, const VirtualScreen& screen) {
  std::vector<PlatformWindow> windows;
  for (const WindowRecord& r : records) {
    if (!r.visible || r.cloaked || r.ours) continue;
    PlatformWindow w;
    w.title = r.title;
    w.className = r.className;
    const bool framed = r.frameBounds && hasPixels(*r.frameBounds);
    // Frame bounds of {0, 0, 0, 0} fail hasPixels, so the GetWindowRect rectangle is used instead.
    w.rect = stageRect(screen, framed ? *r.frameBounds : r.windowRect);
    w.minimised = r.minimised;
    for (const Rect& child : r.children) w.children.push_back(stageRect(screen, child));
    windows.push_back(std::move(w));
  }
  return windows;
}

std::vector<WindowRecord> enumerateWindows() {
  std::vector<WindowRecord> records;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        // Returning TRUE keeps EnumWindows going, so every window is recorded, in Z order.
        reinterpret_cast<std::vector<WindowRecord>*>(data)->push_back(record(window));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&records));
  return records;
}
