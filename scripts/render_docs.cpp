// Renders the toolbar, the selection frame and the settings panels through the program's own
// stage, as the user sees them, into PNGs for the README: `make docs` (output folder as the
// argument).
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/capture_window.h"
#include "state/globals.h"
#include "capture/snapshot.h"
#include "fake_platform.h"
#include "panel/font_list.h"
#include "panel/panel.h"
#include "toolbar/toolbar.h"
#include "ui/image_codecs.h"

namespace {

QImage toImage(const PictureBytes& bmp) {
  const DecodedPicture d = decodePicture(bmp);
  QImage img(d.width, d.height, QImage::Format_RGB32);
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) img.setPixel(x, y, d.pixels[static_cast<size_t>(y * d.width + x)]);
  return img;
}

// A small desktop: a backdrop with a darker band and two "windows" with title bars.
PictureBytes sampleScreen(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(46, 92, 138));
  QPainter p(&img);
  p.fillRect(0, h - 28, w, 28, QColor(30, 30, 36));
  p.fillRect(40, 40, 300, 200, QColor(245, 245, 245));
  p.fillRect(40, 40, 300, 24, QColor(70, 70, 80));
  for (int i = 0; i < 6; ++i) p.fillRect(56, 80 + 22 * i, 180 + (i * 37) % 90, 10, QColor(150, 150, 160));
  p.fillRect(380, 90, 220, 170, QColor(255, 214, 90));
  p.fillRect(380, 90, 220, 24, QColor(90, 70, 30));
  p.end();
  PictureBytes bmp = makeBlankBmp(w, h, 24);
  uint8_t* d = bmp.mutableData();
  const auto info = readBmpInfo(bmp);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb c = img.pixel(x, y);
      uint8_t* px = d + info->rowOffset(y) + static_cast<size_t>(x) * 3;
      px[0] = static_cast<uint8_t>(qBlue(c));
      px[1] = static_cast<uint8_t>(qGreen(c));
      px[2] = static_cast<uint8_t>(qRed(c));
    }
  return bmp;
}

bool save(const QImage& img, const std::string& path) {
  const bool ok = img.save(QString::fromStdString(path), "PNG");
  std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "FAILED to write", path.c_str(), img.width(), img.height());
  return ok;
}

QImage scaled4(const QImage& img) { return img.scaled(img.width() * 4, img.height() * 4); }

// Pictures side by side (columns per row), each in a cell of the largest size, on dark grey.
QImage grid(const std::vector<QImage>& pictures, int columns) {
  int w = 0, h = 0;
  for (const QImage& p : pictures) w = std::max(w, p.width()), h = std::max(h, p.height());
  const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
  QImage out(w * columns, h * rows, QImage::Format_RGB32);
  out.fill(QColor(40, 40, 40));
  QPainter p(&out);
  for (size_t i = 0; i < pictures.size(); ++i)
    p.drawImage(static_cast<int>(i) % columns * w, static_cast<int>(i) / columns * h, pictures[i]);
  return out;
}

// The stage around the toolbar at (bx, by) and the panel, whichever side the panel took.
QImage barAndPanel(int bx, int by) {
  const int margin = 4, panel = panelSprites[kPanelBackground];
  const int top = std::min(by, mainStage.spriteTop(panel)) - margin;
  const int bottom = std::max(by + kToolbarHeight, mainStage.spriteTop(panel) + mainStage.spriteHeight(panel)) + margin;
  mainStage.paintDirty();
  return toImage(mainStage.captureStage(bx - margin, top, kToolbarWidth + 2 * margin, bottom - top));
}

// The panel alone, with a margin.
QImage panelOnly() {
  const int margin = 4, panel = panelSprites[kPanelBackground];
  mainStage.paintDirty();
  return toImage(mainStage.captureStage(mainStage.spriteLeft(panel) - margin, mainStage.spriteTop(panel) - margin,
                                        mainStage.spriteWidth(panel) + 2 * margin,
                                        mainStage.spriteHeight(panel) + 2 * margin));
}

void openPanel(int tool, int bx, int by) {
  editorState.currentTool = tool;
  editorState.panelOpen = 1;
  showButtonStates(tool, 0);
  showPanel(bx, by + kToolbarHeight, tool);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::string out = argc > 1 ? argv[1] : "docs";

  FakePlatform fake;
  fake.width = 640;
  fake.height = 360;
  fake.screen = sampleScreen(fake.width, fake.height);
  PlatformWindow notes, sticky;
  notes.rect = {40, 40, 340, 240};
  sticky.rect = {380, 90, 600, 260};
  fake.windows = {notes, sticky};
  for (const QString& family : QFontDatabase::families()) fake.families.push_back(family.toStdString());
  startProgram();

  // Click the first window: it is selected and the bar stands below it.
  fake.movePointer(200, 150);
  fake.advance(10);
  fake.press(PointerButton::Left, 200, 150);
  fake.release(PointerButton::Left, 200, 150);
  fake.advance(10);
  const Rect sel = editorState.selection;
  const int bx = mainStage.spriteLeft(toolbarSprites[14]), by = mainStage.spriteTop(toolbarSprites[14]);

  // The bar three ways: normal, a button hovered, the current tool with another button hovered.
  const int margin = 4;
  std::vector<QImage> bars;
  for (auto [hovered, current] : {std::pair{0, 0}, {3, 0}, {10, 5}}) {
    showButtonStates(hovered, current);
    mainStage.paintDirty();
    bars.push_back(toImage(mainStage.captureStage(bx - margin, by - margin, kToolbarWidth + 2 * margin,
                                                  kToolbarHeight + 2 * margin)));
  }
  showButtonStates(0, 0);
  QImage toolbar(bars[0].width(), bars[0].height() * 3, QImage::Format_RGB32);
  QPainter p(&toolbar);
  for (int i = 0; i < 3; ++i) p.drawImage(0, i * bars[0].height(), bars[static_cast<size_t>(i)]);
  p.end();

  // The selection with its frame and the bar, over the dimmed screen.
  const int m = 16;
  const int left = std::max(0, std::min(sel.left, bx) - m), right = std::max(sel.right, bx + kToolbarWidth) + m;
  const QImage frame = toImage(mainStage.captureStage(left, sel.top - m, right - left, by + kToolbarHeight - sel.top + 2 * m));
  // Each tool's panel with the bar, where the program opens it; the pen's panel with a swatch
  // hovered; the text tool's panel with bold and underline on.
  if (panelSprites[0] == 0) buildPanel();
  assignLayers();
  std::vector<QImage> panels;
  for (int tool = 1; tool <= 8; ++tool) {
    openPanel(tool, bx, by);
    panels.push_back(barAndPanel(bx, by));
  }
  openPanel(3, bx, by);
  const QImage penPanel = panelOnly();
  showSwatches(std::nullopt, 1, 10, toolStyles[2].colorIndex);
  const QImage hovered = panelOnly();
  toolStyles[7].textStyle.bold = 1;
  toolStyles[7].textStyle.underline = 1;
  openPanel(8, bx, by);
  const QImage textPanel = panelOnly();
  hidePanel();
  showButtonStates(0, 0);

  bool ok = save(grid(panels, 4), out + "/panels.png") && save(grid({penPanel, hovered}, 2), out + "/panel-hover.png") &&
            save(scaled4(hovered.copy(4 + 5 + 25 * 1 - 4, 4 + 54 - 4, 3 * 25 + 4, 21 + 8)), out + "/panel-hover@4x.png") &&
            save(textPanel, out + "/panel-text.png") && save(scaled4(textPanel), out + "/panel-text@4x.png");
  ok = ok && save(toolbar, out + "/toolbar.png") && save(scaled4(toolbar), out + "/toolbar@4x.png") &&
            save(frame, out + "/frame.png") && save(scaled4(frame.copy(sel.left - left - 12, 4, 80, 60)), out + "/frame-corner@4x.png");

  // The text tool at work: a text placed on the picture, bold and underlined, and the face list
  // open with each face written in itself. The text box itself is a window of the platform's,
  // which the stage does not show.
  auto click = [&fake](int sprite) {
    const int x = mainStage.spriteLeft(sprite) + mainStage.spriteWidth(sprite) / 2;
    const int y = mainStage.spriteTop(sprite) + mainStage.spriteHeight(sprite) / 2;
    fake.press(PointerButton::Left, x, y);
    fake.release(PointerButton::Left, x, y);
    fake.advance(10);
  };
  click(toolbarSprites[7]);
  fake.typeInTextBox("ORVEX\n截图工具");
  fake.press(PointerButton::Left, sel.left + 8, sel.top + 150);
  fake.release(PointerButton::Left, sel.left + 8, sel.top + 150);
  fake.textBoxVisible = false;  // nothing to cover on the stage
  click(panelSprites[kPanelFaceBox]);
  mainStage.paintDirty();
  const int list = panelSprites[kPanelListBackground];
  const int panel = panelSprites[kPanelBackground];
  const int textRight = std::max(mainStage.spriteLeft(list) + mainStage.spriteWidth(list), bx + kToolbarWidth) + m;
  const int textTop = std::max(0, std::min({sel.top, mainStage.spriteTop(list), mainStage.spriteTop(panel)}) - m);
  const int textBottom = std::max({mainStage.spriteTop(list) + mainStage.spriteHeight(list),
                                   mainStage.spriteTop(panel) + mainStage.spriteHeight(panel), by + kToolbarHeight}) + m;
  ok = ok && save(toImage(mainStage.captureStage(left, textTop, textRight - left, textBottom - textTop)), out + "/text.png");
  return ok ? 0 : 1;
}
