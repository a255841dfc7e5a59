// What can stop the program before its first frame on a real X server. Each is answered with one
// line on stderr and exit code 1, before anything shows and with nothing left behind.
#pragma once

// The process's X error handlers, installed before any thread uses Xlib (they are process-wide,
// and Xlib's default ones end the process): protocol errors are ignored, since every call that
// can fail says so in its own result; a lost connection ends the program with one line. The
// toolkit installs handlers of its own later that behave alike.
void installXErrorHandlers();
