// The text tool: the text typed into the capture window's text box, drawn onto the picture at a
// point, movable and restyled at will until the panel's OK button makes it part of the picture
// and of the undo history.
//
// While a placed text is unconfirmed (textState kTextEditing) workImage and the selection sprite
// show baseImage with the text at textAnchor; the history does not hold it. Points are picture
// pixels (relative to the selection's top-left) unless named screen points.
#pragma once

#include "ui/geometry.h"

inline constexpr const char* kInitialText = "ORVEX-截图工具,请输入文本！";
inline constexpr int kTextBoxWidth = 171;
inline constexpr int kTextBoxHeight = 73;
inline constexpr int kTextEditing = 10;  // textState: a placed text is not confirmed yet
inline constexpr int kTextSettled = 11;  // textState: confirmed or discarded

// Makes the platform's text box with the initial text, hidden, and follows its changes.
void createTextInputBox();

// textFont and textBrush from the text tool's style and the current tool's colour.
void applyTextStyle();
// The box's text drawn over baseImage with its top-left at the point, and shown.
void renderText(Point pictureXY);
// The unconfirmed text becomes part of the picture and a new undo snapshot; nothing otherwise.
void commitText();
// Any unconfirmed text is taken off the picture.
void discardText();
// Shows the text box with its top-left at the screen point, or hides it.
void placeTextBox(bool show, Point screen);
// The box's text changed: an unconfirmed text follows it.
void onTextBoxChanged();
// Esc in the box takes back only what the box is for, an unconfirmed text; with none, Esc ends
// the program as it does anywhere else.
void onTextBoxEscaped();
// The screen point where the text tool's panel shows the box.
Point textBoxPlace();

// The box is a window of its own and stands above every sprite: a sprite that must show over it
// (a drop-down list, a tip) first covers it, putting a picture of the box in its place and hiding
// the box; uncovering shows the box again. Both act only while the text tool is current, and
// cover only a box that is shown, uncover only one that is hidden and not under an open list.
void coverTextBox();
void uncoverTextBox();
