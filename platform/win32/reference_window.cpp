// The pinned picture's window. It paints straight from the picture's rows where they lie (a crop
// from the rows of the screen it was cut from), so pinning makes no copy of the picture.
#include <windows.h>

#include <cstring>
#include <utility>

#include "platform/win32/services.h"
#include "platform/win32/shadow_window.h"

namespace {

constexpr const wchar_t* kReferenceClass = L"ORVEX.Reference";
constexpr uint32_t kShadowColour = 0;  // black
constexpr int kShadowSize = 2;

// The picture's rows as GDI reads them: a header as wide as the rows' own picture (so the
// stride is theirs), as tall as the picture shown, and the first stored row of the part shown.
struct DibRows {
  std::vector<uint8_t> info;  // BITMAPINFOHEADER, then the colour table of an 8-bit picture
  const uint8_t* first = nullptr;
  int column = 0;  // where the shown picture starts in those rows
  int width = 0;
  int height = 0;
};

DibRows dibRows(const PictureBytes& picture) {
  const std::optional<BmpInfo> own = readBmpInfo(picture);
  if (!own) return {};
  const PictureCrop* crop = picture.cropOrigin();
  const PictureBytes& rows = crop ? crop->source : picture;
  const BmpInfo& stored = crop ? crop->sourceInfo : *own;
  const int x = crop ? crop->x : 0, y = crop ? crop->y : 0;
  const size_t table = stored.pixelOffset - kBmpHeaderSize;
  DibRows out{std::vector<uint8_t>(sizeof(BITMAPINFOHEADER) + table), nullptr, x, own->width, own->height};
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = stored.width;
  // Bottom-up rows start with the shown part's lowest row, top-down ones with its top row.
  header.biHeight = stored.bottomUp ? own->height : -own->height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(stored.bitCount);
  header.biCompression = BI_RGB;
  std::memcpy(out.info.data(), &header, sizeof header);
  if (table > 0) std::memcpy(out.info.data() + sizeof header, rows.data() + kBmpHeaderSize, table);
  out.first = rows.data() + stored.rowOffset(stored.bottomUp ? y + own->height - 1 : y);
  return out;
}

bool registerReferenceClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, kReferenceClass, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  // A resource number, whichever character width the headers were set for.
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kReferenceClass;
  return RegisterClassExW(&wc) != 0;
}

// A handler may close or even destroy the window object it was raised by: it runs from a copy.
void raise(const std::function<void()>& handler) {
  if (!handler) return;
  const std::function<void()> copy = handler;
  copy();
}

}  // namespace

struct Win32ReferenceWindow::State {
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void paint(HWND window);

  Win32ReferenceWindow* self = nullptr;
  HWND window = nullptr;
  PictureBytes picture;  // holds the rows painted
  DibRows rows;
  ShadowWindow shadow{kShadowColour, kShadowSize};
};

Win32ReferenceWindow::Win32ReferenceWindow() : state_(std::make_unique<State>()) { state_->self = this; }

Win32ReferenceWindow::~Win32ReferenceWindow() { close(); }

// Made hidden at its place and size, its shadow made beside it, then shown: the shadow follows
// the window's first show.
bool Win32ReferenceWindow::open(int x, int y, const PictureBytes& picture) {
  close();
  State& s = *state_;
  s.rows = dibRows(picture);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!s.rows.first || !registerReferenceClass(instance, &State::procedure)) return false;
  s.picture = picture;
  s.window = CreateWindowExW(WS_EX_TOOLWINDOW, kReferenceClass, L"ORVEX", WS_POPUP, x, y, s.rows.width,
                             s.rows.height, nullptr, nullptr, instance, &s);
  if (!s.window) {
    close();
    return false;
  }
  s.shadow.create();  // without one the window works all the same
  ShowWindow(s.window, SW_SHOW);
  SetForegroundWindow(s.window);
  UpdateWindow(s.window);
  return true;
}

void Win32ReferenceWindow::close() {
  State& s = *state_;
  s.shadow.destroy();
  if (s.window) DestroyWindow(std::exchange(s.window, nullptr));
  s.rows = {};
  s.picture = {};
}

bool Win32ReferenceWindow::isOpen() const { return state_->window != nullptr; }

HWND Win32ReferenceWindow::window() const { return state_->window; }

HWND Win32ReferenceWindow::shadow() const { return state_->shadow.window(); }

LRESULT CALLBACK Win32ReferenceWindow::State::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return state ? state->handle(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32ReferenceWindow::State::handle(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: paint(w); return 0;
    case WM_ERASEBKGND: return 1;  // the picture covers the whole window
    // A press anywhere is a press on a title bar: the system moves the window.
    case WM_LBUTTONDOWN:
      ReleaseCapture();
      SendMessageW(w, WM_NCLBUTTONDOWN, HTCAPTION, static_cast<LPARAM>(GetMessagePos()));
      return 0;
    case WM_RBUTTONDOWN: raise(self->rightPressed); return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) raise(self->closeRequested);
      return 0;
    // The window closes only through the program, which ends with it.
    case WM_CLOSE: raise(self->closeRequested); return 0;
    case WM_WINDOWPOSCHANGED: shadow.follow(w); break;
    case WM_NCDESTROY:
      SetWindowLongPtrW(w, GWLP_USERDATA, 0);
      if (window == w) window = nullptr;
      shadow.destroy();
      break;
    default: break;
  }
  return DefWindowProcW(w, message, wParam, lParam);
}

void Win32ReferenceWindow::State::paint(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  if (dc && rows.first)
    SetDIBitsToDevice(dc, 0, 0, rows.width, rows.height, rows.column, 0, 0, rows.height, rows.first,
                      reinterpret_cast<const BITMAPINFO*>(rows.info.data()), DIB_RGB_COLORS);
  EndPaint(w, &ps);
}
