// The embedded artwork: each picture must decode at the size the UI lays it out at, keep its
// transparency, and carry the colour its button promises.
#include "assets/assets.h"

#include <png.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Rgba {
  int width = 0, height = 0;
  std::vector<uint8_t> px;  // straight RGBA, top-down
  const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
  int alpha(int x, int y) const { return at(x, y)[3]; }
};

// Decodes with libpng; nullopt unless the file is a PNG that stores an alpha channel.
std::optional<Rgba> decodePng(const PictureBytes& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return std::nullopt;
  const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  Rgba out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.px.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.px.data(), 0, nullptr) || !hasAlpha) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

struct Colour {
  int r, g, b;
};

// The most frequent colour among the clearly visible pixels.
Colour dominantColour(const Rgba& image) {
  std::map<std::tuple<int, int, int>, int> count;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.alpha(x, y) >= 128) ++count[{image.at(x, y)[0], image.at(x, y)[1], image.at(x, y)[2]}];
  std::tuple<int, int, int> best{-1, -1, -1};
  int most = 0;
  for (const auto& [colour, n] : count)
    if (n > most) std::tie(best, most) = std::tie(colour, n);
  return {std::get<0>(best), std::get<1>(best), std::get<2>(best)};
}

struct Expected {
  Asset asset;
  int width, height;
  std::optional<Colour> colour;  // toolbar icons only
};

const Expected kExpected[] = {
    {Asset::IconEllipse, 14, 14, Colour{92, 170, 255}},  // a paler shade of the tools' blue
    {Asset::IconPen, 19, 16, Colour{79, 147, 255}},
    {Asset::IconHighlighter, 14, 16, Colour{131, 217, 77}},
    {Asset::IconArrow, 11, 17, Colour{54, 151, 255}},
    {Asset::IconDoubleArrow, 11, 16, Colour{54, 151, 255}},
    {Asset::IconText, 12, 16, Colour{54, 151, 255}},
    {Asset::IconUndo, 15, 15, Colour{70, 183, 48}},
    {Asset::IconSave, 14, 15, Colour{54, 151, 255}},
    {Asset::IconExit, 12, 12, Colour{230, 50, 50}},
    {Asset::IconCopy, 17, 14, Colour{70, 183, 48}},
    {Asset::SliderKnob, 14, 14, std::nullopt},
    {Asset::CursorMosaic1, 7, 7, std::nullopt},
    {Asset::CursorMosaic2, 11, 11, std::nullopt},
    {Asset::CursorMosaic3, 15, 15, std::nullopt},
    {Asset::CursorMosaic4, 19, 19, std::nullopt},
    {Asset::CursorMosaic5, 23, 23, std::nullopt},
    {Asset::ProgramIcon16, 16, 16, std::nullopt},
    {Asset::ProgramIcon32, 32, 32, std::nullopt},
    {Asset::ProgramIcon48, 48, 48, std::nullopt},
    {Asset::ProgramIcon64, 64, 64, std::nullopt},
    {Asset::ProgramIcon128, 128, 128, std::nullopt},
    {Asset::ProgramIcon256, 256, 256, std::nullopt},
};
static_assert(std::size(kExpected) == kAssetCount);

bool transparentCorners(const Rgba& image) {
  const int r = image.width - 1, b = image.height - 1;
  return image.alpha(0, 0) == 0 && image.alpha(r, 0) == 0 && image.alpha(0, b) == 0 &&
         image.alpha(r, b) == 0;
}

TEST(Assets, EveryPictureDecodesAtItsSizeWithAlphaAndItsColour) {
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(static_cast<int>(e.asset));
    const std::optional<Rgba> image = decodePng(assetPicture(e.asset));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, e.width);
    EXPECT_EQ(image->height, e.height);
    if (e.colour) {
      const Colour c = dominantColour(*image);
      EXPECT_NEAR(c.r, e.colour->r, 24);
      EXPECT_NEAR(c.g, e.colour->g, 24);
      EXPECT_NEAR(c.b, e.colour->b, 24);
    }
  }
}

TEST(Assets, KnobAndCursorsKeepTheirTransparency) {
  // The knob goes over pure red that is keyed out afterwards: red inside it, or a half-transparent
  // pixel that would blend with the red, shows as a red speck; the hole must stay open.
  const Rgba knob = *decodePng(assetPicture(Asset::SliderKnob));
  EXPECT_TRUE(transparentCorners(knob));
  for (int y = 5; y <= 8; ++y)
    for (int x = 5; x <= 8; ++x) EXPECT_EQ(knob.alpha(x, y), 0) << x << "," << y;
  for (int y = 0; y < knob.height; ++y) {
    for (int x = 0; x < knob.width; ++x) {
      const uint8_t* p = knob.at(x, y);
      EXPECT_TRUE(p[3] == 0 || p[3] == 255) << x << "," << y;
      EXPECT_FALSE(p[3] != 0 && p[0] == 255 && p[1] == 0 && p[2] == 0) << x << "," << y;
    }
  }

  for (int width = 1; width <= 5; ++width) {
    SCOPED_TRACE(width);
    const Rgba cursor = *decodePng(assetPicture(mosaicCursorAsset(width)));
    ASSERT_EQ(cursor.width, 4 * width + 3);
    ASSERT_EQ(cursor.height, 4 * width + 3);
    EXPECT_TRUE(transparentCorners(cursor));
    // The hot spot is the ring's centre: the ring reaches 2k pixels from it on all four sides,
    // and nothing lies beyond.
    const CursorHotSpot hot = mosaicCursorHotSpot(width);
    const int reach = 2 * width;
    EXPECT_EQ(hot.x, cursor.width / 2);
    EXPECT_EQ(hot.y, cursor.height / 2);
    for (const auto& [dx, dy] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}}) {
      EXPECT_EQ(cursor.alpha(hot.x + dx * reach, hot.y + dy * reach), 255) << dx << "," << dy;
      EXPECT_EQ(cursor.alpha(hot.x + dx * (reach + 1), hot.y + dy * (reach + 1)), 0) << dx << "," << dy;
    }
  }
}

}  // namespace
