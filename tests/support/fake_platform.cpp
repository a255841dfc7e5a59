/*
 * Implements the scripted platform's behaviour. Timers are kept in a map keyed by timer address,
 * with due times on a clock that moves only when the test calls advance; dozing timers wait in a
 * second map until input or wakeTimer reschedules them. Pointer and wheel actions clamp to any
 * confinement, reach the attached stage, and wake dozing timers around each handler. The program
 * ends with exit code 0 once the capture window is closed and no holdProgram call is left
 * unreleased; the reference window takes one hold while open.
 */
#include "fake_platform.h"

#include "ui/image_codecs.h"

#include <algorithm>
#include <cstring>
#include <limits>

FakePlatform::FakePlatform() { setPlatform(this); }

FakePlatform::~FakePlatform() {
  // Only clears the platform if this fake is still the installed one, so a newer fake installed
  // meanwhile stays in place.
  if (hasPlatform() && &platform() == this) setPlatform(nullptr);
}

int FakePlatform::definePointerShape(const PictureBytes& picture, Point hotSpot) {
  const DecodedPicture decoded = decodePicture(picture);
  // An undecodable picture, or a hot spot outside it, gets the default shape and records nothing.
  if (decoded.empty() || hotSpot.x < 0 || hotSpot.y < 0 || hotSpot.x >= decoded.width || hotSpot.y >= decoded.height)
    return kPointerDefault;
  picturePointers.push_back({picture, hotSpot});
  return kFirstPicturePointer + static_cast<int>(picturePointers.size()) - 1;
}

// Restarting a scheduled timer replaces its schedule; the first tick comes one interval from now.
void FakePlatform::startTimer(Timer& t, int intervalMs) { timers_[&t] = {intervalMs, now_ + intervalMs}; }

void FakePlatform::advance(int ms) {
  const int end = now_ + ms;
  for (;;) {
    // The earliest due timer; a handler may start, stop or re-period any timer, itself included.
    const Timer* next = nullptr;
    // The map is rescanned on every pass because a tick may add, remove or reschedule timers.
    // Example: interval 10 started at 0, advance(25) ticks at 10 and 20, leaves now at 25 and the
    // next due at 30.
    int due = std::numeric_limits<int>::max();
    for (const auto& [timer, s] : timers_)
      if (s.due < due) { due = s.due; next = timer; }
    if (!next || due > end) break;
    now_ = due;
    // Rescheduled before the tick, so a handler that restarts or stops the timer has the last
    // word.
    timers_[next].due = due + timers_[next].interval;
    const_cast<Timer*>(next)->tick();
  }
  now_ = end;
}

void FakePlatform::dozeTimer(Timer& t) {
  auto it = timers_.find(&t);
  if (it == timers_.end()) return;
  // Only the interval is kept; waking counts a fresh interval from that moment.
  dozing_[&t] = it->second.interval;
  timers_.erase(it);
}

// Input wakes dozing timers; they tick again one interval later.
void FakePlatform::wake() {
  for (const auto& [timer, interval] : dozing_) timers_[timer] = {interval, now_ + interval};
  dozing_.clear();
}

void FakePlatform::wakeTimer(Timer& t) {
  const auto it = dozing_.find(&t);
  if (it == dozing_.end()) return;
  timers_[&t] = {it->second, now_ + it->second};
  dozing_.erase(it);
}

void FakePlatform::movePointer(int x, int y) {
  wake();
  if (confinement) {
    x = std::clamp(x, confinement->left, confinement->right);
    y = std::clamp(y, confinement->top, confinement->bottom);
  }
  pointer_ = {x, y};
  if (stage) stage->pointerMoved(x, y);
  wake();
}

// As on the real window, input wakes dozing timers before and after its handlers run.
void FakePlatform::press(PointerButton b, int x, int y, int keys) {
  movePointer(x, y);
  if (stage) stage->pointerPressed(b, x, y, keys);
  wake();
}

void FakePlatform::release(PointerButton b, int x, int y, int keys) {
  movePointer(x, y);
  if (stage) stage->pointerReleased(b, x, y, keys);
  wake();
}

void FakePlatform::turnWheel(int angleDelta, int keys) {
  wake();
  if (stage) stage->wheelTurned(angleDelta, keys);
  wake();
}

int FakePlatform::popupMenu(const std::string& title, const std::vector<std::string>& items) {
  menus.push_back({title, items, pointer_});
  if (menuAnswers.empty()) return -1;
  const int answer = menuAnswers.front();
  menuAnswers.pop_front();
  return answer;
}

std::optional<std::string> FakePlatform::saveFileDialog(const SaveDialogSettings& settings) {
  saveDialogs.push_back(settings);
  if (saveAnswers.empty()) return std::nullopt;
  std::optional<std::string> answer = saveAnswers.front();
  saveAnswers.pop_front();
  return answer;
}

void FakePlatform::confinePointer(std::optional<Rect> area) {
  // After the capture window is destroyed no confinement can be set again.
  confinement = captureWindowDestroyed ? std::nullopt : area;
  if (!confinement) return;
  ++confinements;
  pointer_.x = std::clamp(pointer_.x, area->left, area->right);
  pointer_.y = std::clamp(pointer_.y, area->top, area->bottom);
}

void FakePlatform::closeCaptureWindow() {
  if (captureWindowDestroyed) return;
  captureWindowDestroyed = true;
  confinement.reset();
  captureWindowShown = false;
  if (captureWindowWillBeDestroyed) captureWindowWillBeDestroyed();
  // A code already set by quit is kept; with holds outstanding, the last releaseProgram ends the
  // program instead.
  if (exitCode < 0 && holds == 0) exitCode = 0;
}

void FakePlatform::releaseProgram() {
  if (holds > 0) --holds;
  if (exitCode < 0 && holds == 0 && captureWindowDestroyed) exitCode = 0;
}

bool FakePlatform::openReferenceWindow(int x, int y, const PictureBytes& picture) {
  // One reference window at a time, and only for a picture whose BMP header reads.
  if (referenceWindow || !readBmpInfo(picture)) return false;
  referenceWindow = Reference{x, y, picture};
  ++referenceWindowsOpened;
  holdProgram();
  return true;
}

void FakePlatform::closeReferenceWindow() {
  if (!referenceWindow) return;
  referenceWindow.reset();
  releaseProgram();
}

void FakePlatform::quit(int code) {
  exitCode = code;
  closeCaptureWindow();
}

PictureBytes FakePlatform::snapshotScreenArea(int x, int y, int w, int h) {
  const auto info = readBmpInfo(screen);
  if (!info || info->bitCount != 24) return {};
  // The rectangle is clipped to the screen: x = -5, w = 10 on a 64-wide screen copies columns 0 to
  // 4.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, info->width), y1 = std::min(y + h, info->height);
  if (w <= 0 || h <= 0 || x1 <= x0 || y1 <= y0) return {};
  PictureBytes out = makeBlankBmp(x1 - x0, y1 - y0, 24);
  const auto outInfo = readBmpInfo(out);
  uint8_t* d = out.mutableData();
  for (int r = 0; r < y1 - y0; ++r)
    std::memcpy(d + outInfo->rowOffset(r), screen.data() + info->rowOffset(y0 + r) + static_cast<size_t>(x0) * 3,
                static_cast<size_t>(x1 - x0) * 3);
  return out;
}
