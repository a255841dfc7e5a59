// EditStage: a second sprite stage that is never shown. The program uses it as a converter:
// any picture set as its background comes back from captureStage as a 32-bit BMP of the
// stage's exact size.
#pragma once

#include <optional>

#include "ui/sprite_stage.h"

class EditStage : public SpriteStage {
 public:
  // Moves and sizes the control; a value left out keeps its current value.
  void moveControl(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                   std::optional<int> height) {
    left_ = left.value_or(left_);
    top_ = top.value_or(top_);
    resize(width.value_or(this->width()), height.value_or(this->height()));
  }
  int left() const { return left_; }
  int top() const { return top_; }

 private:
  int left_ = 0;
  int top_ = 0;
};
