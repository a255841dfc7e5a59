// The editing session: what choosing a tool (or saving, copying or pinning) starts, and the
// drawing surface made ready for it. Entering touches every part of the editor: the toolbar's
// current tool, the panel's toggle, the undo history's first picture, the frame, the mosaic's
// source, the tip and the loading notice.
#pragma once

// Selections from a whole 1920 x 1080 screen's pixels on take a frame or more to prepare (some
// 9 ns of processor time a pixel here: 19 ms at 1920 x 1080, 75 ms at 3840 x 2160), long enough
// for the loading notice to be seen. Below, it would only flicker, and the frame that shows it
// would add up to a quarter to the wait of a small selection (on Xvfb 0.1 to 0.5 ms against
// some 2 ms at 400 x 300).
inline constexpr long long kLoadingNoticeFromPixels = 1920LL * 1080;

// A tool was chosen (or save, copy or pinning begins): the toolbar shows the current tool, the
// mode becomes annotate, choosing the same tool again flips panelOpen, the history gets its
// unannotated picture, the frame hides and the surface is prepared if it is stale.
//
// The surface counts as stale not only when the rectangle changed but whenever the history was
// empty on entry: an empty history means a new editing session (after a cancel or an undo of the
// last picture), and the surface may still hold drawings of the session before, even when the
// new selection has exactly the old rectangle.
//
// Save, copy and pinning enter with `choosingTool` false: they choose no tool, so they leave the
// panel as it is (with no tool chosen the toggle would open a panel nobody asked for).
void enterEditing(bool choosingTool = true);

// Loads workImage from the newest snapshot as a 32-bit BMP of the selection's size would load,
// makes baseImage a copy of it and puts workGraphics on workImage; only when surfaceState is
// kSurfaceMustPrepare. Leaves surfaceState at kSurfaceMustPrepare when the surface cannot be
// loaded, so the next entry tries again. For a selection of at least kLoadingNoticeFromPixels
// the loading notice is on the screen meanwhile.
void prepareSurface();
