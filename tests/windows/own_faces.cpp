// The program writes in its own faces (宋体, 新宋体, 微软雅黑): GDI+ must find each by name where
// the tests run, or every text they draw comes out empty. Says which are missing.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstdio>

int main() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 2;
  struct Face {
    const wchar_t* name;
    const char* utf8;  // for the message: the C runtime writes wide text in the ANSI code page
  };
  const Face faces[] = {{L"宋体", "宋体"}, {L"新宋体", "新宋体"}, {L"微软雅黑", "微软雅黑"}};
  int missing = 0;
  for (const Face& face : faces) {
    Gdiplus::GpFontFamily* family = nullptr;
    if (Gdiplus::DllExports::GdipCreateFontFamilyFromName(face.name, nullptr, &family) == Gdiplus::Ok) {
      Gdiplus::DllExports::GdipDeleteFontFamily(family);
    } else {
      std::printf("no face named %s\n", face.utf8);
      ++missing;
    }
  }
  Gdiplus::GdiplusShutdown(token);
  return missing == 0 ? 0 : 1;
}
