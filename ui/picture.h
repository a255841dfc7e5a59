// PictureBytes: a picture file held in memory (a BMP of our own layout, a PNG, a JPEG), or empty.
//
// Copies share one immutable buffer, so passing pictures around (sprite pictures, snapshots)
// costs no byte copy; writing through mutableData() first makes the buffer private.
//
// BMP layout written and read here: 14-byte file header ("BM", file size, two zero reserved
// words, pixel offset 54) and 40-byte info header; rows stored bottom-up (positive height),
// B, G, R(, 4th byte) per pixel, each row zero-padded to stride = ((width * bits + 31) / 32) * 4.
// 8-bit pictures carry a 1024-byte colour table, pixels then start at 1078.
// Every reader validates with readBmpInfo first: a picture that fails gives nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

// What a validated BMP header says. Rows are addressed top-down through rowOffset().
struct BmpInfo {
  int width = 0;
  int height = 0;            // always positive here
  bool bottomUp = true;      // false for a negative height field (rows stored top-down)
  int bitCount = 0;          // 8, 16, 24 or 32
  uint32_t imageSize = 0;    // the header's field, possibly 0
  int stride = 0;            // bytes per stored row, from width and bit count
  size_t pixelOffset = 0;    // 54, or 1078 for 8-bit

  // Offset in the file of top-down row y (0 = top row of the picture).
  size_t rowOffset(int y) const {
    const int stored = bottomUp ? height - 1 - y : y;
    return pixelOffset + static_cast<size_t>(stored) * static_cast<size_t>(stride);
  }
};

struct PictureCrop;

class PictureBytes {
 public:
  PictureBytes() = default;
  explicit PictureBytes(const std::vector<uint8_t>& bytes);
  PictureBytes(const uint8_t* data, size_t size);
  // size bytes, all zero.
  static PictureBytes zeroed(size_t size);

  // A rectangle of a validated BMP, as a new BMP whose bytes are only made when first read:
  // `header` (the new picture's headers, colour table included) followed by the rectangle's rows
  // bottom-up, each padded with zeros to the stride of `info`. Until then the picture costs no
  // copy, and readers that know the origin (the sprite stage) read the source's rows directly.
  static PictureBytes deferredCrop(PictureCrop crop);
  // Where a deferred crop's pixels come from; nullptr for ordinary pictures.
  const PictureCrop* cropOrigin() const { return buffer_ ? buffer_->crop.get() : nullptr; }

  bool empty() const { return size() == 0; }
  size_t size() const { return buffer_ ? buffer_->size : 0; }
  // A deferred crop's bytes are made once, by whichever thread reads them first; other threads
  // reading at the same time (an encoder's bands) wait for them rather than see them half made.
  const uint8_t* data() const {
    if (buffer_ && buffer_->crop && !buffer_->filled.load(std::memory_order_acquire)) buffer_->fillOnce();
    return buffer_ ? buffer_->bytes : nullptr;
  }
  std::span<const uint8_t> bytes() const { return {data(), size()}; }
  std::vector<uint8_t> toVector() const { return {data(), data() + size()}; }

  // Write access; copies the bytes first when another PictureBytes shares them.
  uint8_t* mutableData();
  // Write access that keeps the buffer shared, so every holder sees the change: only for a
  // picture on show that is redrawn in place (a stroke in progress) and is never kept as a
  // snapshot. The writer tells the stage which pixels changed.
  uint8_t* sharedWritableData();

  // True when both hold the very same buffer (a cheap "unchanged" test before comparing bytes).
  bool sharesBufferWith(const PictureBytes& other) const { return buffer_ && buffer_ == other.buffer_; }

  friend bool operator==(const PictureBytes& a, const PictureBytes& b);

  // Full-screen pictures are megabytes; their first touch costs a page fault per 4 KiB, which
  // decides the time to the first frame. Large buffers therefore come straight from the system
  // (already zero) and ask for huge pages.
  struct Buffer {
    explicit Buffer(size_t n);
    explicit Buffer(std::unique_ptr<PictureCrop> deferred);  // bytes made by fill() on first read
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    void allocate();
    void fill();
    uint8_t* bytes = nullptr;
    size_t size = 0;
    bool mapped = false;
    std::unique_ptr<PictureCrop> crop;
    void fillOnce();
    std::atomic<bool> filled{false};  // the crop's bytes are made
    std::mutex filling;
  };

 private:
  std::shared_ptr<Buffer> buffer_;
};

// What a deferred crop is cut from (see PictureBytes::deferredCrop).
struct PictureCrop {
  PictureBytes source;
  BmpInfo sourceInfo;
  int x = 0;  // the rectangle's top-left pixel in the source, rows counted top-down
  int y = 0;
  BmpInfo info;                 // of the new picture
  std::vector<uint8_t> header;  // its first info.pixelOffset bytes
};

// Little-endian field access at a byte offset; the caller has checked the length.
uint16_t readU16(const uint8_t* p);
uint32_t readU32(const uint8_t* p);
int32_t readI32(const uint8_t* p);
void writeU16(uint8_t* p, uint16_t v);
void writeU32(uint8_t* p, uint32_t v);

constexpr size_t kBmpHeaderSize = 54;        // file header + info header
constexpr size_t kBmpColourTableSize = 1024; // 256 entries of 8-bit pictures
constexpr int kMaxPictureSide = 1 << 15;     // larger sides are refused as garbage


// Reads and checks the headers: uncompressed, 8/16/24/32 bits, sides 1..kMaxPictureSide, and
// every row inside the bytes. Anything else (empty, truncated, garbage) gives nullopt.
std::optional<BmpInfo> readBmpInfo(std::span<const uint8_t> bytes);
// A deferred crop's headers are known without making its bytes.
inline std::optional<BmpInfo> readBmpInfo(const PictureBytes& picture) {
  if (const PictureCrop* crop = picture.cropOrigin()) return crop->info;
  return readBmpInfo(picture.bytes());
}

int bmpStride(int width, int bitCount);

// A validated picture's pixel rows where they lie, for readers that only read them: a deferred
// crop's rows are read in the picture it was cut from, so reading a crop never makes its bytes
// (a crop of the whole screen is a full-screen copy). Holds the pictures it reads alive.
// An invalid picture gives valid() false and no rows.
class PictureRows {
 public:
  explicit PictureRows(const PictureBytes& picture);
  bool valid() const { return first_ != nullptr; }
  const BmpInfo& info() const { return info_; }  // the picture's own header
  // The first pixel of top-down row y, 0 <= y < info().height; rows are step() bytes apart
  // (negative for rows stored bottom-up). Bytes after a row's pixels are not its padding
  // when the picture is a crop.
  const uint8_t* row(int y) const { return first_ + static_cast<ptrdiff_t>(y) * step_; }
  ptrdiff_t step() const { return step_; }

 private:
  PictureBytes picture_;
  BmpInfo info_;
  const uint8_t* first_ = nullptr;
  ptrdiff_t step_ = 0;
};

// A new BMP of width x height (24 or 32 bits), pixels zero. imageSizeField is what the header's
// image-size field carries: the 24-bit writers fill stride * height, cropPicture writes 0.
// Sides outside 1..kMaxPictureSide give the empty picture.
PictureBytes makeBlankBmp(int width, int height, int bitCount);
PictureBytes makeBlankBmp(int width, int height, int bitCount, uint32_t imageSizeField);

// Reads one pixel as a COLORREF 0x00BBGGRR (24/32-bit pictures; x, y top-down). Out of range gives 0.
uint32_t bmpPixel(const PictureBytes& picture, int x, int y);
