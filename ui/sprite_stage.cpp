#include "ui/sprite_stage.h"

#include <algorithm>
#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ui/brightness.h"

namespace {

constexpr uint32_t kOpaque = 0xff000000u;

uint32_t colorrefToFrame(uint32_t c) {
  return kOpaque | (c & 0xffu) << 16 | (c & 0xff00u) | (c >> 16 & 0xffu);
}

// round(d * percent / 100), halves away from zero.
int roundedShare(int d, int percent) {
  const int n = d * percent;
  return n >= 0 ? (n + 50) / 100 : -((-n + 50) / 100);
}

using TintTable = std::array<std::array<uint8_t, 256>, 3>;  // blue, green, red

TintTable makeTintTable(uint32_t color, int percent) {
  TintTable t{};
  const int target[3] = {static_cast<int>(color >> 16 & 0xff), static_cast<int>(color >> 8 & 0xff),
                         static_cast<int>(color & 0xff)};
  for (int ch = 0; ch < 3; ++ch)
    for (int v = 0; v < 256; ++v) t[ch][v] = static_cast<uint8_t>(v + roundedShare(target[ch] - v, percent));
  return t;
}

// Four 24-bit BMP pixels from three words, each as the low three bytes of a word (the top byte
// is whatever follows): B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3, little-endian.
inline void bgrQuad(const uint8_t* src, uint32_t out[4]) {
  uint32_t w[3];
  std::memcpy(w, src, 12);
  out[0] = w[0];
  out[1] = w[0] >> 24 | w[1] << 8;
  out[2] = w[1] >> 16 | w[2] << 16;
  out[3] = w[2] >> 8;
}

// A row of 24-bit BMP pixels as they are, four at a time rather than a byte and a shift per
// channel (the screen and its dimmed copy are 24-bit, so this is the row every drag and every
// move of a small sprite composes most).
void copyBgrRow(uint32_t* dst, const uint8_t* src, int count) {
  int x = 0;
  for (; x + 4 <= count; x += 4, src += 12) {
    uint32_t q[4];
    bgrQuad(src, q);
    for (int i = 0; i < 4; ++i) dst[x + i] = kOpaque | q[i];
  }
  for (; x < count; ++x, src += 3)
    dst[x] = kOpaque | static_cast<uint32_t>(src[2]) << 16 | static_cast<uint32_t>(src[1]) << 8 | src[0];
}

// A row of 32-bit BMP pixels as they are: their words are the frame's but for the opaque bits.
void copyWords(uint32_t* dst, const uint8_t* src, int count) {
  constexpr uint64_t kTwoOpaque = uint64_t{kOpaque} << 32 | kOpaque;
  int x = 0;
  for (; x + 2 <= count; x += 2) {  // two pixels a step
    uint64_t pair;
    std::memcpy(&pair, src + static_cast<size_t>(x) * 4, 8);
    pair |= kTwoOpaque;
    std::memcpy(dst + x, &pair, 8);
  }
  if (x < count) {
    uint32_t word;
    std::memcpy(&word, src + static_cast<size_t>(x) * 4, 4);
    dst[x] = word | kOpaque;
  }
}

// One row of 24- or 32-bit BMP pixels (B, G, R[, x]) into opaque frame words.
void copyRow(uint32_t* dst, const uint8_t* src, int count, int bpp) {
  if (bpp == 3) copyBgrRow(dst, src, count);
  else copyWords(dst, src, count);
}

// The same below full brightness (the dimmed screen around the selection): copied as they are,
// then every channel scaled in place by the exact multiply of brightness.h, eight channels an
// instruction where SSE2 is there.
void dimRow(uint32_t* dst, const uint8_t* src, int count, int bpp, uint32_t multiplier) {
  copyRow(dst, src, count, bpp);
  int x = 0;
#if defined(__SSE2__)
  const __m128i m = _mm_set1_epi16(static_cast<short>(multiplier));  // below 65536 when dimmed
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
  for (; x + 4 <= count; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
    const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(v, zero), m);
    const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(v, zero), m);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
#endif
  for (; x < count; ++x) {
    const uint32_t v = dst[x];
    dst[x] = kOpaque | static_cast<uint32_t>(scaledChannel(v >> 16 & 0xff, multiplier)) << 16 |
             static_cast<uint32_t>(scaledChannel(v >> 8 & 0xff, multiplier)) << 8 | scaledChannel(v & 0xff, multiplier);
  }
}

// A row without the pixels of the key colour (COLORREF).
void copyRowKeyed(uint32_t* dst, const uint8_t* src, int count, int bpp, uint32_t key) {
  const uint32_t keyWord = colorrefToFrame(key);
  int x = 0;
#if defined(__SSE2__)
  const __m128i keyWords = _mm_set1_epi32(static_cast<int>(keyWord));
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque)), low = _mm_set1_epi32(0x00FFFFFF);
  for (; x + 4 <= count; x += 4) {
    uint32_t q[4];
    if (bpp == 3) bgrQuad(src + static_cast<size_t>(x) * 3, q);
    else std::memcpy(q, src + static_cast<size_t>(x) * 4, 16);
    const __m128i s = _mm_or_si128(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), low), opaque);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
    const __m128i isKey = _mm_cmpeq_epi32(s, keyWords);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(_mm_and_si128(isKey, d), _mm_andnot_si128(isKey, s)));
  }
#endif
  for (src += static_cast<size_t>(x) * bpp; x < count; ++x, src += bpp) {
    const uint32_t word = kOpaque | static_cast<uint32_t>(src[2]) << 16 | static_cast<uint32_t>(src[1]) << 8 | src[0];
    if (word != keyWord) dst[x] = word;
  }
}

// A row shown at keep percent over what the frame holds, each channel rounded to nearest:
// (s * keep + d * (100 - keep) + 50) / 100. With SSE2, eight channels an instruction; the
// division is (v * 41944) >> 22, exact for every v up to 25550 (the error stays below 0.006,
// and v / 100 is never closer than 0.01 below the next integer).
void blendRow(uint32_t* dst, const uint8_t* src, int count, int bpp, int keep) {
  const int t = 100 - keep;
  int x = 0;
#if defined(__SSE2__)
  const __m128i k = _mm_set1_epi16(static_cast<short>(keep)), rest = _mm_set1_epi16(static_cast<short>(t));
  const __m128i half = _mm_set1_epi16(50), magic = _mm_set1_epi16(static_cast<short>(41944));
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
  auto mix = [&](__m128i s, __m128i d) {
    const __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, k), _mm_mullo_epi16(d, rest)), half);
    return _mm_srli_epi16(_mm_mulhi_epu16(v, magic), 6);
  };
  for (; x + 4 <= count; x += 4) {
    uint32_t q[4];
    if (bpp == 3) bgrQuad(src + static_cast<size_t>(x) * 3, q);
    else std::memcpy(q, src + static_cast<size_t>(x) * 4, 16);
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
    const __m128i lo = mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
#endif
  for (src += static_cast<size_t>(x) * bpp; x < count; ++x, src += bpp) {
    const uint32_t d = dst[x];
    const uint32_t r = static_cast<uint32_t>((src[2] * keep + static_cast<int>(d >> 16 & 0xff) * t + 50) / 100);
    const uint32_t g = static_cast<uint32_t>((src[1] * keep + static_cast<int>(d >> 8 & 0xff) * t + 50) / 100);
    const uint32_t b = static_cast<uint32_t>((src[0] * keep + static_cast<int>(d & 0xff) * t + 50) / 100);
    dst[x] = kOpaque | r << 16 | g << 8 | b;
  }
}

bool validPaintable(const std::optional<BmpInfo>& info) {
  return info && (info->bitCount == 24 || info->bitCount == 32);
}

// Sampling step of the zoom in 8-bit fixed point: trunc(256 * picture / shown).
int64_t zoomStep(int pictureSide, int shownSide) {
  return shownSide > 0 ? (int64_t{256} * pictureSide) / shownSide : 0;
}

}  // namespace

void SpriteStage::reset(int width, int height) {
  sprites_.clear();
  order_.clear();
  background_ = {};
  backgroundInfo_.reset();
  pressedId_ = 0;
  hoveredId_ = 0;
  dirty_.clear();
  touched_.clear();
  events = {};
  resize(width, height);
}

void SpriteStage::resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  if (framePixels_ == ownFrame_.data()) {
    ownFrame_.clear();
    framePixels_ = nullptr;
    frameStride_ = 0;
  }
  dirty_.clear();
  markAllDirty();
}

Sprite* SpriteStage::find(int id) {
  return id >= 1 && static_cast<size_t>(id) <= sprites_.size() ? &sprites_[static_cast<size_t>(id) - 1] : nullptr;
}
const Sprite* SpriteStage::find(int id) const {
  return id >= 1 && static_cast<size_t>(id) <= sprites_.size() ? &sprites_[static_cast<size_t>(id) - 1] : nullptr;
}
const Sprite* SpriteStage::sprite(int id) const { return find(id); }

// After every sprite whose layer is not greater: the sprite becomes the topmost of its layer.
void SpriteStage::insertInOrder(int id) {
  const int layer = find(id)->layer;
  auto pos = std::find_if(order_.begin(), order_.end(), [&](int other) { return find(other)->layer > layer; });
  order_.insert(pos, id);
}

int SpriteStage::createSprite(int x, int y) {
  Sprite s;
  s.id = static_cast<int>(sprites_.size()) + 1;
  s.x = x;
  s.y = y;
  sprites_.push_back(std::move(s));
  insertInOrder(sprites_.back().id);
  return sprites_.back().id;
}

void SpriteStage::refreshShownSize(Sprite& s) {
  if (!validPaintable(s.info)) {
    s.shownWidth = s.shownHeight = 0;
    return;
  }
  s.shownWidth = static_cast<int>((int64_t{s.info->width} * s.zoomX + 500) / 1000);
  s.shownHeight = static_cast<int>((int64_t{s.info->height} * s.zoomY + 500) / 1000);
}

void SpriteStage::setSpritePicture(int id, const PictureBytes& picture, std::optional<uint32_t> transparent) {
  Sprite* s = find(id);
  if (!s) return;
  changed(*s);
  s->picture = picture;
  if (const PictureCrop* crop = picture.cropOrigin()) {
    s->info = crop->info;
    s->pixels = crop->source;
    s->pixelsInfo = crop->sourceInfo;
    s->pixelsX = crop->x;
    s->pixelsY = crop->y;
  } else {
    s->info = readBmpInfo(picture);
    s->pixels = picture;
    s->pixelsInfo = s->info;
    s->pixelsX = s->pixelsY = 0;
  }
  s->transparent = transparent ? std::optional<uint32_t>(*transparent & 0xffffffu) : std::nullopt;
  refreshShownSize(*s);
}

void SpriteStage::setSpriteTint(int id, uint32_t color, int percent) {
  Sprite* s = find(id);
  if (!s) return;
  percent = std::clamp(percent, 0, 100);
  color &= 0xffffffu;
  if (s->tintPercent == percent && (percent == 0 || s->tintColor == color)) return;
  changed(*s);
  s->tintColor = color;
  s->tintPercent = percent;
}

void SpriteStage::setSpriteTransparency(int id, int percent) {
  Sprite* s = find(id);
  if (!s) return;
  percent = std::clamp(percent, 0, 100);
  if (s->transparency == percent) return;
  changed(*s);
  s->transparency = percent;
}

void SpriteStage::setSpriteBrightness(int id, int percent) {
  Sprite* s = find(id);
  if (!s) return;
  percent = std::clamp(percent, 0, 100);
  if (s->brightness == percent) return;
  changed(*s);
  s->brightness = percent;
}

void SpriteStage::setSpriteLayer(int id, int layer) {
  Sprite* s = find(id);
  if (!s || s->layer == layer) return;
  changed(*s);
  markDirty(s->box());  // its place among sprites of the same layer may change too
  order_.erase(std::find(order_.begin(), order_.end(), id));
  s->layer = layer;
  insertInOrder(id);
}

void SpriteStage::setSpriteCatchesWholeBox(int id, bool whole) {
  if (Sprite* s = find(id)) s->catchesWholeBox = whole;
}

void SpriteStage::moveSprite(int id, int x, int y) {
  Sprite* s = find(id);
  if (!s || (s->x == x && s->y == y)) return;
  changed(*s);
  s->x = x;
  s->y = y;
}

void SpriteStage::setSpriteZoom(int id, int zoomX, std::optional<int> zoomY) {
  Sprite* s = find(id);
  if (!s) return;
  const int y = zoomY.value_or(zoomX);
  changed(*s);
  if (zoomX > 0) s->zoomX = zoomX;
  if (y > 0) s->zoomY = y;
  refreshShownSize(*s);
}

int SpriteStage::spriteLeft(int id) const { const Sprite* s = find(id); return s ? s->x : 0; }
int SpriteStage::spriteTop(int id) const { const Sprite* s = find(id); return s ? s->y : 0; }
int SpriteStage::spriteWidth(int id) const { const Sprite* s = find(id); return s ? s->shownWidth : 0; }
int SpriteStage::spriteHeight(int id) const { const Sprite* s = find(id); return s ? s->shownHeight : 0; }
int SpriteStage::spriteLayer(int id) const { const Sprite* s = find(id); return s ? s->layer : 0; }

void SpriteStage::setStageBackground(const PictureBytes& picture) {
  if (backgroundInfo_) markDirty({0, 0, backgroundInfo_->width, backgroundInfo_->height});
  background_ = picture;
  backgroundInfo_ = readBmpInfo(picture);
  if (!validPaintable(backgroundInfo_)) backgroundInfo_.reset();
  if (backgroundInfo_) markDirty({0, 0, backgroundInfo_->width, backgroundInfo_->height});
}

bool SpriteStage::pixelTransparentAt(const Sprite& s, int x, int y) const {
  if (!s.transparent) return false;
  const BmpInfo& in = *s.info;
  const int sx = static_cast<int>(((x - s.x) * zoomStep(in.width, s.shownWidth)) >> 8);
  const int sy = static_cast<int>(((y - s.y) * zoomStep(in.height, s.shownHeight)) >> 8);
  const uint8_t* p = s.row(sy) + static_cast<size_t>(sx) * (in.bitCount / 8);
  const uint32_t colorref = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  return colorref == *s.transparent;
}

int SpriteStage::hitTest(int x, int y) const {
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    const Sprite& s = *find(*it);
    if (s.shownWidth > 0 && s.shownHeight > 0 && s.box().contains(x, y) &&
        (s.catchesWholeBox || !pixelTransparentAt(s, x, y)))
      return s.id;
  }
  return 0;
}

void SpriteStage::updateHover(int x, int y) {
  const int hit = hitTest(x, y);
  if (hit == hoveredId_) return;
  const int old = hoveredId_;
  hoveredId_ = hit;
  if (old != 0 && events.leaveObject) events.leaveObject(old, pressedId_);
  if (hit != 0 && events.enterObject) events.enterObject(hit, pressedId_);
}

void SpriteStage::pointerMoved(int x, int y) {
  updateHover(x, y);
  if (events.moved) events.moved(x, y);
}

void SpriteStage::pointerPressed(PointerButton button, int x, int y, int keys) {
  if (button == PointerButton::Other) return;
  updateHover(x, y);
  if (button == PointerButton::Left) {
    const int hit = hitTest(x, y);
    pressedId_ = hit != 0 ? hit : -1;
    if (events.leftPressed) events.leftPressed(x, y, keys);
    if (events.objectLeftPressed) events.objectLeftPressed(hit);
  } else {
    // The stage-level handler may run a modal menu whose choice changes the stage: the object
    // event names what is under the press once it returns.
    if (events.rightPressed) events.rightPressed(x, y, keys);
    if (events.objectRightPressed) events.objectRightPressed(hitTest(x, y));
  }
}

void SpriteStage::pointerReleased(PointerButton button, int x, int y, int keys) {
  if (button == PointerButton::Other) return;
  const int hit = hitTest(x, y);
  if (button == PointerButton::Left) {
    const int pressed = pressedId_;
    pressedId_ = 0;
    if (events.leftReleased) events.leftReleased(x, y, keys);
    if (events.objectLeftReleased) events.objectLeftReleased(hit, pressed);
  } else if (events.objectRightReleased) {
    events.objectRightReleased(hit);
  }
}

void SpriteStage::wheelTurned(int angleDelta, int keys) {
  wheelRemainder_ += angleDelta;
  const int notches = wheelRemainder_ / 120;
  wheelRemainder_ -= notches * 120;
  if (notches != 0 && events.wheel) events.wheel(notches, keys);
}

// ---- painting ----

void SpriteStage::attachFrame(uint32_t* pixels, int strideWords) {
  if (pixels == framePixels_ && strideWords == frameStride_) return;
  ownFrame_.clear();
  ownFrame_.shrink_to_fit();
  framePixels_ = pixels;
  frameStride_ = strideWords;
  markAllDirty();
}

void SpriteStage::detachFrame() {
  framePixels_ = nullptr;
  frameStride_ = 0;
  markAllDirty();
}

// A tick of a drag dirties some forty small boxes (the selection's bands, twelve frame sprites
// twice); past this many the whole bounding box is painted instead.
constexpr size_t kMaxDirtyBoxes = 128;

void SpriteStage::markDirty(const PixelBox& box) {
  PixelBox add = intersect(box, {0, 0, width_, height_});
  if (add.empty()) return;
  const bool wasClean = dirty_.empty() && touched_.empty();
  // Merge with a box when the union wastes nothing compared to painting both, or when the two
  // mostly overlap and the union costs no more than painting both, overlap twice: a sprite
  // moved a few pixels then repaints one box a little larger than itself, not two.
  for (size_t i = 0; i < dirty_.size();) {
    const PixelBox u = unite(dirty_[i], add);
    const long long both = dirty_[i].area() + add.area(), overlap = intersect(dirty_[i], add).area();
    const bool mostlyOverlapping = 2 * overlap >= std::min(dirty_[i].area(), add.area()) && u.area() <= both;
    if (u.area() <= both - overlap || mostlyOverlapping) {
      add = u;
      dirty_.erase(dirty_.begin() + static_cast<ptrdiff_t>(i));
      i = 0;
    } else {
      ++i;
    }
  }
  dirty_.push_back(add);
  if (dirty_.size() > kMaxDirtyBoxes) {
    PixelBox all;
    for (const PixelBox& d : dirty_) all = unite(all, d);
    dirty_.assign(1, all);
  }
  if (wasClean && !settling_ && onDirty) onDirty();
}

SpriteStage::Look SpriteStage::lookOf(const Sprite& s) {
  Look l;
  l.box = s.box();
  if (l.box.empty()) {
    l.box = {};
    return l;  // paints nothing, whatever else it holds
  }
  l.pixels = s.pixels;
  l.pixelsInfo = s.pixelsInfo;
  l.anchorX = s.x - s.pixelsX;
  l.anchorY = s.y - s.pixelsY;
  l.picture = s.picture;
  l.transparent = s.transparent;
  l.transparency = s.transparency;
  l.tintPercent = s.tintPercent;
  l.tintColor = s.tintPercent > 0 ? s.tintColor : 0;
  l.brightness = s.brightness;
  l.layer = s.layer;
  l.zoomed = s.shownWidth != s.info->width || s.shownHeight != s.info->height;
  return l;
}

void SpriteStage::changed(Sprite& s) {
  if (s.touched) return;
  s.touched = true;
  const bool wasClean = dirty_.empty() && touched_.empty();
  touched_.emplace_back(s.id, lookOf(s));
  if (wasClean && onDirty) onDirty();
}

// Marks `from` without `minus`: at most four bands.
void SpriteStage::markDifference(const PixelBox& from, const PixelBox& minus) {
  const PixelBox cut = intersect(from, minus);
  if (cut.empty()) {
    markDirty(from);
    return;
  }
  markDirty({from.x, from.y, from.w, cut.y - from.y});
  markDirty({from.x, cut.bottom(), from.w, from.bottom() - cut.bottom()});
  markDirty({from.x, cut.y, cut.x - from.x, cut.h});
  markDirty({cut.right(), cut.y, from.right() - cut.right(), cut.h});
}

// Marks where two pictures in the same place differ within both boxes, as runs along the longer
// side (a one-pixel edge line whose gap moved marks the old and the new gap, not the line
// between them); each run spans the rows (or columns) that differ in it.
void SpriteStage::markChangedPixels(const Look& before, const Look& after) {
  constexpr int kJoin = 16;  // runs closer than this are marked as one
  const PixelBox both = intersect(before.box, after.box);
  if (both.empty()) return;
  const int bpp = before.pixelsInfo->bitCount / 8;
  auto pixelAt = [bpp](const Look& l, int x, int y) {
    return l.pixels.data() + l.pixelsInfo->rowOffset(y - l.anchorY) + static_cast<size_t>(x - l.anchorX) * bpp;
  };
  const bool alongX = both.w >= both.h;
  const int length = alongX ? both.w : both.h;
  // Per position along the run axis: the first and last differing position across it.
  std::vector<std::pair<int, int>> across(static_cast<size_t>(length), {INT32_MAX, INT32_MIN});
  for (int y = both.y; y < both.bottom(); ++y) {
    const uint8_t* a = pixelAt(before, both.x, y);
    const uint8_t* b = pixelAt(after, both.x, y);
    if (std::memcmp(a, b, static_cast<size_t>(both.w) * bpp) == 0) continue;
    for (int x = 0; x < both.w; ++x) {
      if (std::memcmp(a + x * bpp, b + x * bpp, static_cast<size_t>(bpp)) == 0) continue;
      auto& [lo, hi] = across[static_cast<size_t>(alongX ? x : y - both.y)];
      const int at = alongX ? y - both.y : x;
      lo = std::min(lo, at);
      hi = std::max(hi, at);
    }
  }
  int runStart = -1, runEnd = -1, runLo = INT32_MAX, runHi = INT32_MIN;
  auto flush = [&] {
    if (runStart < 0) return;
    if (alongX) markDirty({both.x + runStart, both.y + runLo, runEnd - runStart + 1, runHi - runLo + 1});
    else markDirty({both.x + runLo, both.y + runStart, runHi - runLo + 1, runEnd - runStart + 1});
    runStart = -1;
    runLo = INT32_MAX;
    runHi = INT32_MIN;
  };
  for (int i = 0; i < length; ++i) {
    const auto [lo, hi] = across[static_cast<size_t>(i)];
    if (lo > hi) continue;
    if (runStart >= 0 && i - runEnd > kJoin) flush();
    if (runStart < 0) runStart = i;
    runEnd = i;
    runLo = std::min(runLo, lo);
    runHi = std::max(runHi, hi);
  }
  flush();
}

void SpriteStage::settleChanges() {
  constexpr size_t kCompareLimit = 16 * 1024;  // small pictures rebuilt alike cost a compare, not a paint
  if (touched_.empty()) return;
  std::vector<std::pair<int, Look>> touched;
  touched.swap(touched_);
  settling_ = true;  // whoever asked is about to paint; no second notice
  for (auto& [id, before] : touched) {
    Sprite& s = *find(id);
    s.touched = false;
    const Look after = lookOf(s);
    const bool sameLook = before.transparent == after.transparent && before.transparency == after.transparency &&
                          before.tintPercent == after.tintPercent && before.tintColor == after.tintColor &&
                          before.brightness == after.brightness && before.layer == after.layer && before.zoomed == after.zoomed;
    const bool sameSource = before.pixels.sharesBufferWith(after.pixels) && before.anchorX == after.anchorX &&
                            before.anchorY == after.anchorY;
    if (sameLook && before.box == after.box &&
        (sameSource || (before.box.empty() && after.box.empty()) ||
         (after.picture.size() <= kCompareLimit && before.anchorX == after.anchorX &&
          before.anchorY == after.anchorY && before.picture == after.picture)))
      continue;
    if (sameLook && sameSource && !after.zoomed) {
      // The same picture under both boxes: only what one box has and the other lacks changes.
      markDifference(before.box, after.box);
      markDifference(after.box, before.box);
      continue;
    }
    if (sameLook && !after.zoomed && !before.box.empty() && !after.box.empty() && before.box.x == after.box.x &&
        before.box.y == after.box.y && before.pixelsInfo->bitCount == after.pixelsInfo->bitCount) {
      // A new picture in the same place (a frame edge redrawn a little longer): only the pixels
      // that differ, and what one box has and the other lacks.
      markChangedPixels(before, after);
      markDifference(before.box, after.box);
      markDifference(after.box, before.box);
      continue;
    }
    markDirty(before.box);
    markDirty(after.box);
  }
  settling_ = false;
}

std::vector<PixelBox> SpriteStage::paintDirty() {
  settleChanges();
  std::vector<PixelBox> painted;
  painted.swap(dirty_);
  if (painted.empty()) return painted;
  if (!framePixels_) {
    ownFrame_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kOpaque);
    framePixels_ = ownFrame_.data();
    frameStride_ = width_;
  }
  for (const PixelBox& b : painted)
    compose(framePixels_ + static_cast<ptrdiff_t>(b.y) * frameStride_ + b.x, frameStride_, b, 0);
  return painted;
}

// Paints box (stage coordinates) into out, which addresses the box's top-left pixel.
void SpriteStage::compose(uint32_t* out, int outStride, const PixelBox& box, uint32_t baseColor) const {
  // Nothing under an opaque sprite can show: where the topmost one holding a good part of the
  // box stands, painting starts at it, and the bands around it are painted on their own. A small
  // opaque picture moving over the screen (the magnifier) is then painted once, not over every
  // layer below it.
  for (size_t i = order_.size(); i-- > 0;) {
    const Sprite& s = *find(order_[i]);
    if (s.transparency != 0 || s.transparent) continue;
    const PixelBox inner = intersect(box, s.box());
    if (inner.empty() || inner.area() * 4 < box.area()) continue;
    auto at = [&](const PixelBox& b) { return out + static_cast<ptrdiff_t>(b.y - box.y) * outStride + (b.x - box.x); };
    composeFrom(at(inner), outStride, inner, baseColor, i + 1);
    const PixelBox bands[] = {
        {box.x, box.y, box.w, inner.y - box.y},                             // above
        {box.x, inner.bottom(), box.w, box.bottom() - inner.bottom()},      // below
        {box.x, inner.y, inner.x - box.x, inner.h},                         // left
        {inner.right(), inner.y, box.right() - inner.right(), inner.h},     // right
    };
    for (const PixelBox& band : bands)
      if (!band.empty()) compose(at(band), outStride, band, baseColor);
    return;
  }
  composeFrom(out, outStride, box, baseColor, 0);
}

void SpriteStage::composeFrom(uint32_t* out, int outStride, const PixelBox& box, uint32_t baseColor,
                              size_t first) const {
  auto rowOut = [&](int stageY, int stageX) { return out + static_cast<ptrdiff_t>(stageY - box.y) * outStride + (stageX - box.x); };

  if (first == 0) {
    const uint32_t base = colorrefToFrame(baseColor);
    for (int r = 0; r < box.h; ++r) std::fill_n(out + static_cast<ptrdiff_t>(r) * outStride, box.w, base);
  }
  if (backgroundInfo_ && first == 0) {
    const BmpInfo& in = *backgroundInfo_;
    const PixelBox area = intersect(box, {0, 0, in.width, in.height});
    const int bpp = in.bitCount / 8;
    for (int y = area.y; y < area.bottom(); ++y) {
      copyRow(rowOut(y, area.x), background_.data() + in.rowOffset(y) + static_cast<size_t>(area.x) * bpp, area.w, bpp);
    }
  }

  for (size_t i = first == 0 ? 0 : first - 1; i < order_.size(); ++i) {
    const Sprite& s = *find(order_[i]);
    if (s.transparency >= 100 || s.shownWidth <= 0 || s.shownHeight <= 0) continue;
    const PixelBox area = intersect(box, s.box());
    if (area.empty()) continue;
    const BmpInfo& in = *s.info;
    const int bpp = in.bitCount / 8;
    const bool zoomed = s.shownWidth != in.width || s.shownHeight != in.height;
    const int64_t qx = zoomStep(in.width, s.shownWidth), qy = zoomStep(in.height, s.shownHeight);
    const bool keyed = s.transparent.has_value();
    const uint32_t key = keyed ? *s.transparent : 0;
    const uint8_t kr = key & 0xff, kg = key >> 8 & 0xff, kb = key >> 16 & 0xff;
    const bool tinted = s.tintPercent > 0;
    const TintTable tint = tinted ? makeTintTable(s.tintColor, s.tintPercent) : TintTable{};
    const int keep = 100 - s.transparency;
    const bool dimmed = s.brightness < 100;
    const uint32_t dim = brightnessMultiplier(s.brightness);
    const bool plain = !zoomed && !keyed && !tinted && keep == 100;

    for (int y = area.y; y < area.bottom(); ++y) {
      const int sy = zoomed ? static_cast<int>(((y - s.y) * qy) >> 8) : y - s.y;
      const uint8_t* row = s.row(sy);
      uint32_t* dst = rowOut(y, area.x);
      const uint8_t* src = row + static_cast<size_t>(area.x - s.x) * bpp;
      if (plain) {
        if (dimmed) dimRow(dst, src, area.w, bpp, dim);
        else copyRow(dst, src, area.w, bpp);
        continue;
      }
      // The common looks of small pictures over the screen, each in a loop of its own.
      if (!zoomed && !tinted && !dimmed) {
        if (keyed && keep == 100) {
          copyRowKeyed(dst, src, area.w, bpp, key);
          continue;
        }
        if (!keyed) {
          blendRow(dst, src, area.w, bpp, keep);
          continue;
        }
      }
      for (int x = 0; x < area.w; ++x) {
        const int sx = zoomed ? static_cast<int>(((area.x + x - s.x) * qx) >> 8) : area.x + x - s.x;
        const uint8_t* p = row + static_cast<size_t>(sx) * bpp;
        uint8_t b = p[0], g = p[1], r = p[2];
        if (keyed && r == kr && g == kg && b == kb) continue;
        if (dimmed) {
          b = scaledChannel(b, dim);
          g = scaledChannel(g, dim);
          r = scaledChannel(r, dim);
        }
        if (tinted) {
          b = tint[0][b];
          g = tint[1][g];
          r = tint[2][r];
        }
        if (keep < 100) {
          const uint32_t d = dst[x];
          const int t = 100 - keep;
          r = static_cast<uint8_t>((r * keep + static_cast<int>(d >> 16 & 0xff) * t + 50) / 100);
          g = static_cast<uint8_t>((g * keep + static_cast<int>(d >> 8 & 0xff) * t + 50) / 100);
          b = static_cast<uint8_t>((b * keep + static_cast<int>(d & 0xff) * t + 50) / 100);
        }
        dst[x] = kOpaque | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
      }
    }
  }
}

PictureBytes SpriteStage::captureStage(int x, int y, int width, int height, std::optional<uint32_t> background) const {
  const PixelBox box = intersect({x, y, width, height}, {0, 0, width_, height_});
  if (box.empty()) return {};
  std::vector<uint32_t> pixels(static_cast<size_t>(box.w) * static_cast<size_t>(box.h));
  compose(pixels.data(), box.w, box, background.value_or(0));
  PictureBytes picture = makeBlankBmp(box.w, box.h, 32);
  uint8_t* data = picture.mutableData();
  const auto info = readBmpInfo(picture);
  for (int r = 0; r < box.h; ++r)
    std::memcpy(data + info->rowOffset(r), pixels.data() + static_cast<size_t>(r) * box.w, static_cast<size_t>(box.w) * 4);
  return picture;
}
