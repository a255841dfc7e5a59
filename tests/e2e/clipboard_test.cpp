// The clipboard after a copy, on the X11 platform itself: the program ends at once, a child
// keeps serving the picture (whole, in INCR pieces when large) to xclip, and that child ends when
// another client takes the clipboard or a clipboard manager has saved the contents. The child is
// the program's binary in its serving mode; what reaches it cut short or garbled is served only
// as far as it arrived whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "harness.h"
#include "output/encoders.h"
#include "platform/x11/clipboard_server.h"
#include "platform/x11/x11_platform.h"
#include "art.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>  // last: its macros clash with Qt's names

namespace e2e = orvex::e2e;

namespace {

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[1 << 16];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

std::string asString(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

// A screen-sized picture whose PNG is far larger than one X request.
PictureBytes bigPicture(int width, int height) {
  PictureBytes p = patternBmp(width, height);
  const auto info = readBmpInfo(p);
  uint8_t* d = p.mutableData();
  uint32_t seed = 12345;
  for (int y = 0; y < height / 3; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      d[info->rowOffset(y) + static_cast<size_t>(x) * 3] = static_cast<uint8_t>(seed >> 16);
    }
  return p;
}

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.ok()) << x.error();
    for (const auto& [name, value] : x.env()) setenv(name.c_str(), value.c_str(), 1);
    app = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform = std::make_unique<X11Platform>();
    platform->setClipboardServerProgram(e2e::orvexBinary());
  }
  // The copy and the window's close, as the copy button does them; returns the loop's exit code
  // once the program would end.
  int copyAndClose(const PictureBytes& bmp) {
    QTimer::singleShot(0, [&] {
      platform->setClipboard({{"image/png", [bmp] { return encodePng(bmp); }},
                              {"image/bmp", [bmp] { return bmp.toVector(); }}});
      platform->closeCaptureWindow();
    });
    return QApplication::exec();
  }
  // Whether the clipboard's child has ended, with exit code 0.
  bool serverEnded() {
    const std::optional<int> status = platform->reapClipboardServer();
    if (!status) return false;
    endStatus = *status;
    return true;
  }

  static e2e::XSessionOptions bare() {
    e2e::XSessionOptions o;
    o.windowManager = false;
    return o;
  }
  e2e::XSession x{bare()};
  int argc = 1;
  char arg0[16] = "clipboard_test";
  char* argv[2] = {arg0, nullptr};
  std::unique_ptr<QApplication> app;
  std::unique_ptr<X11Platform> platform;
  int endStatus = -1;
};

}  // namespace

TEST_F(Clipboard, APictureOutlivesTheProgramWholeAtFullSizeUntilAnotherClientTakesTheClipboard) {
  // Earlier contents are replaced.
  e2e::Process earlier = x.spawn({"sh", "-c", "printf earlier | xclip -i -selection clipboard"});
  ASSERT_TRUE(e2e::waitUntil([] { return run("xclip -o -selection clipboard 2>/dev/null") == "earlier"; }));

  const PictureBytes bmp = bigPicture(3840, 2160);
  EXPECT_EQ(copyAndClose(bmp), 0);
  ASSERT_GT(platform->clipboardServer(), 0);
  // The server is the program's binary in its serving mode, not a copy of this process.
  const std::optional<e2e::ProcessInfo> server = e2e::processInfo(platform->clipboardServer());
  ASSERT_TRUE(server.has_value());
  const std::string binary = std::filesystem::canonical(e2e::orvexBinary()).string();
  EXPECT_EQ(server->exe, binary);
  EXPECT_EQ(server->args, (std::vector<std::string>{binary, "--serve-clipboard"}));

  const std::string targets = run("xclip -o -selection clipboard -t TARGETS");
  EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
  EXPECT_NE(targets.find("image/bmp"), std::string::npos) << targets;
  const std::string png = run("xclip -o -selection clipboard -t image/png");
  EXPECT_GT(png.size(), 1u << 20);  // many INCR pieces
  EXPECT_EQ(png, asString(encodePng(bmp)));
  // ImageMagick agrees on the pixels.
  const std::string file = x.scratchDir() + "/pasted.png";
  FILE* f = fopen(file.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(png.data(), 1, png.size(), f);
  fclose(f);
  const std::string rgb = run("convert '" + file + "' -depth 8 rgb:-");
  ASSERT_EQ(rgb.size(), 3840u * 2160 * 3);
  for (int y : {0, 700, 719, 720, 2159})
    for (int x0 : {0, 1, 1919, 3839}) {
      const uint32_t c = bmpPixel(bmp, x0, y);
      const size_t i = (static_cast<size_t>(y) * 3840 + x0) * 3;
      EXPECT_EQ(static_cast<uint8_t>(rgb[i]), c & 0xFF) << x0 << "," << y;
      EXPECT_EQ(static_cast<uint8_t>(rgb[i + 2]), c >> 16 & 0xFF) << x0 << "," << y;
    }
  EXPECT_EQ(run("xclip -o -selection clipboard -t image/bmp"), asString(bmp.toVector()));
  EXPECT_FALSE(serverEnded());

  e2e::Process other = x.spawn({"sh", "-c", "printf later | xclip -i -selection clipboard"});
  EXPECT_TRUE(e2e::waitUntil([&] { return serverEnded(); }));
  EXPECT_TRUE(WIFEXITED(endStatus) && WEXITSTATUS(endStatus) == 0) << endStatus;
  EXPECT_EQ(run("xclip -o -selection clipboard"), "later");
}

// A clipboard manager as the desktop's convention has it: it owns CLIPBOARD_MANAGER, and on
// SAVE_TARGETS fetches the targets it was given, then answers the request.
TEST_F(Clipboard, TheChildEndsOnceAClipboardManagerHasSavedThePicture) {
  Display* dpy = XOpenDisplay(x.displayName().c_str());
  ASSERT_TRUE(dpy);
  const Window manager = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(dpy, manager, PropertyChangeMask);
  const Atom managerSelection = XInternAtom(dpy, "CLIPBOARD_MANAGER", False);
  XSetSelectionOwner(dpy, managerSelection, manager, CurrentTime);
  XSync(dpy, False);
  std::string saved;
  std::atomic<bool> answered{false};
  std::thread serve([&] {
    const Atom clipboard = XInternAtom(dpy, "CLIPBOARD", False), png = XInternAtom(dpy, "image/png", False);
    const Atom incr = XInternAtom(dpy, "INCR", False), into = XInternAtom(dpy, "_SAVED", False);
    XEvent e;
    do XNextEvent(dpy, &e);
    while (e.type != SelectionRequest || e.xselectionrequest.target != XInternAtom(dpy, "SAVE_TARGETS", False));
    const XSelectionRequestEvent request = e.xselectionrequest;
    XConvertSelection(dpy, clipboard, png, into, manager, CurrentTime);
    do XNextEvent(dpy, &e);
    while (e.type != SelectionNotify);
    auto take = [&](bool append) {
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* data = nullptr;
      XGetWindowProperty(dpy, manager, into, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &after, &data);
      if (append && data) saved.append(reinterpret_cast<char*>(data), count);
      const bool isIncr = type == incr;
      if (data) XFree(data);
      return std::pair(isIncr, count);
    };
    if (take(false).first) {
      for (;;) {
        do XNextEvent(dpy, &e);
        while (e.type != PropertyNotify || e.xproperty.atom != into || e.xproperty.state != PropertyNewValue);
        if (take(true).second == 0) break;
      }
    }
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = request.property;
    reply.xselection.time = request.time;
    XSendEvent(dpy, request.requestor, False, NoEventMask, &reply);
    XFlush(dpy);
    answered = true;
  });

  const PictureBytes bmp = bigPicture(1920, 1080);
  EXPECT_EQ(copyAndClose(bmp), 0);
  const bool ended = e2e::waitUntil([&] { return answered && serverEnded(); });
  if (!answered) XCloseDisplay(dpy);  // ends the manager's wait with the connection
  serve.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(saved, asString(encodePng(bmp)));
  if (answered) XCloseDisplay(dpy);
}

// The serving mode on its own, handed over what a program that died or went wrong would send: it
// offers only the formats that arrived whole, and gives up when there is nothing to offer.
TEST_F(Clipboard, TheServingModeOffersOnlyWhatArrivedWhole) {
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  auto u64 = [](uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
  const std::string names = u32(2) + u32(10) + "text/plain" + u32(9) + "image/bmp";
  struct Row {
    const char* what;
    std::string sent;    // all the program sends before its end of the socket closes
    char answer;         // kServerOwnsClipboard, or kServerGaveUp
    std::string pasted;  // what a paste of text/plain gives while the server serves; "" for none
    int exitCode;        // once it ends (after another client has taken the clipboard)
  };
  const Row rows[] = {
      {"nothing sent", "", kServerGaveUp, "", 1},
      {"no formats", u32(0), kServerGaveUp, "", 1},
      {"a name longer than any MIME type", u32(1) + u32(4000) + std::string(4000, 'a'), kServerGaveUp, "", 1},
      {"the names, then no bytes", names, kServerOwnsClipboard, "", 1},
      {"a size larger than any picture", names + u64(uint64_t{1} << 40), kServerOwnsClipboard, "", 1},
      {"the first format whole, the second cut short", names + u64(5) + "first" + u64(100) + "partial",
       kServerOwnsClipboard, "first", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const pid_t server = startClipboardServer(e2e::orvexBinary(), ends[1]);
    close(ends[1]);
    ASSERT_GT(server, 0);
    ASSERT_EQ(write(ends[0], row.sent.data(), row.sent.size()), static_cast<ssize_t>(row.sent.size()));
    shutdown(ends[0], SHUT_WR);
    char answer = 0;
    EXPECT_EQ(read(ends[0], &answer, 1), 1);
    EXPECT_EQ(answer, row.answer);
    close(ends[0]);
    e2e::Process other;  // takes the clipboard; kept until the server has ended
    if (!row.pasted.empty()) {
      const std::string targets = run("xclip -o -selection clipboard -t TARGETS");
      EXPECT_NE(targets.find("text/plain"), std::string::npos) << targets;
      EXPECT_EQ(targets.find("image/bmp"), std::string::npos) << targets;
      EXPECT_EQ(run("xclip -o -selection clipboard -t text/plain"), row.pasted);
      other = x.spawn({"sh", "-c", "printf later | xclip -i -selection clipboard"});
    }
    int status = 0;
    EXPECT_TRUE(e2e::waitUntil([&] { return waitpid(server, &status, WNOHANG) == server; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == row.exitCode) << status;
  }
}
