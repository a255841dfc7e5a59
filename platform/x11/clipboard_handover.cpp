#include "platform/x11/clipboard_handover.h"

#include <QSocketNotifier>
#include <QTimer>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/x11/clipboard_server.h"

namespace {
// A server that has not taken the clipboard by then is hung (an X server that does not answer
// it): the program is not kept waiting for ever.
constexpr int kAnswerMs = 3000;
// The bytes are only wanted at the first paste: their making yields to what the user sees (the
// windows closing, a pinned picture), and to the X server drawing it.
constexpr int kWorkerNice = 10;
}  // namespace

ClipboardHandOver::ClipboardHandOver(std::string program, std::vector<ClipboardFormat> formats,
                                     std::function<void(pid_t)> started, std::function<void()> finished,
                                     QObject* parent)
    : QObject(parent), onStarted_(std::move(started)), onFinished_(std::move(finished)) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    // Nothing to wait for: the program is released on the next turn of the loop.
    answered_ = workerDone_ = true;
    QMetaObject::invokeMethod(this, [this] { finishIfDone(); }, Qt::QueuedConnection);
    return;
  }
  socket_ = ends[0];
  answer_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
  connect(answer_, &QSocketNotifier::activated, this, [this] { readAnswer(); });
  QTimer::singleShot(kAnswerMs, this, [this] {
    if (answered_) return;
    answered_ = true;
    stop();
    finishIfDone();
  });
  worker_ = std::thread([this, program = std::move(program), serverEnd = ends[1], formats = std::move(formats)] {
    handOver(program, serverEnd, formats);
    QMetaObject::invokeMethod(this, [this] {
      workerDone_ = true;
      finishIfDone();
    }, Qt::QueuedConnection);
  });
}

ClipboardHandOver::~ClipboardHandOver() {
  if (worker_.joinable()) {
    stop();
    worker_.join();
  }
  if (socket_ >= 0) close(socket_);
}

// On the worker. A server that could not be started leaves the socket without a peer: its
// answer is the socket's end.
void ClipboardHandOver::handOver(const std::string& program, int serverEnd, const std::vector<ClipboardFormat>& formats) {
  const pid_t pid = startClipboardServer(program, serverEnd);
  close(serverEnd);
  if (pid < 0) return;
  QMetaObject::invokeMethod(this, [this, pid] { onStarted_(pid); }, Qt::QueuedConnection);
  // After the start: the server does not inherit the worker's lower priority.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNice);
  std::vector<std::string> types;
  for (const ClipboardFormat& format : formats) types.push_back(format.mimeType);
  if (!sendClipboardTypes(socket_, types)) return;
  for (const ClipboardFormat& format : formats)
    if (!sendClipboardBytes(socket_, format.make())) return;
}

void ClipboardHandOver::readAnswer() {
  answer_->setEnabled(false);
  char what = 0;
  const bool owns = recv(socket_, &what, 1, 0) == 1 && what == kServerOwnsClipboard;
  answered_ = true;
  if (!owns) stop();
  finishIfDone();
}

// Ends the hand-over early: a worker waiting for the server returns at once.
void ClipboardHandOver::stop() {
  if (socket_ >= 0) shutdown(socket_, SHUT_RDWR);
}

void ClipboardHandOver::finishIfDone() {
  if (!answered_ || !workerDone_ || finished_) return;
  finished_ = true;
  if (worker_.joinable()) worker_.join();
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  onFinished_();
  deleteLater();
}

bool reapWhenEnded(pid_t pid, QObject* parent, std::function<void(int status)> ended) {
  // The system call itself: the C library's wrapper of this Debian release is not declared for C++.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  auto* watch = new QSocketNotifier(fd, QSocketNotifier::Read, parent);
  QObject::connect(watch, &QObject::destroyed, [fd] { close(fd); });
  QObject::connect(watch, &QSocketNotifier::activated, watch, [watch, pid, ended = std::move(ended)] {
    int status = 0;
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == 0) return;
    // Reaped here, or already by someone else (-1): either way there is nothing left to watch.
    watch->setEnabled(false);
    watch->deleteLater();
    if (reaped == pid) ended(status);
  });
  return true;
}
