/*
 * Checks PictureBytes, the program's in-memory BMP, and the reader that validates it. It covers
 * the byte layout makeBlankBmp produces (a 54-byte header, then rows padded to four bytes, stored
 * bottom-up in blue-green-red order), copy-on-write sharing between copies, rejection of malformed
 * headers and acceptance of 8-bit palette and top-down forms. It also covers deferred crops, which
 * keep a source picture plus an offset, know their header at once and build their pixels on first
 * access, even when several threads read at the same moment. PictureRows is then shown to find
 * each row wherever it lies, in the picture's own bytes or in a crop's source.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "art.h"
#include "ui/picture.h"

TEST(PictureBytes, Blank24BitLayoutHasHeadersPaddingAndImageSize) {
  // Width 5 at 24 bits is 15 bytes a row, padded to 16.
  const PictureBytes p = makeBlankBmp(5, 3, 24);
  // 54 is the 14-byte file header plus the 40-byte info header; 5 pixels at 3 bytes each make 15
  // bytes a row, padded to 16, and there are 3 rows.
  ASSERT_EQ(p.size(), 54u + 16 * 3);
  const uint8_t* d = p.data();
  EXPECT_EQ(d[0], 'B');
  EXPECT_EQ(d[1], 'M');
  // Standard BMP fields follow: the file size at offset 2, the reserved word at 6, the pixel
  // offset at 10, the info header size at 14, width and height at 18 and 22, planes and bit count
  // at 26 and 28, and compression at 30.
  EXPECT_EQ(readU32(d + 2), p.size());
  EXPECT_EQ(readU32(d + 6), 0u);
  EXPECT_EQ(readU32(d + 10), 54u);
  EXPECT_EQ(readU32(d + 14), 40u);
  EXPECT_EQ(readI32(d + 18), 5);
  EXPECT_EQ(readI32(d + 22), 3);
  EXPECT_EQ(readU16(d + 26), 1);
  EXPECT_EQ(readU16(d + 28), 24);
  EXPECT_EQ(readU32(d + 30), 0u);
  // The image size field is stride times height, 16 * 3 = 48, and the remaining header bytes up to
  // 54 are all zero.
  EXPECT_EQ(readU32(d + 34), 48u);
  for (int off = 38; off < 54; ++off) EXPECT_EQ(d[off], 0) << off;
}

TEST(PictureBytes, Blank32BitSizesAreFourBytesAPixel) {
  const PictureBytes p = makeBlankBmp(3, 2, 32);
  // A 32-bit row is already a multiple of four bytes, so no padding is needed: 3 * 4 * 2 = 24
  // pixel bytes.
  EXPECT_EQ(p.size(), 54u + 3 * 2 * 4);
  EXPECT_EQ(readU32(p.data() + 2), 54u + 24);
  EXPECT_EQ(readU32(p.data() + 34), 24u);
}

TEST(PictureBytes, RowsAreStoredBottomUpInBlueGreenRedOrder) {
  const PictureBytes p = bmpFromArt({"r.", ".b"}, {{'r', rgb(255, 0, 0)}, {'b', rgb(0, 0, 255)}, {'.', 0}});
  // The bottom row comes first: its second pixel is blue (B=255 first byte).
  const uint8_t* d = p.data() + 54;
  // The bottom row ".b" comes first in the pixel data; its second pixel starts at byte 3, and blue
  // is stored first.
  EXPECT_EQ(d[3], 255);
  EXPECT_EQ(d[4], 0);
  EXPECT_EQ(d[5], 0);
  // The top row follows after 8 bytes (6 padded to 8): red has R as third byte.
  EXPECT_EQ(d[8 + 2], 255);
  EXPECT_EQ(d[8 + 0], 0);
  // bmpPixel takes top-down coordinates, so (0, 0) is the top-left 'r' even though that row is
  // stored last.
  EXPECT_EQ(bmpPixel(p, 0, 0), rgb(255, 0, 0));
  EXPECT_EQ(bmpPixel(p, 1, 1), rgb(0, 0, 255));
}

TEST(PictureBytes, CopiesShareUntilWritten) {
  PictureBytes a = makeBlankBmp(2, 2, 24);
  PictureBytes b = a;
  EXPECT_TRUE(a.sharesBufferWith(b));
  // mutableData gives b its own buffer before the write, so the shared bytes that a still reads
  // are left unchanged.
  b.mutableData()[54] = 7;
  EXPECT_FALSE(a.sharesBufferWith(b));
  EXPECT_EQ(a.data()[54], 0);
  EXPECT_FALSE(a == b);
}

namespace {
// The header is built by hand, and only the fields the reader is tested on are set. The file-size
// and image-size fields stay zero, and the accepting test below passes with them, so the reader
// does not rely on them. Callers resize the vector to add pixel bytes.
std::vector<uint8_t> header(int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0) {
  std::vector<uint8_t> d(54, 0);
  d[0] = 'B';
  d[1] = 'M';
  writeU32(d.data() + 10, 54);
  writeU32(d.data() + 14, 40);
  writeU32(d.data() + 18, static_cast<uint32_t>(w));
  writeU32(d.data() + 22, static_cast<uint32_t>(h));
  writeU16(d.data() + 26, 1);
  writeU16(d.data() + 28, bits);
  writeU32(d.data() + 30, compression);
  return d;
}
}  // namespace

TEST(PictureBytes, ReaderRefusesBadInput) {
  struct Case { const char* name; std::vector<uint8_t> bytes; };
  // A 4 x 4 picture at 24 bits needs 54 + 4 * 12 = 102 bytes, which the short cases fall below.
  // The 8-bit case holds four pixel bytes but not the 1024-byte colour table that comes before
  // them.
  std::vector<Case> cases = {
      {"empty", {}},
      {"shorter than the headers", std::vector<uint8_t>(53, 0)},
      {"no BM magic", [] { auto d = header(1, 1, 24); d[0] = 'X'; d.resize(58); return d; }()},
      {"pixel rows missing", header(4, 4, 24)},
      {"last row one byte short", [] { auto d = header(4, 4, 24); d.resize(54 + 48 - 1); return d; }()},
      {"zero width", [] { auto d = header(0, 4, 24); d.resize(200); return d; }()},
      {"negative width", [] { auto d = header(-3, 4, 24); d.resize(200); return d; }()},
      {"zero height", [] { auto d = header(4, 0, 24); d.resize(200); return d; }()},
      {"height INT32_MIN", [] { auto d = header(4, INT32_MIN, 24); d.resize(200); return d; }()},
      {"oversized sides", [] { auto d = header(1 << 20, 1 << 20, 24); d.resize(4096); return d; }()},
      {"compressed", [] { auto d = header(1, 1, 24, 1); d.resize(58); return d; }()},
      {"4 bits a pixel", [] { auto d = header(1, 1, 4); d.resize(2000); return d; }()},
      {"8-bit without colour table", [] { auto d = header(4, 1, 8); d.resize(58); return d; }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(readBmpInfo(std::span<const uint8_t>(c.bytes)).has_value());
    // bmpPixel gives 0 for any picture the reader rejects, instead of reading past the data.
    EXPECT_EQ(bmpPixel(PictureBytes(c.bytes), 0, 0), 0u);
  }
}

TEST(PictureBytes, ReaderAcceptsEveryProgramForm) {
  auto eight = header(3, 2, 8);
  eight.resize(54 + 1024 + 4 * 2);
  const auto e = readBmpInfo(std::span<const uint8_t>(eight));
  ASSERT_TRUE(e.has_value());
  // An 8-bit picture's pixels come after a 256-entry, 4-byte colour table: 54 + 1024 = 1078. A
  // 3-byte row pads to 4.
  EXPECT_EQ(e->pixelOffset, 1078u);
  EXPECT_EQ(e->stride, 4);

  // A negative height marks top-down rows. Two 2-pixel rows of 6 bytes each are padded to 8, 16
  // bytes in all.
  auto topDown = header(2, -2, 24);
  topDown.resize(54 + 16);
  const auto t = readBmpInfo(std::span<const uint8_t>(topDown));
  ASSERT_TRUE(t.has_value());
  EXPECT_FALSE(t->bottomUp);
  // Top-down, row 0 is the first stored row, so it starts right at the pixel offset.
  EXPECT_EQ(t->rowOffset(0), 54u);
}

// The selection's crop of the screen is first read by an encoder's bands at once: each must get
// the whole bytes, never a buffer still being made. Its headers are known before any of that.
TEST(PictureBytes, ADeferredCropReadByManyThreadsAtOnceIsMadeOnceAndWhole) {
  const PictureBytes screen = patternBmp(1200, 900);
  const auto source = readBmpInfo(screen);
  ASSERT_TRUE(source.has_value());
  // Twenty rounds, each with a fresh crop at a shifted x, give the concurrent first reads many
  // chances to overlap.
  for (int round = 0; round < 20; ++round) {
    PictureCrop crop;
    crop.source = screen;
    crop.sourceInfo = *source;
    crop.x = 3 + round;
    crop.y = 5;
    const PictureBytes blank = makeBlankBmp(1100, 800, 24);
    crop.info = *readBmpInfo(blank);
    // The crop's header bytes are copied from a blank picture of the crop's size, up to its pixel
    // offset; that is how the header is known before any pixel is produced.
    crop.header.assign(blank.data(), blank.data() + crop.info.pixelOffset);
    const PictureBytes cut = PictureBytes::deferredCrop(std::move(crop));
    // Reading the header succeeds before any thread has touched the pixels.
    ASSERT_EQ(readBmpInfo(cut)->width, 1100);
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
      readers.emplace_back([&, t] {
        const uint8_t* bytes = cut.data();
        const BmpInfo& info = cut.cropOrigin()->info;
        // The last row each reader looks at is the last one the copy writes.
        const int y = info.height - 1 - t;
        const uint8_t* px = bytes + info.rowOffset(y) + 3 * 1099;
        // Crop pixel (1099, y) comes from source pixel (x0 + 1099, 5 + y), where x0 = 3 + round is
        // the crop's left edge.
        const uint32_t want = patternColour(3 + round + 1099, 5 + y);
        // The stored bytes are blue, green, red, and they are packed here into 0xRRGGBB to match
        // patternColour's form.
        if ((uint32_t{px[2]} << 16 | uint32_t{px[1]} << 8 | px[0]) != want) ++wrong;
      });
    for (auto& r : readers) r.join();
    EXPECT_EQ(wrong.load(), 0) << "round " << round;
  }
}

namespace {

// The rectangle (x, y, width, height) of a 24- or 32-bit picture as a deferred crop.
PictureBytes cutOf(const PictureBytes& source, int x, int y, int width, int height) {
  PictureCrop crop;
  crop.source = source;
  crop.sourceInfo = *readBmpInfo(source);
  crop.x = x;
  crop.y = y;
  // The blank picture takes the source's bit count, so the crop's row size matches the 24- or
  // 32-bit source it copies from.
  const PictureBytes blank = makeBlankBmp(width, height, crop.sourceInfo.bitCount, 0);
  crop.info = *readBmpInfo(blank);
  // Only the header part of the blank picture is kept; the crop's pixels come from the source.
  crop.header.assign(blank.data(), blank.data() + crop.info.pixelOffset);
  return PictureBytes::deferredCrop(std::move(crop));
}

// The same picture with its rows stored top-down (a negative height).
PictureBytes topDownOf(const PictureBytes& picture) {
  const BmpInfo info = *readBmpInfo(picture);
  std::vector<uint8_t> bytes = picture.toVector();
  // The header's height is negated, and each visual row y is then rewritten at pixelOffset + y *
  // stride, so the image stays the same while its storage order flips.
  writeU32(bytes.data() + 22, static_cast<uint32_t>(-info.height));
  for (int y = 0; y < info.height; ++y)
    std::memcpy(bytes.data() + info.pixelOffset + static_cast<size_t>(y) * info.stride, picture.data() + info.rowOffset(y),
                static_cast<size_t>(info.stride));
  return PictureBytes(bytes);
}

}  // namespace

// Rows read where they lie: in the picture's own bytes, bottom-up or top-down, or for a crop in
// the picture it was cut from, at the crop's offset.
TEST(PictureRows, ReadEveryPixelWhereItLies) {
  // 13 pixels at 3 bytes make 39, so every row carries one pad byte up to a stride of 40.
  const PictureBytes pattern = patternBmp(13, 9);  // odd width: padded rows
  const PictureBytes art32 = bmpFromArt({"rgb..", ".bgr.", "..rgb"},
                                        {{'r', rgb(255, 0, 0)}, {'g', rgb(0, 255, 0)}, {'b', rgb(0, 0, 255)}, {'.', rgb(9, 8, 7)}}, 32);
  // COLORREF of the pattern at (x, y), from its own formula (0xRRGGBB).
  const auto patternAt = [](int x, int y) {
    const uint32_t c = patternColour(x, y);
    return rgb(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF);
  };
  struct Row {
    const char* probe;
    PictureBytes picture;
    int width, height;
    std::function<uint32_t(int, int)> want;
  };
  const Row rows[] = {
      {"24 bits, bottom-up", pattern, 13, 9, patternAt},
      {"24 bits, top-down", topDownOf(pattern), 13, 9, patternAt},
      {"32 bits", art32, 5, 3, [&](int x, int y) { return bmpPixel(art32, x, y); }},
      {"a crop at an odd offset", cutOf(pattern, 3, 2, 7, 5), 7, 5, [&](int x, int y) { return patternAt(x + 3, y + 2); }},
      {"a crop of a 32-bit picture", cutOf(art32, 1, 1, 3, 2), 3, 2, [&](int x, int y) { return bmpPixel(art32, x + 1, y + 1); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.probe);
    const PictureRows rowsOf(row.picture);
    ASSERT_TRUE(rowsOf.valid());
    ASSERT_EQ(rowsOf.info().width, row.width);
    ASSERT_EQ(rowsOf.info().height, row.height);
    // bpp is 3 for the 24-bit rows and 4 for the 32-bit ones, so x * bpp steps over whole pixels,
    // and blue, green and red are the first three bytes of each.
    const int bpp = rowsOf.info().bitCount / 8;
    for (int y = 0; y < row.height; ++y)
      for (int x = 0; x < row.width; ++x) {
        const uint8_t* px = rowsOf.row(y) + static_cast<size_t>(x) * bpp;
        ASSERT_EQ(rgb(px[2], px[1], px[0]), row.want(x, y)) << x << ", " << y;
      }
  }
  EXPECT_FALSE(PictureRows(PictureBytes()).valid());
  // The 4-byte picture has the BM signature but no room for the headers, so it must be rejected
  // like the empty one.
  EXPECT_FALSE(PictureRows(PictureBytes(std::vector<uint8_t>{'B', 'M', 1, 2})).valid());
}
