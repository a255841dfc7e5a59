// orvex_scene.exe: the Windows scene of the end-to-end tests. Shows the windows of test_scene.h
// (the X11 client's layout) as borderless Win32 windows of solid colour, prints the ready line
// once every one is painted, then stays up until it is ended.
//
// Popup windows have no frame, so they stand exactly where they ask; none is activated, so the
// program under test keeps the keyboard.
#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "test_scene.h"

namespace {

using namespace orvex::e2e;
using namespace orvex::e2e::scene;

constexpr const wchar_t* kSceneClass = L"ORVEX.TestScene";

LRESULT CALLBACK sceneProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  if (message == WM_ERASEBKGND) {
    const auto* s = reinterpret_cast<const SceneWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    RECT r;
    GetClientRect(window, &r);
    HBRUSH brush = CreateSolidBrush(RGB(s->colour.r, s->colour.g, s->colour.b));
    FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
    DeleteObject(brush);
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring wide(const char* ascii) {
  std::wstring out;
  while (*ascii) out += static_cast<wchar_t>(*ascii++);
  return out;
}

HWND show(const SceneWindow& s, HWND parent) {
  const DWORD style = (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE;
  return CreateWindowExW(0, kSceneClass, wide(s.name).c_str(), style, s.box.x, s.box.y, s.box.w, s.box.h, parent,
                         nullptr, GetModuleHandleW(nullptr), const_cast<SceneWindow*>(&s));
}

}  // namespace

int main() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = sceneProcedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kSceneClass;
  if (!RegisterClassExW(&wc)) return 1;
  const HWND red = show(kRed, nullptr);
  const HWND yellow = show(kYellow, nullptr);
  if (!red || !yellow || !show(kGreen, red) || !show(kBlue, red)) return 1;
  for (HWND w : {red, yellow}) {
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(w, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  std::printf("%s\n", kReadyLine);
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
