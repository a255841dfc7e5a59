// Stacking a window that the window manager does not manage next to one that it does.
#pragma once

// Puts `window` (a child of the root) just above `owner`'s top-level: the window manager's frame
// around the owner, or the owner itself. Nothing without an X display or for a window that is
// gone.
void stackJustAbove(unsigned long long window, unsigned long long owner);
