// Test entry. On Linux an offscreen Qt GUI application, so QFont and QPainter work without a
// display; on Windows GDI+ started once for the whole run, as the program's own main does.
#ifndef _WIN32
#include <QGuiApplication>
#include <cstdlib>
#endif

#include <gtest/gtest.h>

#include "annotation/gdip/gdip_runtime.h"

#ifdef _WIN32
// GDI+ stays up until the process ends: the shared drawing objects are released after main.
int main(int argc, char** argv) {
  if (!startDrawingLibrary()) return 1;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
#else
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
#endif
