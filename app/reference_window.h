// Pinning: the annotated selection becomes a picture window on the desktop, lying exactly over
// the region it was cut from, with a menu of its own. The capture window goes for good; closing
// the picture window ends the program.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* kReferenceMenuSave = "保存图片";
inline constexpr const char* kReferenceMenuExit = "退出参考";

// The reference window's menu in order; "-" is a separator.
const std::vector<std::string>& referenceMenuItems();

// The capture menu's "截参考图": the newest snapshot is copied to the clipboard and pinned.
// When the window cannot be made the editor stays as it was (with the copy made).
void openReferenceWindow();
// Shows the pinned window at (referenceLeft, referenceTop) with the picture handed over in
// memory; false when the platform cannot make it.
bool initReferenceWindow();
// The reference window's events.
void onReferenceRightPressed();
void onReferenceCloseRequested();
