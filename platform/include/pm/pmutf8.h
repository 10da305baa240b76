// UTF-8 for programs on the platform: window texts are UTF-8 and text limits count characters, so a
// program that fills fixed buffers needs to know where a cut may fall and how many bytes characters
// take. Bytes that are not well-formed UTF-8 count as the platform reads them everywhere: each longest
// run that could still have begun a character is one character, drawn as U+FFFD.
#pragma once

#include <pm/pmdef.h>

// The bytes of a buffer that holds cch characters and the terminating zero.
#define PMUTF8_CB(cch) ((cch)*4 + 1)

// The bytes of the longest start of text (cbText bytes) that fits in cbMax bytes without splitting
// a character.
ULONG PmUtf8Prefix(PCSZ text, ULONG cbText, ULONG cbMax);
// The bytes taken by the first cch characters of text (cbText bytes; all of them when it has fewer).
ULONG PmUtf8Offset(PCSZ text, ULONG cbText, ULONG cch);
// Writes the 1 to 4 bytes of a code point (U+FFFD for a surrogate or a value beyond U+10FFFF) to out
// and answers how many.
ULONG PmUtf8Encode(ULONG codePoint, PCHAR out);
