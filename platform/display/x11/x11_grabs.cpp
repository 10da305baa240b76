// Global keys of the X11 driver: passive grabs of a key on the root window, in every combination of
// the lock keys, so that the key reaches this process whichever program has the keyboard. The grab
// never freezes the keyboard: a press is this process's at once, and the server goes on delivering
// input to everyone whether this process reads it or not (it may be stopped, busy or hung). A frozen
// grab would hold up the whole display's typing until the press was decided here.
#include "display/x11/x11_driver.h"
#include "display/x11/x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>

namespace pm::display {
namespace {

unsigned ModifiersOf(ULONG shift) {
  unsigned modifiers = 0;
  if (shift & KC_SHIFT) modifiers |= ShiftMask;
  if (shift & KC_CTRL) modifiers |= ControlMask;
  if (shift & KC_ALT) modifiers |= Mod1Mask;
  return modifiers;
}

// The modifier bit that a lock key sets, 0 when no modifier carries it.
unsigned ModifierOfKey(Display* display, KeySym keysym) {
  KeyCode code = XKeysymToKeycode(display, keysym);
  XModifierKeymap* map = XGetModifierMapping(display);
  if (!map) return 0;
  unsigned mask = 0;
  for (int modifier = 0; modifier < 8 && code; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      if (map->modifiermap[modifier * map->max_keypermod + i] == code) mask = 1u << modifier;
    }
  }
  XFreeModifiermap(map);
  return mask;
}

}  // namespace

// Caps Lock, Num Lock and Scroll Lock, on or off, must not change what the key does.
std::vector<unsigned> X11Driver::LockVariants() {
  unsigned locks[] = {LockMask, ModifierOfKey(display_, XK_Num_Lock), ModifierOfKey(display_, XK_Scroll_Lock)};
  std::vector<unsigned> variants{0};
  for (unsigned lock : locks) {
    if (!lock) continue;
    size_t n = variants.size();
    for (size_t i = 0; i < n; ++i) {
      if (std::find(variants.begin(), variants.end(), variants[i] | lock) == variants.end())
        variants.push_back(variants[i] | lock);
    }
  }
  return variants;
}

void X11Driver::SetGrab(const GrabbedKey& key, bool grab) {
  for (unsigned locks : LockVariants()) {
    if (grab) {
      XGrabKey(display_, static_cast<int>(key.keycode), key.modifiers | locks, root_, False, GrabModeAsync,
               GrabModeAsync);
    } else {
      XUngrabKey(display_, static_cast<int>(key.keycode), key.modifiers | locks, root_);
    }
  }
}

// Another program's grab of the same key makes the server refuse ours (BadAccess): the key then
// stays that program's, which is said once.
bool X11Driver::GrabKey(ULONG keyCode, ULONG shift) {
  Locked lock(this);
  if (lost_.load()) return false;
  KeySym keysym = x11::KeysymOfKey(keyCode >> 16, keyCode & 0xFFFF);
  KeyCode code = keysym != NoSymbol ? XKeysymToKeycode(display_, keysym) : 0;
  if (!code) return false;
  GrabbedKey key{keyCode, shift, code, ModifiersOf(shift)};
  x11::ErrorTrap trap(display_);
  SetGrab(key, true);
  if (!trap.Passed()) {
    SetGrab(key, false);
    XSync(display_, False);
    fprintf(stderr, "pm: the key %s%s%s%s is held by another program of the display\n",
            shift & KC_CTRL ? "Ctrl+" : "", shift & KC_ALT ? "Alt+" : "", shift & KC_SHIFT ? "Shift+" : "",
            XKeysymToString(keysym) ? XKeysymToString(keysym) : "?");
    return false;
  }
  grabs_.push_back(key);
  return true;
}

void X11Driver::UngrabKey(ULONG keyCode, ULONG shift) {
  Locked lock(this);
  auto it = std::find_if(grabs_.begin(), grabs_.end(),
                         [&](const GrabbedKey& k) { return k.keyCode == keyCode && k.shift == shift; });
  if (it == grabs_.end()) return;
  if (!lost_.load()) {
    SetGrab(*it, false);
    XFlush(display_);
  }
  grabs_.erase(it);
}

// The top-level window of this process that has the X input focus, NULLHANDLE for another program's.
HWND X11Driver::KeyboardSurface() {
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  Surface* s = focus != None && focus != PointerRoot ? FindX(focus) : nullptr;
  return s ? s->hwnd : NULLHANDLE;
}

}  // namespace pm::display
