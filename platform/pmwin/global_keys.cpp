// Global keys: which window of this process holds which key of the display, and the API.
#include <pm/pmhook.h>

#include "pmwin/global_keys.h"
#include "pmwin/win.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace pm::win {
namespace {

struct HeldKey {
  HWND hwnd;
  ULONG keyCode;
  ULONG shift;  // KC_SHIFT, KC_CTRL, KC_ALT
};

struct GlobalKeys {
  std::mutex mutex;
  std::vector<HeldKey> held;
};

GlobalKeys& TheKeys() {
  static auto* keys = new GlobalKeys;  // input may arrive until the process ends
  return *keys;
}

ULONG ShiftOf(ULONG flags) {
  return flags & (KC_SHIFT | KC_CTRL | KC_ALT);
}

bool IsWindowOfThisProcess(HWND hwnd) {
  Guard lock(S().mutex);
  return hwnd != HWND_DESKTOP && hwnd != HWND_OBJECT && Find(hwnd) != nullptr;
}

bool HeldElsewhere(const std::vector<HeldKey>& held, const HeldKey& key) {
  return std::any_of(held.begin(), held.end(), [&](const HeldKey& k) {
    return k.hwnd != key.hwnd && k.keyCode == key.keyCode && k.shift == key.shift;
  });
}

// The display's key goes only when no other window of this process holds it too.
bool Release(std::vector<HeldKey>& held, HWND hwnd, display::Driver* driver) {
  auto it = std::find_if(held.begin(), held.end(), [hwnd](const HeldKey& k) { return k.hwnd == hwnd; });
  if (it == held.end()) return false;
  HeldKey key = *it;
  held.erase(it);
  if (driver && !HeldElsewhere(held, key)) driver->UngrabKey(key.keyCode, key.shift);
  return true;
}

}  // namespace

HWND GlobalKeyHolder(ULONG keyCode) {
  GlobalKeys& keys = TheKeys();
  std::lock_guard lock(keys.mutex);
  if (keys.held.empty()) return NULLHANDLE;
  // A release may come with other shift keys than its press; a key the display mapped otherwise
  // still belongs to this process.
  for (const HeldKey& k : keys.held) {
    if (k.keyCode == keyCode) return k.hwnd;
  }
  return keys.held.front().hwnd;
}

void ForgetGlobalKeys(HWND hwnd) {
  GlobalKeys& keys = TheKeys();
  std::lock_guard lock(keys.mutex);
  Release(keys.held, hwnd, display::Current());
}

}  // namespace pm::win

using namespace pm::win;

BOOL WinGrabGlobalKey(HWND hwnd, ULONG keyCode, ULONG keyFlags) {
  pthread_testcancel();
  pm::display::Driver* driver = pm::display::Current();
  if (!driver || !IsWindowOfThisProcess(hwnd)) return FALSE;
  HeldKey key{hwnd, keyCode, ShiftOf(keyFlags)};
  GlobalKeys& keys = TheKeys();
  std::lock_guard lock(keys.mutex);
  Release(keys.held, hwnd, driver);
  if (!HeldElsewhere(keys.held, key) && !driver->GrabKey(key.keyCode, key.shift)) return FALSE;
  keys.held.push_back(key);
  return TRUE;
}

BOOL WinReleaseGlobalKey(HWND hwnd) {
  pthread_testcancel();
  GlobalKeys& keys = TheKeys();
  std::lock_guard lock(keys.mutex);
  return Release(keys.held, hwnd, pm::display::Current());
}
