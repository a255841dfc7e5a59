#!/usr/bin/env bash
# Writes a Windows .ico file holding the given square PNGs as they are (Windows Vista and later
# read PNG images inside an icon), for the installer's own icon.
#   icon_from_pngs.sh <out.ico> <png>...
set -euo pipefail
out=$1; shift

byte() { printf "\\x$(printf %02x "$1")"; }
le16() { byte $(($1 & 255)); byte $(($1 >> 8 & 255)); }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
# A PNG's width: the first field of its IHDR chunk, big-endian at byte 16.
png_width() { echo $((16#$(od -An -j16 -N4 -tx1 "$1" | tr -d ' \n'))); }

{
  le16 0; le16 1; le16 $#  # reserved, type 1 (icon), image count
  offset=$((6 + 16 * $#))
  for png; do
    side=$(png_width "$png")
    size=$(stat -c %s "$png")
    # Width and height (a side of 256 is written as 0), no palette, reserved, one plane,
    # 32 bits a pixel, the byte count and where the image starts.
    byte $((side % 256)); byte $((side % 256)); byte 0; byte 0
    le16 1; le16 32; le32 "$size"; le32 "$offset"
    offset=$((offset + size))
  done
  cat "$@"
} >"$out.tmp"
mv "$out.tmp" "$out"
