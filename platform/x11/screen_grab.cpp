#include "platform/x11/screen_grab.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iterator>
#include <mutex>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace {

// Held from a segment's creation until it is marked for removal. Recursive, so that a failure
// reported on the capture thread itself while it holds it does not wait for ever.
std::recursive_mutex segmentBeingMade;

// The same gap against a signal that ends the process (a kill, Ctrl+C): while a segment is
// made, such a signal removes it first, then ends the process as it would have.
std::atomic<int> segmentUnmarked{-1};
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

extern "C" void removeUnmarkedSegment(int signal) {
  const int id = segmentUnmarked.load();
  if (id >= 0) shmctl(id, IPC_RMID, nullptr);
  raise(signal);  // the handler is reset: delivered on return, it ends the process
}

// Catches the ending signals that would end the process while it lives; a signal the process
// ignores or handles itself is left as it is.
class EndingSignalsRemoveSegment {
 public:
  EndingSignalsRemoveSegment() {
    struct sigaction removing {};
    removing.sa_handler = removeUnmarkedSegment;
    removing.sa_flags = SA_RESETHAND;
    sigemptyset(&removing.sa_mask);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      struct sigaction current {};
      caught_[i] = sigaction(kEndingSignals[i], nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
                   !(current.sa_flags & SA_SIGINFO) && sigaction(kEndingSignals[i], &removing, nullptr) == 0;
    }
  }
  ~EndingSignalsRemoveSegment() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i)
      if (caught_[i]) sigaction(kEndingSignals[i], &standard, nullptr);
  }
  EndingSignalsRemoveSegment(const EndingSignalsRemoveSegment&) = delete;
  EndingSignalsRemoveSegment& operator=(const EndingSignalsRemoveSegment&) = delete;

 private:
  bool caught_[std::size(kEndingSignals)] = {};
};

// Copies the rows of a ZPixmap image into rows firstRow.. of a 24-bit BMP (bottom-up, padded).
void toBmpRows(XImage* image, PictureBytes& bmp, const BmpInfo& info, int firstRow) {
  uint8_t* data = bmp.mutableData();
  const bool fast = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                    image->blue_mask == 0xff && image->byte_order == LSBFirst;
  for (int y = 0; y < image->height; ++y) {
    uint8_t* out = data + info.rowOffset(firstRow + y);
    if (fast) {
      const uint8_t* in = reinterpret_cast<const uint8_t*>(image->data) + static_cast<size_t>(y) * image->bytes_per_line;
      for (int x = 0; x < image->width; ++x, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
      continue;
    }
    for (int x = 0; x < image->width; ++x, out += 3) {
      const unsigned long p = XGetPixel(image, x, y);
      auto channel = [p](unsigned long mask) {
        if (!mask) return uint8_t{0};
        int shift = 0;
        while (!(mask >> shift & 1)) ++shift;
        const unsigned long v = (p & mask) >> shift, max = mask >> shift;
        return static_cast<uint8_t>(v * 255 / max);
      };
      out[0] = channel(image->blue_mask);
      out[1] = channel(image->green_mask);
      out[2] = channel(image->red_mask);
    }
  }
}

PictureBytes toBmp(XImage* image) {
  PictureBytes bmp = makeBlankBmp(image->width, image->height, 24);
  if (bmp.empty()) return {};
  toBmpRows(image, bmp, *readBmpInfo(bmp), 0);
  return bmp;
}

// A segment of `bytes`, attached and marked for removal at once: it lives while we or the server
// have it attached and goes with the last detach, even when the process is killed in the middle
// of the capture (Linux lets the server attach a segment so marked). shmid is -1 on failure.
void makeSegment(XShmSegmentInfo& shm, size_t bytes) {
  std::lock_guard making(segmentBeingMade);
  EndingSignalsRemoveSegment catching;
  shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  segmentUnmarked = shm.shmid;
  if (shm.shmid < 0) return;
  shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  shmctl(shm.shmid, IPC_RMID, nullptr);
  segmentUnmarked = -1;
}

// The server copies the screen in bands of this many, so a large screen does not hold it (and
// every other client, such as our own toolkit starting up) busy for one long request; each band
// is converted while the next one is fetched.
constexpr int kBandRows = 256;

PictureBytes grabShm(Display* dpy, Window root, int w, int h, const BandReady& onBand) {
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (!XShmQueryVersion(dpy, &major, &minor, &pixmaps)) return {};
  const int screen = DefaultScreen(dpy);
  const int band = std::min(h, kBandRows);
  XShmSegmentInfo shm{};
  XImage* image = XShmCreateImage(dpy, DefaultVisual(dpy, screen), static_cast<unsigned>(DefaultDepth(dpy, screen)),
                                  ZPixmap, nullptr, &shm, static_cast<unsigned>(w), static_cast<unsigned>(band));
  if (!image) return {};
  PictureBytes result;
  makeSegment(shm, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(band));
  if (shm.shmid >= 0) {
    image->data = shm.shmaddr;
    shm.readOnly = False;
    if (shm.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy, &shm)) {
      PictureBytes bmp = makeBlankBmp(w, h, 24);
      const auto info = readBmpInfo(bmp);
      bool ok = info.has_value();
      for (int y = 0; ok && y < h; y += band) {
        image->height = std::min(band, h - y);
        ok = XShmGetImage(dpy, root, image, 0, y, AllPlanes);
        if (!ok) break;
        toBmpRows(image, bmp, *info, y);
        if (onBand) onBand(bmp, *info, y, image->height);
      }
      if (ok) result = std::move(bmp);
      image->height = band;
      XShmDetach(dpy, &shm);
      XSync(dpy, False);
    }
    if (shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm.shmaddr);
  }
  image->data = nullptr;
  XDestroyImage(image);
  return result;
}

}  // namespace

void settleCaptureSegments() { segmentBeingMade.lock(); }

PictureBytes grabRootWindow(_XDisplay* dpy, const BandReady& onBand) {
  if (!dpy) return {};
  const int screen = DefaultScreen(dpy);
  const Window root = RootWindow(dpy, screen);
  const int w = DisplayWidth(dpy, screen), h = DisplayHeight(dpy, screen);
  PictureBytes picture = grabShm(dpy, root, w, h, onBand);
  if (picture.empty()) {
    if (XImage* image = XGetImage(dpy, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap)) {
      picture = toBmp(image);
      XDestroyImage(image);
      if (onBand && !picture.empty()) onBand(picture, *readBmpInfo(picture), 0, h);
    }
  }
  return picture;
}

PictureBytes grabRootArea(_XDisplay* dpy, int x, int y, int width, int height) {
  if (!dpy) return {};
  const int screen = DefaultScreen(dpy);
  const int sw = DisplayWidth(dpy, screen), sh = DisplayHeight(dpy, screen);
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const long long x1 = std::min<long long>(static_cast<long long>(x) + width, sw);
  const long long y1 = std::min<long long>(static_cast<long long>(y) + height, sh);
  if (width <= 0 || height <= 0 || x1 <= x0 || y1 <= y0) return {};
  PictureBytes picture;
  if (XImage* image = XGetImage(dpy, RootWindow(dpy, screen), x0, y0, static_cast<unsigned>(x1 - x0),
                                static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap)) {
    picture = toBmp(image);
    XDestroyImage(image);
  }
  return picture;
}
