// The pure parts of the spin button, the slider and the notebook: values and typed numbers, pixels
// and increments, pages in order, and where a notebook's parts lie.
#include <gtest/gtest.h>
#include <pm/pm.h>

#include "pmwin/controls/notebook/notebook.h"
#include "pmwin/controls/slider/slider.h"
#include "pmwin/controls/spinbutton/spinbutton.h"

using namespace pm::win;

namespace {

TEST(SpinValue, HeldWithinLimitsGivenInEitherOrder) {
  SpinValue v;
  // The upper limit comes first, then the lower one.
  v.SetLimits(30, 0);
  // Setting a value beyond a limit stops at that limit; only Spin goes round.
  v.Set(31);
  EXPECT_EQ(v.value, 30);
  v.SetLimits(-5, 10);  // upper below lower: the pair is taken as a range
  EXPECT_EQ(v.lower, -5);
  EXPECT_EQ(v.upper, 10);
  EXPECT_EQ(v.value, 10) << "a value outside new limits moves to the nearer one";
  v.Set(-100);
  EXPECT_EQ(v.value, -5);
}

TEST(SpinValue, SpinningPastALimitComesRoundToTheOther) {
  // The limits 0 and 30 hold 31 values, so going round adds or takes away 31: 28 + 5 = 33 becomes
  // 2, and 3 - 7 = -4 becomes 27. The 62 steps are two full rounds and end where they began.
  struct Case {
    LONG from, steps, to;
  } cases[] = {{29, 1, 30}, {30, 1, 0}, {0, -1, 30}, {28, 5, 2}, {3, -7, 27}, {5, 62, 5}};
  for (const Case& c : cases) {
    SpinValue v;
    v.SetLimits(30, 0);
    v.Set(c.from);
    v.Spin(c.steps);
    EXPECT_EQ(v.value, c.to) << c.from << " + " << c.steps;
  }
}

TEST(SpinValue, TypedTextIsANumberWithinTheLimitsOrNothing) {
  SpinValue v;
  v.SetLimits(8192, 0);
  struct Case {
    const char* text;
    // Parse accepts only a number within the limits, while ParseClamped moves one outside to the
    // nearer limit: "8193" is nothing to the first and 8192 to the second. Blanks around the
    // number are allowed. Text that is no number, or has far too many digits for a LONG, gives
    // nothing from either.
    std::optional<LONG> parsed, clamped;
  } cases[] = {
      {"10", 10, 10},
      {" 8192 ", 8192, 8192},
      {"0", 0, 0},
      {"8193", std::nullopt, 8192},
      {"-1", std::nullopt, 0},
      {"", std::nullopt, std::nullopt},
      {"12a", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"99999999999999999999", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(v.Parse(c.text), c.parsed) << '"' << c.text << '"';
    EXPECT_EQ(v.ParseClamped(c.text), c.clamped) << '"' << c.text << '"';
  }
}

TEST(SpinValue, FastSpinDoublesItsStepEveryTwoSecondsHeld) {
  struct Case {
    ULONG heldMs;
    // The step is 1 doubled once for every full 2000 ms: 4100 ms holds two of them and gives 4,
    // 6000 ms gives 8. At 60000 ms it is 64, so the doubling has an upper bound. Without fast
    // spinning the step stays 1.
    LONG fast, plain;
  } cases[] = {{0, 1, 1}, {1999, 1, 1}, {2000, 2, 1}, {4100, 4, 1}, {6000, 8, 1}, {60000, 64, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(SpinStepsAfter(c.heldMs, true), c.fast) << c.heldMs;
    EXPECT_EQ(SpinStepsAfter(c.heldMs, false), c.plain) << c.heldMs;
  }
}

TEST(SliderScale, IncrementsAndPixelsConvertBothWaysWithTheEndsExact) {
  constexpr USHORT kIncrements = 32;
  constexpr LONG kRange = 217;  // not a multiple of 31: rounding must still find every increment
  EXPECT_EQ(PixelsOfIncrement(0, kIncrements, kRange), 0);
  // With 32 increments the last index is 31, and it lies on the end of the range itself.
  EXPECT_EQ(PixelsOfIncrement(31, kIncrements, kRange), kRange);
  for (LONG i = 0; i < kIncrements; ++i) {
    EXPECT_EQ(NearestIncrement(PixelsOfIncrement(i, kIncrements, kRange), kIncrements, kRange), i);
  }
  EXPECT_EQ(PixelsOfIncrement(40, kIncrements, kRange), kRange) << "beyond the scale: its end";
  EXPECT_EQ(NearestIncrement(-10, kIncrements, kRange), 0);
  EXPECT_EQ(NearestIncrement(kRange + 50, kIncrements, kRange), 31);
  EXPECT_EQ(NearestIncrement(3, kIncrements, kRange), 0) << "3 px is nearer 0 than 7 px";
  // Increment 1 lies at pixel 7, which is 3 away from here, while increment 0 is 4 away.
  EXPECT_EQ(NearestIncrement(4, kIncrements, kRange), 1);
  // With a single increment there is no distance between neighbours to divide by, so this case
  // needs an answer of its own.
  EXPECT_EQ(NearestIncrement(100, 1, kRange), 0) << "a scale of one increment";
}

TEST(SliderLayout, ArmAndTicksStayInsideTheWindowAtBothEnds) {
  for (LONG cy : {14, 18, 24, 40}) {
    SliderGeometry g = LayoutSlider(180, cy, 6, 32, 0);
    // ArmRect takes a pixel offset along the range, not an increment, so 0 and g.range are the two
    // ends of the arm's travel.
    RECTL first = g.ArmRect(0), last = g.ArmRect(g.range);
    EXPECT_GE(first.xLeft, 0) << cy;
    EXPECT_LE(last.xRight, 180) << cy;
    EXPECT_LE(g.armTop, cy);
    // A tick of 6 pixels runs down from tickTop and includes it, so its lowest row is tickTop - 5,
    // and that must not fall below row 0.
    EXPECT_GE(g.tickTop - 6 + 1, 0) << "the longest tick ends inside the window";
    // In whole pixels these two checks say that the shaft lies within the arm's height, from
    // armBottom up to armTop, with equal edges allowed.
    EXPECT_GT(g.shaft.yBottom, g.armBottom - 1);
    EXPECT_LT(g.shaft.yTop, g.armTop + 1);
  }
  // Five increments have four gaps of 10 pixels each, which makes 40 whatever the window's width
  // would allow.
  EXPECT_EQ(LayoutSlider(180, 20, 6, 5, 10).range, 40) << "a given spacing sets the range";
}

TEST(NotebookPages, InsertedInTheOrderAskedWithIdsNeverReused) {
  NotebookPages book;
  ULONG b = book.Insert(0, BKA_LAST, BKA_MAJOR);
  ULONG d = book.Insert(0, BKA_LAST, BKA_MAJOR);
  ULONG a = book.Insert(0, BKA_FIRST, BKA_MAJOR);
  ULONG c = book.Insert(b, BKA_NEXT, 0);
  ULONG c0 = book.Insert(c, BKA_PREV, 0);
  // The answer 0 means failure, so no page may ever get 0 as its id.
  EXPECT_EQ(book.Insert(999, BKA_NEXT, 0), 0u) << "an unknown reference";
  // The list grew as b, then b d, a b d, a b c d, and at last a b c0 c d. The failed insertion
  // must have left no page behind.
  std::vector<ULONG> order;
  for (const NotebookPage& p : book.All()) order.push_back(p.id);
  EXPECT_EQ(order, (std::vector<ULONG>{a, b, c0, c, d}));
  book.Remove(d, BKA_SINGLE);
  // The page removed last was at the end, and the new one takes its place in the order. It still
  // needs a fresh id, or an id kept by a program would suddenly mean another page.
  ULONG e = book.Insert(0, BKA_LAST, 0);
  EXPECT_NE(e, d);
  EXPECT_NE(e, 0u);
}

TEST(NotebookPages, QueriedByOrderAmongAllOrOnlyMajorPages) {
  NotebookPages book;
  ULONG m1 = book.Insert(0, BKA_LAST, BKA_MAJOR);
  ULONG s1 = book.Insert(0, BKA_LAST, 0);
  ULONG m2 = book.Insert(0, BKA_LAST, BKA_MAJOR);
  ULONG s2 = book.Insert(0, BKA_LAST, 0);
  // The order is m1 s1 m2 s2. A search for major pages steps over the others, so from m1 the next
  // is m2. From m2 there is no further major page although s2 follows, and the answer is 0, as it
  // is for the unknown reference 77.
  struct Case {
    ULONG reference;
    USHORT order;
    bool major;
    ULONG expected;
  } cases[] = {
      {0, BKA_FIRST, false, m1}, {0, BKA_LAST, false, s2}, {0, BKA_LAST, true, m2},
      {m1, BKA_NEXT, false, s1}, {m1, BKA_NEXT, true, m2}, {s2, BKA_PREV, true, m2},
      {m2, BKA_NEXT, true, 0},   {m1, BKA_PREV, false, 0}, {77, BKA_NEXT, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(book.Query(c.reference, c.order, c.major), c.expected)
        << c.reference << " order " << c.order << " major " << c.major;
  }
}

TEST(NotebookPages, RemovedSingleByTabOrAll) {
  NotebookPages book;
  ULONG m1 = book.Insert(0, BKA_LAST, BKA_MAJOR);
  ULONG s1 = book.Insert(0, BKA_LAST, 0);
  ULONG s2 = book.Insert(0, BKA_LAST, 0);
  ULONG m2 = book.Insert(0, BKA_LAST, BKA_MAJOR);
  EXPECT_EQ(book.Remove(s1, BKA_SINGLE).size(), 1u);
  // Of m1 s2 m2, what is left after the first removal, the tab of m1 ends where the next major
  // page begins, so m2 stays.
  EXPECT_EQ(book.Remove(m1, BKA_TAB).size(), 2u) << "the major page with the page under its tab";
  ASSERT_EQ(book.All().size(), 1u);
  EXPECT_EQ(book.All()[0].id, m2);
  EXPECT_TRUE(book.Remove(s2, BKA_SINGLE).empty()) << "gone already";
  // For BKA_ALL the reference plays no part, and 0 will do.
  EXPECT_EQ(book.Remove(0, BKA_ALL).size(), 1u);
  EXPECT_TRUE(book.All().empty());
}

// Equal edges count as inside, so a part may fill its container to the rim.
bool Inside(const RECTL& inner, const RECTL& outer) {
  return inner.xLeft >= outer.xLeft && inner.xRight <= outer.xRight && inner.yBottom >= outer.yBottom &&
         inner.yTop <= outer.yTop;
}
// Right and top edges are exclusive, so two rectangles which share an edge are still apart. One
// separating side is enough.
bool Apart(const RECTL& a, const RECTL& b) {
  return a.xRight <= b.xLeft || b.xRight <= a.xLeft || a.yTop <= b.yBottom || b.yTop <= a.yBottom;
}

TEST(NotebookLayout, PartsLieOnThePageWithoutOverlapAndTabsRightOfIt) {
  // The checks below show the meaning of the first three: tab width, tab height, and the least
  // height of the status line.
  NotebookSizes sizes{80, 25, 16, true};
  NotebookLayout l = LayoutNotebook(344, 300, 3, sizes);
  RECTL window{0, 0, 344, 300};
  EXPECT_TRUE(Inside(l.page, window));
  for (const RECTL* part : {&l.pageArea, &l.status, &l.back, &l.forward}) EXPECT_TRUE(Inside(*part, l.page));
  EXPECT_TRUE(Apart(l.pageArea, l.status));
  EXPECT_TRUE(Apart(l.status, l.back));
  EXPECT_TRUE(Apart(l.back, l.forward));
  EXPECT_TRUE(Apart(l.pageArea, l.binding));
  ASSERT_EQ(l.tabs.size(), 3u);
  for (size_t i = 0; i < l.tabs.size(); ++i) {
    EXPECT_TRUE(Inside(l.tabs[i], window)) << i;
    EXPECT_EQ(l.tabs[i].xLeft, l.page.xRight) << "joined to the page's right edge";
    // Each tab is wider than its nominal 80 pixels by the whole offset of the back pages, the
    // number of pages times the step between them.
    EXPECT_EQ(l.tabs[i].xRight - l.tabs[i].xLeft, 80 + l.backPages * l.backStep);
    EXPECT_EQ(l.tabs[i].yTop - l.tabs[i].yBottom, 25);
    if (i > 0) {
      // The y axis points up, so the tab with the lower index is the higher one, and its bottom
      // edge is the next one's top.
      EXPECT_EQ(l.tabs[i].yTop, l.tabs[i - 1].yBottom) << "stacked from the top";
    }
  }
  EXPECT_GE(l.status.yTop - l.status.yBottom, 16) << "the status line holds a line of text";
}

}  // namespace
