#include "annotation/mosaic.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "annotation/gdip/gdip_globals.h"
#include "annotation/undo_history.h"
#include "state/globals.h"
#include "toolbar/picture_helpers.h"

namespace {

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

// One band of blocks: the channel sums of each column over the band's rows first, then each
// block's sum from its columns, so every source byte is read once and in order.
class BlockRows {
 public:
  BlockRows(const BmpInfo& info, int level)
      : info_(info), level_(level), rowBytes_(3 * static_cast<size_t>(info.width)),
        columnSums_(rowBytes_), pattern_(rowBytes_) {}

  void run(const uint8_t* src, uint8_t* dst) {
    for (int top = 0; top < info_.height; top += level_) {
      const int rows = std::min(level_, info_.height - top);
      sumColumns(src, top, rows);
      makePattern(rows);
      for (int y = top; y < top + rows; ++y) {
        const size_t at = info_.rowOffset(y);
        std::memcpy(dst + at, pattern_.data(), rowBytes_);
        // Row padding is not picture: it stays as the input has it.
        std::memcpy(dst + at + rowBytes_, src + at + rowBytes_, static_cast<size_t>(info_.stride) - rowBytes_);
      }
    }
  }

 private:
  void sumColumns(const uint8_t* src, int top, int rows) {
    uint32_t* __restrict sums = columnSums_.data();
    const uint8_t* __restrict first = src + info_.rowOffset(top);
    for (size_t i = 0; i < rowBytes_; ++i) sums[i] = first[i];
    for (int y = top + 1; y < top + rows; ++y) {
      const uint8_t* __restrict row = src + info_.rowOffset(y);
      for (size_t i = 0; i < rowBytes_; ++i) sums[i] += row[i];
    }
  }

  // The band's one row of block colours, which every row of the band repeats.
  void makePattern(int rows) {
    const int width = info_.width;
    for (int left = 0; left < width; left += level_) {
      const int columns = std::min(level_, width - left);
      uint64_t sum[3] = {0, 0, 0};
      const uint32_t* s = columnSums_.data() + 3 * static_cast<size_t>(left);
      for (int x = 0; x < columns; ++x, s += 3) {
        sum[0] += s[0];
        sum[1] += s[1];
        sum[2] += s[2];
      }
      const uint64_t count = static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows);
      const uint8_t mean[3] = {static_cast<uint8_t>(sum[0] / count), static_cast<uint8_t>(sum[1] / count),
                               static_cast<uint8_t>(sum[2] / count)};
      uint8_t* out = pattern_.data() + 3 * static_cast<size_t>(left);
      for (int x = 0; x < columns; ++x, out += 3) std::memcpy(out, mean, 3);
    }
  }

  const BmpInfo& info_;
  const int level_;
  const size_t rowBytes_;
  std::vector<uint32_t> columnSums_;  // per byte of a row: blue, green, red of each column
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
  const uint8_t* src = picture.data();
  uint8_t* dst = out.mutableData();
  // Everything but the rows (headers, and whatever follows the last row) is the input's.
  const size_t rowsEnd = info->pixelOffset + static_cast<size_t>(info->stride) * static_cast<size_t>(info->height);
  std::memcpy(dst, src, info->pixelOffset);
  std::memcpy(dst + rowsEnd, src + rowsEnd, picture.size() - rowsEnd);
  BlockRows(*info, level).run(src, dst);
  return true;
}

PictureBytes pixelate(const PictureBytes& picture, int level) {
  PictureBytes out;
  pixelateInto(picture, level, out);
  return out;
}

void makeMosaicSource() {
  const Rect& s = editorState.selection;
  scratchCanvas.setSize(s.right - s.left + 1, s.bottom - s.top + 1);
  resetScratchCanvas();
  scratchCanvas.drawPicture(ScratchCanvas::loadPicture(newestSnapshot(undoHistory)), 0, 0);
  mosaicBase = scratchCanvas.getCanvasPicture();
  // The image lets go of the old pixelated bytes first, so they can be written over in place.
  mosaicImage.dispose();
  pixelateInto(mosaicBase, blurSlider.value, mosaicPicture);
  mosaicImage.loadFromPicture(mosaicPicture);
}
