// The text tool's box. The EDIT control stands in a small frame window of our own, a child of
// the capture window: the EDIT reports its changes to its parent, and so they reach the box
// without the capture window's procedure knowing of it.
#include <windows.h>

#include <utility>

#include "platform/win32/services.h"
#include "platform/win32/wide_text.h"
#include "ui/text_style.h"

namespace {

constexpr const wchar_t* kFrameClass = L"ORVEX.TextBox";
constexpr int kEditId = 1;
constexpr WPARAM kCtrlA = 0x01;  // the character Ctrl+A types
constexpr int kPointsPerInch = 72;

bool registerFrameClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, kFrameClass, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.lpszClassName = kFrameClass;
  return RegisterClassExW(&wc) != 0;
}

// The program's texts break lines with "\n"; an EDIT control shows a line break only for "\r\n".
std::wstring editText(const std::string& text) {
  const std::wstring wide = widen(text);
  std::wstring out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] == L'\n' && (i == 0 || wide[i - 1] != L'\r')) out += L'\r';
    out += wide[i];
  }
  return out;
}

std::string programText(const std::wstring& wide) {
  std::wstring out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i)
    if (!(wide[i] == L'\r' && i + 1 < wide.size() && wide[i + 1] == L'\n')) out += wide[i];
  return narrow(out);
}

// The box writes in the program's own text face and size.
HFONT boxFont(HWND parent) {
  const TextStyle style;
  HDC dc = GetDC(parent);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(parent, dc);
  return CreateFontW(-MulDiv(style.size, dpi, kPointsPerInch), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, widen(style.face).c_str());
}

// A handler may destroy the box it was raised by: it runs from a copy.
void raise(const std::function<void()>& handler) {
  if (!handler) return;
  const std::function<void()> copy = handler;
  copy();
}

}  // namespace

struct Win32TextBox::State {
  static LRESULT CALLBACK frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK editProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void destroy();

  Win32TextBox* self = nullptr;
  HWND parent = nullptr;
  HWND frame = nullptr;
  HWND edit = nullptr;
  WNDPROC editDefault = nullptr;
  HFONT font = nullptr;
  bool shown = false;
  bool quiet = false;  // the program itself is setting the text: no change to report
};

Win32TextBox::Win32TextBox() : state_(std::make_unique<State>()) { state_->self = this; }

Win32TextBox::~Win32TextBox() { state_->destroy(); }

// The keyboard goes back to the capture window first: a window destroyed with the focus leaves
// the focus nowhere.
void Win32TextBox::State::destroy() {
  const HWND focus = GetFocus();
  if (frame && (focus == edit || focus == frame) && IsWindow(parent)) SetFocus(parent);
  if (frame) DestroyWindow(std::exchange(frame, nullptr));
  edit = nullptr;
  if (font) DeleteObject(std::exchange(font, nullptr));
  shown = false;
}

void Win32TextBox::create(HWND parent, int width, int height, const std::string& text) {
  State& s = *state_;
  s.destroy();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerFrameClass(instance, &State::frameProcedure)) return;
  s.parent = parent;
  s.quiet = true;
  s.frame = CreateWindowExW(0, kFrameClass, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, width, height, parent, nullptr,
                            instance, &s);
  if (s.frame)
    s.edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", editText(text).c_str(),
                             WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 0, width,
                             height, s.frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), instance, nullptr);
  if (s.edit) {
    s.editDefault = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(s.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&State::editProcedure)));
    s.font = boxFont(parent);
    SendMessageW(s.edit, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
  }
  s.quiet = false;
}

void Win32TextBox::place(bool shown, int x, int y) {
  State& s = *state_;
  if (!s.frame) return;
  s.shown = shown;
  if (shown) {
    SetWindowPos(s.frame, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Asked again where it already is, the focus would not move, but stay clear of it anyway.
    if (GetFocus() != s.edit) SetFocus(s.edit);
    return;
  }
  // Hiding the window with the focus hands it to that window's parent, the hidden frame.
  const HWND focus = GetFocus();
  const bool hadKeyboard = focus == s.edit || focus == s.frame;
  ShowWindow(s.frame, SW_HIDE);
  if (hadKeyboard) SetFocus(s.parent);
}

bool Win32TextBox::shown() const { return state_->shown; }

std::string Win32TextBox::text() const {
  const HWND edit = state_->edit;
  if (!edit) return {};
  const int length = GetWindowTextLengthW(edit);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
  wide.resize(static_cast<size_t>(GetWindowTextW(edit, wide.data(), length + 1)));
  return programText(wide);
}

HWND Win32TextBox::window() const { return state_->edit; }

LRESULT CALLBACK Win32TextBox::State::frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* s = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!s) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE && reinterpret_cast<HWND>(lParam) == s->edit && !s->quiet)
        raise(s->self->changed);
      return 0;
    case WM_SETFOCUS:
      if (s->edit) SetFocus(s->edit);
      return 0;
    // The capture window went, and its children with it.
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      if (s->frame == window) {
        s->frame = s->edit = nullptr;
        s->shown = false;
      }
      break;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Esc belongs to the program, never to the control (which would beep, or close a dialog).
LRESULT CALLBACK Win32TextBox::State::editProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<State*>(GetWindowLongPtrW(GetParent(window), GWLP_USERDATA));
  if (!s) return CallWindowProcW(reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC)), window, message,
                                 wParam, lParam);
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
    raise(s->self->escaped);
    return 0;
  }
  if (message == WM_CHAR && wParam == VK_ESCAPE) return 0;
  // A multi-line EDIT selects nothing on Ctrl+A by itself.
  if (message == WM_CHAR && wParam == kCtrlA) {
    SendMessageW(window, EM_SETSEL, 0, -1);
    return 0;
  }
  return CallWindowProcW(s->editDefault, window, message, wParam, lParam);
}
