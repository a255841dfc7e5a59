// Test entry. On Linux an offscreen Qt GUI application, so QFont and QPainter work without a
// display; on Windows GDI+ started once for the whole run, as the program's own main does.
#ifdef _WIN32
#include <windows.h>
#include <gdiplus.h>
#else
#include <QGuiApplication>
#include <cstdlib>
#endif

#include <gtest/gtest.h>

#ifdef _WIN32
int main(int argc, char** argv) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  Gdiplus::GdiplusShutdown(token);
  return result;
}
#else
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
#endif
