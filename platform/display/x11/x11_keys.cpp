// Keysyms to PM virtual keys and key events to WM_CHAR terms, shared by every X keyboard layout.
#include "display/x11/x11_keys.h"

#include "display/keymap.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <string>

namespace pm::display::x11 {
namespace {

struct VirtualKeyEntry {
  KeySym keysym;
  ULONG virtualKey;
};

// The keypad's cursor keys (NumLock off) are the cursor keys; with NumLock on they type digits.
constexpr VirtualKeyEntry kVirtualKeys[] = {
    {XK_Return, VK_NEWLINE},
    {XK_KP_Enter, VK_ENTER},
    {XK_Tab, VK_TAB},
    {XK_KP_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_BACKTAB},
    {XK_BackSpace, VK_BACKSPACE},
    {XK_Escape, VK_ESC},
    {XK_space, VK_SPACE},
    {XK_KP_Space, VK_SPACE},
    {XK_Prior, VK_PAGEUP},
    {XK_KP_Prior, VK_PAGEUP},
    {XK_Next, VK_PAGEDOWN},
    {XK_KP_Next, VK_PAGEDOWN},
    {XK_End, VK_END},
    {XK_KP_End, VK_END},
    {XK_Home, VK_HOME},
    {XK_KP_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_KP_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_KP_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_KP_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_KP_Down, VK_DOWN},
    {XK_Print, VK_PRINTSCRN},
    {XK_Insert, VK_INSERT},
    {XK_KP_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_KP_Delete, VK_DELETE},
    {XK_Scroll_Lock, VK_SCRLLOCK},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Pause, VK_PAUSE},
    {XK_Break, VK_BREAK},
    {XK_Sys_Req, VK_SYSRQ},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CTRL},
    {XK_Control_R, VK_CTRL},
    {XK_Alt_L, VK_ALT},
    {XK_Meta_L, VK_ALT},
    {XK_Alt_R, VK_ALTGRAF},
    {XK_ISO_Level3_Shift, VK_ALTGRAF},
    {XK_Mode_switch, VK_ALTGRAF},
    {XK_Caps_Lock, VK_CAPSLOCK},
    {XK_F1, VK_F1},
    {XK_F2, VK_F2},
    {XK_F3, VK_F3},
    {XK_F4, VK_F4},
    {XK_F5, VK_F5},
    {XK_F6, VK_F6},
    {XK_F7, VK_F7},
    {XK_F8, VK_F8},
    {XK_F9, VK_F9},
    {XK_F10, VK_F10},
    {XK_F11, VK_F11},
    {XK_F12, VK_F12},
};

ULONG ShiftFlags(unsigned state) {
  ULONG flags = 0;
  if (state & ShiftMask) flags |= KC_SHIFT;
  if (state & ControlMask) flags |= KC_CTRL;
  if (state & Mod1Mask) flags |= KC_ALT;
  return flags;
}

// X reports the modifiers as they were before the event; a modifier key's own event reports them
// as they are after it, so that pressing Shift says Shift.
ULONG OwnModifierFlag(ULONG virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT: return KC_SHIFT;
    case VK_CTRL: return KC_CTRL;
    case VK_ALT: return KC_ALT;
    default: return 0;
  }
}

}  // namespace

ULONG VirtualKeyOfKeysym(KeySym keysym) {
  for (const VirtualKeyEntry& e : kVirtualKeys) {
    if (e.keysym == keysym) return e.virtualKey;
  }
  return 0;
}

KeySym KeysymOfKey(ULONG virtualKey, ULONG character) {
  if (virtualKey == VK_BACKTAB) virtualKey = VK_TAB;
  for (const VirtualKeyEntry& e : kVirtualKeys) {
    if (virtualKey && e.virtualKey == virtualKey) return e.keysym;
  }
  if ((character >= 0x20 && character <= 0x7E) || (character >= 0xA0 && character <= 0xFF)) return character;
  if (character >= 0x100 && character <= 0x10FFFF) return 0x01000000 + character;
  return NoSymbol;
}

ULONG CharacterOfKeysym(KeySym keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
    return static_cast<ULONG>(keysym);
  if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) return static_cast<ULONG>(keysym - 0x01000000);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return '0' + static_cast<ULONG>(keysym - XK_KP_0);
  switch (keysym) {
    // Whatever the layout prints on it, the keypad's decimal key types the decimal point: a comma
    // there (KP_Separator) is the key of numbers typed on the keypad, never a list separator.
    case XK_KP_Decimal:
    case XK_KP_Separator: return '.';
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    case XK_KP_Multiply: return '*';
    case XK_KP_Divide: return '/';
    case XK_KP_Equal: return '=';
    default: return 0;
  }
}

std::string InputMethodServer(const char* xmodifiers) {
  if (!xmodifiers) return "";
  std::string modifiers = xmodifiers;
  size_t at = modifiers.find("@im=");
  if (at == std::string::npos) return "";
  std::string name = modifiers.substr(at + 4, modifiers.find('@', at + 4) - (at + 4));
  return name == "none" ? "" : name;
}

bool IsLatinLetter(ULONG character) {
  return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

ULONG LatinLetterOfKeycode(unsigned keycode, bool shifted) {
  // The letter rows of the usual PC keyboard under the evdev driver, as a US layout names them.
  struct Row {
    unsigned first;
    const char* letters;
  };
  constexpr Row kRows[] = {{24, "qwertyuiop"}, {38, "asdfghjkl"}, {52, "zxcvbnm"}};
  for (const Row& row : kRows) {
    unsigned length = static_cast<unsigned>(std::char_traits<char>::length(row.letters));
    if (keycode < row.first || keycode >= row.first + length) continue;
    char letter = row.letters[keycode - row.first];
    return static_cast<ULONG>(shifted ? letter - 'a' + 'A' : letter);
  }
  return 0;
}

KeyMessage TranslateKey(const KeyFacts& key) {
  ULONG virtualKey = VirtualKeyOfKeysym(key.keysym);
  if (virtualKey == VK_TAB && (key.state & ShiftMask)) virtualKey = VK_BACKTAB;
  // Keys with a virtual key of their own type what both drivers agree on (Enter a carriage return,
  // Shift+Tab still a tab); other keys type what the layout says.
  ULONG character = virtualKey ? CharacterOfVirtualKey(virtualKey == VK_BACKTAB ? VK_TAB : virtualKey) : 0;
  if (!virtualKey) character = key.character;
  // The keypad's decimal key, also where an input method composed the layout's comma for it.
  if (key.keysym == XK_KP_Decimal || key.keysym == XK_KP_Separator) character = '.';
  ULONG scanCode = ScanCodeOfVirtualKey(virtualKey);
  if (!scanCode && key.keycode >= 8) scanCode = key.keycode - 8;

  ULONG flags = KC_SCANCODE | ShiftFlags(key.state);
  if (ULONG own = OwnModifierFlag(virtualKey)) flags = key.release ? (flags & ~own) : (flags | own);
  if (character) flags |= KC_CHAR;
  if (virtualKey) flags |= KC_VIRTUALKEY;
  if (key.release) flags |= KC_KEYUP;
  if (key.repeat && !key.release) flags |= KC_PREVDOWN;

  return KeyMessage{flags, character, virtualKey, scanCode & 0xFF};
}

bool KeysymNeedsInputMethod(KeySym keysym) {
  if (keysym == NoSymbol) return false;
  bool deadKey = keysym >= XK_dead_grave && keysym <= XK_dead_longsolidusoverlay;
  if (keysym == XK_Multi_key || deadKey) return true;
  if (IsModifierKey(keysym) || IsFunctionKey(keysym) || IsMiscFunctionKey(keysym) || IsCursorKey(keysym) ||
      IsPFKey(keysym) || IsKeypadKey(keysym))
    return false;
  return VirtualKeyOfKeysym(keysym) == 0 && CharacterOfKeysym(keysym) == 0;
}

}  // namespace pm::display::x11
