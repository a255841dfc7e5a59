// The annotated picture of the selection lives in three forms: the undo history (whole BMPs of
// the selection, oldest first: entry 0 the unannotated cut, then one per committed drawing), the
// drawing surface (workImage, baseImage, workGraphics) and the selection sprite's picture. This
// module keeps the first two in step.
//
// Between strokes baseImage and workImage hold the newest snapshot's pixels at the selection's
// exact size; only a text being edited shows on workImage alone. An empty
// history has no newest snapshot: newestSnapshot then gives the empty picture.
#pragma once

#include "state/globals.h"
#include "ui/picture.h"

// editorState.surfaceState
inline constexpr int kSurfaceUntouched = 0;    // start value: never prepared
inline constexpr int kSurfaceRectChanged = 1;  // the selection rectangle changed since the surface was prepared
inline constexpr int kSurfacePrepared = 9;     // the surface holds the newest snapshot
inline constexpr int kSurfaceMustPrepare = 10; // enterEditing found it stale; prepareSurface acts on this only (app/editing_session.h)

// Appends the picture unless the newest entry has the same bytes, so re-encoding an unchanged
// surface adds nothing. The entry shares the caller's immutable buffer, which is as good as a copy.
void pushSnapshot(UndoHistory& history, const PictureBytes& picture);
// Drops the newest entry; nothing on an empty history.
void popSnapshot(UndoHistory& history);
PictureBytes newestSnapshot(const UndoHistory& history);

// Loads workImage from the newest snapshot as a 32-bit BMP of width x height would load, makes
// baseImage a copy of it and puts workGraphics on workImage, smoothing antialiased. False when
// the surface cannot be loaded. (The editing session decides when: app/editing_session.h.)
bool loadSurface(int width, int height);

// After an undo: baseImage from the new newest snapshot, drawn over workImage.
void reloadSurface();
