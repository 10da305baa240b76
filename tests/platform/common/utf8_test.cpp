// UTF-8 as the platform reads it: one table of byte sequences and the characters they read as, the
// encoder, cuts on character boundaries, and the small API that programs call.
#include <pm/pmutf8.h>

#include <gtest/gtest.h>

#include <string>

#include "common/utf8.h"

namespace {

using pm::utf8::kReplacement;

struct Reading {
  std::string bytes;
  std::u32string chars;
};

constexpr char32_t R = kReplacement;

// Malformed bytes read as one replacement for each longest start of a character they hold.
const Reading kReadings[] = {
    {"", U""},
    {std::string("a\0b", 3), {U'a', 0, U'b'}},
    {"\x7F", U"\x7F"},
    {"\xC2\x80", U"\u0080"},
    {"\xC3\xA9", U"\u00E9"},
    {"\xDF\xBF", U"\u07FF"},
    {"\xE0\xA0\x80", U"\u0800"},
    {"\xE2\x82\xAC", U"\u20AC"},
    {"\xED\x9F\xBF", U"\uD7FF"},
    {"\xEE\x80\x80", U"\uE000"},
    {"\xEF\xBF\xBF", U"\uFFFF"},
    {"\xF0\x90\x80\x80", U"\U00010000"},
    {"\xF0\x9F\x98\x80", U"\U0001F600"},
    {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
    // Over-long forms.
    {"\xC0\x80", {R, R}},
    {"\xC1\xBF", {R, R}},
    {"\xE0\x80\x80", {R, R, R}},
    {"\xE0\x9F\xBF", {R, R, R}},
    {"\xF0\x8F\xBF\xBF", {R, R, R, R}},
    // Surrogates and values beyond U+10FFFF.
    {"\xED\xA0\x80", {R, R, R}},
    {"\xED\xBF\xBF", {R, R, R}},
    {"\xF4\x90\x80\x80", {R, R, R, R}},
    {"\xF5\x80\x80\x80", {R, R, R, R}},
    {"\xFE\xFF", {R, R}},
    // Stray continuation bytes.
    {"\x80", {R}},
    {"a\x80z", {U'a', R, U'z'}},
    {"\xC3\xA9\xA9", {U'\u00E9', R}},
    // Sequences cut short: one replacement each, and what follows reads on its own.
    {"\xC3", {R}},
    {"\xE2\x82", {R}},
    {"\xF0\x9F\x98", {R}},
    {"\xE2\x82z", {R, U'z'}},
    {"\xF0\x9F\xC3\xA9", {R, U'\u00E9'}},
};

TEST(Utf8, EveryByteSequenceReadsAsTheTableSays) {
  for (const Reading& r : kReadings) {
    SCOPED_TRACE(testing::PrintToString(r.bytes));
    EXPECT_EQ(pm::utf8::Decode(r.bytes), r.chars);
    EXPECT_EQ(pm::utf8::Count(r.bytes), r.chars.size());
    EXPECT_EQ(pm::utf8::Repaired(r.bytes), pm::utf8::Encode(r.chars));
    if (r.chars.find(R) == std::u32string::npos) {
      EXPECT_EQ(pm::utf8::Encode(r.chars), r.bytes);
    }
  }
}

TEST(Utf8, CodePointsThatAreNoCharactersAreWrittenAsReplacements) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(pm::utf8::Encode(U"\xD800"), replacement);
  EXPECT_EQ(pm::utf8::Encode(U"\xDFFF"), replacement);
  EXPECT_EQ(pm::utf8::Encode(std::u32string(1, char32_t{0x110000})), replacement);
}

TEST(Utf8, PositionsCountCharacters) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // 1, 2, 3 and 4 bytes
  const size_t offsets[] = {0, 1, 3, 6, 10, 10};
  for (size_t chars = 0; chars < std::size(offsets); ++chars) {
    EXPECT_EQ(pm::utf8::OffsetOf(text, chars), offsets[chars]) << chars;
  }
  EXPECT_EQ(pm::utf8::OffsetOf("\x80\x80\xC3", 2), 2u);  // each stray byte is a character
}

TEST(Utf8, PrefixEndsWhereACharacterEnds) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
  for (size_t max = 0; max < std::size(expected); ++max) {
    EXPECT_EQ(pm::utf8::Prefix(text, max), expected[max]) << max;
  }
  EXPECT_EQ(pm::utf8::Prefix("\x80\x80\x80", 2), 2u);
  EXPECT_EQ(pm::utf8::Prefix("a\xE2\x82", 2), 1u);  // the cut-short sequence goes whole
}

// Whatever the bytes, the kept part reads as the same characters as it did in the whole text.
TEST(Utf8, CuttingNeverChangesHowTheKeptPartReads) {
  const unsigned char bytes[] = {'a', 0x80, 0xBF, 0xC3, 0xA9, 0xE0, 0xA0, 0xED, 0xF0, 0x90, 0xF4, 0xFF};
  for (unsigned char b0 : bytes) {
    for (unsigned char b1 : bytes) {
      for (unsigned char b2 : bytes) {
        for (unsigned char b3 : bytes) {
          const std::string text{char(b0), char(b1), char(b2), char(b3)};
          const std::u32string whole = pm::utf8::Decode(text);
          for (size_t max = 0; max <= text.size(); ++max) {
            const size_t kept = pm::utf8::Prefix(text, max);
            ASSERT_LE(kept, max);
            const std::u32string part = pm::utf8::Decode(std::string_view(text).substr(0, kept));
            ASSERT_EQ(part, whole.substr(0, part.size())) << testing::PrintToString(text) << " " << max;
            ASSERT_EQ(pm::utf8::OffsetOf(text, part.size()), kept);
          }
        }
      }
    }
  }
}

TEST(Utf8, CopyFitsTheBufferAndTerminates) {
  char buffer[5] = {'?', '?', '?', '?', '?'};
  EXPECT_EQ(pm::utf8::CopyPrefix("a\xE2\x82\xAC", buffer, 0), 0u);
  EXPECT_EQ(buffer[0], '?');
  EXPECT_EQ(pm::utf8::CopyPrefix("a\xE2\x82\xAC", nullptr, 5), 0u);
  EXPECT_EQ(pm::utf8::CopyPrefix("a\xE2\x82\xAC", buffer, 4), 1u);
  EXPECT_STREQ(buffer, "a");
  EXPECT_EQ(pm::utf8::CopyPrefix("a\xE2\x82\xAC", buffer, 5), 4u);
  EXPECT_STREQ(buffer, "a\xE2\x82\xAC");
  EXPECT_EQ(pm::utf8::CopyPrefix("abc", buffer, 1), 0u);
  EXPECT_STREQ(buffer, "");
}

TEST(Utf8, ProgramsCutAndCountThroughTheSameRules) {
  const char text[] = "a\xC3\xA9\xE2\x82\xAC";
  EXPECT_EQ(PmUtf8Prefix(text, 6, 5), 3u);
  EXPECT_EQ(PmUtf8Prefix(text, 3, 5), 3u);
  EXPECT_EQ(PmUtf8Prefix(nullptr, 0, 5), 0u);
  EXPECT_EQ(PmUtf8Offset(text, 6, 2), 3u);
  EXPECT_EQ(PmUtf8Offset(text, 6, 255), 6u);
  EXPECT_EQ(PmUtf8Offset("\xE0\x80\x80", 3, 1), 1u);  // an over-long form is no character
  char out[4] = {};
  EXPECT_EQ(PmUtf8Encode(0x1F600, out), 4u);
  EXPECT_EQ(std::string(out, 4), "\xF0\x9F\x98\x80");
  EXPECT_EQ(PmUtf8Encode(0xD800, out), 3u);
  EXPECT_EQ(std::string(out, 3), "\xEF\xBF\xBD");
  EXPECT_EQ(PMUTF8_CB(255), 1021);
}

}  // namespace
