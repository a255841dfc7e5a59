// The Windows services that need no user: the dialog's filter list, the clipboard round trip,
// the reference window and its shadow, the text box driven by messages.
#include "platform/win32/services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "platform/win32/save_dialog.h"
#include "platform/win32/shadow_window.h"
#include "platform/win32/wide_text.h"

using namespace std::string_literals;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Red on blue, odd width (row padding), no symmetry to hide a flip or a shift.
//   R....
//   .R...
//   RR..R
const char* const kArt[] = {"R....", ".R...", "RR..R"};
constexpr int kArtWidth = 5, kArtHeight = 3;

// Rows of kArt are indexed [y][x], so the strings read top row first, as the picture is drawn.
COLORREF artColour(int x, int y) { return kArt[y][x] == 'R' ? kRed : kBlue; }

void setPixel(PictureBytes& picture, int x, int y, COLORREF c) {
  // The picture must parse, since readBmpInfo's result is dereferenced. rowOffset handles the row
  // order, and bitCount / 8 gives 3 or 4 bytes per pixel.
  const BmpInfo info = *readBmpInfo(picture);
  uint8_t* p = picture.mutableData() + info.rowOffset(y) + static_cast<size_t>(x) * (info.bitCount / 8);
  p[0] = GetBValue(c);
  p[1] = GetGValue(c);
  p[2] = GetRValue(c);
}

template <typename Colour>
PictureBytes makePicture(int width, int height, int bitCount, Colour colour) {
  PictureBytes picture = makeBlankBmp(width, height, bitCount);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) setPixel(picture, x, y, colour(x, y));
  return picture;
}

PictureBytes artPicture(int bitCount) { return makePicture(kArtWidth, kArtHeight, bitCount, artColour); }

// The same picture with its rows stored top-down (a negative height).
PictureBytes topDown(const PictureBytes& bottomUp) {
  const BmpInfo info = *readBmpInfo(bottomUp);
  PictureBytes out(bottomUp.toVector());
  uint8_t* p = out.mutableData();
  // Offset 22 is the info header's height field (the 14-byte file header, then size and width). A
  // negative height marks the rows as stored top-down.
  writeU32(p + 22, static_cast<uint32_t>(-info.height));
  // Stored row y receives picture row y, found through rowOffset in the bottom-up source. The
  // memory order is reversed while every pixel stays the same.
  for (int y = 0; y < info.height; ++y)
    std::memcpy(p + kBmpHeaderSize + static_cast<size_t>(y) * info.stride, bottomUp.data() + info.rowOffset(y),
                info.stride);
  return out;
}

// The art at (2, 1) of a larger 24-bit picture, cut as a deferred crop: shown from the large
// picture's rows.
PictureBytes artCrop() {
  // Green surrounds the art, so a crop taken at the wrong offset shows green pixels in the
  // reference window test.
  const PictureBytes source = makePicture(11, 7, 24, [](int x, int y) {
    const bool inside = x >= 2 && x < 2 + kArtWidth && y >= 1 && y < 1 + kArtHeight;
    return inside ? artColour(x - 2, y - 1) : RGB(0, 255, 0);
  });
  const PictureBytes blank = makeBlankBmp(kArtWidth, kArtHeight, 24, 0);
  // The crop keeps the source and its parsed info and the offset (2, 1). It also keeps the header
  // of a blank art-sized picture, both parsed and as its first kBmpHeaderSize bytes.
  PictureCrop crop{source, *readBmpInfo(source), 2, 1, *readBmpInfo(blank),
                   std::vector<uint8_t>(blank.data(), blank.data() + kBmpHeaderSize)};
  return PictureBytes::deferredCrop(std::move(crop));
}

HWND messageWindow() {
  // HWND_MESSAGE gives a message-only window that is never shown, which is enough to own the
  // clipboard.
  return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

void putText(HWND owner, const wchar_t* text) {
  // The length includes the terminating NUL, which CF_UNICODETEXT data carries.
  const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(memory), text, bytes);
  GlobalUnlock(memory);
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  // Once SetClipboardData succeeds, the system owns the moveable block, so it is not freed here.
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

// The bytes of one clipboard format; GlobalSize may round the block up, so `expected` sets the
// length compared.
std::vector<uint8_t> clipboardBytes(UINT format, size_t expected) {
  HANDLE data = GetClipboardData(format);
  // A missing format or a block shorter than expected gives an empty vector, which none of the
  // expected contents here equals.
  if (!data || GlobalSize(data) < expected) return {};
  const auto* p = static_cast<const uint8_t*>(GlobalLock(data));
  std::vector<uint8_t> out(p, p + expected);
  GlobalUnlock(data);
  return out;
}

std::vector<COLORREF> bitmapPixels(HBITMAP bitmap, int width, int height) {
  BITMAPINFO info{};
  // A negative height asks GetDIBits for top-down rows, so the vector's order matches y from 0. 32
  // bits give one BGRX word per pixel, with red in bits 16 to 23.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint32_t> bgrx(static_cast<size_t>(width) * height);
  HDC dc = GetDC(nullptr);
  const int rows = GetDIBits(dc, bitmap, 0, height, bgrx.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  // A short read gives an empty vector, which the caller's size check rejects.
  if (rows != height) return {};
  std::vector<COLORREF> out;
  for (uint32_t p : bgrx) out.push_back(RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff));
  return out;
}

// Each filter becomes its label, a NUL, and the patterns from the label's last parentheses joined
// by ';'. One more NUL closes the list. Missing or empty parentheses give "*", and no filters give
// an empty string. The s suffix keeps the embedded NULs in the expected strings.
TEST(DialogFilters, EachLabelThenItsPatternsAndASecondNulAtTheEnd) {
  const struct {
    const char* name;
    std::vector<std::string> filters;
    std::wstring expected;
  } rows[] = {
      {"the save dialog's three types", {"BMP文件(*.bmp)", "JPG文件(*.jpg)", "PNG文件(*.png)"},
       L"BMP文件(*.bmp)\0*.bmp\0JPG文件(*.jpg)\0*.jpg\0PNG文件(*.png)\0*.png\0\0"s},
      {"several patterns, spaced or not", {"Images (*.jpg *.png)", "Pics (*.gif;*.tif)"},
       L"Images (*.jpg *.png)\0*.jpg;*.png\0Pics (*.gif;*.tif)\0*.gif;*.tif\0\0"s},
      {"the last parentheses hold the patterns", {"Archive (v2) (*.tar.gz)"},
       L"Archive (v2) (*.tar.gz)\0*.tar.gz\0\0"s},
      {"every file", {"所有文件(*)", "no parentheses", "empty ()"},
       L"所有文件(*)\0*\0no parentheses\0*\0empty ()\0*\0\0"s},
      {"no filters at all", {}, L""s},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(dialogFilters(r.filters), r.expected);
  }
}

TEST(DialogStart, TheNameInItsFolderUnlessTooLongForTheDialog) {
  // The 240-character folder joined with the file name passes MAX_PATH. In that case dialogStart
  // returns only the file name and moves the folder, with a trailing backslash added, to folder.
  // Shorter paths are joined, with forward slashes turned into backslashes and no doubled
  // separator.
  const std::string deep = "C:\\图片\\" + std::string(240, 'x');  // with the name past MAX_PATH
  const struct {
    const char* name;
    std::string folder, fileName;
    std::wstring file, initialFolder;
  } rows[] = {
      {"the desktop", "C:\\Users\\张三\\Desktop", "orveX-2026年1月1日", L"C:\\Users\\张三\\Desktop\\orveX-2026年1月1日", L""},
      {"slashes and a trailing one", "C:/Users/me/", "a", L"C:\\Users\\me\\a", L""},
      {"a drive's root", "D:\\", "a", L"D:\\a", L""},
      {"too long together", deep, "orveX-2026年1月1日", L"orveX-2026年1月1日", widen(deep) + L"\\"},
      {"no folder", "", "a", L"a", L""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const DialogStart start = dialogStart(r.folder, r.fileName);
    EXPECT_EQ(start.file, r.file);
    EXPECT_EQ(start.folder, r.initialFolder);
  }
}

class ClipboardTest : public testing::Test {
 protected:
  // Each test gets its own message-only window as clipboard owner, destroyed again in TearDown.
  void SetUp() override { owner_ = messageWindow(); ASSERT_TRUE(owner_); }
  void TearDown() override { DestroyWindow(owner_); }
  HWND owner_ = nullptr;
};

TEST_F(ClipboardTest, HoldsTheBitmapAndThePngInPlaceOfWhatWasThere) {
  // Text placed first must be gone afterwards, so the copy empties the clipboard before adding its
  // formats.
  putText(owner_, L"earlier text");
  const PictureBytes bmp = artPicture(24);
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 1, 2, 3};
  ASSERT_TRUE(putOnClipboard(owner_, {{"image/png", [png] { return png; }},
                                      {"image/bmp", [bmp] { return bmp.toVector(); }}}));

  ASSERT_TRUE(OpenClipboard(owner_));
  // CF_DIB holds the BMP without its 14-byte file header, starting at the info header.
  const std::vector<uint8_t> dib(bmp.data() + 14, bmp.data() + bmp.size());
  EXPECT_EQ(clipboardBytes(CF_DIB, dib.size()), dib) << "the BMP from its info header on";
  // The PNG goes under the registered format named "PNG", byte for byte.
  EXPECT_EQ(clipboardBytes(RegisterClipboardFormatW(L"PNG"), png.size()), png);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  // What a paint program pastes: a bitmap the system makes from the DIB.
  auto* bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  ASSERT_TRUE(bitmap);
  // The system makes the CF_BITMAP from the DIB on request. Reading it back pixel by pixel against
  // the asymmetric art catches a flipped or shifted DIB.
  const std::vector<COLORREF> pixels = bitmapPixels(bitmap, kArtWidth, kArtHeight);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kArtWidth * kArtHeight));
  for (int y = 0; y < kArtHeight; ++y)
    for (int x = 0; x < kArtWidth; ++x) EXPECT_EQ(pixels[y * kArtWidth + x], artColour(x, y)) << x << "," << y;
  CloseClipboard();
}

TEST_F(ClipboardTest, NothingToPlaceLeavesTheEarlierContents) {
  const struct {
    const char* name;
    std::vector<ClipboardFormat> formats;
  } rows[] = {
      {"no formats", {}},
      {"a type it does not offer", {{"text/plain", [] { return std::vector<uint8_t>{'h', 'i'}; }}}},
      {"a BMP that is not one", {{"image/bmp", [] { return std::vector<uint8_t>{'B', 'M', 0, 0}; }}}},
      {"an empty PNG", {{"image/png", [] { return std::vector<uint8_t>{}; }}}},
  };
  // Each row starts with text on the clipboard. putOnClipboard must return false and the text must
  // remain, for an empty list, a type it does not offer, a BMP too short to parse or an empty PNG.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    putText(owner_, L"kept");
    EXPECT_FALSE(putOnClipboard(owner_, r.formats));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  }
}

// Another program holding the clipboard open: a copy waits for it a moment, and gives up
// without touching the contents when it is held too long.
TEST_F(ClipboardTest, WaitsForAnotherHolderButNotForever) {
  const PictureBytes bmp = artPicture(24);
  const std::vector<ClipboardFormat> formats = {{"image/bmp", [bmp] { return bmp.toVector(); }}};
  for (const bool letGo : {true, false}) {
    SCOPED_TRACE(letGo ? "let go soon" : "held throughout");
    putText(owner_, L"kept");
    // opened tells the main thread that the holder has the clipboard; done releases a holder that
    // keeps it.
    std::atomic<bool> opened = false, done = false;
    std::thread holder([&] {
      HWND other = messageWindow();
      opened = OpenClipboard(other) != 0;
      // The copy is expected to wait out a 50 ms hold, but to give up on a hold that lasts until
      // it returns.
      if (letGo) Sleep(50);
      else while (!done) Sleep(5);
      CloseClipboard();
      DestroyWindow(other);
    });
    while (!opened) Sleep(1);
    EXPECT_EQ(putOnClipboard(owner_, formats), letGo);
    done = true;
    holder.join();
    // The earlier text survives exactly when the copy failed.
    EXPECT_EQ(IsClipboardFormatAvailable(CF_UNICODETEXT), !letGo);
  }
}

RECT windowRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

void expectRect(HWND w, int left, int top, int width, int height) {
  const RECT r = windowRect(w);
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right - r.left, width);
  EXPECT_EQ(r.bottom - r.top, height);
}

// Every layout must give the same window: 24-bit padded rows, 32-bit, top-down rows and a deferred
// crop. The window is exactly the art's size at (30, 40), with each pixel matching.
TEST(ReferenceWindow, ShowsThePictureOneToOneAtItsPlace) {
  const struct {
    const char* name;
    PictureBytes picture;
  } rows[] = {
      {"24-bit, rows padded", artPicture(24)},
      {"32-bit", artPicture(32)},
      {"rows stored top-down", topDown(artPicture(24))},
      {"a crop shown from the rows it was cut from", artCrop()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Win32ReferenceWindow reference;
    ASSERT_TRUE(reference.open(30, 40, r.picture));
    expectRect(reference.window(), 30, 40, kArtWidth, kArtHeight);
    UpdateWindow(reference.window());
    HDC dc = GetDC(reference.window());
    for (int y = 0; y < kArtHeight; ++y)
      for (int x = 0; x < kArtWidth; ++x) EXPECT_EQ(GetPixel(dc, x, y), artColour(x, y)) << x << "," << y;
    ReleaseDC(reference.window(), dc);
  }
}

TEST(ReferenceWindow, BorderlessWithoutTaskbarEntryItsShadowJustBelowFollowingIt) {
  const PictureBytes picture = makePicture(100, 50, 24, [](int, int) { return kBlue; });
  Win32ReferenceWindow reference;
  ASSERT_TRUE(reference.open(10, 20, picture));
  const HWND w = reference.window();
  // No caption, sizing frame or system menu; WS_EX_TOOLWINDOW keeps the window off the taskbar.
  EXPECT_EQ(GetWindowLongW(w, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0);
  EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  expectRect(w, 10, 20, 100, 50);
  const HWND shadow = reference.shadow();
  ASSERT_TRUE(shadow);
  EXPECT_TRUE(IsWindowVisible(shadow));
  // The shadow extends 2 pixels past each side: (10 - 2, 20 - 2), 100 + 4 by 50 + 4.
  expectRect(shadow, 8, 18, 104, 54);
  // GW_HWNDNEXT is the window just below in z-order, so the shadow sits directly under the
  // picture.
  EXPECT_EQ(GetWindow(w, GW_HWNDNEXT), shadow);

  for (int i = 1; i <= 5; ++i) {
    // Only the reference window is moved, with no call on the shadow, and the shadow must move
    // along.
    SetWindowPos(w, nullptr, 10 + 7 * i, 20 - 3 * i, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    expectRect(shadow, 8 + 7 * i, 18 - 3 * i, 104, 54);
  }
  // Brought to the front again, the window takes its shadow along.
  SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(w, GW_HWNDNEXT), shadow);

  reference.close();
  EXPECT_FALSE(reference.isOpen());
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(IsWindow(shadow));
}

TEST(ReferenceWindow, EscCloseAndRightPressGoToTheProgram) {
  Win32ReferenceWindow reference;
  int rights = 0, closes = 0;
  reference.rightPressed = [&] { ++rights; };
  reference.closeRequested = [&] { ++closes; };
  ASSERT_TRUE(reference.open(0, 0, artPicture(24)));
  const HWND w = reference.window();
  // A right press is reported and A is ignored. Esc and WM_CLOSE each report a close request
  // without closing, hence 2.
  SendMessageW(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 1));
  SendMessageW(w, WM_KEYDOWN, 'A', 0);
  SendMessageW(w, WM_KEYDOWN, VK_ESCAPE, 0);
  SendMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(rights, 1);
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(IsWindow(w)) << "only the program closes it";

  // The program's answer to a close is to close the window, from inside its own message.
  const HWND shadow = reference.shadow();
  // The handler closes the window while its WM_CLOSE is still being handled; afterwards the window
  // and shadow are both gone.
  reference.closeRequested = [&] { reference.close(); };
  SendMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_FALSE(reference.isOpen());
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(IsWindow(shadow));
}

TEST(ReferenceWindow, AnUnreadablePictureMakesNoWindow) {
  Win32ReferenceWindow reference;
  // Empty bytes and a 'BM' signature with a truncated header both fail, leaving no window.
  EXPECT_FALSE(reference.open(0, 0, PictureBytes()));
  EXPECT_FALSE(reference.open(0, 0, PictureBytes(std::vector<uint8_t>{'B', 'M', 1, 2, 3})));
  EXPECT_FALSE(reference.isOpen());
  EXPECT_FALSE(reference.window());
}

HWND plainWindow(DWORD style, int x, int y, int width, int height) {
  return CreateWindowExW(0, L"STATIC", L"", style, x, y, width, height, nullptr, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

TEST(ShadowWindow, StaysAroundAnOrdinaryOwnerAndDrawsAgainOnlyForANewSize) {
  const HWND owner = plainWindow(WS_POPUP, 10, 20, 100, 50);
  ShadowWindow shadow(0, 2);
  ASSERT_TRUE(shadow.create());
  const HWND s = shadow.window();
  const LONG ex = GetWindowLongW(s, GWL_EXSTYLE);
  // Layered and transparent let clicks pass through, noactivate keeps focus off the shadow, and
  // toolwindow keeps it off the taskbar.
  for (const LONG bit : {LONG{WS_EX_LAYERED}, LONG{WS_EX_TRANSPARENT}, LONG{WS_EX_NOACTIVATE}, LONG{WS_EX_TOOLWINDOW}})
    EXPECT_TRUE(ex & bit) << std::hex << bit;

  shadow.follow(owner);
  EXPECT_FALSE(IsWindowVisible(s)) << "the owner is not shown yet";
  ShowWindow(owner, SW_SHOWNA);
  shadow.follow(owner);
  EXPECT_TRUE(IsWindowVisible(s));
  expectRect(s, 8, 18, 104, 54);
  EXPECT_EQ(shadow.renders(), 1);
  // Ten moves keep the size, so renders stays at 1; only the resize to 60 by 30 draws again.
  for (int i = 1; i <= 10; ++i) {
    SetWindowPos(owner, nullptr, 10 + 7 * i, 20 + 3 * i, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    shadow.follow(owner);
    expectRect(s, 8 + 7 * i, 18 + 3 * i, 104, 54);
  }
  EXPECT_EQ(shadow.renders(), 1) << "moves only move it";
  SetWindowPos(owner, nullptr, 0, 0, 60, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  shadow.follow(owner);
  // The size grows by 4 either way, 60 + 4 by 30 + 4, placed 2 pixels up and left of the owner.
  expectRect(s, windowRect(owner).left - 2, windowRect(owner).top - 2, 64, 34);
  EXPECT_EQ(shadow.renders(), 2);

  const struct {
    const char* name;
    int hide;
  } states[] = {{"hidden", SW_HIDE}, {"minimised", SW_SHOWMINNOACTIVE}, {"maximised", SW_SHOWMAXIMIZED}};
  for (const auto& st : states) {
    SCOPED_TRACE(st.name);
    // A hidden, minimised or maximised owner has no visible shadow; after showing and restoring
    // the owner, the shadow is visible again.
    ShowWindow(owner, st.hide);
    shadow.follow(owner);
    EXPECT_FALSE(IsWindowVisible(s));
    ShowWindow(owner, SW_SHOWNOACTIVATE);
    ShowWindow(owner, SW_RESTORE);
    shadow.follow(owner);
    EXPECT_TRUE(IsWindowVisible(s));
  }
  DestroyWindow(owner);
}

// The capture window's stand-in: it counts what reaches it of the keys and commands.
int parentKeys = 0;
// Counts keys, characters, close and command messages that reach the parent, so the test can check
// that Esc is not passed on.
LRESULT CALLBACK parentProcedure(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_CLOSE || message == WM_COMMAND) ++parentKeys;
  return DefWindowProcW(w, message, wParam, lParam);
}

HWND captureStandIn() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = parentProcedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ORVEX.TestCapture";
  // A second registration in the next test fails, and the window is made from the class already
  // registered.
  RegisterClassExW(&wc);
  const HWND w = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                 wc.hInstance, nullptr);
  // Foreground and focus on the parent give the focus checks a known starting point.
  SetForegroundWindow(w);
  SetFocus(w);
  return w;
}

POINT clientPosition(HWND child, HWND parent) {
  const RECT r = windowRect(child);
  POINT at{r.left, r.top};
  ScreenToClient(parent, &at);
  return at;
}

void type(HWND edit, const std::wstring& keys) {
  for (wchar_t c : keys) SendMessageW(edit, WM_CHAR, c, 1);
}

TEST(TextBox, ShownWithTheKeyboardReportingTheUsersChangesOnly) {
  const HWND parent = captureStandIn();
  Win32TextBox box;
  int changes = 0, escapes = 0;
  box.changed = [&] { ++changes; };
  box.escaped = [&] { ++escapes; };
  box.create(parent, 171, 73, "ORVEX-截图\n第二行");
  const HWND edit = box.window();
  ASSERT_TRUE(edit);
  // The text set at creation reads back with \n line breaks and makes two lines in the edit.
  EXPECT_EQ(box.text(), "ORVEX-截图\n第二行");
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_FALSE(box.shown());
  EXPECT_FALSE(IsWindowVisible(edit));

  box.place(true, 5, 102);
  EXPECT_TRUE(box.shown());
  EXPECT_TRUE(IsWindowVisible(edit));
  const POINT at = clientPosition(edit, parent);
  EXPECT_EQ(at.x, 5);
  EXPECT_EQ(at.y, 102);
  expectRect(edit, windowRect(edit).left, windowRect(edit).top, 171, 73);
  EXPECT_EQ(GetFocus(), edit);
  // Showing the box moves focus to it, and the text set by create counts as no change.
  EXPECT_EQ(changes, 0) << "the program's own text is no change";

  const int end = GetWindowTextLengthW(edit);
  SendMessageW(edit, EM_SETSEL, end, end);
  // With the caret at the end, typing 字 then Enter adds both there, one change per character, with
  // Enter reading back as \n.
  type(edit, L"字\r");
  EXPECT_EQ(box.text(), "ORVEX-截图\n第二行字\n");
  EXPECT_EQ(changes, 2);
  type(edit, L"\x01x");  // Ctrl+A, then x in place of everything
  EXPECT_EQ(box.text(), "x");
  EXPECT_EQ(changes, 3);

  parentKeys = 0;
  SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 1);
  SendMessageW(edit, WM_CHAR, VK_ESCAPE, 1);
  // Esc as a key press reports escaped once. The Esc character that follows neither changes the
  // text nor reaches the parent.
  EXPECT_EQ(escapes, 1);
  EXPECT_EQ(box.text(), "x");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(parentKeys, 0) << "Esc stays with the box";

  box.place(false, 0, 0);
  EXPECT_FALSE(box.shown());
  EXPECT_FALSE(IsWindowVisible(edit));
  // Hiding the box hands focus back to the parent; showing it again takes focus and moves the box.
  EXPECT_EQ(GetFocus(), parent);
  box.place(true, 20, 30);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(clientPosition(edit, parent).x, 20);
  DestroyWindow(parent);
}

// The program's answer to Esc may take the box away, from inside the box's own key message.
TEST(TextBox, AnEscapeHandlerMayDestroyTheBox) {
  const HWND parent = captureStandIn();
  auto box = std::make_unique<Win32TextBox>();
  // The handler destroys the box while the box's own WM_KEYDOWN is being handled. Afterwards the
  // edit window is gone and focus is back on the parent.
  box->escaped = [&] { box.reset(); };
  box->create(parent, 171, 73, "text");
  box->place(true, 0, 0);
  const HWND edit = box->window();
  SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_FALSE(box);
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(GetFocus(), parent);
  DestroyWindow(parent);
}

}  // namespace
