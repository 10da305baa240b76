// The test-only services of the headless driver.
#include <pm/pmtest.h>

#include "common/utf8.h"
#include "display/headless/headless_driver.h"
#include "display/keymap.h"
#include "pmwin/win.h"

#include <cstring>

using pm::display::InputEvent;
using namespace pm::win;

namespace {

// Lets a test play the user, the desktop and other programs: most calls build an InputEvent and
// queue it in the headless driver, and others read back what the driver or the window layer holds.
// Queuing dispatches nothing; PmTestPumpMessages fetches and dispatches messages afterwards. When
// the headless driver is not the current one, injections are dropped and driver queries answer 0
// or FALSE. The pixel and PNG calls instead read window images under the window layer's mutex.
pm::display::HeadlessDriver* Driver() {
  return pm::display::Headless();
}

void Inject(const InputEvent& e) {
  if (auto* d = Driver()) d->Inject(e);
}

InputEvent KeyEvent(ULONG character, ULONG virtualKey, ULONG scanCode, ULONG shiftState, bool up,
                    bool repeat) {
  InputEvent e;
  e.type = InputEvent::Type::Key;
  e.character = character;
  e.virtualKey = virtualKey;
  e.scanCode = scanCode;
  // The mask keeps other bits in shiftState from posing as key flags. KC_SCANCODE is set even for
  // scan code 0, so releasing 'a' without a virtual key gives KC_SCANCODE, KC_CHAR and KC_KEYUP.
  e.keyFlags = (shiftState & (KC_SHIFT | KC_CTRL | KC_ALT)) | KC_SCANCODE;
  // Ctrl and Alt combinations carry the character, but a control deals with them as keys.
  if (character) e.keyFlags |= KC_CHAR;
  if (virtualKey) e.keyFlags |= KC_VIRTUALKEY;
  if (up) e.keyFlags |= KC_KEYUP;
  if (repeat) e.keyFlags |= KC_PREVDOWN;
  return e;
}

}  // namespace

void PmTestTakeClock() {
  pm::clock::TakeVirtual();
}
void PmTestAdvanceClock(ULONG milliseconds) {
  pm::clock::Advance(milliseconds);
}
ULONG PmTestClockNow() {
  return static_cast<ULONG>(pm::clock::Now());
}

ULONG PmTestPumpMessages() {
  ULONG handled = 0;
  QMSG qmsg;
  // The bound ends the loop when handlers keep posting new messages. The result counts dispatched
  // messages only, so WM_QUIT is not in it.
  for (ULONG guard = 0; guard < 100000; ++guard) {
    Fetch f = FetchMessage(&qmsg, true, false, NULLHANDLE, 0, 0);
    if (f == Fetch::Nothing) break;
    if (f == Fetch::Quit) {
      // The loop under test is the one to see WM_QUIT: leave it in the queue.
      Guard lock(S().mutex);
      // Leaving the loop right after posting matters: another round could fetch the same WM_QUIT
      // again.
      PostLocked(CurrentQueue(), qmsg.hwnd, WM_QUIT, qmsg.mp1, qmsg.mp2);
      break;
    }
    WinDispatchMsg(NULLHANDLE, &qmsg);
    ++handled;
  }
  return handled;
}

void PmTestKeyDown(ULONG character, ULONG virtualKey, ULONG scanCode, ULONG shiftState, BOOL repeat) {
  Inject(KeyEvent(character, virtualKey, scanCode, shiftState, false, repeat));
}

void PmTestKeyUp(ULONG character, ULONG virtualKey, ULONG scanCode, ULONG shiftState) {
  Inject(KeyEvent(character, virtualKey, scanCode, shiftState, true, false));
}

void PmTestKey(ULONG virtualKey, ULONG shiftState) {
  ULONG character = pm::display::CharacterOfVirtualKey(virtualKey);
  ULONG scan = pm::display::ScanCodeOfVirtualKey(virtualKey);
  // Character and scan code are looked up before this switch, so Shift+Tab carries those of Tab
  // together with VK_BACKTAB. Shift itself is only a flag; no event is injected for the Shift key.
  if (virtualKey == VK_TAB && (shiftState & KC_SHIFT)) virtualKey = VK_BACKTAB;
  PmTestKeyDown(character, virtualKey, scan, shiftState, FALSE);
  PmTestKeyUp(character, virtualKey, scan, shiftState);
}

void PmTestType(PCSZ text) {
  if (!text) return;
  // Decoding first gives one press and release per code point, not per byte: a two-byte "é" makes
  // two events. Only the space gets a virtual key.
  for (char32_t c : pm::utf8::Decode(text)) {
    ULONG vk = c == ' ' ? VK_SPACE : 0;
    PmTestKeyDown(c, vk, 0, 0, FALSE);
    PmTestKeyUp(c, vk, 0, 0);
  }
}

void PmTestKeyElsewhere(ULONG character, ULONG virtualKey, ULONG scanCode, ULONG shiftState, BOOL up,
                        BOOL repeat) {
  if (auto* d = Driver()) d->InjectElsewhere(KeyEvent(character, virtualKey, scanCode, shiftState, up, repeat));
}

ULONG PmTestPassedOnKeyCount() {
  auto* d = Driver();
  return d ? d->PassedOnKeys() : 0;
}

void PmTestOtherProgramHoldsKey(ULONG keyCode, ULONG shiftState, BOOL holds) {
  // The same three bits that InjectElsewhere compares; any other bit stored here would keep the
  // key from matching.
  if (auto* d = Driver()) d->SetHeldByOther(keyCode, shiftState & (KC_SHIFT | KC_CTRL | KC_ALT), holds);
}

BOOL PmTestHoldsGlobalKey(ULONG keyCode, ULONG shiftState) {
  auto* d = Driver();
  return d && d->HoldsKey(keyCode, shiftState & (KC_SHIFT | KC_CTRL | KC_ALT));
}

void PmTestMouseMove(LONG x, LONG y) {
  InputEvent e;
  e.type = InputEvent::Type::MouseMove;
  e.position = {x, y};
  Inject(e);
}

void PmTestMouseButton(ULONG button, BOOL down, LONG x, LONG y) {
  PmTestMouseButtonWithKeys(button, down, x, y, 0);
}

void PmTestMouseButtonWithKeys(ULONG button, BOOL down, LONG x, LONG y, ULONG shiftState) {
  InputEvent e;
  e.type = InputEvent::Type::MouseButton;
  e.position = {x, y};
  e.button = button;
  e.pressed = down;
  e.shiftState = shiftState & (KC_SHIFT | KC_CTRL | KC_ALT);
  Inject(e);
}

void PmTestOtherProgramDrops(LONG x, LONG y, ULONG id, ULONG cbValue, PVOID pValue) {
  InputEvent e;
  e.type = InputEvent::Type::Drop;
  e.position = {x, y};
  e.presParam = id;
  // The explicit length keeps NUL bytes inside the value. With a null pointer the value stays
  // empty, whatever cbValue says.
  if (pValue) e.value.assign(static_cast<const char*>(pValue), cbValue);
  Inject(e);
}

void PmTestClick(ULONG button, LONG x, LONG y) {
  // The move comes first, so that the pointer is already at the point when the press arrives.
  PmTestMouseMove(x, y);
  PmTestMouseButton(button, TRUE, x, y);
  PmTestMouseButton(button, FALSE, x, y);
}

void PmTestWheel(LONG x, LONG y, LONG stepsUp, LONG stepsRight) {
  InputEvent e;
  e.type = InputEvent::Type::Wheel;
  e.position = {x, y};
  // x comes first in a POINTL: three steps up and none to the right are {0, 3}.
  e.wheel = {stepsRight, stepsUp};
  Inject(e);
}

void PmTestSetClipboardText(PCSZ utf8) {
  if (auto* d = Driver()) d->SetClipboardRaw(utf8);
}

namespace {

BOOL CopyOut(const std::string& text, PCHAR buffer, ULONG cbBuffer) {
  // cbBuffer must be at least 1, or the subtraction wraps round; both callers refuse 0. "hello"
  // into 4 bytes becomes "hel" and a NUL, and the answer is still TRUE.
  size_t n = std::min<size_t>(text.size(), cbBuffer - 1);
  memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return TRUE;
}

}  // namespace

BOOL PmTestQueryClipboardText(PCHAR buffer, ULONG cbBuffer) {
  auto* d = Driver();
  std::string text;
  // The zero test has to precede the subtraction. Asking for one byte less leaves room for the
  // NUL, and that cut is what PmTestClipboardBytesRead then reports: at most 3 for a buffer of 4.
  if (!d || !buffer || cbBuffer == 0 || !d->QueryClipboardText(&text, cbBuffer - 1)) return FALSE;
  return CopyOut(text, buffer, cbBuffer);
}

ULONG PmTestClipboardBytesRead() {
  auto* d = Driver();
  return d ? static_cast<ULONG>(d->ClipboardBytesRead()) : 0;
}

void PmTestSetPrimaryText(PCSZ utf8) {
  if (auto* d = Driver()) d->SetPrimaryRaw(utf8);
}

BOOL PmTestQueryPrimaryText(PCHAR buffer, ULONG cbBuffer) {
  auto* d = Driver();
  std::string text;
  if (!d || !buffer || cbBuffer == 0 || !d->QueryPrimaryText(&text)) return FALSE;
  return CopyOut(text, buffer, cbBuffer);
}

void PmTestSetScreenSize(LONG cx, LONG cy) {
  if (auto* d = Driver()) d->SetScreenSize(cx, cy);
  Guard lock(S().mutex);
  // The desktop window keeps its own copy of the size, which would otherwise disagree with the
  // driver's. It is updated even without a headless driver.
  if (Window* desktop = Find(HWND_DESKTOP)) {
    desktop->cx = cx;
    desktop->cy = cy;
  }
}

ULONG PmTestAlarmCount() {
  auto* d = Driver();
  return d ? static_cast<ULONG>(d->Alarms().size()) : 0;
}

ULONG PmTestAlarmAt(ULONG index) {
  auto* d = Driver();
  if (!d) return 0;
  // One copy serves both the bounds check and the read, so an alarm log cleared meanwhile does no
  // harm.
  auto alarms = d->Alarms();
  return index < alarms.size() ? alarms[index] : 0;
}

void PmTestClearAlarms() {
  if (auto* d = Driver()) d->ClearAlarms();
}

HPOINTER PmTestCurrentPointer() {
  HPOINTER current = WinQueryPointer(HWND_DESKTOP);
  // A handle whose upper 16 bits are all set comes back as its lower half: 0xFFFF0003 gives 3.
  // Others are returned whole.
  return (current & 0xFFFF0000u) == 0xFFFF0000u ? (current & 0xFFFF) : current;
}

ULONG PmTestPixel(HWND hwnd, LONG x, LONG y) {
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  Window* top = w ? Find(TopLevelOf(hwnd)) : nullptr;
  if (!top || !top->image) return 0;
  // A child's pixels are looked up in its top-level window's image, at the child's offset there.
  POINTL origin = OriginInTopLevel(w);
  LONG ix = origin.x + x, iyPm = origin.y + y;
  LONG width = cairo_image_surface_get_width(top->image), height = cairo_image_surface_get_height(top->image);
  if (ix < 0 || iyPm < 0 || ix >= width || iyPm >= height) return 0;
  // Cairo asks for a flush before its pixel memory is read directly, so that pending drawing is in
  // it.
  cairo_surface_flush(top->image);
  const unsigned char* data = cairo_image_surface_get_data(top->image);
  int stride = cairo_image_surface_get_stride(top->image);
  uint32_t pixel;
  // PM counts rows from the bottom, cairo from the top: in an image 100 high, iyPm 0 is row 99.
  // The mask below drops the top byte, so black reads as 0, just like a point outside the image.
  memcpy(&pixel, data + (height - 1 - iyPm) * stride + ix * 4, sizeof pixel);
  return pixel & 0xFFFFFF;
}

BOOL PmTestWritePNG(HWND hwnd, PCSZ path, BOOL clipToWindow) {
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  Window* top = w ? Find(TopLevelOf(hwnd)) : nullptr;
  if (!top || !top->image || !path) return FALSE;
  cairo_surface_flush(top->image);
  if (!clipToWindow || w == top) return cairo_surface_write_to_png(top->image, path) == CAIRO_STATUS_SUCCESS;
  POINTL origin = OriginInTopLevel(w);
  LONG height = cairo_image_surface_get_height(top->image);
  cairo_surface_t* part =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max<LONG>(w->cx, 1), std::max<LONG>(w->cy, 1));
  cairo_t* cr = cairo_create(part);
  // Cairo measures from the top, so the window's upper edge lies height - origin.y - cy rows down.
  // With height 300, origin.y 50 and cy 100 the source moves up by 150, which puts that edge at
  // row 0 of the part.
  cairo_set_source_surface(cr, top->image, -origin.x, -(height - origin.y - w->cy));
  cairo_paint(cr);
  cairo_destroy(cr);
  bool ok = cairo_surface_write_to_png(part, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(part);
  return ok;
}

namespace {

void InjectPlace(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, bool byWindowManager) {
  InputEvent e;
  e.type = InputEvent::Type::Placed;
  e.window = hwnd;
  // A RECTL holds edges rather than a size: x 10 with cx 200 gives a right edge of 210.
  e.rect = RECTL{x, y, x + cx, y + cy};
  e.byWindowManager = byWindowManager;
  Inject(e);
}

}  // namespace

void PmTestDesktopPlaces(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
  InjectPlace(hwnd, x, y, cx, cy, false);
}

void PmTestWindowManagerPlaces(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy) {
  InjectPlace(hwnd, x, y, cx, cy, true);
}

void PmTestDesktopMinimizes(HWND hwnd, BOOL minimize) {
  InputEvent e;
  // Only the event is queued; the minimized flag of the driver's surface does not change here.
  e.type = minimize ? InputEvent::Type::Minimized : InputEvent::Type::Restored;
  e.window = hwnd;
  Inject(e);
}

void PmTestDesktopFocusLeaves(HWND hwnd) {
  InputEvent e;
  e.type = InputEvent::Type::FocusOut;
  e.window = hwnd;
  Inject(e);
}

void PmTestLoseDisplay() {
  InputEvent e;
  // The event is the only sign of the loss: the headless driver's Lost() goes on answering false.
  e.type = InputEvent::Type::DisplayLost;
  Inject(e);
}
