// The picture file formats the program writes, encoded in memory from a 24- or 32-bit BMP.
//
// PNG: 24-bit RGB (no alpha: a screenshot is opaque), one zlib stream. The stream can be made in
// bands on several threads: each band is deflated on its own with the previous band's last
// 32 KiB as its dictionary and ends on a byte boundary, so the bands join into one valid stream
// that any decoder reads. JPEG: quality 100, baseline tables, no chroma subsampling (text in a
// screenshot smears with subsampled colour).
//
// Anything that is not a readable 24- or 32-bit BMP gives empty bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/picture.h"

enum class PngFilter { None, Sub, Up, Paeth, Adaptive };
enum class Deflater { Zlib, Libdeflate };

struct PngOptions {
  Deflater deflater = Deflater::Zlib;
  int level = 1;           // zlib 0..9, libdeflate 0..12
  PngFilter filter = PngFilter::Up;
  int bands = 2;           // threads; libdeflate always makes one band
  friend bool operator==(const PngOptions&, const PngOptions&) = default;
};

// What the program uses, chosen by the benchmark figures (bench/bench_output.cpp).
inline constexpr PngOptions kPngChoice{};

std::vector<uint8_t> encodePng(const PictureBytes& bmp, const PngOptions& options = kPngChoice);
std::vector<uint8_t> encodeJpeg(const PictureBytes& bmp);
