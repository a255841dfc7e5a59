#include "platform/x11/x11_platform.h"

#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <cmath>
#include <unistd.h>

#include "platform/x11/device_placement.h"
#include "platform/x11/reference_window.h"
#include "platform/x11/screen_grab.h"
#include "ui/image_codecs.h"
#include "platform/x11/window_list.h"
#include "platform/x11/x_screen.h"
#include "ui/sprite_stage.h"
#include "ui/timer.h"

namespace {

int keyState(Qt::KeyboardModifiers m) {
  return (m & Qt::ControlModifier ? kKeyCtrl : 0) | (m & Qt::ShiftModifier ? kKeyShift : 0) |
         (m & Qt::AltModifier ? kKeyAlt : 0);
}

PointerButton toButton(Qt::MouseButton b) {
  if (b == Qt::LeftButton) return PointerButton::Left;
  if (b == Qt::RightButton) return PointerButton::Right;
  return PointerButton::Other;
}

Qt::CursorShape toCursorShape(int code) {
  switch (code) {
    case kPointerCross: return Qt::CrossCursor;
    case kPointerTextBeam: return Qt::IBeamCursor;
    case kPointerWait: return Qt::WaitCursor;
    case kPointerHelp: return Qt::WhatsThisCursor;
    case kPointerBusy: return Qt::BusyCursor;
    case kPointerNotAllowed: return Qt::ForbiddenCursor;
    case kPointerMove: return Qt::SizeAllCursor;
    case kPointerSizeBDiag: return Qt::SizeBDiagCursor;
    case kPointerSizeVertical: return Qt::SizeVerCursor;
    case kPointerSizeFDiag: return Qt::SizeFDiagCursor;
    case kPointerSizeHorizontal: return Qt::SizeHorCursor;
    case kPointerUpArrow: return Qt::UpArrowCursor;
    case kPointerHand: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
  }
}

// Device-pixel boxes to the logical region Qt paints and flushes, rounded outward. Every
// rectangle of a region costs a request of its own, so many boxes (a drag's thin bands and frame
// lines) go as their bounding box: the pixels between them are unchanged and cheap to resend.
QRegion logicalRegion(const std::vector<PixelBox>& boxes, qreal ratio) {
  constexpr size_t kMostRectangles = 6;
  std::vector<PixelBox> merged;
  if (boxes.size() > kMostRectangles) {
    PixelBox all;
    for (const PixelBox& b : boxes) all = unite(all, b);
    merged.push_back(all);
  }
  QRegion region;
  for (const PixelBox& b : merged.empty() ? boxes : merged) {
    const int x0 = static_cast<int>(std::floor(b.x / ratio)), y0 = static_cast<int>(std::floor(b.y / ratio));
    const int x1 = static_cast<int>(std::ceil(b.right() / ratio)), y1 = static_cast<int>(std::ceil(b.bottom() / ratio));
    region += QRect(x0, y0, x1 - x0, y1 - y0);
  }
  return region;
}

}  // namespace

void traceStartup(const char* what) {
  static const bool on = qEnvironmentVariableIsSet("ORVEX_TRACE_STARTUP");
  static const auto start = std::chrono::steady_clock::now();
  if (!on) return;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "%8.1f %s\n", ms, what);
}

// ---- CaptureWindow ----

CaptureWindow::CaptureWindow(X11Platform& platform) : platform_(platform), store_(this) {
  setSurfaceType(QSurface::RasterSurface);
  setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
           Qt::Tool);
  setTitle(QStringLiteral("ORVEX"));
}

void CaptureWindow::setStage(SpriteStage* stage) {
  stage_ = stage;
  if (!stage_) return;
  stage_->onDirty = [this] {
    if (batching_ > 0) {
      dirtyInBatch_ = true;
      return;
    }
    scheduleUpdate();
  };
}

void CaptureWindow::scheduleUpdate() {
  if (updatePending_) return;
  updatePending_ = true;
  requestUpdate();
}

void CaptureWindow::endBatch() {
  if (batching_ > 0 && --batching_ > 0) return;
  // A tick that set everything back as it was leaves nothing to paint: no update is asked for,
  // so an idle overlay wakes only for its timer.
  // What a tick changed is presented at once: the tick already woke the process, and a separate
  // update request would wake it a second time.
  if (std::exchange(dirtyInBatch_, false) && stage_ && !stage_->dirtyBoxes().empty()) presentDirty();
}

Point CaptureWindow::devicePoint(const QPointF& logical) const {
  return platform_.devicePoint(logical);
}

void CaptureWindow::presentDirty() {
  updatePending_ = false;
  if (toucher_.joinable()) toucher_.join();
  if (!stage_ || !isExposed() || stage_->dirtyBoxes().empty()) return;
  const qreal r = devicePixelRatio();
  const QRegion region = logicalRegion(stage_->dirtyBoxes(), r);
  store_.beginPaint(region);
  auto* image = dynamic_cast<QImage*>(store_.paintDevice());
  const bool direct = image && (image->format() == QImage::Format_RGB32 ||
                                image->format() == QImage::Format_ARGB32_Premultiplied ||
                                image->format() == QImage::Format_ARGB32) &&
                      image->width() >= stage_->width() && image->height() >= stage_->height();
  if (direct) {
    // The backing store keeps its pixels between paints, so only the dirty boxes are composed.
    stage_->attachFrame(reinterpret_cast<uint32_t*>(image->bits()), static_cast<int>(image->bytesPerLine() / 4));
    stage_->paintDirty();
  } else {
    stage_->detachFrame();
    stage_->paintDirty();
    QImage frame(reinterpret_cast<const uchar*>(stage_->frame()), stage_->width(), stage_->height(),
                 stage_->frameStride() * 4, QImage::Format_RGB32);
    frame.setDevicePixelRatio(r);
    QPainter painter(store_.paintDevice());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), frame);
  }
  store_.endPaint();
  store_.flush(region);
  if (!std::exchange(framePresented_, true)) {
    // The first frame goes to the server now, not when the event loop next waits: what runs
    // after it (the font lists, the magnifier's first readout) must not hold it back.
    xFlush(xDisplay());
  }
  if (platform_.captureWindowFirstPainted) {
    traceStartup("first frame flushed");
    std::exchange(platform_.captureWindowFirstPainted, nullptr)();
    traceStartup("after the first frame: font list and loading notice made");
    platform_.loadQtTranslations();
    traceStartup("toolkit translations loaded");
  }
}

void CaptureWindow::grabKeyboard(bool on) {
  if (on)
    keyboard_.take();
  else
    keyboard_.release();
}

bool CaptureWindow::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::UpdateRequest:
      presentDirty();
      return true;
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
      if (!activatedOnce_) {
        activatedOnce_ = true;
        if (platform_.captureWindowActivated) platform_.captureWindowActivated();
      }
      break;
    default:
      break;
  }
  return QWindow::event(e);
}

void CaptureWindow::exposeEvent(QExposeEvent*) {
  if (!isExposed() || !stage_) return;
  // The first exposure, or the window came back: everything is painted again.
  stage_->markAllDirty();
  presentDirty();
  // While a dialog is open the keyboard is the dialog's: an exposure then (the dialog's own
  // popups closing over the overlay) must not take it back.
  if (platform_.dialogOpen()) return;
  platform_.refocus();
  grabKeyboard(true);
}

void CaptureWindow::prepare(const QRect& geometry) {
  setGeometry(geometry);
  create();
  store_.resize(size());
  // A fresh full-screen buffer faults in page by page on first touch (some 8000 faults at
  // 3840 x 2160): a thread touches it now, while the capture is still being fetched, instead of
  // the first frame. Nothing paints into it before the thread is joined.
  store_.beginPaint(QRegion(QRect(QPoint(0, 0), size())));
  if (auto* image = dynamic_cast<QImage*>(store_.paintDevice())) {
    uchar* bits = image->bits();
    const qsizetype bytes = image->sizeInBytes();
    toucher_ = std::thread([bits, bytes] {
      for (qsizetype i = 0; i < bytes; i += 4096) bits[i] = 0;
    });
  }
  store_.endPaint();
}

CaptureWindow::~CaptureWindow() {
  if (toucher_.joinable()) toucher_.join();
}

void CaptureWindow::resizeEvent(QResizeEvent*) {
  if (toucher_.joinable()) toucher_.join();  // the memory it touches is about to be replaced
  store_.resize(size());
  if (stage_) {
    stage_->detachFrame();
    stage_->markAllDirty();
  }
}

void CaptureWindow::mousePressEvent(QMouseEvent* e) {
  const Point p = devicePoint(e->position());
  platform_.notePointer(p);
  if (stage_) stage_->pointerPressed(toButton(e->button()), p.x, p.y, keyState(e->modifiers()));
  platform_.noteInput();
}

void CaptureWindow::mouseReleaseEvent(QMouseEvent* e) {
  const Point p = platform_.heldPoint(devicePoint(e->position()));
  platform_.notePointer(p);
  if (stage_) stage_->pointerReleased(toButton(e->button()), p.x, p.y, keyState(e->modifiers()));
  platform_.noteInput();
}

void CaptureWindow::mouseMoveEvent(QMouseEvent* e) {
  const Point p = platform_.heldPoint(devicePoint(e->position()));
  platform_.notePointer(p);
  if (stage_) stage_->pointerMoved(p.x, p.y);
  platform_.noteInput();
}

void CaptureWindow::wheelEvent(QWheelEvent* e) {
  platform_.noteInput();
  if (stage_) stage_->wheelTurned(e->angleDelta().y(), keyState(e->modifiers()));
  platform_.noteInput();
}

void CaptureWindow::keyPressEvent(QKeyEvent* e) {
  platform_.noteInput();
  if (e->key() == Qt::Key_Escape) platform_.closeCaptureWindow();
  platform_.noteInput();
}

// ---- X11Platform ----

X11Platform::X11Platform() {
  Display* dpy = xDisplay();
  screenSize_ = xScreenSize(dpy);
  pointer_ = xPointerPosition(dpy);
  window_ = std::make_unique<CaptureWindow>(*this);
  window_->prepare(logicalCover(0, 0, screenSize_.width, screenSize_.height));
}

// Qt rounds a logical size to device pixels; rounding the logical size up makes the window
// reach at least to the last device pixel at any scale factor (1280 / 1.75 = 731.4 logical
// would be 1279 device pixels, 732 are 1281).
QRect X11Platform::logicalCover(int x, int y, int width, int height) const {
  const qreal r = ratio();
  return QRect(QPoint(static_cast<int>(std::floor(x / r)), static_cast<int>(std::floor(y / r))),
               ::logicalCover(QSize(width, height), r));
}

Point X11Platform::devicePoint(const QPointF& logical) const { return ::devicePoint(logical, ratio()); }

X11Platform::~X11Platform() {
  for (auto& [interval, clock] : clocks_) delete clock.qtimer;
}

qreal X11Platform::ratio() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->devicePixelRatio() : 1.0;
}

int X11Platform::screenWidth() const { return screenSize_.width; }
int X11Platform::screenHeight() const { return screenSize_.height; }

// The capture was taken before Qt started; hand it over once.
PictureBytes X11Platform::captureScreen() { return std::exchange(screen_, PictureBytes()); }

void X11Platform::attachCaptureStage(SpriteStage& stage) { window_->setStage(&stage); }

void X11Platform::moveCaptureWindow(int x, int y, int width, int height) {
  requestedSize_ = {width, height};
  window_->setGeometry(logicalCover(x, y, width, height));
}

// The window may reach a device pixel past what was asked for (its logical size is rounded up);
// the stage covers what was asked for.
int X11Platform::captureWindowWidth() const {
  return std::min(static_cast<int>(std::lround(window_->width() * ratio())), requestedSize_.width);
}
int X11Platform::captureWindowHeight() const {
  return std::min(static_cast<int>(std::lround(window_->height() * ratio())), requestedSize_.height);
}

void X11Platform::showCaptureWindow() {
  if (!windowDestroyed_) window_->show();
}

void X11Platform::hideCaptureWindow() {
  window_->grabKeyboard(false);
  window_->hide();
}

void X11Platform::confinePointer(std::optional<Rect> area) {
  if (!area || windowDestroyed_) return confinement_.release();
  Display* dpy = xDisplay();
  if (!dpy) return;
  confinement_.confine(dpy, area->left, area->top, area->right - area->left + 1,
                       area->bottom - area->top + 1);
}

void X11Platform::closeCaptureWindow() {
  if (windowDestroyed_) return;
  windowDestroyed_ = true;
  if (captureWindowWillBeDestroyed) captureWindowWillBeDestroyed();
  confinement_.release();
  window_->grabKeyboard(false);
  window_->setStage(nullptr);
  textBox_.reset();
  window_->destroy();
  endWhenDone();
}

void X11Platform::releaseProgram() {
  if (holds_ > 0) --holds_;
  endWhenDone();
}

void X11Platform::endWhenDone() {
  if (windowDestroyed_ && holds_ == 0 && !quitting_) QCoreApplication::exit(0);
}

void X11Platform::setPointerShape(int code) {
  if (code == pointerShape_) return;  // the selection sets it on every tick
  pointerShape_ = code;
  const size_t picture = static_cast<size_t>(code - kFirstPicturePointer);
  if (code >= kFirstPicturePointer && picture < pictureCursors_.size()) window_->setCursor(pictureCursors_[picture]);
  else window_->setCursor(QCursor(toCursorShape(code)));
}

int X11Platform::definePointerShape(const PictureBytes& picture, Point hotSpot) {
  const DecodedPicture decoded = decodePicture(picture);
  if (decoded.empty() || hotSpot.x < 0 || hotSpot.y < 0 || hotSpot.x >= decoded.width || hotSpot.y >= decoded.height)
    return kPointerDefault;
  const QImage image(reinterpret_cast<const uchar*>(decoded.pixels.data()), decoded.width, decoded.height,
                     decoded.width * 4, QImage::Format_ARGB32);
  // The picture's pixels are device pixels: with the ratio on the pixmap Qt shows it unscaled,
  // and takes the hot spot as pixels of the pixmap.
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(ratio());
  pictureCursors_.emplace_back(pixmap, hotSpot.x, hotSpot.y);
  return kFirstPicturePointer + static_cast<int>(pictureCursors_.size()) - 1;
}

void X11Platform::startTimer(Timer& timer, int intervalMs) {
  stopTimer(timer);
  Clock& clock = clocks_[intervalMs];
  if (!clock.qtimer) {
    clock.qtimer = new QTimer();
    clock.qtimer->setTimerType(Qt::PreciseTimer);
    clock.qtimer->setInterval(intervalMs);
    QObject::connect(clock.qtimer, &QTimer::timeout, [this, intervalMs] { beat(intervalMs); });
  }
  clock.members.push_back(&timer);
  intervals_[&timer] = intervalMs;
  // A clock already running keeps its phase: the new timer ticks at its next beat.
  if (!clock.qtimer->isActive()) clock.qtimer->start();
}

void X11Platform::beat(int interval) {
  // Nothing ticks before the first frame is on screen: a tick's work (the magnifier's first
  // readout loads its face) would only hold that frame back.
  if (!window_->framePresented()) return;
  // A handler may start, stop or re-period any timer: each one that is still on this clock and
  // awake when its turn comes ticks.
  const std::vector<Timer*> due = clocks_[interval].members;
  window_->beginBatch();
  for (Timer* timer : due) {
    const auto it = intervals_.find(timer);
    if (it != intervals_.end() && it->second == interval && !dozing_.count(timer)) timer->tick();
  }
  window_->endBatch();
}

void X11Platform::stopIfAllDozing(Clock& clock) {
  for (Timer* timer : clock.members)
    if (!dozing_.count(timer)) return;
  clock.qtimer->stop();
}

void X11Platform::stopTimer(Timer& timer) {
  dozing_.erase(&timer);
  const auto it = intervals_.find(&timer);
  if (it == intervals_.end()) return;
  Clock& clock = clocks_[it->second];
  std::erase(clock.members, &timer);
  intervals_.erase(it);
  stopIfAllDozing(clock);
}

void X11Platform::dozeTimer(Timer& timer) {
  const auto it = intervals_.find(&timer);
  if (it == intervals_.end()) return;
  dozing_.insert(&timer);
  stopIfAllDozing(clocks_[it->second]);
}

void X11Platform::noteInput() {
  while (!dozing_.empty()) wakeTimer(**dozing_.begin());
}

void X11Platform::wakeTimer(Timer& timer) {
  if (!dozing_.erase(&timer)) return;
  QTimer* q = clocks_[intervals_[&timer]].qtimer;
  if (!q->isActive()) q->start();
}

// Composed and sent to the server now: the event loop, which would otherwise do both, is busy
// until the slow work the caller is about to start is done.
void X11Platform::showStageNow() {
  window_->presentDirty();
  xFlush(xDisplay());
}

int X11Platform::popupMenu(const std::string& title, const std::vector<std::string>& items) {
  QMenu menu(QString::fromStdString(title));
  std::vector<QAction*> actions;
  for (const std::string& item : items)
    actions.push_back(item == "-" ? menu.addSeparator() : menu.addAction(QString::fromStdString(item)));
  QAction* chosen = menu.exec(QCursor::pos());
  traceStartup("menu closed");
  for (size_t i = 0; i < actions.size(); ++i)
    if (chosen && actions[i] == chosen) return static_cast<int>(i);
  return -1;
}

void X11Platform::loadQtTranslations() {
  if (qtTranslations_ || !QCoreApplication::instance()) return;
  auto translations = std::make_unique<QTranslator>();
  // Without the translations installed the toolkit's words stay English; nothing else is amiss.
  if (!translations->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
  QCoreApplication::installTranslator(translations.get());
  qtTranslations_ = std::move(translations);
}

void X11Platform::messageBox(const std::string& text, const std::string& title, MessageIcon icon) {
  loadQtTranslations();  // before the box is made: its buttons take their words then
  const QMessageBox::Icon qicon = icon == MessageIcon::Information ? QMessageBox::Information
                                  : icon == MessageIcon::Warning   ? QMessageBox::Warning
                                  : icon == MessageIcon::Critical  ? QMessageBox::Critical
                                                                   : QMessageBox::NoIcon;
  DialogAbove<QMessageBox> box(qicon, QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok);
  execAbove(box);
}

namespace {

// The window manager neither gives a dialog above the overlay the focus when it appears nor on
// a click. Qt's own request cites the last event it saw, and loses to any focus change made
// since (the overlay's, as the previous dialog closed): the dialog takes the focus at the
// server's current time instead.
class DialogFocus : public QObject {
 public:
  explicit DialogFocus(QWindow& window) : window_(window) { window_.installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    const bool shown = e->type() == QEvent::Expose && window_.isExposed() && !exposed_;
    if (e->type() == QEvent::Expose) exposed_ = window_.isExposed();
    const bool clicked = e->type() == QEvent::MouseButtonPress && QGuiApplication::focusWindow() != &window_;
    if (shown || clicked) xTakeFocus(xDisplay(), window_.winId());
    return false;
  }

 private:
  QWindow& window_;
  bool exposed_ = false;
};

}  // namespace

// The capture window stacks above managed windows and holds the keyboard: a dialog has to stack
// above it, and keys have to reach the dialog while it is open.
template <class Dialog>
int X11Platform::execAbove(DialogAbove<Dialog>& dialog) {
  dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
  dialog.winId();
  DialogFocus focus(*dialog.windowHandle());
  dialog.focusAfter = window_.get();
  window_->grabKeyboard(false);
  ++dialogs_;
  const int result = dialog.exec();
  --dialogs_;
  if (!windowDestroyed_ && window_->isVisible()) {
    refocus();
    window_->grabKeyboard(true);
  }
  return result;
}
template int X11Platform::execAbove<QFileDialog>(DialogAbove<QFileDialog>&);
template int X11Platform::execAbove<QMessageBox>(DialogAbove<QMessageBox>&);

std::vector<PlatformWindow> X11Platform::topLevelWindows() {
  Display* dpy = xDisplay();
  if (!dpy) return {};
  // Our windows are not framing targets, whether or not they are on screen yet.
  OwnWindows own;
  own.pid = getpid();
  for (const QWindow* w : QGuiApplication::allWindows())
    if (w->handle()) own.windows.push_back(w->winId());
  return listTopLevelWindows(dpy, own);
}

PictureBytes X11Platform::snapshotScreenArea(int x, int y, int width, int height) {
  return grabRootArea(xDisplay(), x, y, width, height);
}

std::vector<std::string> X11Platform::fontFamilies() const {
  std::vector<std::string> names;
  for (const QString& f : QFontDatabase::families()) names.push_back(f.toStdString());
  return names;
}

void X11Platform::quit(int exitCode) {
  quitting_ = true;
  closeCaptureWindow();
  QCoreApplication::exit(exitCode);
}

void X11Platform::createTextBox(int width, int height, const std::string& text) {
  textBox_ = std::make_unique<TextBox>(
      [this] {
        window_->beginBatch();
        if (textBoxChanged) textBoxChanged();
        window_->endBatch();
      },
      // Not from inside the box's own key handling: closing destroys the box.
      [this] {
        QTimer::singleShot(0, [this] {
          if (windowDestroyed_) return;
          window_->beginBatch();
          if (textBoxEscaped) textBoxEscaped();
          else closeCaptureWindow();
          window_->endBatch();
        });
      });
  textBox_->create(*window_, ratio(), width, height, text);
}

void X11Platform::placeTextBox(bool shown, int x, int y) {
  if (textBox_) textBox_->place(shown, x, y);
}

void X11Platform::refocus() {
  if (textBox_ && textBox_->shown())
    textBox_->activate();
  else
    window_->requestActivate();
}

bool X11Platform::textBoxShown() const { return textBox_ && textBox_->shown(); }

std::string X11Platform::textBoxText() const { return textBox_ ? textBox_->text() : std::string(); }
