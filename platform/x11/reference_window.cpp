#include "platform/x11/reference_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <cmath>
#include <vector>

#include "platform/x11/compositor_watch.h"
#include "platform/x11/window_shadow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>  // last: its macros clash with ordinary names

namespace {

constexpr uint32_t kShadowColour = 0;  // black
constexpr int kShadowSize = 2;

qreal screenRatio() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->devicePixelRatio() : 1.0;
}

Display* xDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

// Neither taskbars nor pagers list the window. Set before the window is mapped, the window
// manager reads it as the window's first state (Qt adds its own states to it, keeping these).
void skipTaskbarAndPager(QWindow& window) {
  Display* dpy = xDisplay();
  if (!dpy) return;
  Atom states[] = {XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False),
                   XInternAtom(dpy, "_NET_WM_STATE_SKIP_PAGER", False)};
  XChangeProperty(dpy, static_cast<Window>(window.winId()), XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(states), 2);
  XFlush(dpy);
}

}  // namespace

ReferenceWindow::ReferenceWindow(QImage picture, Point at) : picture_(std::move(picture)) {
  setFlags(Qt::Window | Qt::FramelessWindowHint);
  setTitle(QStringLiteral("ORVEX"));
  setCursor(Qt::PointingHandCursor);
  const qreal ratio = screenRatio();
  picture_.setDevicePixelRatio(ratio);
  wanted_ = QPoint(static_cast<int>(std::floor(at.x / ratio)), static_cast<int>(std::floor(at.y / ratio)));
  // The position is the user's choice (Qt marks an explicit position so), and the window manager
  // keeps it rather than placing the window itself.
  setGeometry(QRect(wanted_, QSize(static_cast<int>(std::ceil(picture_.width() / ratio)),
                                   static_cast<int>(std::ceil(picture_.height() / ratio)))));
  create();
  skipTaskbarAndPager(*this);
  WindowShadow* shadow = WindowShadow::attach(this, kShadowColour, kShadowSize);
  compositor_ = std::make_unique<CompositorWatch>([shadow](bool on) { shadow->setCompositing(on); });
  shadow->setCompositing(compositor_->running());
}

ReferenceWindow::~ReferenceWindow() = default;

void ReferenceWindow::exposeEvent(QExposeEvent* e) {
  QRasterWindow::exposeEvent(e);
  if (!isExposed() || placeChecked_) return;
  // A window manager may still have placed it elsewhere: asked once more, it moves it.
  placeChecked_ = true;
  if (position() != wanted_) setPosition(wanted_);
}

void ReferenceWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(QPoint(0, 0), size()), QGuiApplication::palette().window());
  painter.drawImage(QPointF(0, 0), picture_);
  painter.end();
  if (firstPainted) std::exchange(firstPainted, nullptr)();
}

void ReferenceWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) startSystemMove();
  else if (e->button() == Qt::RightButton && rightPressed) rightPressed();
}

void ReferenceWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && closeRequested) closeRequested();
}

// The window closes only through the program, which ends with it.
void ReferenceWindow::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (closeRequested) closeRequested();
}
