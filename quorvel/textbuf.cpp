// Fixed text buffers filled with UTF-8 texts that may not fit.
#include "textbuf.h"

#include <cstring>

size_t CutLength(const char* text, size_t maxBytes) {
  size_t length = strnlen(text, maxBytes + 1);
  if (length <= maxBytes) return length;
  length = maxBytes;
  // Step back over continuation bytes to the start of the character that did not fit.
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

void CopyText(char* buffer, size_t cbBuffer, const char* text) {
  size_t length = CutLength(text, cbBuffer - 1);
  std::memmove(buffer, text, length);
  buffer[length] = '\0';
}

size_t BytesOfChars(const char* text, size_t maxChars) {
  size_t bytes = 0;
  for (size_t chars = 0; text[bytes] != '\0'; ++bytes) {
    bool startsCharacter = (static_cast<unsigned char>(text[bytes]) & 0xC0) != 0x80;
    if (startsCharacter && chars++ == maxChars) break;
  }
  return bytes;
}
