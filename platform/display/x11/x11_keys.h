// Key translation of the X11 driver: keysyms to PM virtual keys, and one key event to WM_CHAR terms.
#pragma once

#include <pm/pmwin.h>

#include <X11/X.h>

#include <string>

namespace pm::display::x11 {

// The PM virtual key of a keysym, 0 for keys that only type characters.
ULONG VirtualKeyOfKeysym(KeySym keysym);

// The keysym of a PM virtual key, or else of a character: what a global key names. NoSymbol for
// neither.
KeySym KeysymOfKey(ULONG virtualKey, ULONG character);

// The code point a keysym types when no input method is at hand (Latin-1 and Unicode keysyms),
// 0 for other keysyms.
ULONG CharacterOfKeysym(KeySym keysym);

// Whether a pressed keysym needs the input method: a dead key or Compose, which start a sequence,
// or a key that types a character the keysym alone does not name (a legacy keysym such as the euro
// sign or a Greek letter). Keys with a virtual key, modifiers and Latin-1 or Unicode keysyms do not.
bool KeysymNeedsInputMethod(KeySym keysym);

bool IsLatinLetter(ULONG character);

// The letter a key of the usual PC keyboard bears in a US layout (lower case unless `shifted`), 0 for
// keys that bear none: the Latin meaning of a key when no group of the layout has a Latin letter on it.
ULONG LatinLetterOfKeycode(unsigned keycode, bool shifted);

// The input method server that XMODIFIERS names ("@im=ibus": "ibus"); empty for none, "none" or no
// variable.
std::string InputMethodServer(const char* xmodifiers);

struct KeyFacts {
  KeySym keysym = NoSymbol;  // with the shift state applied
  ULONG character = 0;       // what the layout types for it without Ctrl, 0 for nothing
  unsigned keycode = 0;
  unsigned state = 0;  // X modifier mask at the time of the event
  bool release = false;
  bool repeat = false;  // a press while the key is already down (detectable auto-repeat)
};

// The WM_CHAR parameters of a key event.
struct KeyMessage {
  ULONG flags = 0;
  ULONG character = 0;
  ULONG virtualKey = 0;
  ULONG scanCode = 0;
};

// The key event exactly as the headless driver delivers it: KC_SCANCODE always, KC_CHAR with a
// character, KC_VIRTUALKEY with a virtual key, the shift state, KC_KEYUP and KC_PREVDOWN.
KeyMessage TranslateKey(const KeyFacts& key);


}  // namespace pm::display::x11
