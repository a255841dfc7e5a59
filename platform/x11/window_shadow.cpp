#include "platform/x11/window_shadow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRegion>
#include <algorithm>
#include <cstring>

#include "platform/x11/device_placement.h"
#include "platform/x11/x11_platform.h"
#include "platform/x11/x_screen.h"
#include "platform/x11/x_stacking.h"
#include "reference/shadow_picture.h"

#include <xcb/xcb.h>

namespace {

constexpr uint8_t kXcbEventMask = 0x7f;  // the top bit marks events sent by another client

QImage toImage(ShadowPicture picture) {
  if (picture.pixels.empty()) return {};
  auto* pixels = new std::vector<uint32_t>(std::move(picture.pixels));
  return QImage(
      reinterpret_cast<const uchar*>(pixels->data()), picture.width, picture.height,
      static_cast<qsizetype>(picture.width) * 4, QImage::Format_ARGB32_Premultiplied,
      [](void* info) { delete static_cast<std::vector<uint32_t>*>(info); }, pixels);
}

}  // namespace

WindowShadow::WindowShadow(QWindow* owner) : owner_(owner), store_(this) {
  // Owned by the owner, so it goes with it.
  QObject::setParent(owner);
  setTransientParent(owner);
  setSurfaceType(QSurface::RasterSurface);
  // Out of the window manager's hands: a managed window would get a frame that takes the clicks
  // meant for what lies under the rings, and could take the focus. Stacking is then ours.
  setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
           Qt::NoDropShadowWindowHint | Qt::X11BypassWindowManagerHint);
  QSurfaceFormat format = requestedFormat();
  format.setAlphaBufferSize(8);  // per-pixel alpha: a 32-bit visual
  setFormat(format);
  owner->installEventFilter(this);
  serverMoves_ = xDisplay() != nullptr;
  if (serverMoves_) QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowShadow::~WindowShadow() {
  if (serverMoves_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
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
        if (!serverMoves_) place(owner_->isVisible());
        break;
      case QEvent::WindowStateChange: place(owner_->isVisible()); break;
      case QEvent::Show: place(true); break;
      case QEvent::Hide: place(false); break;
      // The owner is mapped (framed and placed by then: a window manager need not tell it where
      // it put the frame) or raised: the shadow goes around it and just above it again.
      case QEvent::Expose:
        if (owner_->isExposed()) place(owner_->isVisible());
        stackAboveOwner();
        break;
      case QEvent::WindowActivate: stackAboveOwner(); break;
      default: break;
    }
  }
  return false;
}

// The owner moved or changed size (a window manager's move arrives as a configure notice it
// sends itself), or was put into its frame: the shadow goes where the server now has it.
bool WindowShadow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !owner_->handle()) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const auto owner = static_cast<xcb_window_t>(owner_->winId());
  xcb_window_t window = 0;
  switch (event->response_type & kXcbEventMask) {
    case XCB_CONFIGURE_NOTIFY: window = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window; break;
    case XCB_REPARENT_NOTIFY: window = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window; break;
    default: return false;
  }
  if (window == owner && owner_->isVisible()) place(true);
  return false;
}

void WindowShadow::place(bool ownerShown) {
  ++follows_;
  const bool ordinary = !(owner_->windowStates() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
  const PixelBox owner = deviceGeometry(*owner_);
  if (!ownerShown || !ordinary || !compositing_ || size_ <= 0 || owner.empty()) {
    hide();
    return;
  }
  const PixelBox outer{owner.x - size_, owner.y - size_, owner.w + 2 * size_, owner.h + 2 * size_};
  if (stale_ || picture_.width() != outer.w || picture_.height() != outer.h) redraw(outer.w, outer.h);
  if (outer != box_) {
    box_ = outer;
    placeInDevicePixels(*this, outer);
  }
  if (!isVisible()) {
    show();
    stackAboveOwner();
  }
}

void WindowShadow::redraw(int width, int height) {
  picture_ = toImage(shadowPicture(width, height, size_, colour_));
  stale_ = false;
  ++renders_;
  traceStartup("shadow drawn");
  // Only the rings belong to the window: the owner's rectangle is cut out of it, so nothing of
  // the shadow can ever lie over the owner, composed or not.
  create();
  shapeInDevicePixels(*this, QRegion(0, 0, width, height) -
                                 QRegion(size_, size_, width - 2 * size_, height - 2 * size_));
  paint();
}

void WindowShadow::stackAboveOwner() {
  if (!isVisible() || !owner_->handle() || !handle()) return;
  stackJustAbove(winId(), owner_->winId());
}

void WindowShadow::exposeEvent(QExposeEvent*) { paint(); }

// The picture's rows are copied into the store as they are: one picture pixel to one device
// pixel, the store's pixels beyond the picture fully transparent.
void WindowShadow::paint() {
  if (!isExposed() || picture_.isNull()) return;
  const QSize cover = logicalCover(picture_.size(), devicePixelRatio());
  if (store_.size() != cover) store_.resize(cover);
  const QRegion region(QRect(QPoint(0, 0), cover));
  store_.beginPaint(region);
  auto* image = dynamic_cast<QImage*>(store_.paintDevice());
  if (image && image->depth() == 32) {
    image->fill(Qt::transparent);
    const int w = std::min(image->width(), picture_.width()), h = std::min(image->height(), picture_.height());
    for (int y = 0; y < h; ++y) std::memcpy(image->scanLine(y), picture_.constScanLine(y), static_cast<size_t>(w) * 4);
  }
  store_.endPaint();
  store_.flush(region);
}
