// Characters and scan codes that go with virtual keys, shared by the drivers.
#include "display/keymap.h"

namespace pm::display {

// Two stateless lookups turn a virtual key into its character and its scan code, each giving 0 for
// a key it does not list. Shift state plays no part, so callers must apply it themselves.
ULONG CharacterOfVirtualKey(ULONG virtualKey) {
  switch (virtualKey) {
    case VK_NEWLINE:
    case VK_ENTER: return '\r';
    case VK_TAB: return '\t';
    case VK_BACKSPACE: return 8;
    case VK_ESC: return 27;
    case VK_SPACE: return ' ';
    default: return 0;
  }
}

ULONG ScanCodeOfVirtualKey(ULONG virtualKey) {
  struct Entry {
    ULONG vk, scan;
  };
  // The search takes the first match and needs no sorting, but each key should appear once.
  // Different keys may share a code, as VK_TAB and VK_BACKTAB do, while VK_NEWLINE and VK_ENTER
  // differ here although both give a carriage return.
  static const Entry table[] = {
      {VK_ESC, 0x01},     {VK_BACKSPACE, 0x0E}, {VK_TAB, 0x0F},      {VK_BACKTAB, 0x0F}, {VK_NEWLINE, 0x1C},
      {VK_CTRL, 0x1D},    {VK_SHIFT, 0x2A},     {VK_ALT, 0x38},      {VK_SPACE, 0x39},   {VK_CAPSLOCK, 0x3A},
      {VK_F1, 0x3B},      {VK_F2, 0x3C},        {VK_F3, 0x3D},       {VK_F4, 0x3E},      {VK_F5, 0x3F},
      {VK_F6, 0x40},      {VK_F7, 0x41},        {VK_F8, 0x42},       {VK_F9, 0x43},      {VK_F10, 0x44},
      {VK_NUMLOCK, 0x45}, {VK_SCRLLOCK, 0x46},  {VK_F11, 0x57},      {VK_F12, 0x58},     {VK_ENTER, 0x5A},
      {VK_HOME, 0x60},    {VK_UP, 0x61},        {VK_PAGEUP, 0x62},   {VK_LEFT, 0x63},    {VK_RIGHT, 0x64},
      {VK_END, 0x65},     {VK_DOWN, 0x66},      {VK_PAGEDOWN, 0x67}, {VK_INSERT, 0x68},  {VK_DELETE, 0x69},
  };
  for (const Entry& e : table) {
    if (e.vk == virtualKey) return e.scan;
  }
  return 0;
}

}  // namespace pm::display
