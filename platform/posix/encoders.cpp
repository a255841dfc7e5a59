// The picture file encoders over libdeflate, zlib and libjpeg.
#include "output/encoders.h"

#include <jpeglib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace {

// Bytes that a resize leaves as they are rather than zeroing them: a buffer sized for the worst
// case (a deflate bound, as large as the picture) then costs memory only for what is written.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using Bytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

std::optional<BmpInfo> encodable(const PictureBytes& bmp) {
  auto info = readBmpInfo(bmp);
  if (!info || (info->bitCount != 24 && info->bitCount != 32)) return std::nullopt;
  return info;
}

// ---- PNG ----

template <typename Out>
void putU32(Out& out, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v)};
  out.insert(out.end(), b, b + 4);
}

template <typename Out>
void putChunk(Out& out, const char type[4], const uint8_t* data, size_t size) {
  putU32(out, static_cast<uint32_t>(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  putU32(out, static_cast<uint32_t>(libdeflate_crc32(0, out.data() + start, size + 4)));
}

int paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row of filtered data: cur and prev are RGB rows (prev all zero above the first row).
// The filter's type byte in the file (3 is the average filter, which is not used).
uint8_t typeByte(PngFilter f) { return f == PngFilter::Paeth ? 4 : static_cast<uint8_t>(f); }

void filterRow(PngFilter filter, const uint8_t* cur, const uint8_t* prev, size_t n, uint8_t* out,
               std::vector<uint8_t>& trial) {
  auto apply = [&](PngFilter f, uint8_t* o) {
    switch (f) {
      case PngFilter::None:
        std::memcpy(o, cur, n);
        break;
      case PngFilter::Sub:
        std::memcpy(o, cur, 3);
        for (size_t i = 3; i < n; ++i) o[i] = static_cast<uint8_t>(cur[i] - cur[i - 3]);
        break;
      case PngFilter::Up:
        for (size_t i = 0; i < n; ++i) o[i] = static_cast<uint8_t>(cur[i] - prev[i]);
        break;
      default:
        for (size_t i = 0; i < 3; ++i) o[i] = static_cast<uint8_t>(cur[i] - prev[i]);
        for (size_t i = 3; i < n; ++i) o[i] = static_cast<uint8_t>(cur[i] - paeth(cur[i - 3], prev[i], prev[i - 3]));
        break;
    }
  };
  if (filter != PngFilter::Adaptive) {
    out[0] = typeByte(filter);
    apply(filter, out + 1);
    return;
  }
  // The usual heuristic: the filter whose bytes, read as signed, sum to the least magnitude.
  trial.resize(n);
  uint64_t best = UINT64_MAX;
  for (PngFilter f : {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Paeth}) {
    apply(f, trial.data());
    uint64_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += static_cast<uint64_t>(std::abs(static_cast<int8_t>(trial[i])));
    if (sum < best) {
      best = sum;
      out[0] = typeByte(f);
      std::memcpy(out + 1, trial.data(), n);
    }
  }
}

// Filters rows [first, last) of the picture into raw (one filter byte and width * 3 bytes a row).
void filterRows(const PictureBytes& bmp, const BmpInfo& info, PngFilter filter, int first, int last, uint8_t* raw) {
  const size_t n = static_cast<size_t>(info.width) * 3, bpp = static_cast<size_t>(info.bitCount / 8);
  std::vector<uint8_t> cur(n), prev(n, 0), trial;
  // The pixel size as a constant, so the compiler can vectorise the swap.
  auto swap = [](const uint8_t* p, uint8_t* rgb, size_t width, auto bytes) {
    for (size_t x = 0; x < width; ++x, p += bytes(), rgb += 3) {
      rgb[0] = p[2];
      rgb[1] = p[1];
      rgb[2] = p[0];
    }
  };
  auto toRgb = [&](int y, uint8_t* rgb) {
    const uint8_t* p = bmp.data() + info.rowOffset(y);
    const size_t width = static_cast<size_t>(info.width);
    if (bpp == 3) swap(p, rgb, width, std::integral_constant<size_t, 3>());
    else swap(p, rgb, width, std::integral_constant<size_t, 4>());
  };
  if (first > 0) toRgb(first - 1, prev.data());
  for (int y = first; y < last; ++y) {
    toRgb(y, cur.data());
    filterRow(filter, cur.data(), prev.data(), n, raw + static_cast<size_t>(y) * (n + 1), trial);
    std::swap(cur, prev);
  }
}

struct Band {
  Bytes deflated;
  uLong adler = 1;
  size_t length = 0;
  bool ok = false;
};

// Raw deflate of one band; every band but the last ends with a sync flush (byte-aligned, not
// final), so the bands concatenate into one stream.
void deflateBand(const uint8_t* raw, size_t start, size_t length, bool lastBand, int level, Band& band) {
  band.length = length;
  band.adler = adler32(1, raw + start, static_cast<uInt>(length));
  z_stream s{};
  if (deflateInit2(&s, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return;
  const size_t dictionary = std::min<size_t>(start, 32768);
  if (dictionary) deflateSetDictionary(&s, raw + start - dictionary, static_cast<uInt>(dictionary));
  band.deflated.resize(deflateBound(&s, length) + 64);
  s.next_in = const_cast<uint8_t*>(raw + start);
  s.avail_in = static_cast<uInt>(length);
  s.next_out = band.deflated.data();
  s.avail_out = static_cast<uInt>(band.deflated.size());
  const int result = deflate(&s, lastBand ? Z_FINISH : Z_SYNC_FLUSH);
  band.ok = lastBand ? result == Z_STREAM_END : result == Z_OK && s.avail_in == 0 && s.avail_out > 0;
  band.deflated.resize(s.total_out);
  deflateEnd(&s);
}

Bytes zlibStream(const uint8_t* raw, size_t size, int height, const PngOptions& o) {
  const int bands = std::clamp(o.bands, 1, std::max(1, height));
  const size_t rowBytes = size / static_cast<size_t>(height);
  std::vector<Band> parts(static_cast<size_t>(bands));
  std::vector<std::thread> threads;
  for (int b = 0; b < bands; ++b) {
    const size_t first = static_cast<size_t>(height) * b / bands, last = static_cast<size_t>(height) * (b + 1) / bands;
    auto job = [&, b, first, last] {
      deflateBand(raw, first * rowBytes, (last - first) * rowBytes, b == bands - 1, o.level, parts[b]);
    };
    if (b + 1 < bands) threads.emplace_back(job);
    else job();
  }
  for (auto& t : threads) t.join();
  const int level = std::clamp(o.level, 0, 9);
  Bytes out{0x78, static_cast<uint8_t>(level <= 1 ? 0x01 : level <= 5 ? 0x5E : level == 6 ? 0x9C : 0xDA)};
  uLong adler = 1;
  for (const Band& band : parts) {
    if (!band.ok) return {};
    out.insert(out.end(), band.deflated.begin(), band.deflated.end());
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
  }
  putU32(out, static_cast<uint32_t>(adler));
  return out;
}

Bytes libdeflateStream(const uint8_t* raw, size_t size, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(std::clamp(level, 0, 12));
  if (!c) return {};
  Bytes out(libdeflate_zlib_compress_bound(c, size));
  out.resize(libdeflate_zlib_compress(c, raw, size, out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

// ---- JPEG ----

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }

// Everything the error jump could skip lives in the caller's frame.
bool writeJpeg(const PictureBytes& bmp, const BmpInfo& info, jpeg_compress_struct& cinfo, JpegErrors& errors,
               unsigned char*& buffer, unsigned long& size) {
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpegFail;
  if (setjmp(errors.jump)) return false;
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(info.width);
  cinfo.image_height = static_cast<JDIMENSION>(info.height);
  // The BMP's rows go in as they are: B, G, R (and a fourth byte) per pixel.
  cinfo.input_components = info.bitCount / 8;
  cinfo.in_color_space = info.bitCount == 32 ? JCS_EXT_BGRX : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  for (int c = 0; c < cinfo.num_components; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {const_cast<JSAMPROW>(bmp.data() + info.rowOffset(static_cast<int>(cinfo.next_scanline)))};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

// The picture's rows filtered and deflated into the zlib stream of the IDAT chunk. The filtered
// rows are as large as a 24-bit copy of the picture: they are let go before the file is put
// together.
Bytes pngStream(const PictureBytes& bmp, const BmpInfo& info, const PngOptions& options) {
  const size_t rowBytes = static_cast<size_t>(info.width) * 3 + 1, rawSize = rowBytes * static_cast<size_t>(info.height);
  Bytes raw(rawSize);  // every byte is written by the filter
  const int bands = options.deflater == Deflater::Zlib ? std::clamp(options.bands, 1, info.height) : 1;
  // Filtering runs in as many bands as deflating, so zlib bands filter and deflate on one thread.
  const int filterBands = std::clamp(std::max(bands, options.bands), 1, info.height);
  {
    std::vector<std::thread> threads;
    for (int b = 0; b < filterBands; ++b) {
      const int first = info.height * b / filterBands, last = info.height * (b + 1) / filterBands;
      auto job = [&, first, last] { filterRows(bmp, info, options.filter, first, last, raw.data()); };
      if (b + 1 < filterBands) threads.emplace_back(job);
      else job();
    }
    for (auto& t : threads) t.join();
  }
  return options.deflater == Deflater::Zlib ? zlibStream(raw.data(), rawSize, info.height, options)
                                            : libdeflateStream(raw.data(), rawSize, options.level);
}

}  // namespace

std::vector<uint8_t> encodePng(const PictureBytes& bmp, const PngOptions& options) {
  const auto info = encodable(bmp);
  if (!info) return {};
  const Bytes stream = pngStream(bmp, *info, options);
  if (stream.empty()) return {};
  std::vector<uint8_t> out;
  out.reserve(stream.size() + 64);
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.insert(out.end(), kSignature, kSignature + 8);
  uint8_t header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(static_cast<uint32_t>(info->width) >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(info->height) >> (24 - 8 * i));
  }
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  putChunk(out, "IHDR", header, sizeof header);
  putChunk(out, "IDAT", stream.data(), stream.size());
  putChunk(out, "IEND", nullptr, 0);
  return out;
}

std::vector<uint8_t> encodeJpeg(const PictureBytes& bmp) {
  const auto info = encodable(bmp);
  if (!info) return {};
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  JpegErrors errors;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = writeJpeg(bmp, *info, cinfo, errors, buffer, size);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out;
  if (ok) out.assign(buffer, buffer + size);
  std::free(buffer);
  return out;
}
