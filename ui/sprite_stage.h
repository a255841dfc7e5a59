// SpriteStage: layered picture sprites on one surface, hit testing, pointer events, and the
// compositor that paints them into a 32-bit frame buffer.
//
// Coordinates are stage pixels (device pixels), y down. Sprite ids start at 1 and are never
// reused; 0 means no sprite. Every operation on an unknown id does nothing and every reader
// returns 0. Pictures are 24- or 32-bit BMP bytes read in place: replacing a picture only
// re-reads its header. A picture in any other form shows nothing and catches nothing.
//
// The frame buffer holds 0xffRRGGBB words, top-down rows; it is either owned by the stage or
// attached from outside (the window's backing store). Changes only mark dirty boxes;
// paintDirty() composes just those.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/geometry.h"
#include "ui/picture.h"

// Key state bits of pointer events.
constexpr int kKeyCtrl = 1;
constexpr int kKeyShift = 2;
constexpr int kKeyAlt = 4;

enum class PointerButton { Left, Right, Other };

// Handlers the program installs; each may be left empty.
struct StageEvents {
  std::function<void(int x, int y)> moved;  // after the hover events of the move
  std::function<void(int x, int y, int keys)> leftPressed;
  std::function<void(int x, int y, int keys)> leftReleased;
  std::function<void(int x, int y, int keys)> rightPressed;
  std::function<void(int notches, int keys)> wheel;
  std::function<void(int id)> objectLeftPressed;
  std::function<void(int id, int pressedId)> objectLeftReleased;
  std::function<void(int id)> objectRightPressed;
  std::function<void(int id)> objectRightReleased;
  std::function<void(int id, int pressedId)> enterObject;
  std::function<void(int id, int pressedId)> leaveObject;
};

struct Sprite {
  int id = 0;
  int x = 0;                              // top-left, stage pixels
  int y = 0;
  PictureBytes picture;                   // 24/32-bit BMP bytes, or empty
  std::optional<BmpInfo> info;            // header of picture, when it is one we can paint
  std::optional<uint32_t> transparent;    // COLORREF of pixels neither painted nor hit
  bool catchesWholeBox = false;           // its transparent pixels are hit too (still not painted)
  int transparency = 0;                   // percent, 0 opaque .. 100 invisible
  uint32_t tintColor = 0;                 // COLORREF
  int tintPercent = 0;                    // 0 = no tint, at most 100
  int brightness = 100;                   // percent: every channel shows as floor(v * brightness / 100)
  int zoomX = 1000;                       // per mille
  int zoomY = 1000;
  int layer = 0;
  int shownWidth = 0;                     // zoomed size; 0 without a picture
  int shownHeight = 0;
  // Where the pixels are read: the picture itself, or, for a deferred crop, the picture it was
  // cut from (so showing a crop never copies it). pixelsX/Y: the picture's (0,0) in `pixels`.
  PictureBytes pixels;
  std::optional<BmpInfo> pixelsInfo;
  int pixelsX = 0;
  int pixelsY = 0;
  bool touched = false;                   // changed since the last paint

  PixelBox box() const { return {x, y, shownWidth, shownHeight}; }
  // The first byte of the picture's top-down row sy (the caller keeps sy inside the picture).
  const uint8_t* row(int sy) const {
    return pixels.data() + pixelsInfo->rowOffset(pixelsY + sy) + static_cast<size_t>(pixelsX) * (info->bitCount / 8);
  }
};

class SpriteStage {
 public:
  SpriteStage() = default;
  SpriteStage(const SpriteStage&) = delete;
  SpriteStage& operator=(const SpriteStage&) = delete;

  // Back to a fresh stage of the given size: no sprites, next id 1, no background.
  void reset(int width, int height);
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  int createSprite(int x, int y);
  void setSpritePicture(int id, const PictureBytes& picture, std::optional<uint32_t> transparent = std::nullopt);
  void setSpriteTint(int id, uint32_t color, int percent);
  void setSpriteTransparency(int id, int percent);
  // Shows the picture at a percentage of its brightness (0..100, 100 as it is), as if every
  // channel had been scaled to floor(v * percent / 100) before tint and transparency apply; the
  // transparent colour is matched against the picture's own pixels. No copy is made.
  void setSpriteBrightness(int id, int percent);
  void setSpriteLayer(int id, int layer);
  // Whether the pointer hits the sprite anywhere in its box, its transparent pixels included: for
  // a ring that users aim at the middle of. Painting is unchanged.
  void setSpriteCatchesWholeBox(int id, bool whole);
  void moveSprite(int id, int x, int y);
  void setSpriteZoom(int id, int zoomX, std::optional<int> zoomY = std::nullopt);
  int spriteLeft(int id) const;
  int spriteTop(int id) const;
  int spriteWidth(int id) const;
  int spriteHeight(int id) const;
  int spriteLayer(int id) const;
  const Sprite* sprite(int id) const;
  // Sprite ids bottom first.
  const std::vector<int>& paintOrder() const { return order_; }

  // The region rendered as the stage paints it, clipped to the stage, as a 32-bit BMP.
  // Where nothing is painted the background colour (COLORREF, black by default) shows.
  PictureBytes captureStage(int x, int y, int width, int height, std::optional<uint32_t> background = std::nullopt) const;
  void setStageBackground(const PictureBytes& picture);

  // The topmost sprite whose picture covers (x, y) with a pixel that is not transparent (or with
  // any pixel, for a sprite that catches its whole box); 0 if none.
  int hitTest(int x, int y) const;

  // Pointer input from the platform, in stage pixels. Stage-level events are raised before
  // object events; leave is raised before enter.
  void pointerMoved(int x, int y);
  void pointerPressed(PointerButton button, int x, int y, int keys);
  void pointerReleased(PointerButton button, int x, int y, int keys);
  void wheelTurned(int angleDelta, int keys);  // 120 units per notch
  int pressedId() const { return pressedId_; }
  int hoveredId() const { return hoveredId_; }

  StageEvents events;
  // Called when something became dirty and nothing was dirty before (the window schedules a paint).
  std::function<void()> onDirty;

  // Frame buffer. attachFrame makes the stage compose into memory it does not own (stride in
  // 32-bit words, width x height words); attaching other memory marks everything dirty, the
  // same memory again nothing. detachFrame goes back to the stage's own buffer.
  void attachFrame(uint32_t* pixels, int strideWords);
  void detachFrame();
  const uint32_t* frame() const { return framePixels_; }
  int frameStride() const { return frameStride_; }
  void markDirty(const PixelBox& box);
  void markAllDirty() { markDirty({0, 0, width_, height_}); }
  // What must be repainted. Sprite changes are weighed here, against what was last painted: a
  // sprite set back to how it was costs nothing, a crop of a picture that slides over the same
  // picture (the selection over the frozen screen) costs only the bands that changed, and a
  // picture redrawn in place (a frame edge grown by a few pixels) only the runs that differ.
  const std::vector<PixelBox>& dirtyBoxes() {
    settleChanges();
    return dirty_;
  }
  // Composes every dirty box into the frame and returns the boxes painted.
  std::vector<PixelBox> paintDirty();

 private:
  Sprite* find(int id);
  const Sprite* find(int id) const;
  void insertInOrder(int id);
  void refreshShownSize(Sprite& s);
  // What decides a sprite's pixels on the stage.
  struct Look {
    PixelBox box;
    PictureBytes pixels;
    std::optional<BmpInfo> pixelsInfo;
    int anchorX = 0, anchorY = 0;  // pixels' origin relative to the stage
    PictureBytes picture;
    std::optional<uint32_t> transparent;
    int transparency = 0, tintPercent = 0, brightness = 100, layer = 0;
    uint32_t tintColor = 0;
    bool zoomed = false;
  };
  static Look lookOf(const Sprite& s);
  void changed(Sprite& s);
  void settleChanges();
  void markDifference(const PixelBox& from, const PixelBox& minus);
  void markChangedPixels(const Look& before, const Look& after);
  void compose(uint32_t* out, int outStride, const PixelBox& box, uint32_t baseColor) const;
  // Paints the box from the sprite at paint-order index first - 1 up; first 0 starts from the
  // base colour and the background.
  void composeFrom(uint32_t* out, int outStride, const PixelBox& box, uint32_t baseColor, size_t first) const;
  bool pixelTransparentAt(const Sprite& s, int x, int y) const;
  void updateHover(int x, int y);

  int width_ = 0;
  int height_ = 0;
  std::vector<Sprite> sprites_;  // index id - 1
  std::vector<int> order_;       // paint order, bottom first
  PictureBytes background_;
  std::optional<BmpInfo> backgroundInfo_;
  int pressedId_ = 0;   // 0 button up, -1 the press hit no sprite
  int wheelRemainder_ = 0;  // wheel units not yet worth a notch (fine-grained wheels)
  int hoveredId_ = 0;
  std::vector<std::pair<int, Look>> touched_;  // sprite id, look when last painted
  bool settling_ = false;

  std::vector<uint32_t> ownFrame_;
  uint32_t* framePixels_ = nullptr;
  int frameStride_ = 0;
  std::vector<PixelBox> dirty_;
};
