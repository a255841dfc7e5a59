// The Windows backend's services that stand apart from the capture window: the save dialog and
// desktop folder, the clipboard, the reference window with its shadow, and the text box. The
// platform (win32_platform.cpp) owns the capture window and calls these. Texts are UTF-8 here
// and UTF-16 at the Windows calls (wide_text.h).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/platform.h"

// GetSaveFileNameW above `owner`, starting in settings.folder with settings.fileName, the filters
// in order and the default extension added to a typed name without one. The confirmed path, or
// nullopt when cancelled (or the dialog could not be shown).
std::optional<std::string> runSaveDialog(HWND owner, const SaveDialogSettings& settings);
// The user's desktop folder (SHGetKnownFolderPath), else the profile folder; no trailing slash.
std::string desktopFolderPath();

// Replaces the clipboard's contents: "image/bmp" as CF_DIB (Windows offers CF_BITMAP from it),
// "image/png" as the registered "PNG" format. The system keeps the data after the program ends.
// False when the clipboard could not be opened or the data not placed.
bool putOnClipboard(HWND owner, const std::vector<ClipboardFormat>& formats);

// The pinned picture: a borderless topmost window without a taskbar entry at (x, y) in screen
// pixels, the picture 1:1, a left press anywhere drags it with the system's move, and a layered
// shadow window (UpdateLayeredWindow) beside it that follows it.
class Win32ReferenceWindow {
 public:
  Win32ReferenceWindow();
  ~Win32ReferenceWindow();
  Win32ReferenceWindow(const Win32ReferenceWindow&) = delete;
  Win32ReferenceWindow& operator=(const Win32ReferenceWindow&) = delete;
  // False when the window cannot be made; an open one is closed first.
  bool open(int x, int y, const PictureBytes& picture);
  void close();
  bool isOpen() const;
  HWND window() const;
  HWND shadow() const;  // its shadow's window; null without one
  std::function<void()> rightPressed;     // a right press on the picture
  std::function<void()> closeRequested;   // Esc, WM_CLOSE

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The text tool's box: a multi-line EDIT control, child of the capture window (input methods
// come with it). Hidden when made; shown, it stands at (x, y) of its parent's client area and has
// the keyboard; hidden, it gives the keyboard back to the parent.
class Win32TextBox {
 public:
  Win32TextBox();
  ~Win32TextBox();
  Win32TextBox(const Win32TextBox&) = delete;
  Win32TextBox& operator=(const Win32TextBox&) = delete;
  void create(HWND parent, int width, int height, const std::string& text);
  void place(bool shown, int x, int y);
  bool shown() const;
  std::string text() const;
  HWND window() const;  // the EDIT control; null before create
  std::function<void()> changed;  // once per change the user makes (not for create's text)
  std::function<void()> escaped;  // Esc while the box has the keyboard

 private:
  struct State;
  std::unique_ptr<State> state_;
};
