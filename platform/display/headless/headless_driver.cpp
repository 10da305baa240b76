// The headless driver: in-memory surfaces, injected input, its own clipboard and an alarm log.
#include "display/headless/headless_driver.h"

#include <pm/pmwin.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdlib>

#include <algorithm>

namespace pm::display {

// Keeps a whole display in memory: surfaces, queued input, clipboard and primary text, alarms and
// global keys. Inject appends an event and signals eventFd_, and NextEvent hands events out one at
// a time, leaving the descriptor readable while more wait. The state behind both is guarded by
// mutex_, which is not recursive, so a method that calls another locking one must not hold it at
// that moment.
HeadlessDriver::HeadlessDriver() {
  eventFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

HeadlessDriver::~HeadlessDriver() {
  if (eventFd_ >= 0) close(eventFd_);
}

int HeadlessDriver::Resolution() {
  // The environment is read on each call. atoi gives 0 for text without a leading number, so an
  // unset variable, "abc" and 1000 all end at 96, while 144 is taken.
  const char* dpi = getenv("PM_HEADLESS_DPI");
  int value = dpi ? atoi(dpi) : 0;
  return value >= 48 && value <= 480 ? value : 96;
}

SIZEL HeadlessDriver::ScreenSize() {
  std::lock_guard<std::mutex> lock(mutex_);
  return screen_;
}

bool HeadlessDriver::CreateSurface(HWND window, SurfaceKind, HWND, const RECTL& rect) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Indexing makes the entry when the handle is new. For a known handle only the rectangle
  // changes; title and flags stay.
  surfaces_[window].rect = rect;
  return true;
}

void HeadlessDriver::DestroySurface(HWND window) {
  std::lock_guard<std::mutex> lock(mutex_);
  surfaces_.erase(window);
}

void HeadlessDriver::SetSurfaceRect(HWND window, const RECTL& rect) {
  std::lock_guard<std::mutex> lock(mutex_);
  surfaces_[window].rect = rect;
}

void HeadlessDriver::ShowSurface(HWND window, bool show) {
  std::lock_guard<std::mutex> lock(mutex_);
  surfaces_[window].visible = show;
}

void HeadlessDriver::RaiseSurface(HWND) {}

void HeadlessDriver::MinimizeSurface(HWND window, bool minimize) {
  std::lock_guard<std::mutex> lock(mutex_);
  surfaces_[window].minimized = minimize;
}

void HeadlessDriver::FocusSurface(HWND) {}

void HeadlessDriver::SetSurfaceTitle(HWND window, const std::string& utf8) {
  std::lock_guard<std::mutex> lock(mutex_);
  surfaces_[window].title = utf8;
}

void HeadlessDriver::SetSurfaceIcon(HWND, const uint32_t*, LONG, LONG) {}

void HeadlessDriver::Present(HWND, cairo_surface_t*, const RECTL&) {}

bool HeadlessDriver::NextEvent(InputEvent* event) {
  std::lock_guard<std::mutex> lock(mutex_);
  uint64_t drained;
  // One read takes the whole eventfd counter and the next fails at once, as the descriptor is
  // non-blocking. Inject writes under the same mutex, so its signal cannot fall between this drain
  // and the look at the queue.
  while (read(eventFd_, &drained, sizeof drained) > 0) {
  }
  if (events_.empty()) return false;
  *event = events_.front();
  events_.pop_front();
  // The drain also took the signals of events still queued. After three injections the counter is
  // 3: the first call clears it, hands out one event and writes 1 for the two left, or a poll
  // would sleep on them.
  if (!events_.empty()) {
    uint64_t one = 1;
    (void)!write(eventFd_, &one, sizeof one);
  }
  return true;
}

void HeadlessDriver::Inject(const InputEvent& event) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The position changes on injection, not when the event is read, so PointerPosition may run
  // ahead of NextEvent. Wheel and Drop events leave it alone.
  if (event.type == InputEvent::Type::MouseMove || event.type == InputEvent::Type::MouseButton) {
    pointerPosition_ = event.position;
  }
  events_.push_back(event);
  uint64_t one = 1;
  (void)!write(eventFd_, &one, sizeof one);
}

bool HeadlessDriver::SetClipboardText(const std::string& utf8) {
  std::lock_guard<std::mutex> lock(mutex_);
  clipboard_ = utf8;
  clipboardHasText_ = true;
  return true;
}

bool HeadlessDriver::QueryClipboardText(std::string* utf8, size_t maxBytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!clipboardHasText_) return false;
  *utf8 = clipboard_.substr(0, maxBytes);
  // Counts what was handed out after the cut: 10 bytes of text with maxBytes 4 record 4. A query
  // that finds no text keeps the former count.
  clipboardRead_ = utf8->size();
  return true;
}

size_t HeadlessDriver::ClipboardBytesRead() {
  std::lock_guard<std::mutex> lock(mutex_);
  return clipboardRead_;
}

bool HeadlessDriver::ClipboardHasText() {
  std::lock_guard<std::mutex> lock(mutex_);
  return clipboardHasText_;
}

void HeadlessDriver::EmptyClipboard() {
  std::lock_guard<std::mutex> lock(mutex_);
  clipboard_.clear();
  clipboardHasText_ = false;
}

bool HeadlessDriver::SetPrimaryText(const std::string& utf8) {
  // No lock here: SetPrimaryRaw takes the mutex itself.
  SetPrimaryRaw(utf8.c_str());
  return true;
}

bool HeadlessDriver::QueryPrimaryText(std::string* utf8) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!primaryHasText_) return false;
  *utf8 = primary_;
  return true;
}

void HeadlessDriver::SetPrimaryRaw(const char* utf8) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Null means no text at all, while "" is a text that happens to be empty and that a query still
  // reports with true.
  primaryHasText_ = utf8 != nullptr;
  primary_ = utf8 ? utf8 : "";
}

void HeadlessDriver::SetClipboardRaw(const char* utf8) {
  std::lock_guard<std::mutex> lock(mutex_);
  clipboardHasText_ = utf8 != nullptr;
  clipboard_ = utf8 ? utf8 : "";
}

void HeadlessDriver::Alarm(ULONG kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  alarms_.push_back(kind);
}

std::vector<ULONG> HeadlessDriver::Alarms() {
  std::lock_guard<std::mutex> lock(mutex_);
  return alarms_;
}

void HeadlessDriver::ClearAlarms() {
  std::lock_guard<std::mutex> lock(mutex_);
  alarms_.clear();
}

void HeadlessDriver::SetPointer(LONG systemPointer, const uint32_t*, LONG, LONG, LONG, LONG) {
  std::lock_guard<std::mutex> lock(mutex_);
  pointer_ = systemPointer;
}

LONG HeadlessDriver::CurrentSystemPointer() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pointer_;
}

POINTL HeadlessDriver::PointerPosition() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pointerPosition_;
}

void HeadlessDriver::SetScreenSize(LONG cx, LONG cy) {
  std::lock_guard<std::mutex> lock(mutex_);
  screen_ = {cx, cy};
}

std::string HeadlessDriver::SurfaceTitle(HWND window) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A lookup by find, since indexing would create a surface for an unknown handle.
  auto it = surfaces_.find(window);
  return it == surfaces_.end() ? std::string() : it->second.title;
}

bool HeadlessDriver::GrabKey(ULONG keyCode, ULONG shift) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto key = std::make_pair(keyCode, shift);
  if (std::find(keysOfOthers_.begin(), keysOfOthers_.end(), key) != keysOfOthers_.end()) return false;
  heldKeys_.push_back(key);
  return true;
}

void HeadlessDriver::UngrabKey(ULONG keyCode, ULONG shift) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Removes every equal entry, so one call undoes repeated grabs of the same key.
  std::erase(heldKeys_, std::make_pair(keyCode, shift));
}

bool HeadlessDriver::HoldsKey(ULONG keyCode, ULONG shift) {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(heldKeys_.begin(), heldKeys_.end(), std::make_pair(keyCode, shift)) != heldKeys_.end();
}

void HeadlessDriver::InjectElsewhere(const InputEvent& event) {
  // Character in the low 16 bits, virtual key above: character 0x61 alone gives 0x61, virtual key
  // 0x20 alone gives 0x200000. GrabKey must have been given the same packing to match.
  ULONG keyCode = event.character | (event.virtualKey << 16);
  if (!HoldsKey(keyCode, event.keyFlags & (KC_SHIFT | KC_CTRL | KC_ALT))) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++passedOnKeys_;
    return;
  }
  InputEvent global = event;
  global.global = true;
  global.window = NULLHANDLE;
  Inject(global);
}

void HeadlessDriver::SetHeldByOther(ULONG keyCode, ULONG shift, bool held) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Erasing first keeps at most one entry per key, so a single call with false frees it however
  // often it was set. Keys already in heldKeys_ are not touched.
  std::erase(keysOfOthers_, std::make_pair(keyCode, shift));
  if (held) keysOfOthers_.emplace_back(keyCode, shift);
}

ULONG HeadlessDriver::PassedOnKeys() {
  std::lock_guard<std::mutex> lock(mutex_);
  return passedOnKeys_;
}

}  // namespace pm::display
