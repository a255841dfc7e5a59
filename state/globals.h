// Every program global, declared once. resetProgramState() puts all of them back to their
// start state (what the process has before the capture window is created); tests call it in
// SetUp so they run in any order.
//
// Sprite ids are ids on mainStage; 0 means the sprite is not created yet, and every stage
// operation on id 0 does nothing. Colours are COLORREF 0x00BBGGRR.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/edit_stage.h"
#include "ui/geometry.h"
#include "ui/picture.h"
#include "ui/scratch_canvas.h"
#include "ui/sprite_stage.h"
#include "ui/text_style.h"
#include "ui/timer.h"

struct ToolStyle {
  int32_t width = 0;       // width level chosen in the panel; the drawing engine maps it to pixels
  int32_t colorIndex = 0;  // 1-based index into palette
  TextStyle textStyle;     // the text tool's font
  friend bool operator==(const ToolStyle&, const ToolStyle&) = default;
};

struct EditorState {
  std::string buttonState;  // "" | kButtonDown | kButtonUp; written by the selection
  std::string hitZone;      // handle name, "中" (inside), "外面" (outside) or ""; selection hover
  std::string mode;         // "" at start, then one of the kMode words
  Point pressPoint;         // (0,0); stage pixels of the last left press on the stage
  Rect selection;           // all 0; the current selection, inclusive edges
  Rect framedRect;          // all 0; the rectangle the frame was last drawn for
  int32_t tipDuration = 0;  // tip balloon life in ticks
  std::string tipText;      // "" ; tip balloon text
  int32_t currentTool = 0;  // 0 none, 1..8 drawing tools (7 mosaic, 8 text)
  int32_t toolbarWidth = 0; // 0; pixels, set by the toolbar build
  std::string toolbarSide;  // "" | "上" | "下" | "中"
  std::string panelSide;    // same words as toolbarSide
  int32_t panelOpen = 0;    // 0/1, the current tool's settings panel is open
  int32_t surfaceState = 0; // 0; 1 selection changed, 10 surface must be prepared, 9 prepared
  int32_t lastTool = 0;     // tool chosen before, for the panel toggle
  friend bool operator==(const EditorState&, const EditorState&) = default;
};

// Candidate rectangles for auto-framing, front to back, children before their parent.
using WindowRectList = std::vector<Rect>;

// A toolbar button's two looks.
struct ButtonPictures {
  PictureBytes normal;       // the icon on white
  PictureBytes highlighted;  // the same with a grey line along the edges
};

// A settings-panel control's two looks.
struct PanelPictures {
  PictureBytes normal;       // empty until the panel's builders make it
  PictureBytes highlighted;  // hovered, selected, or a style toggle that is on
};

// The mosaic's blur slider. Every field is 0 until setToolDefaults; the value survives tool
// changes and undo.
struct SliderState {
  int32_t value = 0;       // the mosaic's block size in pixels; set by the knob drag
  int32_t min = 0;
  int32_t max = 0;
  uint32_t fillColor = 0;  // the track left of the value
  uint32_t trackColor = 0;
  int32_t width = 0;       // track length in pixels
  double scale = 0;        // pixels per unit, width / (max - min); written by showSlider
  friend bool operator==(const SliderState&, const SliderState&) = default;
};

// The drawing layer's session token, as annotation/gdip/gdip_runtime.h names it; 0 = none.
using GdipToken = uintptr_t;

// What the running stroke has done so far (annotation/drawing_engine.h).
struct StrokeState {
  bool drawing = false;           // false; a tool with a pen and a prepared surface: steps draw
  std::optional<Point> lastStep;  // none; picture pixels of the last step that drew
  PixelBox shapeBox;              // empty; where the current preview shape lies on workImage
  PixelBox changed;               // empty; everything the stroke drew, to bring baseImage up to date
};

// Snapshots of the selection picture, oldest first.
struct UndoHistory {
  std::vector<PictureBytes> entries;
};

// The drop-down list of the text tool's font sizes or faces: one state, one list open at a time.
// Items are counted from 1.
struct FontListState {
  int32_t firstItem = 1;       // the item in row 1
  int32_t minFirstItem = 1;
  int32_t itemCount = 0;       // items of the open list
  uint32_t thumbColour = 0x808080;
  int32_t thumbHeight = 0;
  int32_t thumbWidth = 8;
  int32_t trackHeight = 0;     // the list's height - 10
  int32_t selectedItem = 0;    // the item equal to the text tool's size or face
  double pixelsPerItem = 0;    // how far the thumb moves per item scrolled
  Point dragOffset;            // the pointer's offset from the thumb's top-left while it is dragged
  int32_t rowHeight = 20;
  int32_t rowWidth = 0;        // 43 sizes, 110 faces
  int32_t listKind = 0;        // 1 sizes, 2 faces, 0 closed
  std::string visibleTexts;    // the rows' items, each after a "|"
  friend bool operator==(const FontListState&, const FontListState&) = default;
};

extern EditorState editorState;
extern std::array<ToolStyle, 8> toolStyles;   // tool n at index n - 1
extern std::array<uint32_t, 21> palette;      // zeros until the panel sets its colours
extern PictureBytes screenPicture;            // the whole screen, captured once at start-up
extern PictureBytes selectionPicture;         // the selection cut from screenPicture
extern Point magnifierPoint;                  // sample position of the magnifier
// 0 never, 1 while a tip has put a picture of the text box in its place, 2 the box is back.
extern int textBoxHiddenByTip;
extern Rect startRect;                        // the selection when a press lands on it or a handle
extern WindowRectList windowRects;
extern std::vector<std::string> fontNames;    // font families offered by the font picker
extern std::vector<int32_t> fontSizes;        // point sizes offered by the font picker
extern int backdropSprite;                    // screenPicture, shown at 40 % brightness
extern int selectionSprite;                   // the bright picture of the selection
extern int tipSprite;                         // the tip balloon
extern std::array<int, 12> frameSprites;      // eight handles, four edges
extern uint32_t frameColor;                   // 0 until start-up sets the frame's light blue
extern std::array<int, 4> magnifierSprites;  // lens, readout box, readout text, see-through bars
extern std::array<int, 16> toolbarSprites;
extern std::array<ButtonPictures, 12> buttonPictures;  // by button number - 1

// Indexes into panelSprites and panelPictures: the settings panel's controls (panel/panel.h).
inline constexpr int kPanelBackground = 0;
inline constexpr int kPanelFirstWidth = 1;      // widths 1..5 at 1..5
inline constexpr int kPanelFirstSet1 = 6;       // set 1 swatches 1..14 at 6..19
inline constexpr int kPanelKnob = 20;           // the blur slider's knob
inline constexpr int kPanelTrack = 21;          // the blur slider's track
inline constexpr int kPanelSizeBox = 22;
inline constexpr int kPanelFaceBox = 23;
inline constexpr int kPanelListThumb = 24;      // the drop-down list's scroll thumb
inline constexpr int kPanelFirstListRow = 25;   // its ten rows at 25..34
inline constexpr int kPanelListBackground = 35;
inline constexpr int kPanelFirstSet2 = 36;      // set 2 swatches 1..7 at 36..42
inline constexpr int kPanelBold = 43;
inline constexpr int kPanelItalic = 44;
inline constexpr int kPanelUnderline = 45;
inline constexpr int kPanelStrikeout = 46;
inline constexpr int kPanelOk = 47;
inline constexpr int kPanelLoading = 48;        // "工具正在载入"
inline constexpr int kPanelTextSubstitute = 49; // stands in for the text box while it is covered
extern std::array<int, 50> panelSprites;
extern std::array<PanelPictures, 50> panelPictures;  // by panel sprite index; set by the panel builders
extern std::string shortFaceName;             // "" ; the text tool's face as its face box shows it
extern UndoHistory undoHistory;
extern SliderState blurSlider;
extern PictureBytes mosaicBase;     // 24-bit cut of the newest snapshot when the mosaic tool was last chosen
extern PictureBytes mosaicPicture;  // mosaicBase pixelated at blurSlider.value
extern int32_t listPressState;  // 0; where the last press on a sprite was: 1 the drop-down list, 2 a font box while the list was open, 0 elsewhere
extern int32_t hoveredListRow;  // -1; the list row sprite under the pointer, -1 for none
extern std::array<int, 5> mosaicPointers;  // 0s; the platform's pointer shape codes of the mosaic rings, widths 1..5, made on first use
extern int32_t referenceLeft, referenceTop, referenceWidth, referenceHeight;  // for the reference window
extern FontListState fontList;
extern bool textInputBoxMade;  // false until the text tool first needs its box
extern int32_t textState;  // 0 at start; 10 while a placed text is unconfirmed, 11 once confirmed or discarded
extern Point textAnchor;   // picture pixels: where the unconfirmed text was last drawn
extern RectF textRect;     // the text's layout box; after measuring, its bounds
extern PixelBox textInk;   // where the unconfirmed text was drawn on workImage; empty for none
extern GdipToken startupGdiplusToken;  // taken at program start, never released
extern GdipToken windowGdiplusToken;   // taken on the first activation, released on destruction

// The stroke being drawn (annotation/drawing_engine.h); penTimer's period says which step is next.
// Press position, in screen pixels from the press until the begin step turns it into picture
// pixels; then the start point (shapes) or the previous point (pen, mosaic, text).
extern Point strokeAnchor;
extern std::vector<Point> strokePoints;   // empty; the highlighter stroke's points, anchor first
extern std::array<PointF, 6> capPolygon;  // zeros; the newest arrow head outline, in cap units
extern StrokeState currentStroke;
// The picture the selection sprite shows while annotating, redrawn in place; never a snapshot.
extern PictureBytes shownPicture;
// When set, every step redraws and re-encodes the whole picture, as the simplest form of the
// rule does; the tests compare both forms pixel for pixel. (The highlighter grows its line by
// the newest segment either way; its whole-line redraw is the tests' reference.) A switch for
// tests and benchmarks, false unless they set it; not reset.
extern bool strokeRedrawsWholePicture;

// The capture window's controls.
extern SpriteStage mainStage;       // everything the user sees
extern EditStage editStage;         // off-screen converter
extern ScratchCanvas scratchCanvas; // off-screen picture composition
extern Timer penTimer;              // "画笔时钟": 0 no stroke, 5 begin, 1 drawing, 6 end
extern Timer sliderTimer;           // "滑块时钟": 0 stopped, 3 knob drag, 4 list thumb drag
extern Timer tipTimer;              // "提示时钟": 0 no tip, 10 draw, 11 follow the pointer
extern Timer magnifierTimer;        // "放大镜时钟": 0 stopped, 1 follow pointer, 2 follow handle
extern Timer mainTimer;             // "时钟": 1 for the life of the capture window
extern Timer menuHoldTimer;         // 0, or kMenuHoldMs while a right press waits to be a click or the menu

void resetProgramState();
