// The resume key's rules without a dialog: which presses may become the key, and how keys are named.
#include <gtest/gtest.h>

#include "keychoice.h"

namespace brinteltest {
namespace {

using brintel::KeyName;
using brintel::MayBeResumeKey;

// Flags of a press that is known by its virtual key; kChar is for one known by its character.
// Space has both, hence kVk | KC_CHAR below.
constexpr USHORT kVk = KC_VIRTUALKEY | KC_SCANCODE;
constexpr USHORT kChar = KC_CHAR | KC_SCANCODE;

// Packs a key the way HOOKKEY holds it: virtual key in the upper 16 bits, character in the lower.
// Vk(VK_SPACE, ' ') therefore has 0x20 in its low half, and a plain character such as 'x' is its
// own key code.
ULONG Vk(USHORT vk, USHORT character = 0) {
  return static_cast<ULONG>(vk) << 16 | character;
}

struct Press {
  const char* what;
  USHORT flags;
  ULONG keyCode;
  bool mayBe;
};

TEST(KeyChoiceTest, OnlyKeysWithCtrlOrAltAndFunctionKeysMayBecomeTheResumeKey) {
  // Shift alone is enough for F12 but not for a letter. Tab, Space and Esc stay refused even with
  // Ctrl or Alt, and so does Alt+Down, while Ctrl+Alt+Del passes. The last case has Ctrl but no
  // key code at all.
  const Press cases[] = {
      {"Ctrl+F1", KC_CTRL | kVk, Vk(VK_F1), true},
      {"F5", kVk, Vk(VK_F5), true},
      {"Shift+F12", KC_SHIFT | kVk, Vk(VK_F12), true},
      {"Alt+X", KC_ALT | kChar, 'x', true},
      {"Ctrl+Alt+Del", KC_CTRL | KC_ALT | kVk, Vk(VK_DELETE), true},
      {"Ctrl+Ф", KC_CTRL | kChar, 0x444, true},
      {"a plain letter", kChar, 'k', false},
      {"a shifted letter", KC_SHIFT | kChar, 'K', false},
      {"a lone Ctrl", KC_CTRL | kVk, Vk(VK_CTRL), false},
      {"a lone Alt", KC_ALT | kVk, Vk(VK_ALT), false},
      {"a lone Shift", KC_SHIFT | kVk, Vk(VK_SHIFT), false},
      {"Caps Lock", kVk, Vk(VK_CAPSLOCK), false},
      {"Tab", kVk, Vk(VK_TAB), false},
      {"Ctrl+Tab", KC_CTRL | kVk, Vk(VK_TAB), false},
      {"Enter", kVk, Vk(VK_ENTER), false},
      {"Space", kVk | KC_CHAR, Vk(VK_SPACE, ' '), false},
      {"Alt+Space", KC_ALT | kVk | KC_CHAR, Vk(VK_SPACE, ' '), false},
      {"Esc", kVk, Vk(VK_ESC), false},
      {"Ctrl+Esc", KC_CTRL | kVk, Vk(VK_ESC), false},
      {"Alt+Down", KC_ALT | kVk, Vk(VK_DOWN), false},
      {"Home", kVk, Vk(VK_HOME), false},
      {"nothing to name", KC_CTRL, 0, false},
  };
  for (const Press& c : cases) EXPECT_EQ(MayBeResumeKey(c.flags, c.keyCode), c.mayBe) << c.what;
}

TEST(KeyChoiceTest, AKeyIsNamedByItsShiftKeysAndItsLabelInTheLayout) {
  // HOOKKEY puts the key code first and the flags second, the reverse of Press above. Shift keys
  // are named in the order Ctrl, Alt, Shift, and letters are capitalised beyond ASCII too: 0x444
  // becomes 0x424, which is D0 A4 in UTF-8.
  const std::pair<HOOKKEY, const char*> cases[] = {
      {{0, 0}, "none"},
      {{Vk(VK_F1), KC_CTRL | kVk}, "Ctrl+F1"},
      {{'k', KC_ALT | KC_SHIFT | kChar}, "Alt+Shift+K"},
      {{'K', KC_ALT | KC_SHIFT | kChar}, "Alt+Shift+K"},
      {{'x', KC_CTRL | KC_ALT | kChar}, "Ctrl+Alt+X"},
      {{0x444, KC_CTRL | kChar}, "Ctrl+\xD0\xA4"},  // Cyrillic ef
      {{0xE4, KC_ALT | kChar}, "Alt+\xC3\x84"},     // a umlaut
      {{'5', KC_CTRL | kChar}, "Ctrl+5"},
      {{Vk(VK_DELETE), KC_CTRL | KC_ALT | kVk}, "Ctrl+Alt+Del"},
      {{Vk(VK_PAGEDOWN), KC_CTRL | kVk}, "Ctrl+PgDn"},
      {{Vk(VK_F12), KC_SHIFT | kVk}, "Shift+F12"},
  };
  for (const auto& [key, name] : cases) EXPECT_EQ(KeyName(key), name);
}

}  // namespace
}  // namespace brinteltest
