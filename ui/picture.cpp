/*
 * Holds BMP bytes in a buffer shared by copies of PictureBytes. A copy is made only when a sharer
 * asks for mutableData. Buffers of 1 MiB or more come from page memory first, smaller ones from
 * calloc. A deferred crop allocates nothing up front; fillOnce later copies the crop's rows out of
 * its source, and PictureRows reads those rows from the source directly. The rest are
 * little-endian field helpers and the parsing and creation of uncompressed BMP headers.
 */
#include "ui/picture.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "ui/page_memory.h"

namespace {
constexpr size_t kMappedThreshold = size_t{1} << 20;
}

PictureBytes::Buffer::Buffer(size_t n) : size(n) { allocate(); }

// No memory yet: only the size is fixed. For example, a 100-pixel-wide 24-bit crop of 50 rows has
// stride 300 and needs pixelOffset + 15000 bytes.
PictureBytes::Buffer::Buffer(std::unique_ptr<PictureCrop> deferred) : crop(std::move(deferred)) {
  size = crop->info.pixelOffset + static_cast<size_t>(crop->info.stride) * static_cast<size_t>(crop->info.height);
}

void PictureBytes::Buffer::fill() {
  allocate();
  const PictureCrop& c = *crop;
  // The header copy is capped at size so that a longer header cannot overrun the buffer.
  std::memcpy(bytes, c.header.data(), std::min(c.header.size(), size));
  const uint8_t* src = c.source.data();
  // Only the pixel bytes of each row are copied; the row padding keeps the zeros from allocation.
  const size_t rowBytes = static_cast<size_t>(c.info.width) * static_cast<size_t>(c.info.bitCount / 8);
  const size_t offset = static_cast<size_t>(c.x) * static_cast<size_t>(c.info.bitCount / 8);
  for (int r = 0; r < c.info.height; ++r)
    std::memcpy(bytes + c.info.rowOffset(r), src + c.sourceInfo.rowOffset(c.y + r) + offset, rowBytes);
}

void PictureBytes::Buffer::fillOnce() {
  const std::lock_guard<std::mutex> lock(filling);
  // Checked again under the lock, so two threads racing to the first read fill the buffer only
  // once.
  if (filled.load(std::memory_order_relaxed)) return;
  fill();
  // The release store publishes the filled bytes together with the flag.
  filled.store(true, std::memory_order_release);
}

void PictureBytes::Buffer::allocate() {
  const size_t n = size;
  if (n >= kMappedThreshold) {
    if (void* p = allocatePages(n)) {
      bytes = static_cast<uint8_t*>(p);
      mapped = true;
      return;
    }
  }
  // Used for small sizes, or when page memory has none to give.
  bytes = static_cast<uint8_t*>(std::calloc(n, 1));
  if (!bytes) std::abort();  // out of memory: nothing sensible is left to do
}

PictureBytes::Buffer::~Buffer() {
  // mapped records which allocator the bytes came from, so they go back to the same one.
  if (mapped) freePages(bytes, size);
  else std::free(bytes);
}

PictureBytes PictureBytes::deferredCrop(PictureCrop crop) {
  PictureBytes p;
  p.buffer_ = std::make_shared<Buffer>(std::make_unique<PictureCrop>(std::move(crop)));
  return p;
}

PictureBytes PictureBytes::zeroed(size_t size) {
  PictureBytes p;
  // A size of 0 leaves the PictureBytes empty, with no buffer.
  if (size > 0) p.buffer_ = std::make_shared<Buffer>(size);
  return p;
}

PictureBytes::PictureBytes(const uint8_t* data, size_t size) {
  if (size == 0) return;
  buffer_ = std::make_shared<Buffer>(size);
  std::memcpy(buffer_->bytes, data, size);
}

PictureBytes::PictureBytes(const std::vector<uint8_t>& bytes) : PictureBytes(bytes.data(), bytes.size()) {}

uint8_t* PictureBytes::mutableData() {
  if (!buffer_) return nullptr;
  // Called before the bytes are copied or returned, so any deferred filling has happened by then.
  data();
  // While the buffer is shared, this PictureBytes takes a private copy of it, so the other holders
  // keep the old bytes.
  if (buffer_.use_count() > 1) *this = PictureBytes(buffer_->bytes, buffer_->size);
  buffer_->crop.reset();  // written bytes no longer follow the source
  return buffer_->bytes;
}

// Unlike mutableData, this never copies: writes are seen by every PictureBytes sharing the buffer.
uint8_t* PictureBytes::sharedWritableData() {
  if (!buffer_) return nullptr;
  data();
  buffer_->crop.reset();
  return buffer_->bytes;
}

bool operator==(const PictureBytes& a, const PictureBytes& b) {
  if (a.size() != b.size()) return false;
  // Two empty pictures, or two sharing one buffer, are equal without a byte compare.
  if (a.size() == 0 || a.sharesBufferWith(b)) return true;
  return std::memcmp(a.data(), b.data(), a.size()) == 0;
}

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
int32_t readI32(const uint8_t* p) { return static_cast<int32_t>(readU32(p)); }
void writeU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void writeU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Rows are padded to whole 4-byte words. A width of 3 at 24 bits is 72 bits, and (72 + 31) / 32 *
// 4 gives 12 bytes.
int bmpStride(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

std::optional<BmpInfo> readBmpInfo(std::span<const uint8_t> bytes) {
  if (bytes.size() < kBmpHeaderSize) return std::nullopt;
  const uint8_t* p = bytes.data();
  if (p[0] != 'B' || p[1] != 'M' || readU32(p + 14) < 40) return std::nullopt;
  const int32_t width = readI32(p + 18);
  const int32_t rawHeight = readI32(p + 22);
  const int bitCount = readU16(p + 28);
  const uint32_t compression = readU32(p + 30);
  if (compression != 0) return std::nullopt;
  if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return std::nullopt;
  // Negating INT32_MIN would overflow, so it is refused before the sign is taken off.
  if (rawHeight == INT32_MIN) return std::nullopt;
  const int height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return std::nullopt;

  BmpInfo info;
  info.width = width;
  info.height = height;
  info.bottomUp = rawHeight > 0;
  info.bitCount = bitCount;
  info.imageSize = readU32(p + 34);
  info.stride = bmpStride(width, bitCount);
  // An 8-bit picture carries its colour table between the header and the pixels.
  info.pixelOffset = kBmpHeaderSize + (bitCount == 8 ? kBmpColourTableSize : 0);
  const size_t need = info.pixelOffset + static_cast<size_t>(info.stride) * static_cast<size_t>(height);
  // Refuses files too short to hold every row, so later row reads stay inside the bytes.
  if (bytes.size() < need) return std::nullopt;
  return info;
}

PictureBytes makeBlankBmp(int width, int height, int bitCount, uint32_t imageSizeField) {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return {};
  if (bitCount != 24 && bitCount != 32) return {};
  const size_t pixelBytes = static_cast<size_t>(bmpStride(width, bitCount)) * static_cast<size_t>(height);
  PictureBytes picture = PictureBytes::zeroed(kBmpHeaderSize + pixelBytes);
  uint8_t* p = picture.mutableData();
  p[0] = 'B';
  p[1] = 'M';
  writeU32(p + 2, static_cast<uint32_t>(picture.size()));
  writeU32(p + 10, kBmpHeaderSize);
  writeU32(p + 14, 40);
  writeU32(p + 18, static_cast<uint32_t>(width));
  // A positive height stores the rows bottom-up, and the pixels are left zero.
  writeU32(p + 22, static_cast<uint32_t>(height));
  writeU16(p + 26, 1);
  writeU16(p + 28, static_cast<uint16_t>(bitCount));
  writeU32(p + 34, imageSizeField);
  return picture;
}

PictureBytes makeBlankBmp(int width, int height, int bitCount) {
  const uint32_t pixelBytes =
      width < 1 || height < 1 ? 0 : static_cast<uint32_t>(bmpStride(width, bitCount)) * static_cast<uint32_t>(height);
  return makeBlankBmp(width, height, bitCount, pixelBytes);
}

PictureRows::PictureRows(const PictureBytes& picture) : picture_(picture) {
  const auto info = readBmpInfo(picture);
  if (!info) return;
  info_ = *info;
  const PictureCrop* crop = picture.cropOrigin();
  // For a deferred crop, rows are read from the crop's source, so the crop never has to be filled.
  const BmpInfo& stored = crop ? crop->sourceInfo : info_;
  const uint8_t* bytes = crop ? crop->source.data() : picture.data();
  const size_t skip = crop ? static_cast<size_t>(crop->x) * static_cast<size_t>(info_.bitCount / 8) : 0;
  const int top = crop ? crop->y : 0;
  first_ = bytes + stored.rowOffset(top) + skip;
  // Negative when stored bottom-up: the next picture row lies one stride lower in memory.
  step_ = stored.bottomUp ? -static_cast<ptrdiff_t>(stored.stride) : static_cast<ptrdiff_t>(stored.stride);
}

uint32_t bmpPixel(const PictureBytes& picture, int x, int y) {
  const auto info = readBmpInfo(picture);
  if (!info || info->bitCount < 24 || x < 0 || y < 0 || x >= info->width || y >= info->height) return 0;
  const uint8_t* px = picture.data() + info->rowOffset(y) + static_cast<size_t>(x) * (info->bitCount / 8);
  // BMP pixels start with blue, so the result is 0xBBGGRR, with red in the low byte.
  return static_cast<uint32_t>(px[0]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[2];
}
