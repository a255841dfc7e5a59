// The pixelated copy the mosaic pen paints with: blocks from the top-left with the last ones
// cut to the picture, truncated means, every block size against a slow reference, headers that
// lie refused, and the copy made from the newest snapshot when the mosaic tool is chosen.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "annotation/gdip/gdip_globals.h"
#include "annotation/mosaic.h"
#include "annotation/undo_history.h"
#include "app/capture_window.h"
#include "app/editing_session.h"
#include "art.h"
#include "capture/selection.h"
#include "fake_platform.h"
#include "state/globals.h"

namespace {

// A 24-bit picture whose pixel (x, y), rows counted from the top, is colour(x, y) (COLORREF).
PictureBytes pictureOf(int width, int height, const std::function<uint32_t(int, int)>& colour) {
  PictureBytes bmp = makeBlankBmp(width, height, 24);
  const BmpInfo info = *readBmpInfo(bmp);
  uint8_t* p = bmp.mutableData();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colour(x, y);
      uint8_t* px = p + info.rowOffset(y) + 3 * static_cast<size_t>(x);
      px[0] = static_cast<uint8_t>(c >> 16), px[1] = static_cast<uint8_t>(c >> 8), px[2] = static_cast<uint8_t>(c);
    }
  return bmp;
}

PictureBytes pictureOf(const std::vector<std::vector<uint32_t>>& rows) {
  return pictureOf(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                   [&](int x, int y) { return rows[static_cast<size_t>(y)][static_cast<size_t>(x)]; });
}

std::vector<std::vector<uint32_t>> pixelsOf(const PictureBytes& bmp) {
  const auto info = readBmpInfo(bmp);
  if (!info) return {};
  std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(info->height));
  for (int y = 0; y < info->height; ++y)
    for (int x = 0; x < info->width; ++x) rows[static_cast<size_t>(y)].push_back(bmpPixel(bmp, x, y));
  return rows;
}

// The obvious way, straight from the file layout: stride from the image-size field, rows stored
// bottom-up from byte 54, and each block's pixels visited one by one.
std::vector<uint8_t> slowPixelate(const PictureBytes& picture, int a) {
  std::vector<uint8_t> out = picture.toVector();
  const int w = static_cast<int>(readU32(out.data() + 18)), h = static_cast<int>(readU32(out.data() + 22));
  const size_t stride = readU32(out.data() + 34) / static_cast<uint32_t>(h);
  auto at = [&](int x, int y) { return 54 + static_cast<size_t>(h - 1 - y) * stride + 3 * static_cast<size_t>(x); };
  for (int r = 0; r < h; r += a)
    for (int c = 0; c < w; c += a) {
      const int bw = c + a > w ? w - c : a, bh = r + a > h ? h - r : a;
      long sum[3] = {0, 0, 0};
      for (int y = r; y < r + bh; ++y)
        for (int x = c; x < c + bw; ++x)
          for (int k = 0; k < 3; ++k) sum[k] += out[at(x, y) + static_cast<size_t>(k)];
      for (int y = r; y < r + bh; ++y)
        for (int x = c; x < c + bw; ++x)
          for (int k = 0; k < 3; ++k) out[at(x, y) + static_cast<size_t>(k)] = static_cast<uint8_t>(sum[k] / (bw * bh));
    }
  return out;
}

}  // namespace

TEST(Pixelate, ThreeByThreeInBlocksOfTwo) {
  // Red channels chosen so the top-left mean truncates: (10 + 11 + 20 + 21) / 4 = 15.5.
  const PictureBytes in = pictureOf({
      {rgb(10, 100, 0), rgb(11, 101, 1), rgb(50, 7, 200)},
      {rgb(20, 100, 0), rgb(21, 103, 2), rgb(60, 8, 100)},
      {rgb(1, 2, 3), rgb(4, 5, 7), rgb(99, 98, 97)},
  });
  const PictureBytes before = in;
  const uint32_t topLeft = rgb(15, 101, 0), topRight = rgb(55, 7, 150), bottomLeft = rgb(2, 3, 5);
  EXPECT_EQ(pixelsOf(pixelate(in, 2)), (std::vector<std::vector<uint32_t>>{
                                           {topLeft, topLeft, topRight},
                                           {topLeft, topLeft, topRight},
                                           {bottomLeft, bottomLeft, rgb(99, 98, 97)},
                                       }));
  EXPECT_EQ(in, before);
  EXPECT_EQ(in.toVector(), before.toVector());
}

// Blocks that do not fit are cut to the picture; a picture inside one block becomes its mean.
TEST(Pixelate, LastBlocksAreCutToThePicture) {
  struct Case {
    const char* probe;
    int level;
    std::vector<std::vector<uint32_t>> in, out;
  };
  const uint32_t a = rgb(10, 0, 0), b = rgb(21, 0, 0), c = rgb(30, 0, 0), d = rgb(41, 0, 0), e = rgb(77, 1, 2);
  const Case cases[] = {
      {"5 wide in twos: columns 0-1, 2-3 and 4 alone", 2, {{a, b, c, d, e}}, {{rgb(15, 0, 0), rgb(15, 0, 0), rgb(35, 0, 0), rgb(35, 0, 0), e}}},
      {"narrower than a block, taller: two bands", 3,
       {{a, b}, {c, d}, {a, a}, {e, e}}, {{rgb(20, 0, 0), rgb(20, 0, 0)}, {rgb(20, 0, 0), rgb(20, 0, 0)}, {rgb(20, 0, 0), rgb(20, 0, 0)}, {e, e}}},
      {"inside one block: the mean of all", 25, {{a, b, c}, {d, e, a}}, {{rgb(31, 0, 0), rgb(31, 0, 0), rgb(31, 0, 0)}, {rgb(31, 0, 0), rgb(31, 0, 0), rgb(31, 0, 0)}}},
      {"1 x 1 unchanged", 5, {{e}}, {{e}}},
      {"level 1 unchanged", 1, {{a, b}, {c, d}}, {{a, b}, {c, d}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.probe);
    EXPECT_EQ(pixelsOf(pixelate(pictureOf(k.in), k.level)), k.out);
  }
}

// Every block size of the slider and more, on seeded pictures with odd widths (row
// padding, which must come through untouched) and sizes that are not multiples of the block.
TEST(Pixelate, MatchesTheSlowReferenceAtEveryBlockSize) {
  std::mt19937 random(20261213);
  std::vector<int> levels;
  for (int level = 1; level <= 40; ++level) levels.push_back(level);
  // Blocks of more than 257 rows add up past 16 bits per column.
  for (int level : {256, 257, 258, 299, 300, 301}) levels.push_back(level);
  for (auto [w, h] : {std::pair{37, 23}, {64, 50}, {3, 41}, {101, 7}, {5, 300}, {290, 2}}) {
    PictureBytes in = makeBlankBmp(w, h, 24);
    uint8_t* p = in.mutableData();
    for (size_t i = 54; i < in.size(); ++i) p[i] = static_cast<uint8_t>(random());
    for (int level : levels) {
      const std::vector<uint8_t> expected = slowPixelate(in, level);
      const PictureBytes got = pixelate(in, level);
      if (got.toVector() == expected) continue;
      size_t first = 0;
      while (first < expected.size() && first < got.size() && got.data()[first] == expected[first]) ++first;
      ADD_FAILURE() << w << " x " << h << " at level " << level << ": first byte that differs " << first;
    }
  }
  // One block of more than 2^20 pixels, whose mean is taken by a division.
  PictureBytes big = makeBlankBmp(1030, 1030, 24);
  uint8_t* p = big.mutableData();
  for (size_t i = 54; i < big.size(); ++i) p[i] = static_cast<uint8_t>(random());
  EXPECT_EQ(pixelate(big, 1030).toVector(), slowPixelate(big, 1030));
}

// Writing into a picture of the same size reuses it, and writing into the input itself leaves
// the input as it was.
TEST(Pixelate, IntoAnotherPictureGivesTheSameBytes) {
  const PictureBytes in = patternBmp(29, 17);
  const PictureBytes before = in;
  PictureBytes out = pixelate(in, 4);
  ASSERT_TRUE(pixelateInto(in, 7, out));
  EXPECT_EQ(out.toVector(), slowPixelate(in, 7));
  PictureBytes shared = in;
  ASSERT_TRUE(pixelateInto(in, 3, shared));
  EXPECT_EQ(shared.toVector(), slowPixelate(in, 3));
  EXPECT_EQ(in.toVector(), before.toVector());
}

// The selection's cut of the screen is pixelated where its rows lie, and comes out as its bytes
// would: headers as the crop has them (no image size), row padding zero even in a reused picture
// whose padding was not.
TEST(Pixelate, ACropComesOutAsItsBytesWould) {
  std::mt19937 random(20261214);
  PictureBytes screen = makeBlankBmp(41, 23, 24);
  uint8_t* p = screen.mutableData();
  for (size_t i = 54; i < screen.size(); ++i) p[i] = static_cast<uint8_t>(random());  // padding too
  const PictureBytes cut = cropPicture(screen, 5, 3, 17, 11);  // 51 bytes a row, one of padding
  ASSERT_NE(cut.cropOrigin(), nullptr);
  for (int level : {1, 2, 5, 17}) {
    SCOPED_TRACE(level);
    std::vector<uint8_t> bytes = PictureBytes(cut).toVector();
    writeU32(bytes.data() + 34, 52 * 11);  // the reference takes its stride from the image size
    std::vector<uint8_t> expected = slowPixelate(PictureBytes(bytes), level);
    writeU32(expected.data() + 34, 0);
    PictureBytes out = makeBlankBmp(17, 11, 24, 0);
    std::fill(out.mutableData() + 54, out.mutableData() + out.size(), uint8_t{0xA5});
    ASSERT_TRUE(pixelateInto(cropPicture(screen, 5, 3, 17, 11), level, out));
    EXPECT_EQ(out.toVector(), expected);
  }
}

TEST(Pixelate, RefusesAHeaderThatLies) {
  const PictureBytes good = patternBmp(6, 5);  // stride 20: two bytes of padding per row
  struct Case {
    const char* probe;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  auto put = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { writeU32(b.data() + at, v); };
  const Case cases[] = {
      {"height 0", [&](auto& b) { put(b, 22, 0); }},
      {"width 0", [&](auto& b) { put(b, 18, 0); }},
      {"taller than its bytes", [&](auto& b) { put(b, 22, 6); }},
      {"wider than its bytes", [&](auto& b) { put(b, 18, 9); }},
      {"image size of longer rows", [&](auto& b) { put(b, 34, 21 * 5); }},
      {"image size of shorter rows", [&](auto& b) { put(b, 34, 19 * 5); }},
      {"image size far past the end", [&](auto& b) { put(b, 34, 0xFFFFFFF0u); }},
      {"cut short", [&](auto& b) { b.resize(b.size() - 1); }},
      {"only the headers", [&](auto& b) { b.resize(54); }},
      {"not a BMP", [&](auto& b) { b[0] = 'P'; }},
      {"32 bits per pixel", [&](auto& b) { b[28] = 32; }},
      {"compressed", [&](auto& b) { put(b, 30, 1); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.probe);
    std::vector<uint8_t> bytes = good.toVector();
    k.spoil(bytes);
    EXPECT_TRUE(pixelate(PictureBytes(bytes), 2).empty());
  }
  EXPECT_TRUE(pixelate(PictureBytes(), 2).empty());
  EXPECT_TRUE(pixelate(good, 0).empty());
  EXPECT_TRUE(pixelate(good, -3).empty());
  // An image-size field of 0 is allowed (a crop writes it so): the rows are the header's.
  std::vector<uint8_t> noSize = good.toVector();
  writeU32(noSize.data() + 34, 0);
  std::vector<uint8_t> expected = slowPixelate(good, 2);
  writeU32(expected.data() + 34, 0);
  EXPECT_EQ(pixelate(PictureBytes(noSize), 2).toVector(), expected);
}

// Choosing the mosaic tool cuts the newest snapshot into a 24-bit picture and pixelates it at
// the slider's value; drawings made later with other tools stay out until it is chosen again.
TEST(MosaicSource, IsTheNewestSnapshotWhenTheToolIsChosen) {
  FakePlatform fake;
  fake.width = 320;
  fake.height = 240;
  fake.screen = patternBmp(320, 240);
  startProgram();
  fake.press(PointerButton::Left, 10, 20);
  fake.release(PointerButton::Left, 60, 50);
  fake.advance(10);
  ASSERT_EQ(editorState.selection, (Rect{10, 20, 60, 50}));

  editorState.currentTool = 7;
  enterEditing();
  const PictureBytes unannotated = mosaicBase;
  EXPECT_EQ(pixelsOf(mosaicBase), pixelsOf(selectionPicture));
  EXPECT_EQ(readBmpInfo(mosaicBase)->bitCount, 24);
  EXPECT_EQ(blurSlider.value, 5);
  EXPECT_EQ(mosaicPicture, pixelate(mosaicBase, 5));
  ASSERT_NE(mosaicImage.handle(), nullptr);
  EXPECT_EQ(pixelsOf(mosaicImage.saveToPicture()), pixelsOf(mosaicPicture));

  // A drawing committed with another tool, then the mosaic chosen again at another level.
  const PictureBytes drawn = pictureOf(51, 31, [](int x, int) { return x < 20 ? rgb(255, 0, 0) : rgb(0, 0, 255); });
  pushSnapshot(undoHistory, drawn);
  blurSlider.value = 9;
  EXPECT_EQ(mosaicBase, unannotated);
  editorState.currentTool = 7;
  enterEditing();
  EXPECT_EQ(pixelsOf(mosaicBase), pixelsOf(drawn));
  EXPECT_EQ(mosaicPicture, pixelate(mosaicBase, 9));
}

// Whatever form the newest snapshot has, the mosaic's base is its 24-bit picture at the
// selection's size: a 32-bit snapshot (as a stroke leaves it, whatever its fourth bytes) is
// flattened, one of another size is padded with black or cut.
TEST(MosaicSource, IsThe24BitPictureOfTheSnapshotWhateverItsForm) {
  FakePlatform fake;
  fake.width = 320;
  fake.height = 240;
  fake.screen = patternBmp(320, 240);
  startProgram();
  fake.press(PointerButton::Left, 10, 20);
  fake.release(PointerButton::Left, 60, 50);
  fake.advance(10);
  ASSERT_EQ(editorState.selection, (Rect{10, 20, 60, 50}));  // 51 x 31
  const auto colour = [](int x, int y) { return rgb(static_cast<uint32_t>(3 * x), static_cast<uint32_t>(6 * y), 200); };
  const auto thirtyTwo = [&](int width, int height, uint8_t fourth) {
    PictureBytes bmp = makeBlankBmp(width, height, 32);
    const BmpInfo info = *readBmpInfo(bmp);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t* px = bmp.mutableData() + info.rowOffset(y) + 4 * static_cast<size_t>(x);
        const uint32_t c = colour(x, y);
        px[0] = static_cast<uint8_t>(c >> 16), px[1] = static_cast<uint8_t>(c >> 8), px[2] = static_cast<uint8_t>(c);
        px[3] = fourth;
      }
    return bmp;
  };
  const struct {
    const char* probe;
    PictureBytes snapshot;
    int width, height;  // of the snapshot's pixels inside the selection
  } rows[] = {
      {"32 bits, opaque", thirtyTwo(51, 31, 0xFF), 51, 31},
      {"32 bits, fourth bytes zero", thirtyTwo(51, 31, 0), 51, 31},
      {"24 bits", pictureOf(51, 31, colour), 51, 31},
      {"smaller: padded black", thirtyTwo(30, 20, 0xFF), 30, 20},
      {"larger: cut", pictureOf(70, 40, colour), 51, 31},
  };
  editorState.currentTool = 7;
  enterEditing();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.probe);
    pushSnapshot(undoHistory, row.snapshot);
    editorState.currentTool = 7;
    enterEditing();
    const auto info = readBmpInfo(mosaicBase);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->bitCount, 24);
    ASSERT_EQ(info->width, 51);
    ASSERT_EQ(info->height, 31);
    for (int y = 0; y < 31; ++y)
      for (int x = 0; x < 51; ++x)
        ASSERT_EQ(bmpPixel(mosaicBase, x, y), x < row.width && y < row.height ? colour(x, y) : 0u) << x << ", " << y;
    EXPECT_EQ(mosaicPicture, pixelate(mosaicBase, blurSlider.value));
    EXPECT_EQ(pixelsOf(mosaicImage.saveToPicture()), pixelsOf(mosaicPicture));
  }
}
