// GDI+ started once for the process, before anything draws.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <mutex>

#include "annotation/gdip/gdip_runtime.h"

bool startDrawingLibrary() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // Never shut down: the program's drawing objects live until the process ends.
    started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  });
  return started;
}
