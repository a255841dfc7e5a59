// The picture file formats the program writes, encoded in memory from a 24- or 32-bit BMP.
//
// PNG: 24-bit RGB (no alpha: a screenshot is opaque), one zlib stream. The stream can be made in
// bands on several threads: each band is deflated on its own with the previous band's last
// 32 KiB as its dictionary and ends on a byte boundary, so the bands join into one valid stream
// that any decoder reads. JPEG: quality 100, baseline tables, no chroma subsampling (text in a
// screenshot smears with subsampled colour). On Windows both go through GDI+'s encoders: the
// PNG options have nothing to tune there, and its JPEG encoder takes the quality but chooses
// the chroma sampling itself.
//
// Anything that is not a readable 24- or 32-bit BMP gives empty bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/picture.h"

enum class PngFilter { None, Sub, Up, Paeth, Adaptive };
enum class Deflater { Zlib, Libdeflate };

struct PngOptions {
  Deflater deflater = Deflater::Libdeflate;
  int level = 6;           // zlib 0..9, libdeflate 0..12
  PngFilter filter = PngFilter::Up;
  int bands = 2;           // threads; libdeflate deflates in one band (its streams always end
                           // final), the rows are still filtered in this many
  friend bool operator==(const PngOptions&, const PngOptions&) = default;
};

// What the program uses, chosen by bench/bench_output.cpp on a desktop-like screenshot: libdeflate
// at level 6 with the Up filter writes files within 1.5 % of Qt's PNG writer in about a third of
// its time. zlib needs level 3 or more to come that close and is then twice as slow even in two
// bands; Paeth and the adaptive choice cost more time than they save bytes.
inline constexpr PngOptions kPngChoice{};

std::vector<uint8_t> encodePng(const PictureBytes& bmp, const PngOptions& options = kPngChoice);
std::vector<uint8_t> encodeJpeg(const PictureBytes& bmp);
