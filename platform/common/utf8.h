// UTF-8 text as the whole platform reads it: one decoder with one rule for malformed bytes, the
// encoder, character counts and positions, and cuts that never split a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pm::utf8 {

inline constexpr char32_t kReplacement = U'\uFFFD';

// A character read from the start of a text: its code point and the bytes it took.
struct Char {
  char32_t code;
  size_t length;
};

// Reads the character at the start of `text` (not empty). Bytes that are not well-formed UTF-8 (a
// stray continuation byte, an over-long form, a surrogate, a value beyond U+10FFFF, a sequence cut
// short) read as kReplacement over their longest start that could still have become a character, at
// least one byte, so that reading resumes at the first byte that may begin one.
Char DecodeFirst(std::string_view text);

std::u32string Decode(std::string_view text);
// Values that are no characters (surrogates, beyond U+10FFFF) are written as kReplacement.
void Append(std::string* out, char32_t code);
std::string Encode(std::u32string_view text);
// The text with every malformed sequence replaced by kReplacement's bytes.
std::string Repaired(std::string_view text);

// Counts and positions in characters, as Decode reads them.
size_t Count(std::string_view text);
// The bytes taken by the first `chars` characters (the whole text when it has fewer).
size_t OffsetOf(std::string_view text, size_t chars);

// The bytes of the longest start of `text` that fits in `maxBytes` without splitting a character.
size_t Prefix(std::string_view text, size_t maxBytes);
// Copies that start for a buffer of `capacity` bytes, terminated; answers the bytes copied before the
// terminator (0, and nothing written, without a buffer).
size_t CopyPrefix(std::string_view text, char* out, size_t capacity);

// The text with A to Z made lower case, for comparisons that ignore the case of names and words;
// every other byte stays as it is.
std::string LowerAscii(std::string_view text);

}  // namespace pm::utf8
