#include "platform/x11/text_box.h"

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

}  // namespace

TextBox::TextBox(std::function<void()> changed, std::function<void()> escape)
    : changed_(std::move(changed)), escape_(std::move(escape)) {}

TextBox::~TextBox() = default;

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
  edit_->windowHandle()->requestActivate();
  edit_->setFocus(Qt::OtherFocusReason);
}

std::string TextBox::text() const {
  return edit_ ? edit_->toPlainText().toStdString() : std::string();
}
