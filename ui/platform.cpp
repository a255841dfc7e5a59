/*
 * Holds the installed Platform in one file-local pointer, which setPlatform replaces and
 * platform() returns.
 */
#include "ui/platform.h"

#include <cassert>

namespace {
Platform* current = nullptr;
}

bool hasPlatform() { return current != nullptr; }

Platform& platform() {
  assert(current && "no platform installed");
  return *current;
}

void setPlatform(Platform* p) { current = p; }
