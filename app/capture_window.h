// Program start and the capture window's own events: the created sequence, the drawing-layer
// tokens, the popup menu, the about box and the end of the program.
#pragma once

#include <string>
#include <vector>

#include "app/version.h"

inline constexpr const char* kCaptureWindowTitle = "ORVEX";  // title and window class
inline constexpr const char* kMenuTitle = "菜单";
inline constexpr const char* kMenuTakeReference = "截参考图";
inline constexpr const char* kMenuCancel = "取消截图";
inline constexpr const char* kMenuAbout = "版本信息";
inline constexpr const char* kAboutTitle = "版本信息";
inline constexpr const char* kAboutText = "ORVEX 截图工具 " ORVEX_VERSION_TEXT "\n\n作者：ORVEX 开发组";
inline constexpr const char* kProgramVersion = ORVEX_VERSION_TEXT;

// The menu's items in order; "-" is a separator.
const std::vector<std::string>& captureMenuItems();

// Globals to their start state, the drawing layer started, the capture window loaded (its created
// sequence run) and shown. The platform runs the message loop afterwards.
void startProgram();

void onCaptureWindowCreated();
void onCaptureWindowFirstPainted();
void onCaptureWindowFirstActivated();
void onCaptureWindowWillBeDestroyed();

// A right press: the popup menu at once, or, where a right click has an action of its own, after
// the button was held for a while (app/pointer_dispatch.h).
void onStageRightPressed(int x, int y, int keys);
// The popup menu at the pointer and the chosen item's action.
void openCaptureMenu();
void onMenuCancel();
void onMenuAbout();
