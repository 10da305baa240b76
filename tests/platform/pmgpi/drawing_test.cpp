// Pixel-exact drawing: lines, boxes, fills, line types, mixes, colours, clipping, origins and bitmaps.
#include <gtest/gtest.h>

#include <pm/pm.h>

#include <limits>
#include <string>
#include <vector>

#include "pmgpi/gpi.h"

namespace {

using pm::gpi::ImagePixel;

constexpr COLOR kWhite = 0xFFFFFF;
constexpr COLOR kBlack = 0x000000;

// The tests draw black on an image painted white beforehand and read its pixels back. Coordinates
// have their origin at the lower left, with y going up.
class GpiDrawing : public ::testing::Test {
 protected:
  static constexpr LONG kWidth = 24, kHeight = 16;

  void SetUp() override {
    image_ = pm::gpi::CreateImage(kWidth, kHeight);
    ASSERT_NE(image_, nullptr);
    hps_ = MakePS({{0, 0, kWidth, kHeight}});
    ASSERT_NE(hps_, NULLHANDLE);
    RECTL all{0, 0, kWidth, kHeight};
    ASSERT_TRUE(pm::gpi::FillRect(hps_, all, CLR_WHITE));
  }
  void TearDown() override {
    // The spaces draw into the image, so they are destroyed before it.
    for (HPS hps : spaces_) pm::gpi::DestroyPS(hps);
    pm::gpi::DestroyImage(image_);
  }

  // Opens another space on the same image. The origin is the image position of the space's own (0,
  // 0), and the clip rectangles are given relative to it; an empty list makes nothing visible.
  HPS MakePS(std::vector<RECTL> clip, LONG originX = 0, LONG originY = 0) {
    pm::gpi::PsTarget target;
    target.image = image_;
    target.originX = originX;
    target.originY = originY;
    target.clip = std::move(clip);
    HPS hps = pm::gpi::CreatePS(target);
    // Only valid handles are kept, so TearDown does not destroy a space that was never made.
    if (hps) spaces_.push_back(hps);
    return hps;
  }

  COLOR Pixel(LONG x, LONG y) const { return ImagePixel(image_, x, y); }

  // Image rows y1 down to y0 over columns x0..x1: '.' white, '#' black, '?' anything else.
  std::vector<std::string> Picture(LONG x0, LONG y0, LONG x1, LONG y1) const {
    std::vector<std::string> rows;
    // Rows run from high y to low, so the expected strings look like the image on screen; the
    // first string is row y1.
    for (LONG y = y1; y >= y0; --y) {
      std::string row;
      for (LONG x = x0; x <= x1; ++x) {
        COLOR c = Pixel(x, y);
        row += c == kWhite ? '.' : c == kBlack ? '#' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }

  // The pixels of the whole image that are not white.
  std::vector<POINTL> Painted() const {
    std::vector<POINTL> points;
    for (LONG y = 0; y < kHeight; ++y) {
      for (LONG x = 0; x < kWidth; ++x) {
        if (Pixel(x, y) != kWhite) points.push_back({x, y});
      }
    }
    return points;
  }

  // The start is set by a separate move, which also restarts the line type's pattern.
  void Line(HPS hps, POINTL from, POINTL to) {
    ASSERT_TRUE(GpiMove(hps, &from));
    ASSERT_EQ(GpiLine(hps, &to), GPI_OK);
  }

  // The box runs from the current position to the opposite corner, and round is used for both axes
  // of the corner ellipse.
  void Box(HPS hps, POINTL from, POINTL to, LONG control, LONG round = 0) {
    ASSERT_TRUE(GpiMove(hps, &from));
    ASSERT_EQ(GpiBox(hps, control, &to, round, round), GPI_OK);
  }

  // A background of many colours, so that inverting and restoring is visible everywhere.
  void Stripes() {
    // In RGB mode the products below are taken as colours; in index mode they would be refused as
    // unknown indexes.
    ASSERT_TRUE(GpiCreateLogColorTable(hps_, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr));
    for (LONG x = 0; x < kWidth; ++x) {
      RECTL column{x, 0, x + 1, kHeight};
      // The multiplication binds before the mask. The largest product, 662316 * 24 = 15895584,
      // still fits in 24 bits, so the 24 columns get 24 different colours.
      ASSERT_TRUE(pm::gpi::FillRect(hps_, column, 0x0A1B2C * (x + 1) & 0xFFFFFF));
    }
  }

  // Pixel (x, y) ends up at index y * kWidth + x, starting with the bottom row.
  std::vector<COLOR> Snapshot() const {
    std::vector<COLOR> pixels;
    for (LONG y = 0; y < kHeight; ++y) {
      for (LONG x = 0; x < kWidth; ++x) pixels.push_back(Pixel(x, y));
    }
    return pixels;
  }

  cairo_surface_t* image_ = nullptr;
  HPS hps_ = NULLHANDLE;
  std::vector<HPS> spaces_;
};

TEST_F(GpiDrawing, LinesCoverBothEndsAndOnePixelAcross) {
  Line(hps_, {2, 3}, {6, 3});
  Line(hps_, {8, 1}, {8, 4});
  Line(hps_, {10, 1}, {13, 4});
  EXPECT_EQ(Picture(0, 0, 14, 5), (std::vector<std::string>{
                                      "...............",
                                      "........#....#.",
                                      "..#####.#...#..",
                                      "........#..#...",
                                      "........#.#....",
                                      "...............",
                                  }));
}

TEST_F(GpiDrawing, ShallowLinePaintsOnePixelPerColumnFromEndToEnd) {
  Line(hps_, {1, 2}, {15, 7});
  std::vector<POINTL> painted = Painted();
  // Fifteen columns, 1 to 15, and fifteen pixels: together with the count per column this rules
  // out both gaps and doubled steps.
  ASSERT_EQ(painted.size(), 15u);
  std::vector<int> perColumn(kWidth, 0);
  for (const POINTL& p : painted) ++perColumn[p.x];
  for (LONG x = 1; x <= 15; ++x) EXPECT_EQ(perColumn[x], 1) << "column " << x;
  EXPECT_EQ(Pixel(1, 2), kBlack);
  EXPECT_EQ(Pixel(15, 7), kBlack);
}

TEST_F(GpiDrawing, LineAndPolyLineMoveTheCurrentPosition) {
  POINTL start{1, 1}, end{5, 2};
  GpiMove(hps_, &start);
  GpiLine(hps_, &end);
  POINTL position{};
  ASSERT_TRUE(GpiQueryCurrentPosition(hps_, &position));
  EXPECT_EQ(position.x, 5);
  EXPECT_EQ(position.y, 2);
  const POINTL points[] = {{5, 8}, {9, 8}};
  // The poly line starts at the current position (5, 2), not at its first point. The black pixel
  // at (5, 5) below lies on that connecting piece.
  EXPECT_EQ(GpiPolyLine(hps_, 2, points), GPI_OK);
  ASSERT_TRUE(GpiQueryCurrentPosition(hps_, &position));
  EXPECT_EQ(position.x, 9);
  EXPECT_EQ(position.y, 8);
  EXPECT_EQ(Pixel(5, 5), kBlack);
  EXPECT_EQ(Pixel(7, 8), kBlack);
}

TEST_F(GpiDrawing, BoxOutlineAndFillCoverBothCorners) {
  Box(hps_, {1, 1}, {5, 4}, DRO_OUTLINE);
  // The corners are given from upper right to lower left; the box covers the same pixels as in the
  // usual order.
  Box(hps_, {12, 4}, {8, 1}, DRO_FILL);
  Box(hps_, {14, 1}, {17, 4}, DRO_OUTLINEFILL);
  EXPECT_EQ(Picture(0, 0, 18, 5), (std::vector<std::string>{
                                      "...................",
                                      ".#####..#####.####.",
                                      ".#...#..#####.####.",
                                      ".#...#..#####.####.",
                                      ".#####..#####.####.",
                                      "...................",
                                  }));
}

TEST_F(GpiDrawing, BoxDoesNotMoveTheCurrentPosition) {
  Box(hps_, {3, 3}, {9, 9}, DRO_OUTLINE);
  POINTL position{};
  ASSERT_TRUE(GpiQueryCurrentPosition(hps_, &position));
  // The position stays at the corner where the box began, unlike after a line.
  EXPECT_EQ(position.x, 3);
  EXPECT_EQ(position.y, 3);
}

TEST_F(GpiDrawing, RoundedBoxLeavesOutItsCorners) {
  Box(hps_, {0, 0}, {6, 6}, DRO_OUTLINE, 4);
  Box(hps_, {8, 0}, {14, 6}, DRO_FILL, 4);
  EXPECT_EQ(Picture(0, 0, 14, 6), (std::vector<std::string>{
                                      ".#####...#####.",
                                      "#.....#.#######",
                                      "#.....#.#######",
                                      "#.....#.#######",
                                      "#.....#.#######",
                                      "#.....#.#######",
                                      ".#####...#####.",
                                  }));
}

TEST_F(GpiDrawing, LargeRoundingIsLimitedToTheBox) {
  // A rounding of 1000 is cut down to the box, 11 by 7 pixels. The middle of a side is therefore
  // index 5 across and row 3 down.
  Box(hps_, {2, 2}, {12, 8}, DRO_OUTLINE, 1000);
  std::vector<std::string> picture = Picture(2, 2, 12, 8);
  // An ellipse as wide and high as the box: it touches each side at its middle only.
  EXPECT_EQ(picture.front()[5], '#');
  EXPECT_EQ(picture.front()[0], '.');
  EXPECT_EQ(picture[3][0], '#');
  EXPECT_EQ(picture[0][0], '.');
  // A row equal to its own reverse is symmetric from left to right.
  for (const std::string& row : picture) EXPECT_EQ(row, std::string(row.rbegin(), row.rend()));
  // The sign of the rounding does not matter, down to the most negative value.
  RECTL all{0, 0, kWidth, kHeight};
  // Without clearing, the pixels of the first ellipse would remain and hide a second one that was
  // not drawn.
  ASSERT_TRUE(pm::gpi::FillRect(hps_, all, CLR_WHITE));
  // The most negative value has no positive counterpart in LONG, so simply negating it would
  // overflow.
  Box(hps_, {2, 2}, {12, 8}, DRO_OUTLINE, std::numeric_limits<LONG>::min());
  EXPECT_EQ(Picture(2, 2, 12, 8), picture);
}

TEST_F(GpiDrawing, DottedLinesAlternateAndCarryOnAcrossConnectedLines) {
  ASSERT_TRUE(GpiSetLineType(hps_, LINETYPE_DOT));
  POINTL start{0, 0};
  const POINTL corners[] = {{9, 0}, {9, 5}};
  GpiMove(hps_, &start);
  GpiPolyLine(hps_, 2, corners);
  // Even steps are painted. The corner (9, 0) is step 9 and stays white, and the pattern goes on
  // with step 10 at (9, 1) instead of starting again.
  EXPECT_EQ(Picture(0, 0, 10, 5), (std::vector<std::string>{
                                      ".........#.",
                                      "...........",
                                      ".........#.",
                                      "...........",
                                      ".........#.",
                                      "#.#.#.#.#..",
                                  }));
  // A move starts the pattern again.
  Line(hps_, {0, 8}, {3, 8});
  EXPECT_EQ(Picture(0, 8, 3, 8), (std::vector<std::string>{"#.#."}));
}

TEST_F(GpiDrawing, ConnectedLinesInvertTheirCommonCornerOnce) {
  ASSERT_TRUE(GpiSetMix(hps_, FM_INVERT));
  POINTL start{1, 1};
  const POINTL corners[] = {{6, 1}, {6, 5}, {2, 5}};
  GpiMove(hps_, &start);
  GpiPolyLine(hps_, 3, corners);
  // A corner inverted by both of its lines would be white again, so the black pixels at (6, 1) and
  // (6, 5) show that each was mixed once.
  EXPECT_EQ(Picture(0, 0, 7, 6), (std::vector<std::string>{
                                     "........",
                                     "..#####.",
                                     "......#.",
                                     "......#.",
                                     "......#.",
                                     ".######.",
                                     "........",
                                 }));
}

TEST_F(GpiDrawing, InvertedDottedRoundedBoxDrawnTwiceRestoresEveryPixel) {
  Stripes();
  const std::vector<COLOR> before = Snapshot();
  ASSERT_TRUE(GpiSetMix(hps_, FM_INVERT));
  ASSERT_TRUE(GpiSetLineType(hps_, LINETYPE_DOT));
  // The box runs from (21, 14) down to (2, 1), so its bottom edge is row 1 and its middle lies
  // between columns 11 and 12.
  Box(hps_, {kWidth - 3, kHeight - 2}, {2, 1}, DRO_OUTLINE, 20);
  const std::vector<COLOR> once = Snapshot();
  size_t changed = 0;
  for (size_t i = 0; i < once.size(); ++i) {
    if (once[i] != before[i]) {
      ++changed;
      // Inversion flips the 24 colour bits, so the result differs from the original whatever the
      // background was.
      EXPECT_EQ(once[i], ~before[i] & 0xFFFFFF) << "pixel " << i;
    }
  }
  // If nothing were drawn, the comparison with the original at the end would pass as well.
  EXPECT_GT(changed, 10u);
  // Along the straight middle of the bottom edge every other pixel is inverted.
  const size_t row = kWidth * 1;
  // Comparing two truth values with NE asks that exactly one of the neighbouring pixels has
  // changed.
  EXPECT_NE(once[row + 11] != before[row + 11], once[row + 12] != before[row + 12]);
  // The pixels come back only if the second drawing puts its dots in the same places as the first.
  Box(hps_, {kWidth - 3, kHeight - 2}, {2, 1}, DRO_OUTLINE, 20);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(GpiDrawing, InvertedFillAndSquareOutlineMixEachPixelOnce) {
  Stripes();
  const std::vector<COLOR> before = Snapshot();
  ASSERT_TRUE(GpiSetMix(hps_, FM_INVERT));
  for (LONG control : {DRO_OUTLINE, DRO_FILL, DRO_OUTLINEFILL}) {
    // The far corners include the narrow cases: {3, 9} is one column wide, {9, 3} one row high and
    // {3, 3} a single pixel. There, opposite edges fall on the same pixels.
    for (POINTL far : {POINTL{9, 9}, POINTL{3, 9}, POINTL{9, 3}, POINTL{3, 3}}) {
      Box(hps_, {3, 3}, far, control, 3);
      const std::vector<COLOR> once = Snapshot();
      for (size_t i = 0; i < once.size(); ++i) {
        // A pixel must be either untouched or fully inverted; any other value would mean that a
        // colour was blended in.
        ASSERT_TRUE(once[i] == before[i] || once[i] == (~before[i] & 0xFFFFFF)) << "pixel " << i;
      }
      Box(hps_, {3, 3}, far, control, 3);
      ASSERT_EQ(Snapshot(), before) << "control " << control << " to " << far.x << "," << far.y;
    }
  }
}

struct MixCase {
  LONG mix;
  COLOR expected;  // colour 0x0F0F0F mixed onto 0xFFFF00
};

TEST_F(GpiDrawing, MixesCombineColourAndPixel) {
  // The values make the mixes easy to work out by channel: red and green combine 0x0F with 0xFF,
  // blue combines 0x0F with 0x00. FM_SUBTRACT keeps the pixel's bits that the colour lacks: 0xFF
  // without 0x0F is 0xF0, and blue stays 0.
  const MixCase cases[] = {
      {FM_DEFAULT, 0x0F0F0F}, {FM_OVERPAINT, 0x0F0F0F},  {FM_OR, 0xFFFF0F},         {FM_XOR, 0xF0F00F},
      {FM_AND, 0x0F0F00},     {FM_LEAVEALONE, 0xFFFF00}, {FM_INVERT, 0x0000FF},     {FM_ZERO, 0x000000},
      {FM_ONE, 0xFFFFFF},     {FM_SUBTRACT, 0xF0F000},   {FM_NOTCOPYSRC, 0xF0F0F0},
  };
  ASSERT_TRUE(GpiCreateLogColorTable(hps_, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr));
  for (const MixCase& c : cases) {
    RECTL spot{1, 1, 2, 2};
    // The pixel is set back before each case. This works although the previous mix is still in
    // force, because FillRect does not use it.
    ASSERT_TRUE(pm::gpi::FillRect(hps_, spot, 0xFFFF00));
    ASSERT_TRUE(GpiSetColor(hps_, 0x0F0F0F));
    ASSERT_TRUE(GpiSetMix(hps_, c.mix));
    // A line that ends where it starts paints that one pixel.
    Line(hps_, {1, 1}, {1, 1});
    EXPECT_EQ(Pixel(1, 1), c.expected) << "mix " << c.mix;
  }
}

TEST_F(GpiDrawing, FillRectExcludesRightAndTopAndIgnoresTheMix) {
  ASSERT_TRUE(GpiSetMix(hps_, FM_INVERT));
  // The rectangle paints columns 2 to 4 and rows 1 to 2: its right and top edges, 5 and 3, lie
  // outside.
  RECTL rect{2, 1, 5, 3};
  ASSERT_TRUE(pm::gpi::FillRect(hps_, rect, CLR_BLACK));
  EXPECT_EQ(Picture(1, 0, 5, 3), (std::vector<std::string>{
                                     ".....",
                                     ".###.",
                                     ".###.",
                                     ".....",
                                 }));
  // Left and right are equal, so the rectangle holds no pixels; that counts as success, not as an
  // error.
  RECTL empty{4, 4, 4, 9};
  EXPECT_TRUE(pm::gpi::FillRect(hps_, empty, CLR_BLACK));
  EXPECT_EQ(Pixel(4, 4), kWhite);
}

TEST_F(GpiDrawing, ClipRectanglesBoundDrawingAndOverlapsAreMixedOnce) {
  // The rectangles share the four pixels from (4, 4) to (5, 5). Filling them one after the other
  // would invert that part twice and leave it white in the picture.
  HPS clipped = MakePS({{2, 2, 6, 6}, {4, 4, 9, 8}});
  ASSERT_TRUE(GpiSetMix(clipped, FM_INVERT));
  Box(clipped, {0, 0}, {kWidth - 1, kHeight - 1}, DRO_FILL);
  EXPECT_EQ(Picture(0, 0, 10, 9), (std::vector<std::string>{
                                      "...........",
                                      "...........",
                                      "....#####..",
                                      "....#####..",
                                      "..#######..",
                                      "..#######..",
                                      "..####.....",
                                      "..####.....",
                                      "...........",
                                      "...........",
                                  }));
}

TEST_F(GpiDrawing, WindowAtAnOffsetDrawsInItsOwnCoordinatesAndArea) {
  // A 5 by 4 window whose lower-left corner is at (10, 6) of the image.
  HPS window = MakePS({{0, 0, 5, 4}}, 10, 6);
  // The rectangle reaches far beyond the window on all sides, so the clip alone limits it to 5 * 4
  // = 20 pixels.
  RECTL all{-100, -100, 100, 100};
  ASSERT_TRUE(pm::gpi::FillRect(window, all, CLR_BLACK));
  std::vector<POINTL> painted = Painted();
  ASSERT_EQ(painted.size(), 20u);
  for (const POINTL& p : painted) {
    EXPECT_TRUE(p.x >= 10 && p.x < 15 && p.y >= 6 && p.y < 10) << p.x << "," << p.y;
  }
  ASSERT_TRUE(pm::gpi::FillRect(window, all, CLR_WHITE));
  ASSERT_TRUE(GpiSetColor(window, CLR_BLACK));
  Line(window, {0, 0}, {3, 0});
  // Row 3 of the window is row 9 of the image, and of the hundred columns only 10 to 14 remain.
  Line(window, {-50, 3}, {50, 3});
  EXPECT_EQ(Picture(9, 5, 15, 10), (std::vector<std::string>{
                                       ".......",
                                       ".#####.",
                                       ".......",
                                       ".......",
                                       ".####..",
                                       ".......",
                                   }));
}

TEST_F(GpiDrawing, WindowsReachingPastTheImageAreCutAtItsEdges) {
  HPS window = MakePS({{0, 0, 10, 10}}, kWidth - 3, -4);
  RECTL all{0, 0, 10, 10};
  ASSERT_TRUE(pm::gpi::FillRect(window, all, CLR_BLACK));
  // The window covers columns 21 to 30 and rows -4 to 5. The image has only columns 21 to 23 and
  // rows 0 to 5 of these, which makes 3 by 6.
  EXPECT_EQ(Painted().size(), 3u * 6u);
  EXPECT_EQ(Pixel(kWidth - 3, 0), kBlack);
  EXPECT_EQ(Pixel(kWidth - 1, 5), kBlack);
}

TEST_F(GpiDrawing, NothingVisibleWithoutClipRectangles) {
  // An empty clip still gives a valid space, and its drawing calls succeed without painting.
  HPS hidden = MakePS({});
  ASSERT_NE(hidden, NULLHANDLE);
  Box(hidden, {0, 0}, {10, 10}, DRO_FILL);
  Line(hidden, {0, 0}, {10, 10});
  RECTL all{0, 0, kWidth, kHeight};
  EXPECT_TRUE(pm::gpi::FillRect(hidden, all, CLR_BLACK));
  EXPECT_TRUE(Painted().empty());
}

TEST_F(GpiDrawing, FarCoordinatesAreClippedAndOverlargeOnesRefused) {
  Line(hps_, {-100000000, 5}, {100000000, 5});
  for (LONG x = 0; x < kWidth; ++x) EXPECT_EQ(Pixel(x, 5), kBlack);
  Box(hps_, {-50000000, -50000000}, {50000000, 50000000}, DRO_OUTLINE, 90000000);
  // The sides of the box lie far outside the image. The pixel is inside the outline and must not
  // be filled.
  EXPECT_EQ(Pixel(0, 0), kWhite);
  // 100 million is accepted above, but 2 to the power of 30 is refused, by the line as well as by
  // the move.
  POINTL tooFar{1 << 30, 0};
  EXPECT_EQ(GpiLine(hps_, &tooFar), GPI_ERROR);
  EXPECT_FALSE(GpiMove(hps_, &tooFar));
}

TEST_F(GpiDrawing, IndexColoursAndRgbMode) {
  pm::gpi::PsTarget target;
  target.image = image_;
  target.clip = {{0, 0, kWidth, kHeight}};
  target.foreground = 0x112233;
  target.background = 0x445566;
  HPS hps = pm::gpi::CreatePS(target);
  spaces_.push_back(hps);
  // Sets a colour, paints one pixel with it and returns what the image then holds. 0xBAD marks a
  // colour that was refused, in which case nothing is drawn.
  auto paint = [&](LONG color) {
    if (!GpiSetColor(hps, color)) return COLOR{0xBAD};
    Line(hps, {0, 0}, {0, 0});
    return Pixel(0, 0);
  };
  EXPECT_EQ(GpiQueryColor(hps), CLR_DEFAULT);
  EXPECT_EQ(paint(CLR_DEFAULT), 0x112233u);
  EXPECT_EQ(paint(CLR_RED), 0xFF0000u);
  EXPECT_EQ(paint(CLR_PALEGRAY), 0xCCCCCCu);
  EXPECT_EQ(paint(CLR_DARKGRAY), 0x808080u);
  EXPECT_EQ(paint(CLR_BACKGROUND), 0x445566u);
  EXPECT_EQ(paint(SYSCLR_BUTTONDARK), 0x808080u);
  EXPECT_EQ(paint(0x123456), 0xBADu);  // not an index
  // The refused colour left the previous one in force.
  EXPECT_EQ(GpiQueryColor(hps), SYSCLR_BUTTONDARK);

  ASSERT_TRUE(GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr));
  EXPECT_EQ(paint(0x123456), 0x123456u);
  EXPECT_EQ(GpiQueryColor(hps), 0x123456);
  EXPECT_EQ(paint(CLR_RED), 0x000002u);  // 2 is an RGB value now
  // White and the system colours keep their meaning in RGB mode, while the small index CLR_RED has
  // become a plain number.
  EXPECT_EQ(paint(CLR_WHITE), 0xFFFFFFu);
  EXPECT_EQ(paint(SYSCLR_ACTIVETITLE), 0x000080u);
  // One more than the largest 24-bit colour, and so refused.
  EXPECT_EQ(paint(0x1000000), 0xBADu);
  // The default is resolved to the foreground given when the space was made, even in RGB mode.
  EXPECT_EQ(GpiQueryRGBColor(hps, 0, CLR_DEFAULT), 0x112233);

  ASSERT_TRUE(GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr));
  EXPECT_EQ(paint(CLR_RED), 0xFF0000u);
  // Of the table formats tried here, LCOLF_CONSECRGB is the one that is refused.
  EXPECT_FALSE(GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_CONSECRGB, 0, 0, nullptr));
}

TEST(GpiColors, FixedTablesOfTheGrey3DLook) {
  struct Case {
    LONG index;
    COLOR rgb;
  };
  const Case indexColors[] = {
      {CLR_WHITE, 0xFFFFFF},    {CLR_BLACK, 0x000000},  {CLR_BLUE, 0x0000FF},     {CLR_RED, 0xFF0000},
      {CLR_GREEN, 0x00FF00},    {CLR_YELLOW, 0xFFFF00}, {CLR_DARKGRAY, 0x808080}, {CLR_DARKBLUE, 0x000080},
      {CLR_PALEGRAY, 0xCCCCCC}, {CLR_BROWN, 0x808000},  {CLR_TRUE, 0xFFFFFF},     {CLR_FALSE, 0x000000},
  };
  for (const Case& c : indexColors) EXPECT_EQ(pm::gpi::IndexColor(c.index), c.rgb) << c.index;
  const Case systemColors[] = {
      {SYSCLR_DIALOGBACKGROUND, 0xCCCCCC},
      {SYSCLR_BUTTONMIDDLE, 0xCCCCCC},
      {SYSCLR_BUTTONLIGHT, 0xFFFFFF},
      {SYSCLR_BUTTONDARK, 0x808080},
      {SYSCLR_ACTIVETITLE, 0x000080},
      {SYSCLR_ACTIVETITLETEXT, 0xFFFFFF},
      {SYSCLR_WINDOW, 0xFFFFFF},
      {SYSCLR_WINDOWTEXT, 0x000000},
      {SYSCLR_MENU, 0xCCCCCC},
  };
  for (const Case& c : systemColors) {
    EXPECT_EQ(pm::gpi::SystemColor(c.index), c.rgb) << c.index;
    // IndexColor covers the system colours too, so drawing in index mode can use both kinds of
    // constant.
    EXPECT_EQ(pm::gpi::IndexColor(c.index), c.rgb) << c.index;
  }
  EXPECT_EQ(SYSCLR_DIALOGBACKGROUND, -34);
  // CLR_RED is not a system colour, and SystemColor answers 0 for it instead of its red.
  EXPECT_EQ(pm::gpi::SystemColor(CLR_RED), 0u);
}

TEST_F(GpiDrawing, BitmapsBlendTheirRowsTopDown) {
  // The pixels are written as alpha, red, green, blue, with the colour not scaled by the alpha.
  // The rows are stored from the top, while y in the image goes up.
  const uint32_t bitmap[] = {
      0xFFFF0000, 0xFF00FF00,  // top row: red, green
      0xFF0000FF, 0x00000000,  // bottom row: blue, transparent
      0x80FF0000, 0xFF000000,  // below: half-transparent red, black
  };
  // The bitmap is 2 wide and 3 high with its lower-left corner at (3, 3), so the first row in
  // memory lands on y = 5 and the last on y = 3.
  ASSERT_TRUE(pm::gpi::DrawImage(hps_, bitmap, 2, 3, 3, 3));
  EXPECT_EQ(Pixel(3, 5), 0xFF0000u);
  EXPECT_EQ(Pixel(4, 5), 0x00FF00u);
  EXPECT_EQ(Pixel(3, 4), 0x0000FFu);
  EXPECT_EQ(Pixel(4, 4), kWhite);
  // Alpha 0x80 is 128 of 255. Over white, red stays 255, while green and blue keep 255 * 127 / 255
  // = 127, or 0x7F.
  EXPECT_EQ(Pixel(3, 3), 0xFF7F7Fu);
  EXPECT_EQ(Pixel(4, 3), kBlack);
  EXPECT_EQ(Pixel(3, 6), kWhite);

  HPS clipped = MakePS({{0, 0, 1, 1}});
  const uint32_t black[4] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
  // Drawn from x = -1, the bitmap's right column falls on column 0. The clip then leaves just the
  // pixel (0, 0) of its lower row.
  ASSERT_TRUE(pm::gpi::DrawImage(clipped, black, 2, 2, -1, 0));
  EXPECT_EQ(Pixel(0, 0), kBlack);
  EXPECT_EQ(Pixel(0, 1), kWhite);
  EXPECT_EQ(Pixel(1, 0), kWhite);
}

}  // namespace
