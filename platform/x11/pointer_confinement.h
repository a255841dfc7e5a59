// Keeps the pointer inside a rectangle of the screen while a stroke is drawn: four pointer
// barriers on its edges, each letting the pointer pass only inwards. (A grab confined to a
// window cannot be had here: the toolkit's own press already holds the pointer with a grab of
// another kind, and the server refuses to mix the two.) Barriers hold a mouse; a tablet or any
// device that sets absolute positions passes them, and a single jump across a corner can slip
// through: a position that arrives outside is put back on the edge with a warp.
//
// The barriers go with release(), with the destruction of this object, and, should the program
// die, with its connection: the server removes a client's barriers when it goes.
#pragma once

#include <array>

struct _XDisplay;

class PointerConfinement {
 public:
  PointerConfinement() = default;
  PointerConfinement(const PointerConfinement&) = delete;
  PointerConfinement& operator=(const PointerConfinement&) = delete;
  ~PointerConfinement() { release(); }

  // Holds the pointer in the device-pixel box (x, y, width, height), replacing a confinement in
  // force. Answers whether the server could set it (it needs XFixes 5).
  bool confine(_XDisplay* display, int x, int y, int width, int height);
  void release();
  // A pointer position that got past the barriers is moved back to the nearest pixel inside,
  // on the screen as in (x, y). Answers whether it had to.
  bool putBack(int& x, int& y);

 private:
  _XDisplay* display_ = nullptr;
  std::array<unsigned long, 4> barriers_{};
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;  // the last pixels inside
};
