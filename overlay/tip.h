// The tip balloon: a small white box with a one-line text beside the pointer for a short time,
// naming a toolbar button or a style toggle, or showing a shortened font name whole.
//
// tipTimer's period is the tip's state: 0 no tip, 10 its picture must be drawn at the next tick,
// 11 drawn and following the pointer. editorState.tipDuration is its remaining life: every tick
// takes 10 off, and the tip ends on the tick that takes it below 50.
#pragma once

#include <string>

#include "ui/geometry.h"
#include "ui/picture.h"

inline constexpr int kTipDefaultLife = 600;  // 56 ticks, about 0.6 s
inline constexpr int kTipHeight = 23;

// A tip that stays until the dispatch ends it on some input (a shortened name shown whole).
inline constexpr int kTipUntilEnded = 100000;

void showTip(const std::string& text, int duration = kTipDefaultLife);
void hideTip();
// The tip goes at its next tick.
void endTip();
void onTipTick();

// The balloon: the text on white in a grey frame, cut to its inked width.
PictureBytes makeTipPicture(const std::string& text);
// The balloon's top-left for the pointer, a w x h balloon and a SW x SH screen: below and to the
// right of the pointer, kept off the right and bottom edges.
Point tipPlace(Point pointer, int w, int h, int SW, int SH);
