#include "platform/x11/text_box.h"

#include "platform/x11/x_screen.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QWindow>
#include <cmath>

namespace {

// Esc ends the program wherever the keyboard is, the box included.
class EscapeFilter : public QObject {
 public:
  explicit EscapeFilter(std::function<void()>& escape) : escape_(escape) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
      if (escape_) escape_();
      return true;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  std::function<void()>& escape_;
};

// The capture window holds a keyboard grab. Taking it again (each time the overlay is exposed)
// or giving it up around a dialog reports the focus as moving to the grabbing window and back,
// and Qt sends the keys to wherever the focus was last reported. While the box is shown those
// reports are dropped: the focus really stays in the box, and the keys belong there.
class GrabFocusFilter : public QAbstractNativeEventFilter {
 public:
  explicit GrabFocusFilter(const bool& shown) : shown_(shown) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (!shown_ || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int kind = event->response_type & 0x7f;
    if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT) return false;
    // Focus-in and focus-out events share one layout.
    const auto mode = reinterpret_cast<const xcb_focus_in_event_t*>(event)->mode;
    return mode == XCB_NOTIFY_MODE_GRAB || mode == XCB_NOTIFY_MODE_UNGRAB;
  }

 private:
  const bool& shown_;
};

}  // namespace

TextBox::TextBox(std::function<void()> changed, std::function<void()> escape)
    : changed_(std::move(changed)), escape_(std::move(escape)) {}

TextBox::~TextBox() {
  if (grabFocusFilter_ && QCoreApplication::instance())
    QCoreApplication::instance()->removeNativeEventFilter(grabFocusFilter_.get());
}

void TextBox::create(QWindow& parent, qreal ratio, int width, int height, const std::string& text) {
  parent_ = &parent;
  ratio_ = ratio > 0 ? ratio : 1;
  edit_ = std::make_unique<QPlainTextEdit>();
  edit_->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
  edit_->setPlainText(QString::fromStdString(text));
  edit_->setFixedSize(static_cast<int>(std::ceil(width / ratio_)), static_cast<int>(std::ceil(height / ratio_)));
  // A native window of its own, made a child of the capture window: it stacks above the stage
  // and the window system gives it the keyboard focus.
  edit_->setAttribute(Qt::WA_NativeWindow);
  edit_->winId();
  edit_->windowHandle()->setParent(&parent);
  if (!grabFocusFilter_) {
    grabFocusFilter_ = std::make_unique<GrabFocusFilter>(shown_);
    QCoreApplication::instance()->installNativeEventFilter(grabFocusFilter_.get());
  }
  escapeFilter_ = std::make_unique<EscapeFilter>(escape_);
  edit_->installEventFilter(escapeFilter_.get());
  QObject::connect(edit_.get(), &QPlainTextEdit::textChanged, [this] {
    if (changed_) changed_();
  });
}

void TextBox::place(bool shown, int x, int y) {
  if (!edit_) return;
  shown_ = shown;
  if (!shown) {
    edit_->hide();
    if (parent_ && parent_->isVisible()) parent_->requestActivate();
    return;
  }
  const QPoint at(static_cast<int>(std::floor(x / ratio_)), static_cast<int>(std::floor(y / ratio_)));
  // Through the native window, which is the capture window's child: the widget has no widget
  // parent, takes itself for a top-level and, once hidden and shown again, put the window at
  // its position mapped to the screen a second time.
  edit_->windowHandle()->setPosition(at);
  edit_->show();
  edit_->raise();
  activate();
}

void TextBox::activate() {
  if (!edit_ || !shown_ || hasKeyboard()) return;
  edit_->windowHandle()->requestActivate();
  edit_->setFocus(Qt::OtherFocusReason);
}

// Asking for the focus where it already is still reads as a focus change to the toolkit, and an
// input method then commits what is being composed as plain letters and starts over: an input
// method's candidate window exposes the overlay on every keystroke. So the box asks only when
// the server or the toolkit has the keys elsewhere.
bool TextBox::hasKeyboard() const {
  const QWindow* window = edit_->windowHandle();
  return window && QGuiApplication::focusWindow() == window && QGuiApplication::focusObject() == edit_.get() &&
         xFocusWindow(xDisplay()) == window->winId();
}

std::string TextBox::text() const {
  return edit_ ? edit_->toPlainText().toStdString() : std::string();
}
