// PNG and JPEG decoding for the picture reader through GDI+'s own decoders.
#include "platform/win32/core/gdip_win32.h"
#include "ui/image_codecs.h"

DecodedPicture decodePngPicture(const PictureBytes& bytes) { return decodeWithGdiplus(bytes); }

DecodedPicture decodeJpegPicture(const PictureBytes& bytes) {
  DecodedPicture picture = decodeWithGdiplus(bytes);
  // JPEG pixels are opaque, whatever GDI+ makes of a CMYK or an odd colour space.
  for (uint32_t& p : picture.pixels) p |= 0xFF000000u;
  return picture;
}
