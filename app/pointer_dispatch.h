// What the pointer does on the stage's sprites: hover looks, clicks on the toolbar's buttons and
// the panel's pickers, the right click's own actions, and the two ways back (undo, cancel).
// The selection itself follows the stage-level button events (capture/selection.h).
//
// The right button: a press opens the menu at once, except where a right click has an action of
// its own: on the selection while it follows the windows (auto-frame: the click ends the
// program) and on the dimmed backdrop while editing (the click cancels the editing). There the
// press waits: released within kMenuHoldMs it is a click and its action runs; held that long,
// the menu opens at the pointer and stays open after the release, and the click has no action.
// So every action is reachable by a click, and the menu everywhere by holding the button. A
// press is judged where it happened: the framing is brought up to it first.
#pragma once

// How long a right press on a sprite with a click action is held before the menu opens.
inline constexpr int kMenuHoldMs = 500;

// The stage's object events. Sprite ids as the stage gives them: 0 for none, -1 as the pressed
// id of a press that hit no sprite.
void onEnterSprite(int sprite, int pressedSprite);
void onLeaveSprite(int sprite, int pressedSprite);
void onSpriteLeftPressed(int sprite);
void onSpriteLeftReleased(int sprite, int pressedSprite);
void onSpriteRightPressed(int sprite);
void onSpriteRightReleased(int sprite);

// Whether a right click on the sprite has an action of its own in the current mode.
bool rightClickActs(int sprite);
// Ends whatever a left press on a sprite is dragging (a stroke, the blur slider's knob, the
// list's thumb) as its release would, for a menu about to take that release.
void endSpriteDrags();
// menuHoldTimer's handler: the button was held, the menu opens.
void onMenuHoldTick();

// Back to auto-framing: no tool, toolbar and panel hidden, the frame shown at the current
// selection, the undo history emptied. The main timer follows the window under the pointer again.
void cancelEditing();
// Takes back the newest drawing; the unannotated picture last, which returns to the edit mode;
// with nothing left, the editing is cancelled.
void undoLastDrawing();
// The wheel: scrolls the drop-down list while it is open.
void onWheel(int notches, int keys);
