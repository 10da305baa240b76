// Fixed text buffers filled with UTF-8 texts that may not fit.
#include "textbuf.h"

#include <cstring>

void CopyText(char* buffer, size_t cbBuffer, const char* text) {
  const ULONG cbMax = static_cast<ULONG>(cbBuffer - 1);
  ULONG length = PmUtf8Prefix(text, static_cast<ULONG>(strnlen(text, cbMax + 1)), cbMax);
  std::memmove(buffer, text, length);
  buffer[length] = '\0';
}

size_t BytesOfChars(const char* text, size_t maxChars) {
  return PmUtf8Offset(text, static_cast<ULONG>(strlen(text)), static_cast<ULONG>(maxChars));
}
