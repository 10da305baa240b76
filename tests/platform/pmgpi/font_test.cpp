// Fonts: face names matched to installed faces, metrics, text widths and UTF-8 handling.
#include <gtest/gtest.h>

#include <pm/pm.h>

#include <set>
#include <string>

#include "pmgpi/gpi.h"

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed query is
// reported with the font's name and the test goes on with what the structure then holds.
FONTMETRICS Metrics(const std::string& name) {
  FONTMETRICS fm{};
  EXPECT_TRUE(pm::gpi::QueryFontMetrics(name, &fm)) << name;
  return fm;
}

// Passes the length in bytes rather than relying on a terminator, so text with a NUL inside is
// measured to its end.
LONG Width(const std::string& font, const std::string& text) {
  return pm::gpi::TextWidth(font, text.data(), text.size());
}

// Either family will do, depending on what is installed. The names are compared whole, so "DejaVu
// Sans Mono" does not count as a sans face.
const std::set<std::string> kSans = {"DejaVu Sans", "Liberation Sans"};
const std::set<std::string> kMono = {"DejaVu Sans Mono", "Liberation Mono"};
const std::set<std::string> kSerif = {"DejaVu Serif", "Liberation Serif"};

// One font name and what its match must report. The height follows from the size alone: 8 points
// give 8 * 96 / 72 = 10.67, so 11, and 16 points give 21.33, so 21.
struct FaceCase {
  const char* name;
  const std::set<std::string>* families;
  bool fixed, bold, italic;
  LONG emHeight;  // points * 96 / 72, rounded
};

// Style words at the end of a name select bold and italic, and "10.helv" shows that the case of
// letters does not matter.
TEST(GpiFonts, FaceNamesMatchInstalledFacesOfTheirKind) {
  const FaceCase cases[] = {
      {"10.Helv", &kSans, false, false, false, 13},
      {"10.System", &kSans, false, false, false, 13},
      {"10.System Proportional", &kSans, false, false, false, 13},
      {"9.WarpSans", &kSans, false, false, false, 12},
      {"8.Courier", &kMono, true, false, false, 11},
      {"10.System VIO", &kMono, true, false, false, 13},
      {"12.System Monospaced", &kMono, true, false, false, 16},
      {"12.Tms Rmn", &kSerif, false, false, false, 16},
      {"16.Times New Roman Bold Italic", &kSerif, false, true, true, 21},
      {"10.Helv Bold", &kSans, false, true, false, 13},
      {"10.Courier Italic", &kMono, true, false, true, 13},
      {"10.helv", &kSans, false, false, false, 13},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    FONTMETRICS fm = Metrics(c.name);
    EXPECT_EQ(c.families->count(fm.szFamilyname), 1u) << fm.szFamilyname;
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // face name begins with the family name.
    EXPECT_EQ(std::string(fm.szFacename).rfind(fm.szFamilyname, 0), 0u) << fm.szFacename;
    EXPECT_EQ((fm.fsType & FM_TYPE_FIXED) != 0, c.fixed);
    EXPECT_EQ((fm.fsSelection & FM_SEL_BOLD) != 0, c.bold);
    EXPECT_EQ((fm.fsSelection & FM_SEL_ITALIC) != 0, c.italic);
    // The weight and the bold flag must tell the same story, in both directions: a regular face
    // may not report 700 or more.
    EXPECT_EQ(fm.usWeightClass >= 700, c.bold);
    EXPECT_EQ(fm.lEmHeight, c.emHeight);
    // The expected heights above hold at this resolution only.
    EXPECT_EQ(fm.sXDeviceRes, 96);
  }
}

// The second size is twice the first, which leaves enough room for the strict comparisons to hold
// after rounding to whole pixels.
TEST(GpiFonts, MetricsAreConsistentAndGrowWithTheSize) {
  for (const char* face : {"Helv", "Courier", "Times New Roman", "System Proportional"}) {
    SCOPED_TRACE(face);
    FONTMETRICS small = Metrics(std::string("10.") + face);
    FONTMETRICS large = Metrics(std::string("20.") + face);
    for (const FONTMETRICS& fm : {small, large}) {
      EXPECT_GT(fm.lMaxAscender, 0);
      EXPECT_GT(fm.lMaxDescender, 0);
      EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
      EXPECT_GE(fm.lMaxBaselineExt, fm.lEmHeight);
      EXPECT_GT(fm.lAveCharWidth, 0);
      EXPECT_LT(fm.lAveCharWidth, fm.lEmHeight);
      EXPECT_GE(fm.lMaxCharInc, fm.lAveCharWidth);
      EXPECT_GT(fm.lXHeight, 0);
      EXPECT_LT(fm.lXHeight, fm.lMaxAscender);
      // The underscore lies at least one pixel below the baseline and no deeper than the
      // descenders, so it stays inside the line's height.
      EXPECT_GE(fm.lUnderscorePosition, 1);
      EXPECT_LE(fm.lUnderscorePosition, fm.lMaxDescender);
    }
    EXPECT_GT(large.lMaxAscender, small.lMaxAscender);
    EXPECT_GT(large.lMaxDescender, small.lMaxDescender);
    EXPECT_GT(large.lMaxBaselineExt, small.lMaxBaselineExt);
    EXPECT_GT(large.lAveCharWidth, small.lAveCharWidth);
    // 20 * 96 / 72 = 26.67, rounded up.
    EXPECT_EQ(large.lEmHeight, 27);
  }
}

TEST(GpiFonts, MonospacedFacesGiveEveryCharacterOneWidth) {
  EXPECT_EQ(Width("8.Courier", "iiii"), Width("8.Courier", "MMMM"));
  // In a monospaced face the average width is the width of each character, so four of them must
  // match it exactly, without rounding on the way. The proportional face below shows that the same
  // strings can differ.
  EXPECT_EQ(Width("8.Courier", "iiii"), 4 * Metrics("8.Courier").lAveCharWidth);
  EXPECT_LT(Width("10.Helv", "iiii"), Width("10.Helv", "MMMM"));
}

TEST(GpiFonts, TextWidthsAddUpAndCountCharactersNotBytes) {
  const std::string font = "10.System Proportional";
  EXPECT_EQ(Width(font, ""), 0);
  EXPECT_LT(Width(font, "abc"), Width(font, "abcd"));
  // Holds only if each character advances by a whole number of pixels and the pair "bc" is not
  // kerned. Callers can then measure a text in pieces.
  EXPECT_EQ(Width(font, "ab") + Width(font, "cd"), Width(font, "abcd"));
  const std::string umlaut = "\xC3\xA4";  // U+00E4, two bytes
  EXPECT_GT(Width(font, umlaut), 0);
  EXPECT_EQ(Width(font, umlaut + umlaut + umlaut), 3 * Width(font, umlaut));
  EXPECT_EQ(Width(font, "x" + umlaut), Width(font, "x") + Width(font, umlaut));
  // The length limits what is measured: "def" is there but not counted.
  EXPECT_EQ(pm::gpi::TextWidth(font, "abcdef", 3), Width(font, "abc"));
}

TEST(GpiFonts, MalformedUtf8IsMeasuredAsReplacementsAndHarmsNothing) {
  const std::string font = "10.Helv";
  const LONG before = Width(font, "abc");
  // U+FFFD, the replacement character, in UTF-8. The widths below are counted in it.
  const LONG replacement = Width(font, "\xEF\xBF\xBD");
  EXPECT_EQ(Width(font, "\xFF"), replacement);
  EXPECT_EQ(Width(font, "a\xC3"), Width(font, "a") + replacement);    // cut short
  EXPECT_EQ(Width(font, "\xC0\xAF"), 2 * replacement);                // overlong: two stray bytes
  EXPECT_EQ(Width(font, "\xED\xA0\x80"), 3 * replacement);            // a surrogate: three stray bytes
  EXPECT_EQ(Width(font, std::string("a\0b", 3)), Width(font, "ab"));  // NUL is not drawn
  // Measured once more because a cairo object that has run into an error keeps it, which would
  // show in the widths of later, valid text.
  EXPECT_EQ(Width(font, "abc"), before);
}

TEST(GpiFonts, SanitizedUtf8KeepsValidTextAsItIs) {
  // Holds sequences of two, three and four bytes beside plain ASCII, so each length of UTF-8 is
  // covered.
  const std::string valid = "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80";
  EXPECT_EQ(pm::gpi::SanitizeUtf8(valid), valid);
  EXPECT_EQ(pm::gpi::SanitizeUtf8("a\x80z"), "a\xEF\xBF\xBDz");
  // The start of a valid sequence that breaks off becomes one replacement, although it is two
  // bytes long. Bytes that cannot form a sequence get one each, as the widths of the overlong form
  // and the surrogate show above.
  EXPECT_EQ(pm::gpi::SanitizeUtf8("\xE2\x82"), "\xEF\xBF\xBD");
  EXPECT_EQ(pm::gpi::SanitizeUtf8(std::string("a\0b", 3)), "ab");
}

TEST(GpiFonts, NamesOfAnotherFormAreRefusedAndUnknownFacesFallBack) {
  FONTMETRICS fm{};
  // A name needs a size, a dot and a face. These lack one of them, have a size of zero or one far
  // too large, put text before the size, or have only a blank for a face.
  for (const char* bad : {"Helv", "10Helv", ".Helv", "10.", "0.Helv", "99999.Helv", "x10.Helv", "10. "}) {
    EXPECT_FALSE(pm::gpi::QueryFontMetrics(bad, &fm)) << bad;
    EXPECT_EQ(pm::gpi::TextWidth(bad, "abc", 3), 0) << bad;
  }
  // Only the face falls back. The size asked for stays: 10 * 96 / 72 = 13.33, so 13.
  FONTMETRICS unknown = Metrics("10.No Such Face Anywhere");
  EXPECT_GT(unknown.lMaxBaselineExt, 0);
  EXPECT_EQ(unknown.lEmHeight, 13);
}

TEST(GpiFonts, TheDefaultFontIsTheSystemProportionalFace) {
  EXPECT_STREQ(pm::gpi::DefaultFont(), "10.System Proportional");
  // An empty name stands for the default font and is not refused as malformed.
  FONTMETRICS byDefault = Metrics("");
  FONTMETRICS named = Metrics("10.System Proportional");
  EXPECT_STREQ(byDefault.szFacename, named.szFacename);
  EXPECT_EQ(byDefault.lMaxBaselineExt, named.lMaxBaselineExt);
  EXPECT_EQ(kSans.count(byDefault.szFamilyname), 1u);
}

}  // namespace
