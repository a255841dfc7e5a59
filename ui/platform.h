// The platform seam: every service the program takes from the desktop goes through here, so the
// logic runs unchanged on X11 (platform/x11) and on the scripted fake of the tests.
//
// Positions and sizes are device pixels of the primary screen. Menus and message boxes are
// modal: they return after the user's choice, having run the event loop meanwhile.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/geometry.h"
#include "ui/picture.h"

class SpriteStage;
class Timer;

// Stock pointer shapes by code.
enum PointerShape : int {
  kPointerDefault = 0, kPointerArrow = 1, kPointerCross = 2, kPointerTextBeam = 3, kPointerWait = 4,
  kPointerHelp = 5, kPointerBusy = 6, kPointerNotAllowed = 7, kPointerMove = 8,
  kPointerSizeBDiag = 9,    // top-right to bottom-left
  kPointerSizeVertical = 10,
  kPointerSizeFDiag = 11,   // top-left to bottom-right
  kPointerSizeHorizontal = 12, kPointerUpArrow = 13, kPointerHand = 14,
  kFirstPicturePointer = 100,  // codes from here on are shapes made from pictures
};

enum class MessageIcon { NoIcon, Information, Warning, Critical };

// What the save-file dialog starts with. Filters are shown in order, the first chosen, each as
// "label (*.ext)"; the default suffix is added to a typed name without an extension.
struct SaveDialogSettings {
  std::string title;
  std::string folder;
  std::string fileName;
  std::vector<std::string> filters;
  std::string defaultSuffix;  // without the dot
};

// One format of the clipboard's contents: its MIME type and how to make its bytes. The bytes are
// made when they are first needed, perhaps after the program's windows are gone, so `make` must
// own what it reads.
struct ClipboardFormat {
  std::string mimeType;
  std::function<std::vector<uint8_t>()> make;
};

// One top-level window as the window system lists it. Rects are screen pixels with right and
// bottom one past the window's last pixel (a window rectangle, not an inclusive selection Rect).
struct PlatformWindow {
  std::string title;            // "" when it has none or it cannot be read
  std::string className;        // "" when it cannot be read
  Rect rect;                    // the whole window, decorations included
  bool visible = true;          // shown on screen (not hidden, not unmapped)
  bool minimised = false;
  std::vector<Rect> children;   // direct children's rects, front to back
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The primary screen.
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
  // The whole primary screen as a 24-bit BMP with its image-size field filled in; empty on failure.
  virtual PictureBytes captureScreen() = 0;

  // The full-screen capture window that shows `stage`. Moving it also sizes it; its client size
  // is read back because a window system may refuse a size.
  virtual void attachCaptureStage(SpriteStage& stage) = 0;
  virtual void moveCaptureWindow(int x, int y, int width, int height) = 0;
  virtual int captureWindowWidth() const = 0;
  virtual int captureWindowHeight() const = 0;
  virtual void showCaptureWindow() = 0;
  virtual void hideCaptureWindow() = 0;
  // Destroys the capture window (raising captureWindowWillBeDestroyed). The program then ends
  // with exit code 0 as soon as nothing holds it (below); at once when nothing does.
  virtual void closeCaptureWindow() = 0;
  // What outlives the capture window holds the program while it lasts: a window of its own (the
  // reference window), or the clipboard's contents that only this process can serve until another
  // program takes them. Each hold is released once; the release of the last one after the
  // capture window was closed ends the program with exit code 0.
  virtual void holdProgram() = 0;
  virtual void releaseProgram() = 0;
  // The reference window: a borderless window without a taskbar entry that shows `picture` (a
  // BMP) at its natural size with its top-left pixel at (x, y), with a soft shadow where the
  // desktop can show one. A left press anywhere drags it. While it is open it holds the program
  // (holdProgram); closeReferenceWindow takes it away and releases the hold. False when it
  // cannot be made. Only one is open at a time.
  virtual bool openReferenceWindow(int x, int y, const PictureBytes& picture) = 0;
  virtual void closeReferenceWindow() = 0;
  // Raised by the platform: a right press on the reference window, and a request to close it
  // (Esc, the window manager).
  std::function<void()> referenceWindowRightPressed;
  std::function<void()> referenceWindowCloseRequested;
  // Raised by the platform: the window's first activation, its first frame on screen, and its
  // destruction.
  std::function<void()> captureWindowActivated;
  std::function<void()> captureWindowFirstPainted;
  std::function<void()> captureWindowWillBeDestroyed;

  // Pointer.
  virtual Point pointerPosition() const = 0;
  // Keeps the pointer inside a screen rectangle (right and bottom inclusive) until called with
  // nullopt. The platform also lets it go when the capture window closes.
  virtual void confinePointer(std::optional<Rect> area) = 0;
  // A stock shape's code, or one that definePointerShape gave.
  virtual void setPointerShape(int code) = 0;
  // A shape made from a picture (PNG or BMP bytes; PNG alpha is kept) whose pixels are device
  // pixels, with the hot spot in them. Returns its code, a new one each time from
  // kFirstPicturePointer on, or kPointerDefault when the picture cannot be read or the hot spot
  // lies outside it.
  virtual int definePointerShape(const PictureBytes& picture, Point hotSpot) = 0;

  // Timers: tick `timer` every intervalMs (already at least the shortest interval) until stopped.
  virtual void startTimer(Timer& timer, int intervalMs) = 0;
  virtual void stopTimer(Timer& timer) = 0;
  // Lets a running timer sleep until the next user input (pointer, wheel or key on the capture
  // window), when it ticks again at its interval: for a handler that only follows the input and
  // has just found nothing to do, so an idle overlay does not wake at all.
  virtual void dozeTimer(Timer& timer) = 0;
  // A dozing timer ticks again at its interval. Input wakes every dozing timer, before and after
  // its handlers run (a handler's own catch-up tick may doze, then the handler changes the
  // state); anything else that changes what a dozing handler follows (another timer, another
  // window) wakes it with this.
  virtual void wakeTimer(Timer& timer) = 0;
  // Puts what the capture stage changed on the screen at once, rather than when the event loop
  // next runs, and returns: for a notice that must be seen before slow work on the UI thread.
  // No input or timer is handled meanwhile, so the caller's state cannot change under it.
  virtual void showStageNow() = 0;

  // A popup menu at the pointer; items of "-" are separators. Returns the chosen item's index,
  // or -1 when the menu was dismissed.
  virtual int popupMenu(const std::string& title, const std::vector<std::string>& items) = 0;
  virtual void messageBox(const std::string& text, const std::string& title, MessageIcon icon) = 0;
  // The modal save-file dialog above the capture window. Returns the confirmed path, nullopt
  // when the user cancelled.
  virtual std::optional<std::string> saveFileDialog(const SaveDialogSettings& settings) = 0;
  // The user's desktop folder as the desktop names it; the home folder when that does not
  // exist. No trailing slash.
  virtual std::string desktopFolder() const = 0;

  // Replaces the clipboard's contents with the formats. The contents outlive the program's
  // windows: whoever serves them holds the program (holdProgram) only until they are safe
  // without it.
  virtual void setClipboard(std::vector<ClipboardFormat> formats) = 0;

  // Every top-level window, front to back.
  virtual std::vector<PlatformWindow> topLevelWindows() = 0;

  // What the screen shows now (this program's windows included) in a rectangle, as a 24-bit
  // BMP: the snapshot of a live window that a picture must stand in for. Clipped to the screen;
  // empty when nothing of the rectangle is on it.
  virtual PictureBytes snapshotScreenArea(int x, int y, int width, int height) = 0;

  // The text box: a multi-line edit control inside the capture window, where the user types the
  // text tool's text (input methods included). It is made once, hidden; shown, it stands with its
  // top-left at (x, y) and takes the keyboard; hidden, it gives the keyboard back to the window.
  // textBoxChanged is raised once for every change of its text made by the user; textBoxEscaped
  // when Esc is pressed while the box has the keyboard (the window's own Esc does not follow).
  virtual void createTextBox(int width, int height, const std::string& text) = 0;
  virtual void placeTextBox(bool shown, int x, int y) = 0;
  virtual bool textBoxShown() const = 0;
  virtual std::string textBoxText() const = 0;
  std::function<void()> textBoxChanged;
  std::function<void()> textBoxEscaped;

  // The installed font families, in the system's order.
  virtual std::vector<std::string> fontFamilies() const = 0;

  // Ends the program at once with the exit code, whatever holds it (the capture window is
  // destroyed on the way).
  virtual void quit(int exitCode) = 0;
};

bool hasPlatform();
Platform& platform();
// The platform in use; the caller keeps it alive. nullptr detaches.
void setPlatform(Platform* p);
