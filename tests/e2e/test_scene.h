// The scene orvex_test_client shows: solid windows of known colour and size on a root of known
// colour, so a test can tell from a root screenshot what the program under test should see.
//
// Boxes are relative to the parent window (the root for top-levels). A window manager may move a
// top-level (the client asks for the exact position with StaticGravity, but that is a request):
// tests take a top-level's real place from XSession::rootBox() and only its size from here.
// Children keep their place inside their parent exactly.
#pragma once

#include "geometry.h"

namespace orvex::e2e::scene {

struct SceneWindow {
  const char* name;  // WM_NAME and _NET_WM_NAME
  Box box;           // relative to the parent
  Rgb colour;        // background pixel: the server repaints it, so it is always on screen
};

inline constexpr int kMinScreenWidth = 1024;  // the layout fits on any screen at least this big
inline constexpr int kMinScreenHeight = 768;

inline constexpr Rgb kRootColour{40, 80, 120};  // every root pixel not covered by a window
inline constexpr const char* kClientClass = "orvex-test-client";  // WM_CLASS name and class
// Printed once every window is on screen and the minimised one is gone, frame and all: from then
// on the screen stays as it is. The top-levels refuse focus, so no window manager redraws their
// frames in a focused look later.
inline constexpr const char* kReadyLine = "ready";

inline constexpr SceneWindow kRed{"orvex-red", {100, 120, 400, 300}, {255, 0, 0}};
// Children of kRed. Red stays visible on every side of both, and between them.
inline constexpr SceneWindow kGreen{"orvex-red-green", {40, 50, 120, 80}, {0, 255, 0}};
inline constexpr SceneWindow kBlue{"orvex-red-blue", {200, 150, 150, 100}, {0, 0, 255}};

// Apart from kRed, decorations included, so the root shows between them.
inline constexpr SceneWindow kYellow{"orvex-yellow", {600, 200, 300, 250}, {255, 255, 0}};

// Mapped, then iconified (withdrawn when no window manager runs): never visible once the client
// is ready. Its place is over bare root, so a leak shows as magenta where root colour belongs.
inline constexpr SceneWindow kMinimised{"orvex-minimised", {250, 520, 200, 120}, {255, 0, 255}};

// Shown only with --edges: top-levels standing partly off the screen, over bare root. 150 of
// the first's 300 columns are on screen, 60 of the second's 160 rows.
inline constexpr SceneWindow kLeftEdge{"orvex-left-edge", {-150, 480, 300, 160}, {0, 255, 255}};
inline constexpr SceneWindow kTopEdge{"orvex-top-edge", {560, -100, 300, 160}, {255, 128, 0}};

}  // namespace orvex::e2e::scene
