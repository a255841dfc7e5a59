// The program's state words: texts stored in EditorState and compared byte-wise, and the tool numbers.
#pragma once

// editorState.currentTool: 0 no tool, else the drawing tool of toolbar button 1 to 8.
inline constexpr int kToolRectangle = 1;
inline constexpr int kToolEllipse = 2;
inline constexpr int kToolPen = 3;
inline constexpr int kToolHighlighter = 4;
inline constexpr int kToolArrow = 5;
inline constexpr int kToolDoubleArrow = 6;
inline constexpr int kToolMosaic = 7;
inline constexpr int kToolText = 8;

// EditorState.mode
inline constexpr const char* kModeAutoFrame = "鼠标没按下，自动框框区域";        // frame follows the window under the pointer
inline constexpr const char* kModeDrag = "鼠标按下，但没放开，自定义区域";      // a region is being dragged
inline constexpr const char* kModeEdit = "鼠标放开，编辑状态";                  // released: handles and toolbar
inline constexpr const char* kModeAnnotate = "编辑中";                          // a drawing tool has been chosen

// EditorState.buttonState
inline constexpr const char* kButtonDown = "左键按下";
inline constexpr const char* kButtonUp = "左键放开";

// EditorState.toolbarSide and panelSide: where the bar (or panel) stands beside the selection
inline constexpr const char* kSideAbove = "上";
inline constexpr const char* kSideBelow = "下";
inline constexpr const char* kSideInside = "中";
inline constexpr const char* kSideOutside = "外";  // panelSide only: the far side of the toolbar

// EditorState.hitZone: where the pointer is over the selection while the button is up
inline constexpr const char* kZoneTopLeft = "左上";
inline constexpr const char* kZoneTop = "中上";
inline constexpr const char* kZoneTopRight = "右上";
inline constexpr const char* kZoneLeft = "左中";
inline constexpr const char* kZoneRight = "右中";
inline constexpr const char* kZoneBottomLeft = "左下";
inline constexpr const char* kZoneBottom = "中下";
inline constexpr const char* kZoneBottomRight = "右下";
inline constexpr const char* kZoneInside = "中";
inline constexpr const char* kZoneOutside = "外面";
