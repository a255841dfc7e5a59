// The clipboard on X11 lives in its owner: when the owner ends, the contents are gone. The
// program's windows close at once after a copy, so a child process takes over: it owns the
// CLIPBOARD selection on a connection of its own and serves the formats (large ones in INCR
// pieces) until another client takes the clipboard or a clipboard manager has saved it
// (SAVE_TARGETS). It works with Xlib alone and touches nothing of the parent's toolkit.
#pragma once

#include <sys/types.h>

#include <vector>

#include "ui/platform.h"

struct ClipboardServer {
  pid_t pid = -1;
  // Readable once the child owns the clipboard (one byte, 'R') or has given up (EOF, or 'F').
  int readyFd = -1;
};

// Forks the server for the display named by DISPLAY. pid -1 when no child could be started.
ClipboardServer startClipboardServer(std::vector<ClipboardFormat> formats);

// The server's work in the current process (the forked child's whole life): owns the
// clipboard, writes 'R' (or 'F') to readyFd and closes it, then serves until its duty ends.
// Returns the exit code: 0 after a clean end, 1 when the clipboard could not be taken.
int serveClipboard(std::vector<ClipboardFormat> formats, int readyFd);
