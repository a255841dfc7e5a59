// The mosaic's blur slider: a 14 x 14 ring-shaped knob (panel sprite 20) on a 110 x 4 track
// (panel sprite 21) whose left part is filled up to the knob. Its value, blurSlider.value, is
// the mosaic's block size (2 to 25 with the defaults); dragging the knob re-pixelates the
// mosaic's source at once, so the next mosaic stroke paints the new blocks.
//
// Positions are stage pixels; the track's top-left is the slider's place. The value maps to the
// track linearly: min at the track's left end, max at its right end (scale = width / (max - min)
// pixels per unit, every floor taken on exact integers).
#pragma once

#include "ui/picture.h"

// sliderTimer's period while the knob is dragged; 0 stops it.
inline constexpr int kSliderKnobDrag = 3;

// Start-up: the knob's picture, its ring keyed out of red so the hole lets the track through;
// the hole still catches the pointer.
void buildSliderKnob();
// The slider with its track's top-left at (x, y), the knob at the value and the track filled.
void showSlider(int x, int y);
// Parks the knob and the track.
void hideSlider();
// The track's picture with its first `filled` pixels in the fill colour.
PictureBytes makeSliderTrackPicture(int filled);
// The value for a pointer at stage column px over a track whose left end is `left` and which is
// `width` pixels long, clamped to min and max.
int sliderValueAt(int px, int left, int width);
// sliderTimer's tick: in a knob drag the value follows the pointer's column; the mosaic's
// pixelated picture and the slider are redone only when the value changed. In a drag of the
// drop-down list's thumb the list follows the pointer (font_list.h).
void onSliderTimer();
// The release of a press on the knob: the timer stops and the mosaic image holds the picture
// at the value the drag ended on, ready for the next stroke.
void endKnobDrag();
