#include "platform/x11/window_shadow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QWindow>
#include <cmath>

#include "platform/x11/x11_platform.h"
#include "platform/x11/x_stacking.h"
#include "reference/shadow_picture.h"

namespace {

QImage toImage(ShadowPicture picture) {
  if (picture.pixels.empty()) return {};
  auto* pixels = new std::vector<uint32_t>(std::move(picture.pixels));
  return QImage(
      reinterpret_cast<const uchar*>(pixels->data()), picture.width, picture.height,
      static_cast<qsizetype>(picture.width) * 4, QImage::Format_ARGB32_Premultiplied,
      [](void* info) { delete static_cast<std::vector<uint32_t>*>(info); }, pixels);
}

}  // namespace

WindowShadow::WindowShadow(QWindow* owner) : owner_(owner) {
  // Owned by the owner, so it goes with it.
  QObject::setParent(owner);
  setTransientParent(owner);
  // Out of the window manager's hands: a managed window would get a frame that takes the clicks
  // meant for what lies under the rings, and could take the focus. Stacking is then ours.
  setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
           Qt::NoDropShadowWindowHint | Qt::X11BypassWindowManagerHint);
  QSurfaceFormat format = requestedFormat();
  format.setAlphaBufferSize(8);  // per-pixel alpha: a 32-bit visual
  setFormat(format);
  owner->installEventFilter(this);
}

WindowShadow* WindowShadow::of(const QWindow* owner) {
  return owner ? owner->findChild<WindowShadow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

WindowShadow* WindowShadow::attach(QWindow* owner, uint32_t colour, int size) {
  if (!owner) return nullptr;
  WindowShadow* shadow = of(owner);
  if (!shadow) shadow = new WindowShadow(owner);
  if (shadow->colour_ != colour || shadow->size_ != size) shadow->stale_ = true;
  shadow->colour_ = colour;
  shadow->size_ = size;
  shadow->follow();
  return shadow;
}

void WindowShadow::setCompositing(bool on) {
  if (compositing_ == on) return;
  compositing_ = on;
  follow();
}

void WindowShadow::follow() { place(owner_->isVisible()); }

// Show and hide arrive before the owner's visibility reads the new way, so they say it.
bool WindowShadow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == owner_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowStateChange: place(owner_->isVisible()); break;
      case QEvent::Show: place(true); break;
      case QEvent::Hide: place(false); break;
      // The owner is mapped (framed by then) or raised: the shadow goes just above it again.
      case QEvent::Expose:
      case QEvent::WindowActivate: stackAboveOwner(); break;
      default: break;
    }
  }
  return false;
}

void WindowShadow::place(bool ownerShown) {
  ++follows_;
  const bool ordinary = !(owner_->windowStates() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
  const qreal ratio = owner_->devicePixelRatio();
  const QRect logical = owner_->geometry();
  const int w = static_cast<int>(std::lround(logical.width() * ratio));
  const int h = static_cast<int>(std::lround(logical.height() * ratio));
  if (!ownerShown || !ordinary || !compositing_ || size_ <= 0 || w <= 0 || h <= 0) {
    hide();
    return;
  }
  const int outerW = w + 2 * size_, outerH = h + 2 * size_;
  if (stale_ || picture_.width() != outerW || picture_.height() != outerH) {
    picture_ = toImage(shadowPicture(outerW, outerH, size_, colour_));
    picture_.setDevicePixelRatio(ratio);
    stale_ = false;
    ++renders_;
    traceStartup("shadow drawn");
    // Only the rings belong to the window: the owner's rectangle is cut out of it, so nothing
    // of the shadow can ever lie over the owner, composed or not.
    const int s = static_cast<int>(std::ceil(size_ / ratio));
    const QRect whole(0, 0, logical.width() + 2 * s, logical.height() + 2 * s);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
      setMask(QRegion(whole) - QRegion(s, s, logical.width(), logical.height()));
    update();
  }
  const int s = static_cast<int>(std::ceil(size_ / ratio));
  setGeometry(logical.adjusted(-s, -s, s, s));
  if (!isVisible()) {
    show();
    stackAboveOwner();
  }
}

void WindowShadow::stackAboveOwner() {
  if (!isVisible() || !owner_->handle() || !handle()) return;
  stackJustAbove(winId(), owner_->winId());
}

void WindowShadow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPointF(0, 0), picture_);
}
