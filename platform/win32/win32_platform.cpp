#include "platform/win32/win32_platform.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/capture_window.h"
#include "platform/win32/resources.h"
#include "platform/win32/screen_capture.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_list.h"
#include "ui/image_codecs.h"
#include "ui/sprite_stage.h"
#include "ui/timer.h"

namespace {

constexpr UINT kPresentMessage = WM_APP + 1;      // paint what the stage marked dirty
constexpr UINT kTextEscapedMessage = WM_APP + 2;  // Esc in the text box, handled outside the box
constexpr UINT_PTR kClockIdBase = 1000;           // a clock's SetTimer id is this + its interval
constexpr WPARAM kAnyButton = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_XBUTTON2;

int keyState(WPARAM wParam) {
  return (wParam & MK_CONTROL ? kKeyCtrl : 0) | (wParam & MK_SHIFT ? kKeyShift : 0) |
         (GetKeyState(VK_MENU) < 0 ? kKeyAlt : 0);
}

PointerButton buttonOf(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return PointerButton::Left;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return PointerButton::Right;
    default: return PointerButton::Other;
  }
}

bool isPress(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
         message == WM_XBUTTONDOWN;
}

LPCWSTR stockCursor(int code) {
  switch (code) {
    case kPointerCross: return IDC_CROSS;
    case kPointerTextBeam: return IDC_IBEAM;
    case kPointerWait: return IDC_WAIT;
    case kPointerHelp: return IDC_HELP;
    case kPointerBusy: return IDC_APPSTARTING;
    case kPointerNotAllowed: return IDC_NO;
    case kPointerMove: return IDC_SIZEALL;
    case kPointerSizeBDiag: return IDC_SIZENESW;
    case kPointerSizeVertical: return IDC_SIZENS;
    case kPointerSizeFDiag: return IDC_SIZENWSE;
    case kPointerSizeHorizontal: return IDC_SIZEWE;
    case kPointerUpArrow: return IDC_UPARROW;
    case kPointerHand: return IDC_HAND;
    default: return IDC_ARROW;
  }
}

UINT iconStyle(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return MB_ICONINFORMATION;
    case MessageIcon::Warning: return MB_ICONWARNING;
    case MessageIcon::Critical: return MB_ICONERROR;
    default: return 0;
  }
}

// A cursor from straight ARGB pixels: a 32-bit colour bitmap whose alpha Windows uses as it is,
// beside an all-zero mask that it then ignores. nullptr on failure.
HCURSOR cursorFromPixels(const DecodedPicture& picture, Point hotSpot) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = picture.width;
  header.bV5Height = -picture.height;  // top-down, as the decoded rows
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00ff0000;
  header.bV5GreenMask = 0x0000ff00;
  header.bV5BlueMask = 0x000000ff;
  header.bV5AlphaMask = 0xff000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour =
      CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour || !bits) return nullptr;
  std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof(uint32_t));
  const std::vector<uint8_t> zeros(static_cast<size_t>((picture.width + 15) / 16 * 2) * picture.height, 0);
  HBITMAP mask = CreateBitmap(picture.width, picture.height, 1, 1, zeros.data());
  ICONINFO info{};
  info.fIcon = FALSE;
  info.xHotspot = static_cast<DWORD>(hotSpot.x);
  info.yHotspot = static_cast<DWORD>(hotSpot.y);
  info.hbmMask = mask;
  info.hbmColor = colour;
  HCURSOR cursor = mask ? reinterpret_cast<HCURSOR>(CreateIconIndirect(&info)) : nullptr;
  if (mask) DeleteObject(mask);
  DeleteObject(colour);
  return cursor;
}

// Device-pixel boxes to invalidate. Every rectangle costs a copy of its own, so many boxes (a
// drag's thin bands and frame lines) go as their bounding box: the pixels between them are
// unchanged and cheap to copy again.
std::vector<PixelBox> paintBoxes(const std::vector<PixelBox>& boxes) {
  constexpr size_t kMostRectangles = 6;
  if (boxes.size() <= kMostRectangles) return boxes;
  PixelBox all;
  for (const PixelBox& b : boxes) all = unite(all, b);
  return {all};
}

}  // namespace

VirtualScreen readVirtualScreen() {
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// ---- the window ----

Win32Platform::Win32Platform(HINSTANCE instance, const VirtualScreen& screen) : instance_(instance), screen_(screen) {
  const std::wstring name = widen(kCaptureWindowTitle);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance_;
  windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(kProgramIconResource));
  windowClass.hCursor = nullptr;  // WM_SETCURSOR sets the shape the program chose
  windowClass.lpszClassName = name.c_str();
  RegisterClassExW(&windowClass);
  cursor_ = LoadCursorW(nullptr, IDC_ARROW);
  POINT at{};
  if (GetCursorPos(&at)) pointer_ = stagePoint(screen_, {at.x, at.y});
  // WS_CLIPCHILDREN: the stage's paints must not draw over the text box, a child window.
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, name.c_str(), name.c_str(), WS_POPUP | WS_CLIPCHILDREN,
                            screen_.left, screen_.top, screen_.width, screen_.height, nullptr, nullptr, instance_, this);
  readClientSize();
  makeFrame(clientWidth_, clientHeight_);
}

Win32Platform::~Win32Platform() {
  releaseConfinement();
  textBox_.reset();
  reference_.reset();
  if (window_) DestroyWindow(window_);
  freeFrame();
  for (HCURSOR c : pictureCursors_) DestroyCursor(c);
  UnregisterClassW(widen(kCaptureWindowTitle).c_str(), instance_);
}

LRESULT CALLBACK Win32Platform::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self || (self->window_ && self->window_ != window)) return DefWindowProcW(window, message, wParam, lParam);
  if (!self->window_) self->window_ = window;
  return self->handle(window, message, wParam, lParam);
}

LRESULT Win32Platform::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return 1;  // the frame covers every pixel
    case kPresentMessage: present(); return 0;
    case WM_TIMER:
      if (wParam > kClockIdBase) beat(static_cast<int>(wParam - kClockIdBase));
      return 0;
    case WM_MOUSEMOVE: pointerMoved(wParam, lParam); return 0;
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_XBUTTONDOWN: case WM_XBUTTONUP:
      pointerButton(message, wParam, lParam);
      return message == WM_XBUTTONDOWN || message == WM_XBUTTONUP ? TRUE : 0;
    case WM_MOUSEWHEEL: wheelTurned(wParam); return 0;
    case WM_KEYDOWN: keyPressed(wParam); return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) != HTCLIENT) break;
      SetCursor(cursor_);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) break;
      activated();
      if (textBoxPlacedShown_ && textBox_) return 0;  // activated() gave the box the keyboard
      break;
    case kTextEscapedMessage: textBoxEscape(); return 0;
    case WM_CLOSE: closeCaptureWindow(); return 0;  // Alt+F4 ends the program as Esc does
    case WM_DESTROY: releaseConfinement(); return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);  // window_ is gone once the window is closed
}

void Win32Platform::readClientSize() {
  RECT client{};
  if (!window_ || !GetClientRect(window_, &client)) return;
  clientWidth_ = client.right - client.left;
  clientHeight_ = client.bottom - client.top;
}

void Win32Platform::makeFrame(int width, int height) {
  freeFrame();
  if (width < 1 || height < 1) return;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = -height;  // top-down, as the stage composes
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  frame_.dc = CreateCompatibleDC(screen);
  frame_.bitmap = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!frame_.dc || !frame_.bitmap || !bits) return freeFrame();
  frame_.old = SelectObject(frame_.dc, frame_.bitmap);
  frame_.pixels = static_cast<uint32_t*>(bits);
  frame_.width = width;
  frame_.height = height;
}

void Win32Platform::freeFrame() {
  if (stage_ && frame_.pixels) stage_->detachFrame();
  if (frame_.old) SelectObject(frame_.dc, frame_.old);
  if (frame_.bitmap) DeleteObject(frame_.bitmap);
  if (frame_.dc) DeleteDC(frame_.dc);
  frame_ = {};
}

void Win32Platform::attachCaptureStage(SpriteStage& stage) {
  stage_ = &stage;
  stage_->onDirty = [this] {
    if (batching_ > 0) {
      dirtyInBatch_ = true;
      return;
    }
    schedulePresent();
  };
}

PictureBytes Win32Platform::captureScreen() { return std::exchange(screenPicture_, PictureBytes()); }

void Win32Platform::moveCaptureWindow(int x, int y, int width, int height) {
  if (!window_) return;
  const Point at = screenPoint(screen_, {x, y});
  SetWindowPos(window_, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE);
  windowOrigin_ = {x, y};
  readClientSize();
  if (frame_.width == clientWidth_ && frame_.height == clientHeight_) return;
  // New frame memory holds nothing yet: the stage composes all of it, and all of it is copied.
  makeFrame(clientWidth_, clientHeight_);
  InvalidateRect(window_, nullptr, FALSE);
}

void Win32Platform::showCaptureWindow() {
  if (!window_) return;
  ShowWindow(window_, SW_SHOW);
  // A process started from a shortcut's hotkey may take the foreground; the keyboard comes with it.
  SetForegroundWindow(window_);
}

void Win32Platform::hideCaptureWindow() {
  if (window_) ShowWindow(window_, SW_HIDE);
}

void Win32Platform::closeCaptureWindow() {
  if (windowDestroyed_) return;
  windowDestroyed_ = true;
  if (captureWindowWillBeDestroyed) captureWindowWillBeDestroyed();
  releaseConfinement();
  textBox_.reset();
  if (stage_) {
    stage_->onDirty = nullptr;
    stage_->detachFrame();  // the frame memory goes with the window
  }
  stage_ = nullptr;
  HWND window = std::exchange(window_, nullptr);
  if (window) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);  // its last messages are no longer ours
    DestroyWindow(window);
  }
  freeFrame();
  endWhenDone();
}

// ---- painting ----

void Win32Platform::schedulePresent() {
  if (presentPending_ || !window_) return;
  presentPending_ = true;
  PostMessageW(window_, kPresentMessage, 0, 0);
}

void Win32Platform::endBatch() {
  if (batching_ > 0 && --batching_ > 0) return;
  // What a tick changed is painted at once: the tick already woke the process, and a message of
  // its own would wake it a second time. A tick that set everything back paints nothing.
  if (std::exchange(dirtyInBatch_, false)) present();
}

void Win32Platform::present() {
  presentPending_ = false;
  if (!window_ || !stage_ || !IsWindowVisible(window_)) return;
  const std::vector<PixelBox>& dirty = stage_->dirtyBoxes();
  if (dirty.empty()) return;
  for (const PixelBox& b : paintBoxes(dirty)) {
    const RECT r{b.x, b.y, b.right(), b.bottom()};
    InvalidateRect(window_, &r, FALSE);
  }
  UpdateWindow(window_);
}

// The frame keeps every pixel between paints: the stage composes only what changed, and an
// exposure (a menu or dialog closing over the window) is copied from the frame as it is.
void Win32Platform::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  const bool drawn = dc && stage_ && frame_.pixels && frame_.width >= stage_->width() &&
                     frame_.height >= stage_->height();
  if (drawn) {
    GdiFlush();  // GDI is done with the DIB before the stage writes it
    stage_->attachFrame(frame_.pixels, frame_.width);
    stage_->paintDirty();
    const RECT& r = ps.rcPaint;
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, frame_.dc, r.left, r.top, SRCCOPY);
  }
  EndPaint(window_, &ps);
  if (!drawn || std::exchange(framePresented_, true)) return;
  GdiFlush();
  if (auto firstPainted = std::exchange(captureWindowFirstPainted, nullptr)) firstPainted();
}

// Painted now: the message loop, which would otherwise do it, is busy until the slow work the
// caller is about to start is done.
void Win32Platform::showStageNow() {
  present();
  GdiFlush();
}

// ---- timers ----

void Win32Platform::runClock(int interval, Clock& clock) {
  if (clock.running || !window_) return;
  clock.running = SetTimer(window_, kClockIdBase + static_cast<UINT_PTR>(interval), static_cast<UINT>(interval),
                           nullptr) != 0;
}

void Win32Platform::startTimer(Timer& timer, int intervalMs) {
  stopTimer(timer);
  Clock& clock = clocks_[intervalMs];
  clock.members.push_back(&timer);
  intervals_[&timer] = intervalMs;
  // A clock already running keeps its phase: the new timer ticks at its next beat.
  runClock(intervalMs, clock);
}

void Win32Platform::beat(int interval) {
  // Nothing ticks before the first frame is on screen: a tick's work would only hold it back.
  if (!framePresented_) return;
  // A handler may start, stop or re-period any timer: each one that is still on this clock and
  // awake when its turn comes ticks.
  const std::vector<Timer*> due = clocks_[interval].members;
  beginBatch();
  for (Timer* timer : due) {
    const auto it = intervals_.find(timer);
    if (it != intervals_.end() && it->second == interval && !dozing_.count(timer)) timer->tick();
  }
  endBatch();
}

void Win32Platform::stopIfAllDozing(int interval, Clock& clock) {
  for (Timer* timer : clock.members)
    if (!dozing_.count(timer)) return;
  if (clock.running && window_) KillTimer(window_, kClockIdBase + static_cast<UINT_PTR>(interval));
  clock.running = false;
}

void Win32Platform::stopTimer(Timer& timer) {
  dozing_.erase(&timer);
  const auto it = intervals_.find(&timer);
  if (it == intervals_.end()) return;
  const int interval = it->second;
  Clock& clock = clocks_[interval];
  std::erase(clock.members, &timer);
  intervals_.erase(it);
  stopIfAllDozing(interval, clock);
}

void Win32Platform::dozeTimer(Timer& timer) {
  const auto it = intervals_.find(&timer);
  if (it == intervals_.end()) return;
  dozing_.insert(&timer);
  stopIfAllDozing(it->second, clocks_[it->second]);
}

void Win32Platform::wakeTimer(Timer& timer) {
  if (!dozing_.erase(&timer)) return;
  const int interval = intervals_[&timer];
  runClock(interval, clocks_[interval]);
}

void Win32Platform::noteInput() {
  while (!dozing_.empty()) wakeTimer(**dozing_.begin());
}

// ---- input ----

Point Win32Platform::stagePointOf(LPARAM clientPosition) const {
  return {GET_X_LPARAM(clientPosition) + windowOrigin_.x, GET_Y_LPARAM(clientPosition) + windowOrigin_.y};
}

void Win32Platform::pointerMoved(WPARAM, LPARAM lParam) {
  pointer_ = stagePointOf(lParam);
  noteInput();
  if (stage_) stage_->pointerMoved(pointer_.x, pointer_.y);
  noteInput();
}

// The window keeps the pointer while a button is down, so a drag that leaves the screen's edge
// still ends here.
void Win32Platform::pointerButton(UINT message, WPARAM wParam, LPARAM lParam) {
  pointer_ = stagePointOf(lParam);
  noteInput();
  if (isPress(message)) {
    SetCapture(window_);
    if (stage_) stage_->pointerPressed(buttonOf(message), pointer_.x, pointer_.y, keyState(wParam));
  } else {
    if (!(wParam & kAnyButton) && GetCapture() == window_) ReleaseCapture();
    if (stage_) stage_->pointerReleased(buttonOf(message), pointer_.x, pointer_.y, keyState(wParam));
  }
  noteInput();
}

void Win32Platform::wheelTurned(WPARAM wParam) {
  noteInput();
  if (stage_) stage_->wheelTurned(GET_WHEEL_DELTA_WPARAM(wParam), keyState(GET_KEYSTATE_WPARAM(wParam)));
  noteInput();
}

void Win32Platform::keyPressed(WPARAM key) {
  noteInput();
  if (key == VK_ESCAPE) closeCaptureWindow();
  noteInput();
}

void Win32Platform::activated() {
  if (!std::exchange(activatedOnce_, true) && captureWindowActivated) captureWindowActivated();
  // Typing goes on in the box where it was when the window comes back from a dialog or a menu.
  if (textBoxPlacedShown_ && textBox_) textBox_->place(true, textBoxClientPlace_.x, textBoxClientPlace_.y);
}

// ---- pointer ----

void Win32Platform::confinePointer(std::optional<Rect> area) {
  const std::optional<Rect> clip = area && window_ ? cursorClip(screen_, *area) : std::nullopt;
  if (!clip) return releaseConfinement();
  const RECT r{clip->left, clip->top, clip->right, clip->bottom};
  if (ClipCursor(&r)) confinement_ = r;
  else releaseConfinement();
}

void Win32Platform::releaseConfinement() {
  if (std::exchange(confinement_, std::nullopt)) ClipCursor(nullptr);
}

// A menu grabs the pointer for itself, and what confined the pointer before is not given back in
// every case: Wine confines the pointer to a full-screen foreground window on its own, and after a
// menu it leaves that confinement's window in place without its grab, where it swallows every
// pointer event. Setting a confinement anew, ours or a one-pixel one at the pointer that is let
// go at once, puts the pointer back in order; on Windows the pointer does not move.
void Win32Platform::reclaimPointer() {
  if (confinement_) {
    ClipCursor(&*confinement_);
    return;
  }
  POINT at{};
  if (!GetCursorPos(&at)) return;
  const RECT here{at.x, at.y, at.x + 1, at.y + 1};
  ClipCursor(&here);
  ClipCursor(nullptr);
}

void Win32Platform::setPointerShape(int code) {
  if (code == pointerShape_) return;  // the selection sets it on every tick
  pointerShape_ = code;
  const size_t picture = static_cast<size_t>(code - kFirstPicturePointer);
  if (code >= kFirstPicturePointer && picture < pictureCursors_.size()) cursor_ = pictureCursors_[picture];
  else cursor_ = LoadCursorW(nullptr, stockCursor(code));
  // The window covers the screen: the pointer is over it, or held by it.
  if (window_ && IsWindowVisible(window_)) SetCursor(cursor_);
}

int Win32Platform::definePointerShape(const PictureBytes& picture, Point hotSpot) {
  const DecodedPicture decoded = decodePicture(picture);
  if (decoded.empty() || hotSpot.x < 0 || hotSpot.y < 0 || hotSpot.x >= decoded.width || hotSpot.y >= decoded.height)
    return kPointerDefault;
  HCURSOR cursor = cursorFromPixels(decoded, hotSpot);
  if (!cursor) return kPointerDefault;
  pictureCursors_.push_back(cursor);
  return kFirstPicturePointer + static_cast<int>(pictureCursors_.size()) - 1;
}

// ---- the program's end ----

void Win32Platform::releaseProgram() {
  if (holds_ > 0) --holds_;
  endWhenDone();
}

void Win32Platform::endWhenDone() {
  if (windowDestroyed_ && holds_ == 0 && !quitting_) PostQuitMessage(0);
}

void Win32Platform::quit(int exitCode) {
  quitting_ = true;
  closeCaptureWindow();
  PostQuitMessage(exitCode);
}

// ---- menus, boxes and the services ----

HWND Win32Platform::ownerWindow() const {
  if (window_) return window_;
  return reference_ && reference_->isOpen() ? reference_->window() : nullptr;
}

int Win32Platform::popupMenu(const std::string&, const std::vector<std::string>& items) {
  HWND owner = ownerWindow();
  HMENU menu = owner ? CreatePopupMenu() : nullptr;
  if (!menu) return -1;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == "-") AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else AppendMenuW(menu, MF_STRING, i + 1, widen(items[i]).c_str());
  }
  POINT at{};
  GetCursorPos(&at);
  // Without the owner in the foreground a click elsewhere would not dismiss the menu.
  SetForegroundWindow(owner);
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
  PostMessageW(owner, WM_NULL, 0, 0);
  DestroyMenu(menu);
  reclaimPointer();
  return chosen > 0 ? chosen - 1 : -1;
}

void Win32Platform::messageBox(const std::string& text, const std::string& title, MessageIcon icon) {
  HWND owner = ownerWindow();
  MessageBoxW(owner, widen(text).c_str(), widen(title).c_str(),
              MB_OK | iconStyle(icon) | (owner ? 0 : MB_TOPMOST | MB_SETFOREGROUND));
  regainKeyboard();
}

std::optional<std::string> Win32Platform::saveFileDialog(const SaveDialogSettings& settings) {
  std::optional<std::string> path = runSaveDialog(ownerWindow(), settings);
  regainKeyboard();
  return path;
}

// Windows gives the owner back its activation and focus as a dialog closes. Wine believes the
// same but leaves the window system's focus wherever the window manager put it: a focus set anew,
// after one taken away, reaches the window system. On Windows it lands where it was.
void Win32Platform::regainKeyboard() {
  if (!window_ || !IsWindowVisible(window_)) return;
  SetForegroundWindow(window_);
  SetFocus(nullptr);
  if (textBoxPlacedShown_ && textBox_) textBox_->place(true, textBoxClientPlace_.x, textBoxClientPlace_.y);
  else SetFocus(window_);
}

std::string Win32Platform::desktopFolder() const { return desktopFolderPath(); }

// The system keeps what is put on the clipboard after the program ends: nothing holds it.
void Win32Platform::setClipboard(std::vector<ClipboardFormat> formats) { putOnClipboard(ownerWindow(), formats); }

bool Win32Platform::openReferenceWindow(int x, int y, const PictureBytes& picture) {
  if (!reference_) {
    reference_ = std::make_unique<Win32ReferenceWindow>();
    reference_->rightPressed = [this] {
      if (referenceWindowRightPressed) referenceWindowRightPressed();
    };
    reference_->closeRequested = [this] {
      if (referenceWindowCloseRequested) referenceWindowCloseRequested();
    };
  }
  const Point at = screenPoint(screen_, {x, y});
  if (!reference_->open(at.x, at.y, picture)) return false;
  if (!std::exchange(referenceHeld_, true)) holdProgram();
  return true;
}

void Win32Platform::closeReferenceWindow() {
  if (reference_) reference_->close();
  if (std::exchange(referenceHeld_, false)) releaseProgram();
}

std::vector<PlatformWindow> Win32Platform::topLevelWindows() { return listedWindows(enumerateWindows(), screen_); }

PictureBytes Win32Platform::snapshotScreenArea(int x, int y, int width, int height) {
  const PixelBox box = onVirtualScreen(screen_, {x, y, width, height});
  if (box.empty()) return {};
  const Point at = screenPoint(screen_, {box.x, box.y});
  return captureScreenArea(at.x, at.y, box.w, box.h);
}

void Win32Platform::createTextBox(int width, int height, const std::string& text) {
  if (!window_) return;
  textBox_ = std::make_unique<Win32TextBox>();
  textBox_->changed = [this] {
    beginBatch();
    if (textBoxChanged) textBoxChanged();
    endBatch();
  };
  // Not from inside the box's own key handling: closing the window destroys the box.
  textBox_->escaped = [this] {
    if (window_) PostMessageW(window_, kTextEscapedMessage, 0, 0);
  };
  textBox_->create(window_, width, height, text);
}

void Win32Platform::textBoxEscape() {
  if (windowDestroyed_) return;
  beginBatch();
  if (textBoxEscaped) textBoxEscaped();
  else closeCaptureWindow();
  endBatch();
}

void Win32Platform::placeTextBox(bool shown, int x, int y) {
  if (!textBox_) return;
  textBoxPlacedShown_ = shown;
  textBoxClientPlace_ = {x - windowOrigin_.x, y - windowOrigin_.y};
  textBox_->place(shown, textBoxClientPlace_.x, textBoxClientPlace_.y);
}

bool Win32Platform::textBoxShown() const { return textBox_ && textBox_->shown(); }

std::string Win32Platform::textBoxText() const { return textBox_ ? textBox_->text() : std::string(); }

std::vector<std::string> Win32Platform::fontFamilies() const {
  struct Listing {
    std::set<std::wstring> seen;
    std::vector<std::string> names;
  } listing;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;  // every face once for each of its character sets
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(
      screen, &wanted,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) -> int {
        auto* l = reinterpret_cast<Listing*>(data);
        const std::wstring face = font->lfFaceName;
        // "@" faces are the vertical-writing variants of the face of the same name.
        if (!face.empty() && face[0] != L'@' && l->seen.insert(face).second) l->names.push_back(narrow(face));
        return 1;
      },
      reinterpret_cast<LPARAM>(&listing), 0);
  ReleaseDC(nullptr, screen);
  return std::move(listing.names);
}
