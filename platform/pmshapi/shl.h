// Shell services' internal interface: what the window layer tells the switch list, and profile reports.
#pragma once

#include <pm/pmdef.h>

#include <cstddef>

namespace pm::shl {

// A profile that cannot be read or written is reported once per profile and process: on stderr, and
// through this reporter when one is set (the window layer shows it to the user). nullptr removes it.
using ProfileProblemReporter = void (*)(const char* text);
void SetProfileProblemReporter(ProfileProblemReporter reporter);

// The window layer calls these so that switch entries follow their windows: a destroyed window's
// entries go, and a changed window text becomes the title of the window's entries.
void WindowDestroyed(HWND hwnd);
void WindowTextChanged(HWND hwnd, const char* text);

// The length of the longest prefix of `text` (`length` bytes of UTF-8) that fits in `limit` bytes
// without splitting a character.
inline size_t Utf8Prefix(const char* text, size_t length, size_t limit) {
  if (length <= limit) return length;
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace pm::shl
