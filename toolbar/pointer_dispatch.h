// What the pointer's buttons do on the stage's sprites beyond the selection: the right click's
// own actions (leaving the program from auto-framing, cancelling the editing) and the rule that
// shares the right button with the popup menu.
//
// The right button: a press opens the menu at once, except where a right click has an action of
// its own: on the selection while it follows the windows (auto-frame: the click ends the
// program) and on the dimmed backdrop (the click cancels the editing). There the press waits:
// released within kMenuHoldMs it is a click and its action runs; held that long, the menu opens
// at the pointer and stays open after the release, and the click has no action. So every action
// is reachable by a click, and the menu everywhere by holding the button.
#pragma once

// How long a right press on a sprite with a click action is held before the menu opens.
inline constexpr int kMenuHoldMs = 500;

// Whether a right click on the sprite has an action of its own in the current mode.
bool rightClickActs(int sprite);

// menuHoldTimer's handler: the button was held, the menu opens.
void onMenuHoldTick();

void onSpriteRightReleased(int sprite);

// Back to auto-framing: no tool, the toolbar hidden, the frame shown at the current selection,
// the undo history emptied. The main timer follows the window under the pointer again.
void cancelEditing();
