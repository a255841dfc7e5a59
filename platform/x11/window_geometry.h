// Window rectangles as the X11 window list reports them: root pixels, right and bottom one past
// the last pixel. The numbers come from the server and from other programs' properties, so
// nothing here trusts them to be small or consistent.
#pragma once

#include <optional>
#include <vector>

#include "ui/geometry.h"

// `r` without a client-side decorated window's invisible shadow margin (_GTK_FRAME_EXTENTS:
// left, right, top, bottom). Margins that are negative or leave nothing of the window are
// ignored whole: `r` comes back unchanged.
Rect withoutFrameExtents(Rect r, const std::vector<long>& extents);

// The part of `r` on a screen of the given size, or nothing when no pixel of it is on screen.
// X11 window managers never hang a window's border over the edge, so a window that stands
// partly off the screen is framed by what the user can see and point at.
std::optional<Rect> onScreenPart(Rect r, int screenWidth, int screenHeight);
