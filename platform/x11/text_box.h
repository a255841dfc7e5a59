// The text tool's text box: a multi-line edit widget living inside the capture window as a
// native child window, so that it takes the keyboard focus, input methods included, while the
// window keeps its keyboard grab. Positions and sizes are device pixels of the capture window.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QAbstractNativeEventFilter;
class QPlainTextEdit;
class QWindow;

class TextBox {
 public:
  // `changed` for each edit the user makes; `escape` when Esc is pressed in the box.
  TextBox(std::function<void()> changed, std::function<void()> escape);
  ~TextBox();
  TextBox(const TextBox&) = delete;
  TextBox& operator=(const TextBox&) = delete;

  void create(QWindow& parent, qreal ratio, int width, int height, const std::string& text);
  void place(bool shown, int x, int y);
  bool shown() const { return shown_; }
  void activate();  // takes the keyboard focus, if shown and it has not got it already
  std::string text() const;
  QPlainTextEdit* edit() const { return edit_.get(); }

 private:
  bool hasKeyboard() const;

  std::function<void()> changed_;
  std::function<void()> escape_;
  std::unique_ptr<QPlainTextEdit> edit_;
  std::unique_ptr<QObject> escapeFilter_;
  std::unique_ptr<QAbstractNativeEventFilter> grabFocusFilter_;
  QWindow* parent_ = nullptr;
  qreal ratio_ = 1;
  bool shown_ = false;
};
