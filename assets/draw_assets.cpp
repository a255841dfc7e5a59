// draw_assets: draws every PNG of assets/ from vector shapes.
//
//   draw_assets OUTPUT_DIR [CONTACT_SHEET.png]
//
// The PNGs are committed, so a normal build never runs this; run it (make assets) after changing
// a drawing. Output is byte-identical from run to run: no fonts, no timestamps, no colour-space
// chunks. The optional second argument writes a 4x enlarged sheet of everything, on the
// backgrounds the program puts them on, for looking at the artwork.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <vector>

namespace {

const QColor kBlue(54, 151, 255);
const QColor kPenBlue(79, 147, 255);
const QColor kMarkerGreen(131, 217, 77);
const QColor kGreen(70, 183, 48);
const QColor kRed(230, 50, 50);

QImage canvas(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

// Every picture is drawn antialiased; shapes set their own pen.
struct Painter : QPainter {
  explicit Painter(QImage* image) : QPainter(image) {
    setRenderHint(QPainter::Antialiasing, true);
    setPen(Qt::NoPen);
  }
};

QPen pen(const QColor& colour, qreal width, Qt::PenCapStyle cap = Qt::FlatCap,
         Qt::PenJoinStyle join = Qt::MiterJoin) {
  return QPen(QBrush(colour), width, Qt::SolidLine, cap, join);
}

// A filled arrow head whose tip is at `tip`, pointing along `dir` (unit vector).
QPolygonF arrowHead(QPointF tip, QPointF dir, qreal length, qreal halfWidth) {
  const QPointF normal(-dir.y(), dir.x());
  const QPointF base = tip - dir * length;
  return QPolygonF({tip, base + normal * halfWidth, base - normal * halfWidth});
}

QPointF unit(QPointF v) { return v / std::hypot(v.x(), v.y()); }

// A straight arrow from `from` to `to` with a head at `to` (and at `from` when twoHeads).
// The shaft stops inside the head so its flat end never pokes out beside the point.
void drawArrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, qreal shaft,
               qreal headLength, qreal headHalfWidth, bool twoHeads) {
  const QPointF dir = unit(to - from);
  const QPointF start = twoHeads ? from + dir * (headLength * 0.6) : from;
  const QPointF end = to - dir * (headLength * 0.6);
  p.setPen(pen(colour, shaft));
  p.drawLine(start, end);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(arrowHead(to, dir, headLength, headHalfWidth));
  if (twoHeads) p.drawPolygon(arrowHead(from, -dir, headLength, headHalfWidth));
}

// ---- toolbar icons: exact size, on transparency, meant for a white button ----

QImage iconEllipse() {
  QImage image = canvas(14, 14);
  Painter p(&image);
  p.setPen(pen(QColor(92, 170, 255), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(1.75, 2.75, 10.5, 8.5));  // outer edge on whole pixels
  return image;
}

QImage iconPen() {
  // A pencil lying at 45 degrees, point at the bottom left, drawn along its own axis: an
  // outlined body with a band before the eraser end, a sharpened cone and a solid lead.
  QImage image = canvas(19, 16);
  Painter p(&image);
  p.translate(8.5, 9.0);  // centres the drawn pencil, lead to eraser corner
  p.rotate(-45);
  const qreal half = 7.0;  // half the length along the axis
  const qreal r = 2.3;     // half the body's width
  const qreal cone = 3.4;  // length of the sharpened end
  QPainterPath body;
  body.moveTo(-half + cone, -r);
  body.lineTo(half, -r);
  body.lineTo(half, r);
  body.lineTo(-half + cone, r);
  body.lineTo(-half, 0);
  body.closeSubpath();
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(kPenBlue, 1.3, Qt::FlatCap, Qt::MiterJoin));
  p.drawPath(body);
  p.drawLine(QPointF(half - 2.4, -r), QPointF(half - 2.4, r));
  p.setPen(Qt::NoPen);
  p.setBrush(kPenBlue);
  p.drawPolygon(QPolygonF({QPointF(-half, 0), QPointF(-half + 1.6, -1.1), QPointF(-half + 1.6, 1.1)}));
  return image;
}

QImage iconHighlighter() {
  // A broad marker swipe: a soft translucent rim around an opaque core.
  QImage image = canvas(14, 16);
  Painter p(&image);
  const QPointF from(3.6, 12.6), to(10.4, 3.4);
  QColor rim = kMarkerGreen;
  rim.setAlphaF(0.45);
  p.setPen(pen(rim, 6.4, Qt::RoundCap));
  p.drawLine(from, to);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.setPen(pen(kMarkerGreen, 4.4, Qt::RoundCap));
  p.drawLine(from, to);
  return image;
}

QImage iconArrow() {
  QImage image = canvas(11, 17);
  Painter p(&image);
  drawArrow(p, QPointF(1.5, 15.5), QPointF(10.0, 1.0), kBlue, 2.0, 6.5, 3.6, false);
  return image;
}

QImage iconDoubleArrow() {
  QImage image = canvas(11, 16);
  Painter p(&image);
  drawArrow(p, QPointF(1.0, 15.0), QPointF(10.0, 1.0), kBlue, 1.8, 5.2, 3.1, true);
  return image;
}

QImage iconText() {
  // A bold sans-serif capital A built from its outline, so no font is involved.
  QImage image = canvas(12, 16);
  Painter p(&image);
  const qreal top = 1.0, bottom = 15.0, left = 0.5, right = 11.5;
  const qreal apexHalf = 1.2;       // half the flat top
  const qreal leg = 2.4;            // horizontal width of a leg
  const qreal barTop = 9.0, barBottom = 11.0;
  const qreal cx = (left + right) / 2;
  const qreal slope = (cx - apexHalf - left) / (bottom - top);  // x change per y on the outer edge
  auto innerLeft = [&](qreal y) { return left + leg + (bottom - y) * slope; };
  auto innerRight = [&](qreal y) { return right - leg - (bottom - y) * slope; };
  QPainterPath a;
  a.setFillRule(Qt::OddEvenFill);
  a.moveTo(cx - apexHalf, top);
  a.lineTo(cx + apexHalf, top);
  a.lineTo(right, bottom);
  a.lineTo(right - leg, bottom);
  a.lineTo(innerRight(barBottom), barBottom);
  a.lineTo(innerLeft(barBottom), barBottom);
  a.lineTo(left + leg, bottom);
  a.lineTo(left, bottom);
  a.closeSubpath();
  const qreal holeTop = bottom - (cx - left - leg) / slope;
  a.moveTo(cx, holeTop);
  a.lineTo(innerRight(barTop), barTop);
  a.lineTo(innerLeft(barTop), barTop);
  a.closeSubpath();
  p.setBrush(kBlue);
  p.drawPath(a);
  return image;
}

QImage iconUndo() {
  // Head pointing left at the top; the shaft runs right and bends back down and round.
  QImage image = canvas(15, 15);
  Painter p(&image);
  QPainterPath shaft;
  shaft.moveTo(5.0, 5.0);
  shaft.lineTo(8.5, 5.0);
  shaft.arcTo(QRectF(4.5, 5.0, 8.0, 8.0), 90, -180);
  shaft.lineTo(5.0, 13.0);
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(kGreen, 2.0, Qt::FlatCap, Qt::RoundJoin));
  p.drawPath(shaft);
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  p.drawPolygon(QPolygonF({QPointF(0.5, 5.0), QPointF(6.0, 0.5), QPointF(6.0, 9.5)}));
  return image;
}

QImage iconSave() {
  // Down arrow onto a bar; the shaft and the bar sit on whole pixels.
  QImage image = canvas(14, 15);
  Painter p(&image);
  p.setBrush(kBlue);
  p.drawRect(QRectF(6, 0, 2, 6));
  p.drawPolygon(QPolygonF({QPointF(1, 5), QPointF(13, 5), QPointF(7, 11)}));  // 45-degree sides
  p.drawRect(QRectF(1, 13, 12, 2));
  return image;
}

QImage iconExit() {
  QImage image = canvas(12, 12);
  Painter p(&image);
  p.setPen(pen(kRed, 2.0, Qt::FlatCap));
  p.drawLine(QPointF(1.5, 1.5), QPointF(10.5, 10.5));
  p.drawLine(QPointF(10.5, 1.5), QPointF(1.5, 10.5));
  return image;
}

QImage iconCopy() {
  QImage image = canvas(17, 14);
  Painter p(&image);
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(kGreen, 2.4, Qt::FlatCap, Qt::MiterJoin));
  p.drawPolyline(QPolygonF({QPointF(1.5, 7.0), QPointF(6.0, 11.5), QPointF(15.5, 2.0)}));
  return image;
}

// ---- hard-pixel rings: the slider knob and the mosaic cursors ----

// Bands of a pixel disc of diameter `size`: 1 on its outline (inside, with a 4-neighbour
// outside), 2 on the pixels touching the outline from inside (8-neighbours, so the inner band
// closes the outline's diagonal steps), 0 elsewhere. Eroding by neighbours keeps the bands
// even all the way round, which thresholding the distance does not.
std::vector<int> discBands(int size) {
  const double c = size / 2.0, r = size / 2.0 + 0.05;
  auto inside = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < size && y < size && std::hypot(x + 0.5 - c, y + 0.5 - c) <= r;
  };
  std::vector<int> band(size * size, 0);
  auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < size && y < size ? band[y * size + x] : 0; };
  const int nx[] = {1, -1, 0, 0}, ny[] = {0, 0, 1, -1};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      for (int i = 0; inside(x, y) && i < 4; ++i)
        if (!inside(x + nx[i], y + ny[i])) band[y * size + x] = 1;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (inside(x, y) && band[y * size + x] == 0 && at(x + dx, y + dy) == 1)
            band[y * size + x] = 2;
  return band;
}

// Pixels are either fully opaque or fully transparent: the knob is laid over pure red and the
// red is keyed out afterwards, so any half-transparent edge would leave a red fringe.
QImage sliderKnob() {
  const QColor outer(99, 143, 192), inner(152, 199, 241), light(196, 224, 250);
  const int size = 14;
  const std::vector<int> band = discBands(size);
  QImage image = canvas(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int b = band[y * size + x];
      if (b == 0) continue;
      const bool upperLeft = x + y < size - 5;
      image.setPixelColor(x, y, b == 1 ? outer : upperLeft ? light : inner);
    }
  }
  return image;
}

// A dark ring with a white ring just inside, so the outline shows on light and dark pictures.
// Hard pixels: an antialiased 1-pixel circle this small smears into grey. The ring of `size`
// pixels lies one pixel in from the picture's edges, so that its centre pixel, the hot spot,
// is the picture's centre (size + 1) / 2 (counted from 0).
QImage mosaicCursor(int size) {
  const std::vector<int> band = discBands(size);
  QImage image = canvas(size + 2, size + 2);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (const int b = band[y * size + x])
        image.setPixelColor(x + 1, y + 1, b == 1 ? QColor(24, 24, 24) : QColor(Qt::white));
  return image;
}

// ---- program icon ----

// The same design redrawn for each size: a rounded blue tile, four white corner brackets of a
// selection frame and a lens ring in the middle. Lengths are rounded to whole pixels per size
// so the brackets stay sharp; the 16-pixel one drops the ring for a dot.
QImage programIcon(int s) {
  QImage image = canvas(s, s);
  Painter p(&image);
  const qreal u = s / 16.0;
  const int inset = s >= 32 ? std::max(1, int(std::lround(s / 32.0))) : 0;
  const QRectF tile(inset, inset, s - 2 * inset, s - 2 * inset);
  const qreal radius = s >= 32 ? tile.width() * 0.2 : 3.0;

  QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
  fill.setColorAt(0.0, QColor(86, 162, 255));
  fill.setColorAt(1.0, QColor(28, 96, 214));
  p.setBrush(fill);
  if (s >= 48) {
    p.setPen(pen(QColor(20, 70, 170), std::max(1.0, u / 3.0)));
    const qreal h = p.pen().widthF() / 2;
    p.drawRoundedRect(tile.adjusted(h, h, -h, -h), radius - h, radius - h);
    p.setPen(Qt::NoPen);
  } else {
    p.drawRoundedRect(tile, radius, radius);
  }
  if (s >= 64) {
    // A soft sheen across the top half.
    QLinearGradient sheen(tile.topLeft(), QPointF(tile.left(), tile.center().y()));
    sheen.setColorAt(0.0, QColor(255, 255, 255, 60));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(sheen);
    const qreal m = u / 2;
    p.drawRoundedRect(tile.adjusted(m, m, -m, -tile.height() / 2), radius - m, radius - m);
  }

  // Corner brackets of the selection frame, on whole pixels.
  const int t = std::max(1, int(std::lround(u)));                  // stroke
  const int a = int(std::lround(s * (s <= 16 ? 0.1875 : 0.22)));   // frame's outer edge
  const int b = s - a;
  const int len = std::max(t + 2, int(std::lround(s * 0.2)));      // arm length
  auto bracket = [&](int x, int y, int dx, int dy) {
    // (x, y) is the outer corner; dx, dy say which way the arms run.
    const int hx = dx > 0 ? x : x - len, vy = dy > 0 ? y : y - len;
    p.fillRect(QRect(hx, dy > 0 ? y : y - t, len, t), Qt::white);
    p.fillRect(QRect(dx > 0 ? x : x - t, vy, t, len), Qt::white);
  };
  bracket(a, a, 1, 1);
  bracket(b, a, -1, 1);
  bracket(a, b, 1, -1);
  bracket(b, b, -1, -1);

  // The lens in the middle.
  const QPointF c(s / 2.0, s / 2.0);
  if (s <= 16) {
    p.fillRect(QRect(7, 7, 2, 2), Qt::white);
  } else if (s <= 32) {
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(Qt::white, t));
    p.drawEllipse(c, 4.0, 4.0);
    p.fillRect(QRect(s / 2 - 1, s / 2 - 1, 2, 2), Qt::white);
  } else {
    const qreal ro = std::round(s * 0.14);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(Qt::white, t));
    p.drawEllipse(c, ro - t / 2.0, ro - t / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal dot = std::max(1.0, s * 0.045);
    p.drawEllipse(c, dot, dot);
  }
  return image;
}

struct Picture {
  QString file;
  QImage image;
};

std::vector<Picture> drawAll() {
  std::vector<Picture> all = {
      {"icon_ellipse.png", iconEllipse()},
      {"icon_pen.png", iconPen()},
      {"icon_highlighter.png", iconHighlighter()},
      {"icon_arrow.png", iconArrow()},
      {"icon_double_arrow.png", iconDoubleArrow()},
      {"icon_text.png", iconText()},
      {"icon_undo.png", iconUndo()},
      {"icon_save.png", iconSave()},
      {"icon_exit.png", iconExit()},
      {"icon_copy.png", iconCopy()},
      {"slider_knob.png", sliderKnob()},
  };
  for (int i = 1; i <= 5; ++i)
    all.push_back({QString("cursor_mosaic_%1.png").arg(i), mosaicCursor(4 * i + 1)});
  for (int s : {16, 32, 48, 64, 128, 256})
    all.push_back({QString("orvex_%1.png").arg(s), programIcon(s)});
  return all;
}

// ---- contact sheet ----

QImage enlarged(const QImage& image, int k) { return image.scaled(image.size() * k); }

void writeContactSheet(const std::vector<Picture>& all, const QString& path) {
  const int k = 4;
  QImage sheet(1200, 980, QImage::Format_ARGB32);
  sheet.fill(QColor(236, 236, 236));
  QPainter p(&sheet);
  int x = 16, y = 16;
  auto place = [&](const QImage& tile) {
    if (x + tile.width() > sheet.width() - 16) {
      x = 16;
      y += 24 * 4 + 16;
    }
    p.drawImage(x, y, tile);
    x += tile.width() + 16;
  };
  // Toolbar icons on a white 24x20 button, centred, 4x; then the same row at 1:1.
  std::vector<QImage> buttons;
  for (const Picture& pic : all) {
    if (!pic.file.startsWith("icon_")) continue;
    QImage button(24, 20, QImage::Format_ARGB32);
    button.fill(Qt::white);
    QPainter bp(&button);
    bp.drawImage((24 - pic.image.width()) / 2, (20 - pic.image.height()) / 2, pic.image);
    bp.end();
    buttons.push_back(button);
    place(enlarged(button, k));
  }
  x = 16;
  y += 20 * k + 16;
  for (const QImage& b : buttons) {
    p.drawImage(x, y, b);
    x += 24 + 8;
  }
  // The knob over red with the red keyed out onto grey, as the slider shows it; and raw on red.
  x = 16;
  y += 20 + 24;
  for (const Picture& pic : all) {
    if (pic.file != "slider_knob.png") continue;
    QImage onRed(14, 14, QImage::Format_ARGB32);
    onRed.fill(QColor(255, 0, 0));
    QPainter rp(&onRed);
    rp.drawImage(0, 0, pic.image);
    rp.end();
    QImage keyed = onRed;
    for (int yy = 0; yy < 14; ++yy)
      for (int xx = 0; xx < 14; ++xx)
        if (keyed.pixel(xx, yy) == qRgb(255, 0, 0)) keyed.setPixel(xx, yy, qRgb(200, 200, 200));
    p.drawImage(x, y, enlarged(onRed, k));
    p.drawImage(x + 14 * k + 16, y, enlarged(keyed, k));
    p.drawImage(x + 2 * (14 * k + 16), y, keyed);
  }
  // Cursors over a grey, a light and a dark background.
  x = 16;
  y += 21 * k + 16;
  for (const QColor& bg : {QColor(128, 128, 128), QColor(250, 250, 250), QColor(20, 20, 20)}) {
    for (const Picture& pic : all) {
      if (!pic.file.startsWith("cursor_")) continue;
      QImage tile(pic.image.size(), QImage::Format_ARGB32);
      tile.fill(bg);
      QPainter cp(&tile);
      cp.drawImage(0, 0, pic.image);
      cp.end();
      p.drawImage(x, y + (21 - tile.height()) * k / 2, enlarged(tile, k));
      x += tile.width() * k + 12;
    }
    x += 12;
  }
  // Program icons at 1:1 on light and dark, then the small ones enlarged.
  x = 16;
  y += 21 * k + 16;
  for (const QColor& bg : {QColor(250, 250, 250), QColor(40, 40, 40)}) {
    int xx = x;
    for (const Picture& pic : all) {
      if (!pic.file.startsWith("orvex_")) continue;
      p.fillRect(QRect(xx - 4, y - 4, pic.image.width() + 8, pic.image.height() + 8), bg);
      p.drawImage(xx, y, pic.image);
      xx += pic.image.width() + 12;
    }
    y += 272;
  }
  y -= 2 * 272;
  int xx = 640;
  for (const Picture& pic : all) {
    if (pic.file != "orvex_16.png" && pic.file != "orvex_32.png" && pic.file != "orvex_48.png") continue;
    const int f = pic.image.width() == 16 ? 8 : 4;
    p.fillRect(QRect(xx, y, pic.image.width() * f, pic.image.height() * f), QColor(250, 250, 250));
    p.drawImage(xx, y, enlarged(pic.image, f));
    xx += pic.image.width() * f + 12;
  }
  p.end();
  if (!sheet.save(path, "PNG")) {
    std::fprintf(stderr, "draw_assets: cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: draw_assets OUTPUT_DIR [CONTACT_SHEET.png]\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.exists() && !QDir().mkpath(out.path())) {
    std::fprintf(stderr, "draw_assets: cannot create %s\n", argv[1]);
    return 1;
  }
  const std::vector<Picture> all = drawAll();
  for (const Picture& pic : all) {
    const QString path = out.filePath(pic.file);
    if (!pic.image.save(path, "PNG")) {
      std::fprintf(stderr, "draw_assets: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  if (argc == 3) writeContactSheet(all, QString::fromLocal8Bit(argv[2]));
  return 0;
}
