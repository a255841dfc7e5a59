// Whether a compositing manager runs on the default screen, now and as it comes and goes: it
// owns the _NET_WM_CM_S<screen> selection while it runs. Without one, X shows translucent
// windows with their transparent pixels black.
#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>

struct _XDisplay;

class CompositorWatch : public QAbstractNativeEventFilter {
 public:
  // Watches the display Qt uses; `changed` hears of every change afterwards. Without a display
  // (another Qt platform) no compositor is ever reported.
  explicit CompositorWatch(std::function<void(bool)> changed);
  ~CompositorWatch() override;
  bool running() const { return running_; }
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  bool ownerPresent() const;
  _XDisplay* display_ = nullptr;
  unsigned long selection_ = 0;  // the _NET_WM_CM_S<n> atom
  int eventBase_ = -1;           // XFixes events, -1 when the server lacks them
  bool running_ = false;
  std::function<void(bool)> changed_;
};
