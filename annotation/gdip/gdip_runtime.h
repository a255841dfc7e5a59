// Start-up and shutdown of the drawing layer. The platform's drawing library is started once per
// process by startDrawingLibrary, before any drawing-layer call; what the program relies on
// beyond that is the token bookkeeping: a start-up hands out a token that stays valid until its
// shutdown, and every call leaves its status.
#pragma once

#include <cstdint>

using GdipToken = uintptr_t;  // 0 = none

extern int gdiplusStatus;  // status of the last drawing-layer call; 0 = Ok

// Starts the platform's drawing library for the rest of the process (GDI+ on Windows; nothing
// to start over QPainter). Called by the program's and the tests' main before anything draws;
// calls after the first do nothing. False when the library cannot start.
bool startDrawingLibrary();

// Starts the layer and returns a new token (never 0) through token; returns the status.
int gdiplusStartup(GdipToken& token);
// Ends the session of token; unknown tokens are refused with status 2 (invalid parameter).
int gdiplusShutdown(GdipToken token);
// Number of tokens handed out and not shut down (for tests).
int gdiplusLiveTokens();
void resetGdiplusRuntime();
