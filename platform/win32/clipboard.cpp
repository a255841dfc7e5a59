// Copying to the Windows clipboard. The data is placed whole (no delayed rendering): the system
// keeps it after the program's windows and the program itself are gone.
#include <windows.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/win32/services.h"
#include "ui/picture.h"

namespace {

// Another program (a clipboard viewer, a manager reading what we placed before) may hold the
// clipboard open for a moment; a copy waits for it up to this long in all.
constexpr int kOpenTries = 25;
constexpr DWORD kOpenRetryMs = 20;

constexpr size_t kBmpFileHeaderSize = 14;

struct Placed {
  UINT format = 0;
  HGLOBAL memory = nullptr;
};

HGLOBAL globalCopy(const uint8_t* bytes, size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return nullptr;
  void* target = GlobalLock(memory);
  if (!target) {
    GlobalFree(memory);
    return nullptr;
  }
  std::memcpy(target, bytes, size);
  GlobalUnlock(memory);
  return memory;
}

// The clipboard's device-independent bitmap is the BMP file without its file header: the info
// header, a colour table where there is one, and the rows.
Placed dibFromBmp(const std::vector<uint8_t>& bmp) {
  if (bmp.size() <= kBmpFileHeaderSize || !readBmpInfo(std::span<const uint8_t>(bmp))) return {};
  return {CF_DIB, globalCopy(bmp.data() + kBmpFileHeaderSize, bmp.size() - kBmpFileHeaderSize)};
}

Placed pngAsIs(const std::vector<uint8_t>& png) {
  const UINT format = RegisterClipboardFormatW(L"PNG");
  if (png.empty() || format == 0) return {};
  return {format, globalCopy(png.data(), png.size())};
}

Placed prepare(const ClipboardFormat& format) {
  if (!format.make) return {};
  if (format.mimeType == "image/bmp") return dibFromBmp(format.make());
  if (format.mimeType == "image/png") return pngAsIs(format.make());
  return {};
}

bool openClipboard(HWND owner) {
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(kOpenRetryMs);
  }
  return false;
}

void release(std::vector<Placed>& items) {
  for (Placed& item : items)
    if (item.memory) GlobalFree(std::exchange(item.memory, nullptr));
}

}  // namespace

// Everything is made before the clipboard is opened, so it is held only for the hand-over.
bool putOnClipboard(HWND owner, const std::vector<ClipboardFormat>& formats) {
  std::vector<Placed> items;
  for (const ClipboardFormat& format : formats) {
    Placed item = prepare(format);
    if (item.memory) items.push_back(item);
  }
  if (items.empty() || !openClipboard(owner)) {
    release(items);
    return false;
  }
  bool placed = EmptyClipboard() != 0;
  for (Placed& item : items) {
    // From a successful hand-over on, the memory is the system's.
    if (placed && SetClipboardData(item.format, item.memory)) item.memory = nullptr;
    else placed = false;
  }
  CloseClipboard();
  release(items);
  return placed;
}
