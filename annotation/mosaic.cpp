#include "annotation/mosaic.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "annotation/gdip/gdip_globals.h"
#include "annotation/undo_history.h"
#include "state/globals.h"
#include "ui/picture_helpers.h"

namespace {

constexpr int kLongest16BitBand = 257;  // rows whose bytes (at most 255 each) a 16-bit sum holds

// The 24-bit picture's rows as the checked reader finds them. The image-size field is another
// account of the same rows (its quotient by the height is the stride); a field that tells of
// other rows is a header that lies, and a picture is only taken when both accounts agree.
std::optional<BmpInfo> mosaicInfo(const PictureBytes& picture) {
  const auto info = readBmpInfo(picture);
  if (!info || info->bitCount != 24) return std::nullopt;
  if (info->imageSize != 0 && info->imageSize / static_cast<uint32_t>(info->height) != static_cast<uint32_t>(info->stride))
    return std::nullopt;
  return info;
}

// Per byte of a row (blue, green, red of each column), the sum over the rows of a band. 16 bits
// suffice for bands of up to kLongest16BitBand rows, which keeps the sums of a 4K row in the first-level
// cache and adds eight bytes at a time; taller bands need 32 bits.
template <typename Sum>
void addRow(Sum* sums, const uint8_t* row, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  if constexpr (sizeof(Sum) == 2) {
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
      __m128i* low = reinterpret_cast<__m128i*>(sums + i);
      __m128i* high = reinterpret_cast<__m128i*>(sums + i + 8);
      _mm_storeu_si128(low, _mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(bytes, zero)));
      _mm_storeu_si128(high, _mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(bytes, zero)));
    }
  }
#endif
  for (; i < n; ++i) sums[i] = static_cast<Sum>(sums[i] + row[i]);
}

// Bands of blocks: the column sums over the band's rows first, then each block's sum from its
// columns, so every source byte is read once and in order; the band's row of block colours is
// then copied into each of its rows.
template <typename Sum>
class BlockRows {
 public:
  BlockRows(const BmpInfo& info, int level)
      : info_(info), level_(level), rowBytes_(3 * static_cast<size_t>(info.width)),
        columnSums_(rowBytes_), pattern_(rowBytes_) {}

  // ownBytes: the input's bytes, whose row padding is kept; nullptr for a crop, whose padding
  // is zero.
  void run(const PictureRows& src, const uint8_t* ownBytes, uint8_t* dst) {
    const size_t paddingBytes = static_cast<size_t>(info_.stride) - rowBytes_;
    for (int top = 0; top < info_.height; top += level_) {
      const int rows = std::min(level_, info_.height - top);
      std::fill(columnSums_.begin(), columnSums_.end(), Sum{0});
      for (int y = top; y < top + rows; ++y) addRow(columnSums_.data(), src.row(y), rowBytes_);
      makePattern(rows);
      for (int y = top; y < top + rows; ++y) {
        const size_t at = info_.rowOffset(y);
        std::memcpy(dst + at, pattern_.data(), rowBytes_);
        // Row padding is not picture: it stays as the input has it.
        if (ownBytes) std::memcpy(dst + at + rowBytes_, ownBytes + at + rowBytes_, paddingBytes);
        else std::memset(dst + at + rowBytes_, 0, paddingBytes);
      }
    }
  }

 private:
  void makePattern(int rows) {
    const int width = info_.width;
    const int full = width / level_ * level_;  // columns covered by whole blocks
    const Mean wholeBlock(static_cast<uint64_t>(level_) * static_cast<uint64_t>(rows));
    for (int left = 0; left < full; left += level_) fillBlock(left, level_, wholeBlock);
    if (full < width) fillBlock(full, width - full, Mean(static_cast<uint64_t>(width - full) * static_cast<uint64_t>(rows)));
  }

  // Truncated means without a division per block. While 255 * count^2 < 2^48, sum * m >> 48
  // with m = 2^48 / count + 1 exceeds sum / count by less than the distance to the next whole
  // number; bigger blocks divide.
  class Mean {
   public:
    explicit Mean(uint64_t count) : count_(count), m_(count < kExactBelow ? (uint64_t{1} << 48) / count + 1 : 0) {}
    uint8_t operator()(uint64_t sum) const { return static_cast<uint8_t>(m_ ? sum * m_ >> 48 : sum / count_); }

   private:
    static constexpr uint64_t kExactBelow = uint64_t{1} << 20;
    uint64_t count_;
    uint64_t m_;
  };

  void fillBlock(int left, int columns, const Mean& mean) {
    const Sum* s = columnSums_.data() + 3 * static_cast<size_t>(left);
    uint64_t blue = 0, green = 0, red = 0;
    for (int x = 0; x < columns; ++x, s += 3) {
      blue += s[0];
      green += s[1];
      red += s[2];
    }
    const uint8_t b = mean(blue), g = mean(green), r = mean(red);
    uint8_t* out = pattern_.data() + 3 * static_cast<size_t>(left);
    for (int x = 0; x < columns; ++x, out += 3) {
      out[0] = b;
      out[1] = g;
      out[2] = r;
    }
  }

  const BmpInfo& info_;
  const int level_;
  const size_t rowBytes_;
  std::vector<Sum> columnSums_;
  std::vector<uint8_t> pattern_;
};

}  // namespace

bool pixelateInto(const PictureBytes& picture, int level, PictureBytes& out) {
  const auto info = level >= 1 ? mosaicInfo(picture) : std::nullopt;
  if (!info) {
    out = {};
    return false;
  }
  if (out.size() != picture.size() || out.sharesBufferWith(picture)) out = PictureBytes::zeroed(picture.size());
  uint8_t* dst = out.mutableData();
  // A crop (the unannotated cut of the screen) is read where its rows lie, never copied whole.
  const PictureRows rows(picture);
  const PictureCrop* crop = picture.cropOrigin();
  const uint8_t* src = crop ? nullptr : picture.data();
  // Everything but the rows (headers, and whatever follows the last row) is the input's.
  const size_t rowsEnd = info->pixelOffset + static_cast<size_t>(info->stride) * static_cast<size_t>(info->height);
  if (crop) {
    std::memset(dst, 0, info->pixelOffset);
    std::memcpy(dst, crop->header.data(), std::min(crop->header.size(), info->pixelOffset));
  } else {
    std::memcpy(dst, src, info->pixelOffset);
    std::memcpy(dst + rowsEnd, src + rowsEnd, picture.size() - rowsEnd);
  }
  if (level <= kLongest16BitBand) BlockRows<uint16_t>(*info, level).run(rows, src, dst);
  else BlockRows<uint32_t>(*info, level).run(rows, src, dst);
  return true;
}

PictureBytes pixelate(const PictureBytes& picture, int level) {
  PictureBytes out;
  pixelateInto(picture, level, out);
  return out;
}

namespace {

// The 24-bit picture the scratch canvas would make of the snapshot, made without the canvas: a
// snapshot that is such a picture already (the unannotated cut) is taken as it is, and is read
// in place by the pixelation; a 32-bit one is flattened row by row. Empty for any other snapshot.
PictureBytes flattenedSnapshot(const PictureBytes& snapshot, int width, int height) {
  const PictureRows rows(snapshot);
  if (!rows.valid() || rows.info().width != width || rows.info().height != height) return {};
  if (mosaicInfo(snapshot)) return snapshot;
  if (rows.info().bitCount != 32) return {};
  PictureBytes flat = makeBlankBmp(width, height, 24);
  const auto info = readBmpInfo(flat);
  if (!info) return {};
  uint8_t* out = flat.mutableData();
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = rows.row(y);
    uint8_t* px = out + info->rowOffset(y);
    for (int x = 0; x < width; ++x, in += 4, px += 3) std::memcpy(px, in, 3);
  }
  return flat;
}

}  // namespace

void makeMosaicSource() {
  const Rect& s = editorState.selection;
  const int width = s.right - s.left + 1, height = s.bottom - s.top + 1;
  const PictureBytes snapshot = newestSnapshot(undoHistory);
  mosaicBase = flattenedSnapshot(snapshot, width, height);
  if (mosaicBase.empty()) {
    // A snapshot of another size or form: the canvas pads or cuts it to the selection.
    scratchCanvas.setSize(width, height);
    resetScratchCanvas(scratchCanvas);
    scratchCanvas.drawPicture(ScratchCanvas::loadPicture(snapshot), 0, 0);
    mosaicBase = scratchCanvas.getCanvasPicture();
  }
  // The image lets go of the old pixelated bytes first, so they can be written over in place.
  releaseMosaicImage();
  pixelateInto(mosaicBase, blurSlider.value, mosaicPicture);
  mosaicImage.loadFromPicture(mosaicPicture);
}

void releaseMosaicImage() {
  mosaicImage.dispose();
  mosaicBrush.deleteBrush();
  strokePen.deletePen();
}

bool loadMosaicImage() {
  if (mosaicImage.handle() != nullptr) return true;
  return !mosaicPicture.empty() && mosaicImage.loadFromPicture(mosaicPicture);
}
