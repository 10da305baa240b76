// What both drivers agree on for keys: the character and scan code that go with a virtual key.
#pragma once

#include <pm/pmwin.h>

namespace pm::display {

// The character a virtual key also produces (0 for none): Enter gives a carriage return,
// Tab a tab, Backspace 8, Esc 27, Space a space.
ULONG CharacterOfVirtualKey(ULONG virtualKey);

// The scan code of a virtual key on a PC keyboard as PM numbers it (0 when unknown).
ULONG ScanCodeOfVirtualKey(ULONG virtualKey);

}  // namespace pm::display
