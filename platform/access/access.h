// The window layer's side of accessibility: it tells the accessibility module what changed, and
// the module, only while the session's assistive technology listens, tells the desktop. Telling
// costs one load of a flag when nobody listens.
#pragma once

#include <pm/pmdef.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace pm::access {

enum class Change : uint8_t {
  Created,      // WM_CREATE accepted
  Destroyed,    // about to receive WM_DESTROY
  Shown,
  Hidden,
  Enabled,
  Disabled,
  Text,         // the window text, or an entry field's contents
  Caret,        // an entry field's caret or selection moved
  Focus,        // the window got the keyboard focus
  Activated,    // a top-level window became the active one
  Deactivated,
  Checked,      // a button's check state
  Value,        // a spin button's, slider's or scroll bar's value
  Selection,    // a list box's selected item, a notebook's top page, a menu's highlighted item
};

extern std::atomic<bool> listening;

// The module's handling of a change, on the thread that made it.
void Deliver(HWND hwnd, Change change);

// Called with the window state's lock not held, on any thread.
inline void Tell(HWND hwnd, Change change) {
  // Acquire: what the bus thread set up before it began to listen is seen with the flag.
  if (listening.load(std::memory_order_acquire)) Deliver(hwnd, change);
}

// Called when a top-level window is made: the first call looks, in the background, whether the
// session's accessibility is on, and connects to its bus when it is.
void Begin();

// What programs and libraries declared (pm/pmaccess.h).
struct Declared {
  unsigned role = 0;  // ACCROLE_*
  unsigned flags = 0;
};
Declared DeclaredFor(const std::string& className);
std::string DescriptionOf(HWND hwnd);

}  // namespace pm::access
