// Text in presentation spaces: strings at a point, text boxes, metrics, and text in a rectangle.
#include <gtest/gtest.h>

#include <pm/pm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pmgpi/gpi.h"

namespace {

// Pixels read back as 0xRRGGBB: the tests below find CLR_RED as 0xFF0000 and look for blue in the
// low byte.
constexpr COLOR kWhite = 0xFFFFFF;
constexpr COLOR kBlack = 0x000000;

// Each test draws through hps_ on one white 160 by 60 image and judges the result by reading
// pixels back. Row 0 is the bottom row, so a descender lies at smaller y than the baseline.
// Expected sizes come from Width and fm_, which look the font up by name and not through the space
// being tested.
class GpiText : public ::testing::Test {
 protected:
  static constexpr LONG kWidth = 160, kHeight = 60;
  const std::string kFont = "10.Helv";

  // A fatal failure in here, including one inside Clear, makes gtest skip the test body, so a test
  // can count on a white image and a filled fm_. TearDown still runs after such a failure.
  void SetUp() override {
    image_ = pm::gpi::CreateImage(kWidth, kHeight);
    ASSERT_NE(image_, nullptr);
    hps_ = MakePS({{0, 0, kWidth, kHeight}}, kFont);
    ASSERT_NE(hps_, NULLHANDLE);
    Clear();
    ASSERT_TRUE(pm::gpi::QueryFontMetrics(kFont, &fm_));
  }
  // The spaces go first because they draw on image_, which must outlive them.
  void TearDown() override {
    for (HPS hps : spaces_) pm::gpi::DestroyPS(hps);
    pm::gpi::DestroyImage(image_);
  }

  // Every space made here draws on the same image_, so Ink and Snapshot see the output of
  // whichever space was used. A space that was created is put in spaces_ for TearDown to destroy;
  // a test must not destroy it itself.
  HPS MakePS(std::vector<RECTL> clip, const std::string& font) {
    pm::gpi::PsTarget target;
    target.image = image_;
    target.clip = std::move(clip);
    target.font = font;
    HPS hps = pm::gpi::CreatePS(target);
    if (hps) spaces_.push_back(hps);
    return hps;
  }

  // Painting goes through hps_, whose clip covers the whole image, so marks left by other spaces
  // are wiped too. Colours set on hps_ stay as they are.
  void Clear() {
    RECTL all{0, 0, kWidth, kHeight};
    ASSERT_TRUE(pm::gpi::FillRect(hps_, all, CLR_WHITE));
  }

  COLOR Pixel(LONG x, LONG y) const { return pm::gpi::ImagePixel(image_, x, y); }

  // The smallest rectangle (exclusive right and top) holding every pixel that is not white.
  RECTL Ink() const {
    // The search starts inside out. When no pixel differs from white the result is {160, 60, 0,
    // 0}, so the tests take xRight == 0 to mean that nothing was drawn. A single pixel at (10, 20)
    // gives {10, 20, 11, 21}.
    RECTL ink{kWidth, kHeight, 0, 0};
    for (LONG y = 0; y < kHeight; ++y) {
      for (LONG x = 0; x < kWidth; ++x) {
        if (Pixel(x, y) != kWhite) {
          ink = {std::min(ink.xLeft, x), std::min(ink.yBottom, y), std::max(ink.xRight, x + 1),
                 std::max(ink.yTop, y + 1)};
        }
      }
    }
    return ink;
  }

  // Pixels are stored row by row from the bottom, so (x, y) is at index y * kWidth + x; (10, 20)
  // is at 20 * 160 + 10 = 3210.
  std::vector<COLOR> Snapshot() const {
    std::vector<COLOR> pixels;
    for (LONG y = 0; y < kHeight; ++y) {
      for (LONG x = 0; x < kWidth; ++x) pixels.push_back(Pixel(x, y));
    }
    return pixels;
  }

  // Measures in kFont whatever font hps_ has at the moment, so it matches drawn text only while
  // the space keeps the font it was made with.
  LONG Width(const std::string& text) const { return pm::gpi::TextWidth(kFont, text.data(), text.size()); }

  // The rectangle is taken by value because DrawText writes to it when asked for the extent. The
  // caller's rectangle stays usable for the next call, and the changed copy is handed out through
  // `out`. The return value is the number of characters consumed, which may differ from the number
  // shown.
  LONG Draw(const std::string& text, RECTL rect, ULONG flags, RECTL* out = nullptr) {
    LONG consumed = pm::gpi::DrawText(hps_, text.c_str(), static_cast<LONG>(text.size()), &rect, CLR_BLACK,
                                      CLR_WHITE, flags);
    if (out) *out = rect;
    return consumed;
  }

  cairo_surface_t* image_ = nullptr;
  HPS hps_ = NULLHANDLE;
  // Spaces to destroy in TearDown, hps_ among them.
  std::vector<HPS> spaces_;
  FONTMETRICS fm_{};
};

// "H" reaches high above the baseline and "g" goes below it, so the two letters together show that
// y = 20 is the baseline and not the bottom of the text box.
TEST_F(GpiText, CharStringAtDrawsOnTheBaselineWithinItsTextBox) {
  POINTL at{10, 20};
  ASSERT_EQ(GpiCharStringAt(hps_, &at, 2, "Hg"), GPI_OK);
  const LONG width = Width("Hg");
  RECTL ink = Ink();
  EXPECT_GE(ink.xLeft, 10);
  EXPECT_LE(ink.xRight, 10 + width);
  EXPECT_GE(ink.yBottom, 20 - fm_.lMaxDescender);
  EXPECT_LE(ink.yTop, 20 + fm_.lMaxAscender);
  EXPECT_LT(ink.yBottom, 20);  // the g's descender goes below the baseline
  EXPECT_GT(ink.yTop, 20 + fm_.lMaxAscender / 2);
  // Black on white gives greys with three equal bytes, so comparing whole colour values compares
  // brightness.
  COLOR darkest = kWhite;
  for (LONG y = ink.yBottom; y < ink.yTop; ++y) {
    for (LONG x = ink.xLeft; x < ink.xRight; ++x) darkest = std::min(darkest, Pixel(x, y));
  }
  EXPECT_LT(darkest, 0x808080u);  // some pixel is more than half covered

  POINTL position{};
  ASSERT_TRUE(GpiQueryCurrentPosition(hps_, &position));
  // Drawing leaves the current position at the end of the text, on the baseline. GpiCharString
  // then starts from there, so the second string moves the position on by the width of "H".
  EXPECT_EQ(position.x, 10 + width);
  EXPECT_EQ(position.y, 20);
  ASSERT_EQ(GpiCharString(hps_, 1, "H"), GPI_OK);
  ASSERT_TRUE(GpiQueryCurrentPosition(hps_, &position));
  EXPECT_EQ(position.x, 10 + width + Width("H"));
}

// Dots ink only a few pixels near the baseline. The upper corner of the text box therefore shows
// the background alone, and tells whether the box was filled.
TEST_F(GpiText, BackMixOverpaintFillsTheTextBoxWithTheBackColour) {
  ASSERT_TRUE(GpiSetBackColor(hps_, CLR_RED));
  ASSERT_TRUE(GpiSetColor(hps_, CLR_BLUE));
  EXPECT_EQ(GpiQueryBackMix(hps_), BM_DEFAULT);
  POINTL at{10, 20};
  GpiCharStringAt(hps_, &at, 2, "..");  // default: the background is left alone
  EXPECT_EQ(Pixel(10, 20 + fm_.lMaxAscender - 1), kWhite);

  ASSERT_TRUE(GpiSetBackMix(hps_, BM_OVERPAINT));
  GpiCharStringAt(hps_, &at, 2, "..");
  const LONG width = Width("..");
  // Two opposite corners inside the box must be red, and the three probes after them lie one pixel
  // outside it, to the right, above and below. Right and top edges are exclusive, as in the
  // rectangles.
  EXPECT_EQ(Pixel(10, 20 + fm_.lMaxAscender - 1), 0xFF0000u);
  EXPECT_EQ(Pixel(10 + width - 1, 20 - fm_.lMaxDescender), 0xFF0000u);
  EXPECT_EQ(Pixel(10 + width, 20), kWhite);
  EXPECT_EQ(Pixel(10, 20 + fm_.lMaxAscender), kWhite);
  EXPECT_EQ(Pixel(10, 20 - fm_.lMaxDescender - 1), kWhite);
  // The red fill reaches the whole box, so the ink has exactly the size of the box: the text's
  // width by ascender plus descender.
  RECTL ink = Ink();
  EXPECT_EQ(ink.xRight - ink.xLeft, width);
  EXPECT_EQ(ink.yTop - ink.yBottom, fm_.lMaxBaselineExt);
}

TEST_F(GpiText, TextIsCutAtTheClip) {
  // This second space draws on the same image as hps_, but its clip ends at x = 14, far short of
  // the width of twelve letters.
  HPS clipped = MakePS({{0, 0, 14, kHeight}}, kFont);
  POINTL at{2, 20};
  GpiCharStringAt(clipped, &at, 12, "MMMMMMMMMMMM");
  RECTL ink = Ink();
  EXPECT_LE(ink.xRight, 14);
  // Without this lower bound the test would also pass if the text were dropped altogether, since
  // Ink then gives xRight 0.
  EXPECT_GE(ink.xRight, 12);  // it did draw up to the edge
}

TEST_F(GpiText, TextBoxHasFivePointsAroundTheBaselineAndGrowsWithTheText) {
  POINTL box[TXTBOX_COUNT];
  ASSERT_TRUE(GpiQueryTextBox(hps_, 5, "Hello", TXTBOX_COUNT, box));
  const LONG width = Width("Hello");
  EXPECT_GT(width, 0);
  // Points are relative to the start of the baseline with y going up, hence the negative
  // descender. The order is top left, bottom left, top right, bottom right, and last the point
  // where the next string would start.
  const POINTL expected[TXTBOX_COUNT] = {{0, fm_.lMaxAscender},
                                         {0, -fm_.lMaxDescender},
                                         {width, fm_.lMaxAscender},
                                         {width, -fm_.lMaxDescender},
                                         {width, 0}};
  for (int i = 0; i < TXTBOX_COUNT; ++i) {
    EXPECT_EQ(box[i].x, expected[i].x) << i;
    EXPECT_EQ(box[i].y, expected[i].y) << i;
  }
  // The width must grow with each added letter. The empty string is not compared; its width
  // becomes the value that "W" has to exceed.
  LONG previous = 0;
  for (const char* text : {"", "W", "Wi", "Wid", "Wide"}) {
    ASSERT_TRUE(GpiQueryTextBox(hps_, static_cast<LONG>(strlen(text)), text, TXTBOX_COUNT, box));
    const LONG w = box[TXTBOX_TOPRIGHT].x - box[TXTBOX_BOTTOMLEFT].x;
    if (*text) {
      EXPECT_GT(w, previous) << text;
    }
    previous = w;
  }
  // The -7 marks an entry that was not written: one point is asked for, so the second must keep
  // it.
  POINTL two[2] = {{-7, -7}, {-7, -7}};
  ASSERT_TRUE(GpiQueryTextBox(hps_, 1, "x", 1, two));
  EXPECT_EQ(two[1].x, -7);  // only the points asked for are written
}

TEST_F(GpiText, FontMetricsFollowThePresentationSpaceFont) {
  FONTMETRICS fm{};
  ASSERT_TRUE(GpiQueryFontMetrics(hps_, sizeof(fm), &fm));
  EXPECT_STREQ(fm.szFacename, fm_.szFacename);
  ASSERT_TRUE(pm::gpi::SetFont(hps_, "20.Courier"));
  ASSERT_TRUE(GpiQueryFontMetrics(hps_, sizeof(fm), &fm));
  EXPECT_EQ(fm.lEmHeight, 27);
  EXPECT_TRUE(fm.fsType & FM_TYPE_FIXED);
  // A name without a size is refused, and the query after it shows that the refused call left the
  // font of the space in place.
  EXPECT_FALSE(pm::gpi::SetFont(hps_, "Courier"));
  ASSERT_TRUE(GpiQueryFontMetrics(hps_, sizeof(fm), &fm));
  EXPECT_EQ(fm.lEmHeight, 27);  // unchanged

  FONTMETRICS part{};
  // The -1 shows whether the copy went past the 64 bytes asked for; lEmHeight lies beyond them.
  part.lEmHeight = -1;
  ASSERT_TRUE(GpiQueryFontMetrics(hps_, 64, &part));  // the two names only
  EXPECT_EQ(part.lEmHeight, -1);
  EXPECT_STREQ(part.szFacename, fm.szFacename);

  HPS plain = MakePS({{0, 0, 1, 1}}, "");
  FONTMETRICS standard{};
  ASSERT_TRUE(GpiQueryFontMetrics(plain, sizeof(standard), &standard));
  FONTMETRICS expected{};
  ASSERT_TRUE(pm::gpi::QueryFontMetrics(pm::gpi::DefaultFont(), &expected));
  EXPECT_STREQ(standard.szFacename, expected.szFacename);
  EXPECT_EQ(standard.lMaxBaselineExt, expected.lMaxBaselineExt);
}

// One row of the placement test, with the position worked out by hand. For example, in a rectangle
// from 10 to 111, text 30 wide and centred starts at 10 + (101 - 30) / 2 = 45, the odd pixel going
// to the right.
struct Placement {
  ULONG flags;
  LONG x;       // expected left of the text, from the rectangle's width W and the text's width w
  LONG bottom;  // expected bottom of the text box, from the rectangle's height H and the line height h
};

// Each case runs twice: first as a query, which must report the exact box and leave the image
// white, then as a real drawing, whose ink must lie within that same box.
TEST_F(GpiText, DrawTextPlacesTheLineAsTheFlagsSay) {
  const RECTL rect{10, 10, 111, 50};  // 101 by 40
  const std::string text = "Align";
  const LONG w = Width(text), h = fm_.lMaxBaselineExt;
  const Placement cases[] = {
      {DT_LEFT | DT_TOP, 10, 50 - h},       {DT_CENTER | DT_TOP, 10 + (101 - w) / 2, 50 - h},
      {DT_RIGHT | DT_TOP, 111 - w, 50 - h}, {DT_LEFT | DT_VCENTER, 10, 10 + (40 - h) / 2},
      {DT_RIGHT | DT_BOTTOM, 111 - w, 10},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.flags);
    RECTL extent;
    EXPECT_EQ(Draw(text, rect, c.flags | DT_QUERYEXTENT, &extent), 5);
    EXPECT_EQ(extent.xLeft, c.x);
    EXPECT_EQ(extent.xRight, c.x + w);
    EXPECT_EQ(extent.yBottom, c.bottom);
    EXPECT_EQ(extent.yTop, c.bottom + h);
    EXPECT_EQ(Ink().xRight, 0) << "a query draws nothing";

    EXPECT_EQ(Draw(text, rect, c.flags), 5);
    RECTL ink = Ink();
    EXPECT_GE(ink.xLeft, c.x);
    EXPECT_LE(ink.xRight, c.x + w);
    EXPECT_GE(ink.yBottom, c.bottom);
    EXPECT_LE(ink.yTop, c.bottom + h);
    // The next case begins with a query that expects an image without ink, so this one's text has
    // to go first.
    Clear();
  }
}

TEST_F(GpiText, DrawTextCutsTextAtTheRectangle) {
  const RECTL rect{20, 10, 40, 30};
  // Ten letters are far wider than the 20 pixels available, and centring makes them overhang on
  // both sides, so the left and right cuts are both tested.
  Draw("WWWWWWWWWW", rect, DT_CENTER | DT_VCENTER);
  RECTL ink = Ink();
  EXPECT_GE(ink.xLeft, 20);
  EXPECT_LE(ink.xRight, 40);
  // At least 16 of the 20 columns must hold ink, which rules out text that was dropped or shrunk
  // instead of cut.
  EXPECT_GE(ink.xRight - ink.xLeft, 16);
  EXPECT_GE(ink.yBottom, 10);
  EXPECT_LE(ink.yTop, 30);
}

// The same word is drawn without and with the mark and the two images are compared pixel by pixel.
// Apart from the underline they must be equal, so the tilde may neither show nor shift the
// letters.
TEST_F(GpiText, MnemonicUnderlinesTheMarkedCharacterAndHidesTheTilde) {
  const RECTL rect{10, 10, 150, 40};
  RECTL extent;
  // The tilde counts as consumed, giving 5, but adds nothing to the width.
  EXPECT_EQ(Draw("~File", rect, DT_MNEMONIC | DT_QUERYEXTENT, &extent), 5);
  EXPECT_EQ(extent.xRight - extent.xLeft, Width("File"));

  Draw("File", rect, DT_LEFT | DT_TOP);
  const std::vector<COLOR> plain = Snapshot();
  Clear();
  EXPECT_EQ(Draw("~File", rect, DT_LEFT | DT_TOP | DT_MNEMONIC), 5);
  const std::vector<COLOR> marked = Snapshot();

  // With DT_TOP the text box hangs from y = 40, so the baseline is one ascender below that. For an
  // ascender of 12, an underscore position of 1 and a size of 2, the baseline is 28 and the
  // underline covers rows 27 and 26.
  const LONG baseline = 40 - fm_.lMaxAscender;
  const LONG underlineTop = baseline - fm_.lUnderscorePosition;  // the row just under the baseline or lower
  const LONG underlineBottom = underlineTop - fm_.lUnderscoreSize + 1;
  for (LONG y = 0; y < kHeight; ++y) {
    for (LONG x = 0; x < kWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * kWidth + x;
      // The line runs under the full advance of "F", not just its ink, starting at the left edge
      // of the rectangle.
      const bool underline = y >= underlineBottom && y <= underlineTop && x >= 10 && x < 10 + Width("F");
      if (underline) {
        EXPECT_EQ(marked[i], kBlack) << x << "," << y;
      } else {
        EXPECT_EQ(marked[i], plain[i]) << x << "," << y;
      }
    }
  }
  // "~~" is a tilde, shown and not underlining anything.
  Clear();
  // Four characters are consumed but three are shown, since the pair of tildes becomes one.
  EXPECT_EQ(Draw("a~~b", rect, DT_MNEMONIC | DT_QUERYEXTENT, &extent), 4);
  EXPECT_EQ(extent.xRight - extent.xLeft, Width("a~b"));
}

TEST_F(GpiText, WordBreakDrawsTheWordsThatFitAndReportsWhereTheNextLineStarts) {
  const std::string text = "one two three";
  // The 2 spare pixels let "one two" fit, and the assertion after this makes sure that the whole
  // text does not.
  const RECTL rect{0, 0, Width("one two") + 2, 20};
  ASSERT_LT(rect.xRight, Width("one two three"));
  RECTL extent;
  // The space at the break is consumed but not measured: 8 characters are used, yet the extent
  // ends after "two". A caller can thus add the result to its offset and start the next line on a
  // word, as substr(8) does with "three".
  EXPECT_EQ(Draw(text, rect, DT_WORDBREAK | DT_QUERYEXTENT, &extent), 8);  // "one two "
  EXPECT_EQ(extent.xRight, Width("one two"));
  EXPECT_EQ(Draw(text.substr(8), rect, DT_WORDBREAK | DT_QUERYEXTENT, &extent), 5);
  EXPECT_EQ(extent.xRight, Width("three"));

  // A word wider than the rectangle is drawn alone, cut.
  const RECTL narrow{0, 0, 5, 20};
  // At least one word is consumed even when it does not fit, so a caller looping over lines gets
  // ahead. The extent gives the full width of the word, beyond the 5 pixels of the rectangle.
  EXPECT_EQ(Draw("wonderful day", narrow, DT_WORDBREAK | DT_QUERYEXTENT, &extent), 10);
  EXPECT_EQ(extent.xRight, Width("wonderful"));
  // Without DT_WORDBREAK the whole line is drawn.
  EXPECT_EQ(Draw(text, rect, DT_QUERYEXTENT, &extent), 13);
  EXPECT_EQ(extent.xRight, Width(text));
}

TEST_F(GpiText, DrawTextStopsAtALineEnd) {
  const RECTL rect{0, 0, 150, 20};
  RECTL extent;
  // The line end is consumed and not measured: "abc" and its newline make 4, and a carriage return
  // with newline makes 5. Empty text consumes 0 and has an extent of no width.
  EXPECT_EQ(Draw("abc\ndef", rect, DT_QUERYEXTENT, &extent), 4);
  EXPECT_EQ(extent.xRight, Width("abc"));
  EXPECT_EQ(Draw("abc\r\ndef", rect, DT_QUERYEXTENT, &extent), 5);
  EXPECT_EQ(Draw("", rect, DT_QUERYEXTENT, &extent), 0);
  EXPECT_EQ(extent.xRight, extent.xLeft);
  // A length of -1 makes DrawText find the end by the terminating NUL. The query writes to its
  // rectangle, hence the copy.
  RECTL nul = rect;
  EXPECT_EQ(pm::gpi::DrawText(hps_, "xyz", -1, &nul, CLR_BLACK, CLR_WHITE, DT_QUERYEXTENT), 3);
}

TEST_F(GpiText, DrawTextColoursEraseAndHalftone) {
  const RECTL rect{10, 10, 100, 40};
  RECTL r = rect;
  ASSERT_EQ(pm::gpi::DrawText(hps_, "Erase", -1, &r, CLR_BLACK, CLR_PALEGRAY, DT_ERASERECT), 5);
  // The erased area includes its lower left pixel and (99, 39), and leaves out the exclusive
  // corner (100, 40).
  EXPECT_EQ(Pixel(10, 10), 0xCCCCCCu);
  EXPECT_EQ(Pixel(99, 39), 0xCCCCCCu);
  EXPECT_EQ(Pixel(100, 40), kWhite);

  // DT_TEXTATTRS takes the space's own colours in place of the ones passed.
  Clear();
  ASSERT_TRUE(GpiSetColor(hps_, CLR_BLUE));
  ASSERT_TRUE(GpiSetBackColor(hps_, CLR_YELLOW));
  r = rect;
  pm::gpi::DrawText(hps_, "IIII", -1, &r, CLR_RED, CLR_GREEN, DT_TEXTATTRS | DT_ERASERECT);
  // Yellow here shows that the background came from the space and not from the CLR_GREEN argument.
  EXPECT_EQ(Pixel(99, 10), 0xFFFF00u);
  // Yellow, red and green all have a low byte of 0, so within the erased rectangle only blue text
  // can raise it.
  bool blue = false;
  for (LONG y = 10; y < 40; ++y) {
    for (LONG x = 10; x < 100; ++x) blue = blue || (Pixel(x, y) & 0xFF) > 0x80;
  }
  EXPECT_TRUE(blue);

  // Halftone: the text is drawn in the colour halfway between foreground and background.
  Clear();
  r = rect;
  pm::gpi::DrawText(hps_, "IIII", -1, &r, CLR_BLACK, CLR_WHITE, 0);
  const std::vector<COLOR> full = Snapshot();
  Clear();
  r = rect;
  pm::gpi::DrawText(hps_, "IIII", -1, &r, CLR_BLACK, CLR_WHITE, DT_HALFTONE);
  const std::vector<COLOR> half = Snapshot();
  size_t inked = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    // Black text goes from 0 to (0 + 255) / 2 = 127 and white stays at 255. Partly covered edge
    // pixels move halfway to white in the same way; the tolerance of 2 takes up rounding.
    const int expected = ((full[i] & 0xFF) + 0xFF) / 2;
    EXPECT_NEAR(static_cast<int>(half[i] & 0xFF), expected, 2) << i;
    // Counts pixels with ink in the full drawing, because two blank images would satisfy the
    // comparison as well.
    inked += full[i] != kWhite;
  }
  EXPECT_GT(inked, 0u);
}

// One argument is bad in each call: the space, the rectangle, the text, then a foreground value
// that is not accepted as a colour. Each must consume 0 characters and leave the image white.
TEST_F(GpiText, DrawTextRefusesBadArguments) {
  RECTL rect{0, 0, 10, 10};
  EXPECT_EQ(pm::gpi::DrawText(0, "a", 1, &rect, CLR_BLACK, CLR_WHITE, 0), 0);
  EXPECT_EQ(pm::gpi::DrawText(hps_, "a", 1, nullptr, CLR_BLACK, CLR_WHITE, 0), 0);
  EXPECT_EQ(pm::gpi::DrawText(hps_, nullptr, 1, &rect, CLR_BLACK, CLR_WHITE, 0), 0);
  EXPECT_EQ(pm::gpi::DrawText(hps_, "a", 1, &rect, 0x123456, CLR_WHITE, 0), 0);
  EXPECT_EQ(Ink().xRight, 0);
}

// A control-sized area painted the way a control paints: face, 3-D border, three lines of text.
// The time taken is reported, not asserted.
TEST(GpiPainting, ControlSizedAreaWithText) {
  constexpr LONG kCx = 300, kCy = 100;
  cairo_surface_t* image = pm::gpi::CreateImage(kCx, kCy);
  pm::gpi::PsTarget target;
  target.image = image;
  target.clip = {{0, 0, kCx, kCy}};
  target.font = "10.System Proportional";
  const std::string text =
      "The quick brown fox jumps over the lazy dog, then rests a while in the shade of the old tree "
      "while the dog dreams on.";
  // The time printed is the mean of these rounds. It includes creating and destroying the space,
  // which happens in every round.
  constexpr int kRounds = 50;
  LONG lines = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < kRounds; ++round) {
    HPS hps = pm::gpi::CreatePS(target);
    ASSERT_NE(hps, NULLHANDLE);
    RECTL all{0, 0, kCx, kCy};
    pm::gpi::FillRect(hps, all, CLR_PALEGRAY);
    GpiSetColor(hps, CLR_WHITE);
    POINTL p{0, 0};
    GpiMove(hps, &p);
    // Lines start at the current position. From (0, 0) this goes up the left edge and along the
    // top, ending at the upper right corner, where the dark line then starts. That one goes down
    // the right edge and back along the bottom to x = 1, so pixel (0, 0) stays white.
    const POINTL light[] = {{0, kCy - 1}, {kCx - 1, kCy - 1}};
    GpiPolyLine(hps, 2, light);
    GpiSetColor(hps, CLR_DARKGRAY);
    const POINTL dark[] = {{kCx - 1, 0}, {1, 0}};
    GpiPolyLine(hps, 2, dark);
    RECTL line{8, 8, kCx - 8, kCy - 8};
    size_t offset = 0;
    lines = 0;
    // Each pass draws one line, skips the characters it consumed and lowers the top of the
    // rectangle by one line height. The limit of 10 ends the loop if the text will not run out,
    // and the assertion after the loop then fails.
    while (offset < text.size() && lines < 10) {
      LONG used = pm::gpi::DrawText(hps, text.c_str() + offset, static_cast<LONG>(text.size() - offset),
                                    &line, SYSCLR_WINDOWTEXT, CLR_PALEGRAY, DT_LEFT | DT_TOP | DT_WORDBREAK);
      ASSERT_GT(used, 0);
      offset += static_cast<size_t>(used);
      ASSERT_LE(offset, text.size());
      FONTMETRICS fm{};
      GpiQueryFontMetrics(hps, sizeof(fm), &fm);
      line.yTop -= fm.lMaxBaselineExt;
      ++lines;
    }
    ASSERT_EQ(offset, text.size());
    pm::gpi::DestroyPS(hps);
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRounds;
  std::printf("painting %ldx%ld with %ld lines of text: %.3f ms\n", static_cast<long>(kCx),
              static_cast<long>(kCy), static_cast<long>(lines), ms);
  ::testing::Test::RecordProperty("paint_ms", std::to_string(ms));

  EXPECT_GE(lines, 2);
  EXPECT_LE(lines, 5);
  EXPECT_EQ(pm::gpi::ImagePixel(image, 0, 0), 0xFFFFFFu);  // the light line was drawn over by neither
  EXPECT_EQ(pm::gpi::ImagePixel(image, 5, kCy - 1), 0xFFFFFFu);
  EXPECT_EQ(pm::gpi::ImagePixel(image, kCx - 1, 5), 0x808080u);
  EXPECT_EQ(pm::gpi::ImagePixel(image, 5, 0), 0x808080u);
  EXPECT_EQ(pm::gpi::ImagePixel(image, 4, 4), 0xCCCCCCu);
  // Text stays inside the text rectangle, and every one of the three lines has ink.
  int inkRows = 0;
  // The outermost rows and columns hold the border, so the scan leaves them out. Inside, a pixel
  // that is not the face colour counts as text.
  for (LONG y = 1; y < kCy - 1; ++y) {
    bool ink = false;
    for (LONG x = 1; x < kCx - 1; ++x) {
      if (pm::gpi::ImagePixel(image, x, y) != 0xCCCCCCu) {
        ink = true;
        EXPECT_TRUE(x >= 8 && x < kCx - 8 && y >= 8 && y < kCy - 8) << x << "," << y;
      }
    }
    inkRows += ink;
  }
  FONTMETRICS fm{};
  pm::gpi::QueryFontMetrics(target.font, &fm);
  // With a line height of 15, two lines can ink at most 30 rows, so more than 30 proves that a
  // third one was drawn.
  EXPECT_GT(inkRows, (lines - 1) * fm.lMaxBaselineExt);
  pm::gpi::DestroyImage(image);
}

}  // namespace
