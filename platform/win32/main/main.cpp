// orvex.exe: freeze the screen first, then make the capture window and run the program.
#include <windows.h>

#include "annotation/gdip/gdip_runtime.h"
#include "app/capture_window.h"
#include "platform/win32/screen_capture.h"
#include "platform/win32/win32_platform.h"
#include "state/globals.h"

namespace {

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
  // GDI+ for the rest of the process: the codecs need it from the first picture on, and a copy
  // may still be encoded as the windows close.
  startDrawingLibrary();
  int code = 1;
  {
    Win32Platform platform(GetModuleHandleW(nullptr), screen);
    platform.setScreen(std::move(picture));
    setPlatform(&platform);
    startProgram();
    code = runMessageLoop();
    resetProgramState();
    setPlatform(nullptr);
  }
  return code;
}
