// Which presses may become a resume key, and how a key is named to the user.
#include "keychoice.h"

#include <pm/pmutf8.h>

namespace brintel {
namespace {

struct NamedKey {
  USHORT vk;
  const char* name;
};

// The keys named by their keycaps; every other key is named by the character it types.
constexpr NamedKey kNamedKeys[] = {
    {VK_BREAK, "Break"},     {VK_BACKSPACE, "Backspace"},
    {VK_TAB, "Tab"},         {VK_BACKTAB, "Tab"},
    {VK_NEWLINE, "Enter"},   {VK_PAUSE, "Pause"},
    {VK_ESC, "Esc"},         {VK_SPACE, "Space"},
    {VK_PAGEUP, "PgUp"},     {VK_PAGEDOWN, "PgDn"},
    {VK_END, "End"},         {VK_HOME, "Home"},
    {VK_LEFT, "Left"},       {VK_UP, "Up"},
    {VK_RIGHT, "Right"},     {VK_DOWN, "Down"},
    {VK_PRINTSCRN, "PrtSc"}, {VK_INSERT, "Ins"},
    {VK_DELETE, "Del"},      {VK_ENTER, "Enter"},
    {VK_SYSRQ, "SysRq"},     {VK_F1, "F1"},
    {VK_F2, "F2"},           {VK_F3, "F3"},
    {VK_F4, "F4"},           {VK_F5, "F5"},
    {VK_F6, "F6"},           {VK_F7, "F7"},
    {VK_F8, "F8"},           {VK_F9, "F9"},
    {VK_F10, "F10"},         {VK_F11, "F11"},
    {VK_F12, "F12"},
};

// A null result means the key has no keycap name: MayBeResumeKey then needs a character, and
// KeyName falls back to it.
const char* NameOfVirtualKey(USHORT vk) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.vk == vk) return key.name;
  }
  return nullptr;
}

bool IsShiftKey(USHORT vk) {
  return vk == VK_SHIFT || vk == VK_CTRL || vk == VK_ALT || vk == VK_ALTGRAF || vk == VK_CAPSLOCK ||
         vk == VK_NUMLOCK || vk == VK_SCRLLOCK;
}

// The keys a dialog is worked with.
bool MovesAbout(USHORT vk) {
  switch (vk) {
    case VK_TAB:
    case VK_BACKTAB:
    case VK_NEWLINE:
    case VK_ENTER:
    case VK_SPACE:
    case VK_ESC:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: return true;
    default: return false;
  }
}

// Keycaps show letters in capitals; the scripts a layout commonly types are covered.
ULONG Capital(ULONG c) {
  // In these ranges a capital lies 0x20 below its small letter: 0x444 (ф) gives 0x424 (Ф). The
  // division sign 0xF7 and the final sigma 0x3C2 are left out because the code 0x20 below them is
  // not their capital.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
      (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F)) {
    return c - 0x20;
  }
  // This Cyrillic row lies 0x50 above its capitals: 0x451 (ё) gives 0x401 (Ё).
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

}  // namespace

bool MayBeResumeKey(USHORT flags, ULONG keyCode) {
  const USHORT vk = static_cast<USHORT>(keyCode >> 16);
  const USHORT character = static_cast<USHORT>(keyCode & 0xFFFF);
  // Comes before the tests that accept, so Ctrl+Tab or Alt+Esc is refused despite its Ctrl or Alt.
  if (keyCode == 0 || IsShiftKey(vk) || MovesAbout(vk)) return false;
  if (vk >= VK_F1 && vk <= VK_F12) return true;
  // Shift alone does not count here. A key with neither character nor keycap name is refused, as
  // KeyName could show it only as "?".
  return (flags & (KC_CTRL | KC_ALT)) != 0 && (character != 0 || NameOfVirtualKey(vk));
}

std::string KeyName(const HOOKKEY& key) {
  if (key.keyCode == 0 && key.keyFlags == 0) return "none";
  std::string name;
  if (key.keyFlags & KC_CTRL) name += "Ctrl+";
  if (key.keyFlags & KC_ALT) name += "Alt+";
  if (key.keyFlags & KC_SHIFT) name += "Shift+";
  const USHORT vk = static_cast<USHORT>(key.keyCode >> 16);
  const USHORT character = static_cast<USHORT>(key.keyCode & 0xFFFF);
  // The keycap goes before the character, so that Space reads "Space" and not as a blank.
  if (const char* keycap = NameOfVirtualKey(vk)) return name + keycap;
  if (character == 0) return name + "?";
  char bytes[4];
  // The encoder's result is the byte count; bytes gets no terminating NUL from this code, so
  // append must be given the length.
  name.append(bytes, PmUtf8Encode(Capital(character), bytes));
  return name;
}

}  // namespace brintel
