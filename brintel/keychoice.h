// The resume key's rules as the dialog applies them: which presses may become a resume key, and the
// name under which the user reads a key.
#pragma once

#include <brintel.h>

#include <string>

namespace brintel {

// A fresh press (flags and mp2 of its WM_CHAR) that could serve as a key for the whole display
// without taking ordinary typing away: with Ctrl or Alt, or a function key with any shift state.
// Lone shift keys, plain and shifted characters, and the keys that move about a dialog (Tab, Enter,
// Space, Esc, the cursor keys) never are. The dialog's own mnemonics are for its caller to leave out.
bool MayBeResumeKey(USHORT flags, ULONG keyCode);

// "Ctrl+F1", "Alt+Shift+K", "Ctrl+Ф": the shift keys held, then the key's label as the keyboard
// layout gives it; "none" for no key.
std::string KeyName(const HOOKKEY& key);

}  // namespace brintel
