// Benchmark entry: an offscreen Qt GUI application, as in the tests, so that fonts and QPainter
// work without a display (the panel's texts, the magnifier's readout, the text tool).
#include <QGuiApplication>
#include <cstdlib>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
