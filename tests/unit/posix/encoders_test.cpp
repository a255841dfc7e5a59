// The PNG and JPEG encoders of libpng, zlib, libdeflate and libjpeg, checked by an independent
// decoder (ImageMagick): every filter, deflater and band count, and JPEG's quality and sampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "art.h"
#include "output/encoders.h"

namespace {

class TempDir {
 public:
  TempDir() {
    // mkdtemp fills in the six X characters of the pattern in place, so the pattern must be a
    // writable buffer that ends in exactly "XXXXXX"; TMPDIR is used when it is set, /tmp
    // otherwise.
    std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/orvex-output-XXXXXX");
    // When mkdtemp fails, path_ stays empty and every file name built from it is rooted at "/".
    path_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// RGB bytes of a picture file as ImageMagick decodes it; empty when it cannot.
std::string decodeWithImageMagick(const std::string& file) {
  const std::string rgb = file + ".rgb";
  // convert writes raw 8-bit RGB with no header, so the file holds width × height × 3 bytes. A
  // nonzero exit returns "", which never equals a picture's expected bytes, so the comparison
  // fails.
  if (std::system(("convert '" + file + "' -depth 8 'rgb:" + rgb + "' 2>/dev/null").c_str()) != 0) return "";
  return readFile(rgb);
}

std::string expectedRgb(const PictureBytes& bmp) {
  const auto info = readBmpInfo(bmp);
  std::string out;
  for (int y = 0; y < info->height; ++y)
    for (int x = 0; x < info->width; ++x) {
      const uint32_t c = bmpPixel(bmp, x, y);  // 0x00BBGGRR
      // Appends red, green and blue in that order, matching the byte order of ImageMagick's rgb:
      // output. For 32-bit pictures the fourth byte is dropped.
      out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF), static_cast<char>(c >> 16 & 0xFF)};
    }
  return out;
}

// A screenshot-like picture: a gradient, hard-edged blocks and a noisy patch.
PictureBytes screenLike(int width, int height, int bitCount) {
  PictureBytes bmp = makeBlankBmp(width, height, bitCount);
  const auto info = readBmpInfo(bmp);
  uint8_t* d = bmp.mutableData();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // rowOffset supplies each row's start, including any padding. Steps of bitCount / 8 (3 or 4
      // bytes) reach the pixel, and only its first three bytes are set.
      uint8_t* p = d + info->rowOffset(y) + static_cast<size_t>(x) * (bitCount / 8);
      // Blocks form a checkerboard of 5 × 3 cells in the left half. For example, x = 7, y = 4
      // gives 1 + 1 = 2, which is even, so that pixel is a block.
      const bool block = (x / 5 + y / 3) % 2 == 0 && x < width / 2;
      // For width 37, x from 27 onward is noise; x from 18 to 26 falls to the gradients.
      const bool noise = x >= width * 3 / 4;
      p[0] = block ? 0 : static_cast<uint8_t>(noise ? patternColour(x, y) : 255 * x / width);
      p[1] = block ? 20 : static_cast<uint8_t>(noise ? patternColour(x, y) >> 8 : 255 * y / height);
      p[2] = block ? 240 : static_cast<uint8_t>(noise ? patternColour(x, y) >> 16 : 128);
    }
  return bmp;
}

}  // namespace

TEST(Encoders, PngDecodesToTheSamePixelsWithEveryFilterDeflaterAndBandCount) {
  TempDir dir;
  // Odd widths pad the BMP rows; a picture of fewer rows than bands still works.
  const PictureBytes pictures[] = {screenLike(37, 23, 24), screenLike(41, 19, 32), patternBmp(5, 1)};
  const PngOptions options[] = {
      {Deflater::Zlib, 1, PngFilter::None, 1},     {Deflater::Zlib, 6, PngFilter::Sub, 2},
      {Deflater::Zlib, 1, PngFilter::Up, 3},       {Deflater::Zlib, 9, PngFilter::Paeth, 2},
      {Deflater::Zlib, 0, PngFilter::Adaptive, 2}, {Deflater::Libdeflate, 1, PngFilter::Up, 2},
      {Deflater::Libdeflate, 6, PngFilter::Adaptive, 1}, kPngChoice,
  };
  // The running count gives each picture-and-options pair its own file, and that file name appears
  // in any failure message.
  int n = 0;
  for (const PictureBytes& picture : pictures)
    for (const PngOptions& o : options) {
      const std::string file = dir / ("p" + std::to_string(n++) + ".png");
      writeFile(file, encodePng(picture, o));
      // PNG is lossless, so the decoded bytes must match exactly.
      EXPECT_EQ(decodeWithImageMagick(file), expectedRgb(picture))
          << file << " level " << o.level << " filter " << static_cast<int>(o.filter) << " bands " << o.bands;
    }
}

TEST(Encoders, JpegStaysWithinTheErrorOfQualityOneHundred) {
  TempDir dir;
  for (int bits : {24, 32}) {
    const PictureBytes picture = screenLike(67, 45, bits);
    const std::string file = dir / ("p" + std::to_string(bits) + ".jpg");
    writeFile(file, encodeJpeg(picture));
    const std::string decoded = decodeWithImageMagick(file), expected = expectedRgb(picture);
    // Checking the size first keeps the loop's indexing of both strings in range, and it also
    // catches a failed decode, which returns "".
    ASSERT_EQ(decoded.size(), expected.size()) << bits;
    int worst = 0;
    double total = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
      // Casting each char to uint8_t before subtracting keeps bytes above 127 from turning
      // negative where char is signed.
      const int e = std::abs(static_cast<uint8_t>(decoded[i]) - static_cast<uint8_t>(expected[i]));
      worst = std::max(worst, e);
      total += e;
    }
    EXPECT_LE(worst, 6) << bits;
    // The average is per colour byte. For the 67 × 45 picture that is total / 9045.
    EXPECT_LE(total / static_cast<double>(decoded.size()), 1.0) << bits;
    // Full colour resolution and the baseline process, as ImageMagick reads them.
    FILE* identify = popen(("identify -format '%[jpeg:sampling-factor] %Q' '" + file + "'").c_str(), "r");
    char line[128] = {};
    // When popen fails, the ASSERT returns before pclose is reached.
    ASSERT_TRUE(identify && std::fgets(line, sizeof line, identify));
    pclose(identify);
    // The format string has no newline, so line holds exactly the sampling factors, a space, and
    // the quality estimate.
    EXPECT_STREQ(line, "1x1,1x1,1x1 100") << bits;
  }
}
