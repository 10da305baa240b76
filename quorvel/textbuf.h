// Fixed text buffers: copies cut on a character boundary, and buffer sizes counted in characters.
#pragma once

#include <pm/pm.h>
#include <pm/pmutf8.h>

#include <cstddef>

// Texts are UTF-8 and limits count characters, so a buffer for n characters takes up to four bytes
// per character and a terminator.
inline ULONG ExpressionBufferBytes(LONG maxChars) {
  return PMUTF8_CB(ULONG(maxChars > 0 ? maxChars : 0));
}

// The bytes of clipboard text read for an expression of maxChars characters: its bytes, as many again
// for the line breaks that become single spaces, and some more for blank lines before it.
inline ULONG ClipboardBufferBytes(LONG maxChars) {
  return 2 * ExpressionBufferBytes(maxChars) + 4096;
}

// Copies `text` into a buffer of cbBuffer bytes (at least 1), cut on a character boundary, terminated.
void CopyText(char* buffer, size_t cbBuffer, const char* text);

// The number of bytes taken by the first `maxChars` characters of `text` (all of it when shorter).
size_t BytesOfChars(const char* text, size_t maxChars);
