// UTF-8 text as the whole platform reads it, and the small part of it that programs may call.
#include "common/utf8.h"

#include <pm/pmutf8.h>

#include <cstring>

namespace pm::utf8 {
namespace {

// How a lead byte continues: the number of continuation bytes and the range the first of them must
// lie in, which is where over-long forms, surrogates and values beyond U+10FFFF are refused.
struct Lead {
  size_t extra;
  unsigned char low, high;
};

// DecodeFirst takes an extra of 0 as malformed. ASCII bytes are answered before the lookup, so 0
// cannot be confused with a one-byte character.
constexpr Lead kInvalidLead{0, 0, 0};

// ED lies inside E1 to EF, so its test has to come first; otherwise ED A0 80, the surrogate
// U+D800, would pass. Bytes 80 to C1 and F5 to FF match no test and come out invalid.
Lead LeadOf(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF};
  if (byte == 0xE0) return {2, 0xA0, 0xBF};
  if (byte == 0xED) return {2, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {2, 0x80, 0xBF};
  if (byte == 0xF0) return {3, 0x90, 0xBF};
  if (byte == 0xF4) return {3, 0x80, 0x8F};
  if (byte >= 0xF1 && byte <= 0xF3) return {3, 0x80, 0xBF};
  return kInvalidLead;
}

}  // namespace

Char DecodeFirst(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  const Lead rule = LeadOf(lead);
  if (rule.extra == 0) return {kReplacement, 1};
  // Keeps the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for one, two or three
  // continuation bytes. E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
  char32_t code = lead & (0x3F >> rule.extra);
  for (size_t k = 1; k <= rule.extra; ++k) {
    if (k >= text.size()) return {kReplacement, k};
    const auto next = static_cast<unsigned char>(text[k]);
    const unsigned char low = k == 1 ? rule.low : 0x80, high = k == 1 ? rule.high : 0xBF;
    // The refused byte is not counted, so it is read again as a possible lead: E2 82 41 answers
    // length 2, and the next read finds 41.
    if (next < low || next > high) return {kReplacement, k};
    code = (code << 6) | (next & 0x3F);
  }
  return {code, rule.extra + 1};
}

std::u32string Decode(std::string_view text) {
  std::u32string out;
  // A character takes at least one byte, so the byte count is enough room.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    Char c = DecodeFirst(text.substr(i));
    out.push_back(c.code);
    i += c.length;
  }
  return out;
}

void Append(std::string* out, char32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacement;
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string Encode(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) Append(&out, c);
  return out;
}

std::string Repaired(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    Char c = DecodeFirst(text.substr(i));
    // A well-formed U+FFFD in the text also lands here, harmlessly: the bytes appended are the
    // ones it already had.
    if (c.code == kReplacement) {
      Append(&out, kReplacement);
    } else {
      out.append(text.substr(i, c.length));
    }
    i += c.length;
  }
  return out;
}

size_t Count(std::string_view text) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++chars) i += DecodeFirst(text.substr(i)).length;
  return chars;
}

size_t OffsetOf(std::string_view text, size_t chars) {
  size_t i = 0;
  for (; i < text.size() && chars > 0; --chars) i += DecodeFirst(text.substr(i)).length;
  return i;
}

// Past the first test the text is longer than maxBytes, so the loop returns before i can reach the
// end and DecodeFirst is not handed an empty view. For 61 C3 A9 and a limit of 2, the second step
// would reach 3, so the answer is 1.
size_t Prefix(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  size_t i = 0;
  for (;;) {
    size_t next = i + DecodeFirst(text.substr(i)).length;
    if (next > maxBytes) return i;
    i = next;
  }
}

size_t CopyPrefix(std::string_view text, char* out, size_t capacity) {
  if (!out || capacity == 0) return 0;
  // One byte of the capacity is kept for the terminator.
  size_t n = Prefix(text, capacity - 1);
  if (n > 0) std::memmove(out, text.data(), n);  // an empty view may have no data at all
  out[n] = '\0';
  return n;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of multi-byte characters have the top bit set and so fall outside A to Z.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace pm::utf8

ULONG PmUtf8Prefix(PCSZ text, ULONG cbText, ULONG cbMax) {
  if (!text) return 0;
  return static_cast<ULONG>(pm::utf8::Prefix(std::string_view(text, cbText), cbMax));
}

ULONG PmUtf8Offset(PCSZ text, ULONG cbText, ULONG cch) {
  if (!text) return 0;
  return static_cast<ULONG>(pm::utf8::OffsetOf(std::string_view(text, cbText), cch));
}

// Writes one to four bytes and no terminator, so the caller needs room for four and must use the
// count.
ULONG PmUtf8Encode(ULONG codePoint, PCHAR out) {
  if (!out) return 0;
  std::string bytes;
  pm::utf8::Append(&bytes, static_cast<char32_t>(codePoint));
  std::memcpy(out, bytes.data(), bytes.size());
  return static_cast<ULONG>(bytes.size());
}
