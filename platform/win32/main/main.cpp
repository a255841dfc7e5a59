// orvex.exe: freeze the screen first, then make the capture window and run the program.
#include <windows.h>
#include <gdiplus.h>

#include "app/capture_window.h"
#include "platform/win32/screen_capture.h"
#include "platform/win32/win32_platform.h"
#include "state/globals.h"

namespace {

// GDI+ for the whole process: the codecs and the drawing layer need it from the first picture on,
// and a copy's formats may still be encoded as the windows close.
class GdiplusSession {
 public:
  GdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) != Gdiplus::Ok) token_ = 0;
  }
  ~GdiplusSession() {
    if (token_) Gdiplus::GdiplusShutdown(token_);
  }
  GdiplusSession(const GdiplusSession&) = delete;
  GdiplusSession& operator=(const GdiplusSession&) = delete;

 private:
  ULONG_PTR token_ = 0;
};

int runMessageLoop() {
  MSG message;
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) return 1;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int main() {
  // Device pixels everywhere, before anything measures the screen (the manifest says the same;
  // this covers a run without it).
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  // The frozen moment is the moment of launch: the capture comes before any window of ours.
  const VirtualScreen screen = readVirtualScreen();
  PictureBytes picture = captureScreenArea(screen.left, screen.top, screen.width, screen.height);
  GdiplusSession gdiplus;
  int code = 1;
  {
    Win32Platform platform(GetModuleHandleW(nullptr), screen);
    platform.setScreen(std::move(picture));
    setPlatform(&platform);
    startProgram();
    code = runMessageLoop();
    resetProgramState();  // the drawing layer's objects go while GDI+ still runs
    setPlatform(nullptr);
  }
  return code;
}
