/*
 * Maps each Asset to PNG bytes linked in from generated sources: one X-macro list of file stems
 * declares the extern arrays and fills a table in Asset order, and the table's length is checked
 * at compile time. The mosaic helpers clamp a width to 1..5 and use it to index both the hot-spot
 * table and the consecutive CursorMosaic entries.
 */
#include "assets/assets.h"

#include <algorithm>
#include <cstddef>

// Defined in the sources generated from the PNGs (embed_file.cmake).
#define ORVEX_ASSET_FILES(X)                                                                \
  X(icon_ellipse) X(icon_pen) X(icon_highlighter) X(icon_arrow) X(icon_double_arrow)       \
  X(icon_text) X(icon_undo) X(icon_save) X(icon_exit) X(icon_copy) X(slider_knob)          \
  X(cursor_mosaic_1) X(cursor_mosaic_2) X(cursor_mosaic_3) X(cursor_mosaic_4)              \
  X(cursor_mosaic_5) X(orvex_16) X(orvex_32) X(orvex_48) X(orvex_64) X(orvex_128)          \
  X(orvex_256)

#define ORVEX_DECLARE_ASSET(stem)                   \
  extern const unsigned char orvex_asset_##stem[]; \
  extern const std::size_t orvex_asset_##stem##_size;
ORVEX_ASSET_FILES(ORVEX_DECLARE_ASSET)
#undef ORVEX_DECLARE_ASSET

namespace {

struct Embedded {
  const unsigned char* data;
  const std::size_t* size;  // a pointer: the size lives in another translation unit
};

// In the order of enum Asset.
#define ORVEX_ASSET_ENTRY(stem) {orvex_asset_##stem, &orvex_asset_##stem##_size},
// The order follows the macro list, which must match enum Asset entry by entry; the static_assert
// checks only the count.
constexpr Embedded kEmbedded[] = {ORVEX_ASSET_FILES(ORVEX_ASSET_ENTRY)};
#undef ORVEX_ASSET_ENTRY
static_assert(std::size(kEmbedded) == kAssetCount, "one PNG per Asset");

// Hot spots of the mosaic cursors, widths 1..5.
constexpr CursorHotSpot kMosaicHotSpots[] = {{3, 3}, {5, 5}, {7, 7}, {9, 9}, {11, 11}};

int mosaicIndex(int width) { return std::clamp(width, 1, 5) - 1; }

}  // namespace

PictureBytes assetPicture(Asset asset) {
  const int i = static_cast<int>(asset);
  // An out-of-range value yields an empty picture instead of reading past the table.
  if (i < 0 || i >= kAssetCount) return {};
  return PictureBytes(kEmbedded[i].data, *kEmbedded[i].size);
}

CursorHotSpot mosaicCursorHotSpot(int width) { return kMosaicHotSpots[mosaicIndex(width)]; }

Asset mosaicCursorAsset(int width) {
  // Width 3 gives CursorMosaic1 + 2, which is CursorMosaic3; width 9 clamps to CursorMosaic5.
  return static_cast<Asset>(static_cast<int>(Asset::CursorMosaic1) + mosaicIndex(width));
}
