#include "platform/x11/reference_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/x11/compositor_watch.h"
#include "platform/x11/device_placement.h"
#include "platform/x11/window_shadow.h"
#include "platform/x11/x_screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>  // last: its macros clash with ordinary names

namespace {

constexpr uint32_t kShadowColour = 0;  // black
constexpr int kShadowSize = 2;
constexpr int64_t kTwoThreadsFrom = 1 << 20;  // pixels

qreal screenRatio() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->devicePixelRatio() : 1.0;
}

// Neither taskbars nor pagers list the window. Set before the window is mapped, the window
// manager reads it as the window's first state (Qt adds its own states to it, keeping these).
void skipTaskbarAndPager(QWindow& window) {
  Display* dpy = xDisplay();
  if (!dpy) return;
  Atom states[] = {XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False),
                   XInternAtom(dpy, "_NET_WM_STATE_SKIP_PAGER", False)};
  XChangeProperty(dpy, static_cast<::Window>(window.winId()), XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM,
                  32, PropModeReplace, reinterpret_cast<unsigned char*>(states), 2);
  XFlush(dpy);
}

}  // namespace

void putPictureRows(const PictureBytes& picture, uint32_t* target, int targetStride, const PixelBox& area,
                    uint32_t background) {
  // A deferred crop is read from its source's rows, offset by where it was cut.
  const PictureCrop* crop = picture.cropOrigin();
  const PictureBytes& rows = crop ? crop->source : picture;
  const std::optional<BmpInfo> own = crop ? std::optional<BmpInfo>(crop->info) : readBmpInfo(picture);
  const std::optional<BmpInfo> info = crop ? std::optional<BmpInfo>(crop->sourceInfo) : own;
  if (!own || !info || (info->bitCount != 24 && info->bitCount != 32)) return;
  const int dx = crop ? crop->x : 0, dy = crop ? crop->y : 0;
  const uint8_t* bytes = rows.data();
  const int bytesPerPixel = info->bitCount / 8;
  for (int y = area.y; y < area.bottom(); ++y) {
    uint32_t* out = target + static_cast<size_t>(y) * targetStride;
    const int pictureRight = y < own->height ? std::min(area.right(), own->width) : area.x;
    const uint8_t* in = bytes + info->rowOffset(y + dy) + static_cast<size_t>(area.x + dx) * bytesPerPixel;
    int x = area.x;
    for (; x < pictureRight; ++x, in += bytesPerPixel) out[x] = 0xff000000u | in[2] << 16 | in[1] << 8 | in[0];
    for (; x < area.right(); ++x) out[x] = background;
  }
}

ReferenceWindow::ReferenceWindow(PictureBytes picture, Point at) : picture_(std::move(picture)), store_(this) {
  setSurfaceType(QSurface::RasterSurface);
  setFlags(Qt::Window | Qt::FramelessWindowHint);
  setTitle(QStringLiteral("ORVEX"));
  setCursor(Qt::PointingHandCursor);
  const qreal ratio = screenRatio();
  const std::optional<BmpInfo> info = readBmpInfo(picture_);
  box_ = PixelBox{at.x, at.y, info ? info->width : 1, info ? info->height : 1};
  // Qt's nearest logical figures first: the position is then the user's choice (Qt marks an
  // explicit position so), and the window manager keeps it rather than place the window itself.
  setGeometry(QRect(QPoint(static_cast<int>(std::floor(at.x / ratio)), static_cast<int>(std::floor(at.y / ratio))),
                    logicalCover(QSize(box_.w, box_.h), ratio)));
  placeInDevicePixels(*this, box_);
  skipTaskbarAndPager(*this);
  WindowShadow* shadow = WindowShadow::attach(this, kShadowColour, kShadowSize);
  compositor_ = std::make_unique<CompositorWatch>([shadow](bool on) { shadow->setCompositing(on); });
  shadow->setCompositing(compositor_->running());
}

ReferenceWindow::~ReferenceWindow() = default;

void ReferenceWindow::showInPlace() {
  show();
  hintDevicePlacement(*this, box_);
}

void ReferenceWindow::exposeEvent(QExposeEvent*) {
  if (!isExposed()) return;
  paint();
  if (placeChecked_) return;
  // A window manager may still have placed or sized it otherwise (by the hints Qt gave it, if it
  // read them before ours): asked once more, it moves it.
  placeChecked_ = true;
  if (deviceGeometry(*this) == box_) return;
  hintDevicePlacement(*this, box_);
  placeInDevicePixels(*this, box_);
}

// The picture's rows go straight into the window's backing store: no decoded copy of the picture
// is made or kept.
// The picture's rows go straight into the window's backing store: no decoded copy of the picture
// is made or kept. The store covers at least the window's device pixels; what lies beyond them
// is never shown and never written.
void ReferenceWindow::paint() {
  const QSize cover = logicalCover(QSize(box_.w, box_.h), devicePixelRatio());
  if (store_.size() != cover) store_.resize(cover);
  const QRegion region(QRect(QPoint(0, 0), cover));
  store_.beginPaint(region);
  auto* image = dynamic_cast<QImage*>(store_.paintDevice());
  if (image && image->depth() == 32) {
    const uint32_t background = QGuiApplication::palette().window().color().rgb();
    auto* bits = reinterpret_cast<uint32_t*>(image->bits());
    const int stride = static_cast<int>(image->bytesPerLine() / 4);
    const int w = std::min(image->width(), box_.w), h = std::min(image->height(), box_.h);
    // A large picture is put in two halves at once: the store's fresh pages fault in as they are
    // first written, which is most of the cost.
    if (static_cast<int64_t>(w) * h < kTwoThreadsFrom) {
      putPictureRows(picture_, bits, stride, PixelBox{0, 0, w, h}, background);
    } else {
      std::thread top([&] { putPictureRows(picture_, bits, stride, PixelBox{0, 0, w, h / 2}, background); });
      putPictureRows(picture_, bits, stride, PixelBox{0, h / 2, w, h - h / 2}, background);
      top.join();
    }
  }
  store_.endPaint();
  store_.flush(region);
  if (firstPainted) std::exchange(firstPainted, nullptr)();
}

// The window moves itself with the pointer rather than hand the move to the window manager: a
// manager's move starts from wherever the pointer is when it gets round to it, so a quick drag
// lost its first stretch, or all of it when the button was up by then.
void ReferenceWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    dragging_ = true;
    dragPointer_ = devicePoint(e->globalPosition(), devicePixelRatio());
    const PixelBox now = deviceGeometry(*this);
    dragWindow_ = now.empty() ? Point{box_.x, box_.y} : Point{now.x, now.y};
  } else if (e->button() == Qt::RightButton && rightPressed) {
    rightPressed();
  }
}

void ReferenceWindow::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) dragTo(e->globalPosition());
}

void ReferenceWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !dragging_) return;
  dragTo(e->globalPosition());
  dragging_ = false;
}

// The window moves by as many device pixels as the pointer did, so the picture stays on whole
// device pixels, 1:1, wherever it is dropped.
void ReferenceWindow::dragTo(const QPointF& logicalGlobal) {
  const Point pointer = devicePoint(logicalGlobal, devicePixelRatio());
  box_.x = dragWindow_.x + pointer.x - dragPointer_.x;
  box_.y = dragWindow_.y + pointer.y - dragPointer_.y;
  moveInDevicePixels(*this, Point{box_.x, box_.y});
}

void ReferenceWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && closeRequested) closeRequested();
}

// The window closes only through the program, which ends with it.
void ReferenceWindow::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (closeRequested) closeRequested();
}
