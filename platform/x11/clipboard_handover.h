// The program's side of a copy (the server's is clipboard_server.h). A worker thread starts the
// server and makes and streams the formats' bytes, so that neither the windows' closing nor a
// pinned picture's first frame waits for the server's start or for an encoder; the program is
// held until the server owns the clipboard and has every byte, or has given up. The server is a
// child of the program and is reaped as soon as it ends, however long the program runs on (a
// pinned picture keeps it).
#pragma once

#include <QObject>
#include <sys/types.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ui/platform.h"

class QSocketNotifier;

class ClipboardHandOver : public QObject {
 public:
  // Both callbacks run on this thread: `started` with the server's pid as soon as it runs (not
  // at all when it cannot be started), `finished` once when the hand-over is over (the server
  // has everything, or gave up, or did not answer in time). The object then deletes itself;
  // destroyed earlier, it stops the hand-over.
  ClipboardHandOver(std::string program, std::vector<ClipboardFormat> formats, std::function<void(pid_t)> started,
                    std::function<void()> finished, QObject* parent);
  ~ClipboardHandOver() override;

 private:
  void handOver(const std::string& program, int serverEnd, const std::vector<ClipboardFormat>& formats);
  void readAnswer();
  void stop();
  void finishIfDone();
  int socket_ = -1;         // the program's end of the hand-over
  std::thread worker_;
  QSocketNotifier* answer_ = nullptr;
  bool answered_ = false;   // the server owns the clipboard, or will not
  bool workerDone_ = false; // every format sent, or the hand-over stopped
  bool finished_ = false;
  std::function<void(pid_t)> onStarted_;
  std::function<void()> onFinished_;
};

// Calls `ended` with the wait status once the child `pid` has ended and been reaped, while the
// event loop runs. False when the child cannot be watched (a kernel without pidfd_open).
bool reapWhenEnded(pid_t pid, QObject* parent, std::function<void(int status)> ended);
