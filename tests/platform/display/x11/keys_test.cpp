// The X11 driver's key translation: each key event in the WM_CHAR terms the headless driver uses.
// gtest first: the X headers define None, which gtest also uses as a name.
#include <gtest/gtest.h>

#include "display/x11/x11_keys.h"

#include <X11/keysym.h>

namespace {

using pm::display::x11::KeyFacts;
using pm::display::x11::TranslateKey;

// One row pairs the facts of a key event with the message expected for it. Rows are filled by
// position, so a member added or moved here shifts the meaning of every row.
struct KeyCase {
  const char* name;
  // In order: keysym, character typed (0 for none), keycode, modifier state, whether it is a
  // release, whether it is an auto-repeat.
  KeyFacts key;
  // All four share one type, so values swapped in a row still compile. A row without kChar expects
  // character 0, and one without kVk expects virtual key 0.
  ULONG flags, character, virtualKey, scanCode;
};

constexpr ULONG kScan = KC_SCANCODE, kChar = KC_CHAR, kVk = KC_VIRTUALKEY;

// Keycodes are those of the usual evdev keyboard: the scan code is the keycode less 8 unless the
// virtual key has a scan code of its own.
const KeyCase kCases[] = {
    {"letter", {'a', 'a', 38, 0, false, false}, kScan | kChar, 'a', 0, 30},
    {"shifted letter", {'A', 'A', 38, ShiftMask, false, false}, kScan | kChar | KC_SHIFT, 'A', 0, 30},
    {"ctrl letter keeps its character",
     {'c', 'c', 54, ControlMask, false, false},
     kScan | kChar | KC_CTRL,
     'c',
     0,
     46},
    {"alt letter", {'x', 'x', 53, Mod1Mask, false, false}, kScan | kChar | KC_ALT, 'x', 0, 45},
    {"accented letter", {XK_eacute, 0xE9, 26, 0, false, false}, kScan | kChar, 0xE9, 0, 18},
    {"main Enter", {XK_Return, 0, 36, 0, false, false}, kScan | kChar | kVk, '\r', VK_NEWLINE, 0x1C},
    {"keypad Enter", {XK_KP_Enter, 0, 104, 0, false, false}, kScan | kChar | kVk, '\r', VK_ENTER, 0x5A},
    {"Tab", {XK_Tab, 0, 23, 0, false, false}, kScan | kChar | kVk, '\t', VK_TAB, 0x0F},
    {"Shift+Tab as ISO_Left_Tab",
     {XK_ISO_Left_Tab, 0, 23, ShiftMask, false, false},
     kScan | kChar | kVk | KC_SHIFT,
     '\t',
     VK_BACKTAB,
     0x0F},
    {"Shift+Tab as Tab",
     {XK_Tab, 0, 23, ShiftMask, false, false},
     kScan | kChar | kVk | KC_SHIFT,
     '\t',
     VK_BACKTAB,
     0x0F},
    {"Backspace", {XK_BackSpace, 0, 22, 0, false, false}, kScan | kChar | kVk, 8, VK_BACKSPACE, 0x0E},
    {"Esc", {XK_Escape, 0, 9, 0, false, false}, kScan | kChar | kVk, 27, VK_ESC, 0x01},
    {"Space", {XK_space, ' ', 65, 0, false, false}, kScan | kChar | kVk, ' ', VK_SPACE, 0x39},
    {"Up", {XK_Up, 0, 111, 0, false, false}, kScan | kVk, 0, VK_UP, 0x61},
    {"keypad Down without NumLock", {XK_KP_Down, 0, 88, 0, false, false}, kScan | kVk, 0, VK_DOWN, 0x66},
    {"keypad digit with NumLock", {XK_KP_2, '2', 88, Mod2Mask, false, false}, kScan | kChar, '2', 0, 80},
    {"F1", {XK_F1, 0, 67, 0, false, false}, kScan | kVk, 0, VK_F1, 0x3B},
    {"F12", {XK_F12, 0, 96, 0, false, false}, kScan | kVk, 0, VK_F12, 0x58},
    {"Ctrl+Insert",
     {XK_Insert, 0, 118, ControlMask, false, false},
     kScan | kVk | KC_CTRL,
     0,
     VK_INSERT,
     0x68},
    {"Shift+Insert",
     {XK_Insert, 0, 118, ShiftMask, false, false},
     kScan | kVk | KC_SHIFT,
     0,
     VK_INSERT,
     0x68},
    {"Delete", {XK_Delete, 0, 119, 0, false, false}, kScan | kVk, 0, VK_DELETE, 0x69},
    {"release", {'a', 'a', 38, 0, true, false}, kScan | kChar | KC_KEYUP, 'a', 0, 30},
    {"auto-repeat", {'a', 'a', 38, 0, false, true}, kScan | kChar | KC_PREVDOWN, 'a', 0, 30},
    {"Shift pressed says Shift",
     {XK_Shift_L, 0, 50, 0, false, false},
     kScan | kVk | KC_SHIFT,
     0,
     VK_SHIFT,
     0x2A},
    {"Shift released says none",
     {XK_Shift_L, 0, 50, ShiftMask, true, false},
     kScan | kVk | KC_KEYUP,
     0,
     VK_SHIFT,
     0x2A},
    {"AltGr", {XK_ISO_Level3_Shift, 0, 108, 0, false, false}, kScan | kVk, 0, VK_ALTGRAF, 100},
    {"keypad decimal", {XK_KP_Decimal, '.', 91, Mod2Mask, false, false}, kScan | kChar, '.', 0, 83},
    {"keypad decimal bearing a comma, as an input method types it",
     {XK_KP_Separator, ',', 91, Mod2Mask, false, false},
     kScan | kChar,
     '.',
     0,
     83},
};

// X reports the modifier state from just before the event. Pressing Shift therefore arrives with
// state 0 yet must yield KC_SHIFT, and releasing it arrives with ShiftMask yet must not. NumLock's
// Mod2Mask adds no flag.
TEST(X11Keys, EachKeyBecomesTheWmCharOfTheHeadlessDriver) {
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    pm::display::x11::KeyMessage m = TranslateKey(c.key);
    // The whole word is compared, so a stray extra flag fails as surely as a missing one.
    EXPECT_EQ(m.flags, c.flags);
    EXPECT_EQ(m.character, c.character);
    // This tells apart keys that type the same character: both Enters give '\r', but keycode 36 is
    // VK_NEWLINE and 104 is VK_ENTER.
    EXPECT_EQ(m.virtualKey, c.virtualKey);
    // Keycode 38 gives 38 - 8 = 30, while Up, keycode 111, gives 0x61 rather than 103 because its
    // virtual key has its own code.
    EXPECT_EQ(m.scanCode, c.scanCode);
  }
}

// A result of 0 means that the keysym types no character.
TEST(X11Keys, KeysymsTypeTheirCharactersWithoutAnInputMethod) {
  using pm::display::x11::CharacterOfKeysym;
  EXPECT_EQ(CharacterOfKeysym('q'), static_cast<ULONG>('q'));
  // Latin-1 keysyms have the same number as their character.
  EXPECT_EQ(CharacterOfKeysym(XK_udiaeresis), 0xFCu);
  EXPECT_EQ(CharacterOfKeysym(0x010020AC), 0x20ACu);  // a Unicode keysym: the euro sign
  // Keypad keysyms lie outside the Latin-1 range, so their characters can't be read off as the
  // keysym's own value.
  EXPECT_EQ(CharacterOfKeysym(XK_KP_7), static_cast<ULONG>('7'));
  EXPECT_EQ(CharacterOfKeysym(XK_KP_Divide), static_cast<ULONG>('/'));
  EXPECT_EQ(CharacterOfKeysym(XK_F5), 0u);
  // Enter's '\r' doesn't come from here: TranslateKey yields it even when the facts carry
  // character 0.
  EXPECT_EQ(CharacterOfKeysym(XK_Return), 0u);
}

// The input method opens only for a key that needs it: a sequence's first key, or a character that
// only it can name.
TEST(X11Keys, OnlySequenceKeysAndUnnamedCharactersNeedTheInputMethod) {
  // The euro sign appears under two keysyms: XK_EuroSign needs the input method, while 0x010020AC
  // holds the code point itself and doesn't. The ISO shift and group keys are listed because their
  // keysyms share the 0xFE00 page with the dead keys, so a test on the page alone would catch them
  // too.
  struct Case {
    KeySym keysym;
    bool needs;
  } cases[] = {
      {XK_dead_acute, true},       {XK_dead_circumflex, true}, {XK_dead_greek, true},
      {XK_Multi_key, true},        {XK_EuroSign, true},        {XK_Greek_alpha, true},
      {XK_Cyrillic_a, true},       {'a', false},               {XK_udiaeresis, false},
      {0x010020AC, false},         {XK_KP_5, false},           {XK_KP_Home, false},
      {XK_Return, false},          {XK_F5, false},             {XK_F20, false},
      {XK_Shift_L, false},         {XK_ISO_Level3_Shift, false}, {XK_ISO_Next_Group, false},
      {XK_Super_L, false},         {XK_Menu, false},           {NoSymbol, false},
  };
  for (const Case& c : cases) {
    // The trace shows the keysym in decimal: 0x010020AC appears as 16785580.
    SCOPED_TRACE(c.keysym);
    EXPECT_EQ(pm::display::x11::KeysymNeedsInputMethod(c.keysym), c.needs);
  }
}

// The letter keys of a US keyboard by their evdev keycodes, at both ends of each row; others bear none.
TEST(X11Keys, TheLatinLetterOfAKeyIsTheOneItBearsOnAUsKeyboard) {
  using pm::display::x11::LatinLetterOfKeycode;
  // The rows run from keycode 24 to 33, 38 to 46 and 52 to 58. Keycodes 23, 34, 47 and 59 lie just
  // outside them and must give 0, which catches a bound that is off by one.
  struct Case {
    unsigned keycode;
    bool shifted;
    ULONG letter;
  } cases[] = {{24, false, 'q'}, {33, false, 'p'}, {38, false, 'a'}, {46, true, 'L'}, {52, false, 'z'},
               {54, true, 'C'},  {58, false, 'm'}, {23, false, 0},   {34, false, 0},  {47, false, 0},
               {59, false, 0},   {10, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keycode);
    EXPECT_EQ(LatinLetterOfKeycode(c.keycode, c.shifted), c.letter);
  }
}

// An empty result means that no server is named, whether the value is missing, blank or "none".
TEST(X11Keys, TheInputMethodServerIsTheOneXmodifiersNames) {
  using pm::display::x11::InputMethodServer;
  EXPECT_EQ(InputMethodServer("@im=ibus"), "ibus");
  EXPECT_EQ(InputMethodServer("@im=fcitx"), "fcitx");
  // The entry needn't come first: what precedes "@im=" is skipped.
  EXPECT_EQ(InputMethodServer("@foo=bar@im=kinput2"), "kinput2");
  EXPECT_EQ(InputMethodServer("@im=none"), "");
  EXPECT_EQ(InputMethodServer("@im="), "");
  EXPECT_EQ(InputMethodServer(""), "");
  // Null is what getenv returns for a variable that isn't set, so it must be accepted like an
  // empty string.
  EXPECT_EQ(InputMethodServer(nullptr), "");
}

}  // namespace
