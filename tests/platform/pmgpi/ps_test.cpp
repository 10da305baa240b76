// Presentation spaces: handles, attributes and their errors, and use from several threads at once.
#include <gtest/gtest.h>

#include <pm/pm.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pmgpi/gpi.h"

namespace {

// A target whose clip is one rectangle covering the fixture's whole 8 x 8 image. The font is left
// as PsTarget sets it.
pm::gpi::PsTarget Target(cairo_surface_t* image) {
  pm::gpi::PsTarget target;
  target.image = image;
  target.clip = {{0, 0, 8, 8}};
  return target;
}

class GpiSpaces : public ::testing::Test {
 protected:
  void SetUp() override { image_ = pm::gpi::CreateImage(8, 8); }
  void TearDown() override { pm::gpi::DestroyImage(image_); }
  cairo_surface_t* image_ = nullptr;
};

// Odd rounds destroy their space at once, so the next creation would show a reused handle straight
// away. After the loop ten handles are alive and ten are dead.
TEST_F(GpiSpaces, HandlesAreUniqueNonZeroAndDeadOnceDestroyed) {
  std::set<HPS> handles;
  for (int i = 0; i < 20; ++i) {
    HPS hps = pm::gpi::CreatePS(Target(image_));
    ASSERT_NE(hps, NULLHANDLE);
    EXPECT_TRUE(pm::gpi::IsPS(hps));
    EXPECT_TRUE(handles.insert(hps).second);
    if (i % 2) {
      EXPECT_TRUE(pm::gpi::DestroyPS(hps));
    }
  }
  HPS again = pm::gpi::CreatePS(Target(image_));
  EXPECT_EQ(handles.count(again), 0u) << "a destroyed handle is not handed out again";
  // Half of these are dead already, so the result of destroying them is not checked here. The loop
  // after it checks that none is left.
  for (HPS hps : handles) pm::gpi::DestroyPS(hps);
  for (HPS hps : handles) EXPECT_FALSE(pm::gpi::IsPS(hps));
  EXPECT_TRUE(pm::gpi::DestroyPS(again));
  EXPECT_FALSE(pm::gpi::DestroyPS(again));
}

TEST_F(GpiSpaces, SpacesNeedAnImage) {
  pm::gpi::PsTarget none;
  EXPECT_EQ(pm::gpi::CreatePS(none), NULLHANDLE);
  // A width of zero is enough to be refused, even with a valid height.
  cairo_surface_t* tiny = pm::gpi::CreateImage(0, 5);
  EXPECT_EQ(tiny, nullptr);
}

// The handle was valid once, which is harder to tell apart than a number never given out. The
// other arguments are meant to be acceptable, so the failures come from the handle.
TEST_F(GpiSpaces, EveryCallFailsOnADeadHandle) {
  HPS dead = pm::gpi::CreatePS(Target(image_));
  ASSERT_TRUE(pm::gpi::DestroyPS(dead));
  POINTL p{1, 1};
  POINTL box[TXTBOX_COUNT];
  FONTMETRICS fm;
  RECTL rect{0, 0, 2, 2};
  const uint32_t pixel = 0xFF000000;
  EXPECT_FALSE(GpiCreateLogColorTable(dead, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr));
  EXPECT_FALSE(GpiSetColor(dead, CLR_RED));
  // Colour queries have an error value of their own because 0 is itself a colour index,
  // CLR_BACKGROUND. The mix and line type queries likewise answer with their own error values.
  EXPECT_EQ(GpiQueryColor(dead), GPI_ALTERROR);
  EXPECT_FALSE(GpiSetBackColor(dead, CLR_RED));
  EXPECT_EQ(GpiQueryBackColor(dead), GPI_ALTERROR);
  EXPECT_EQ(GpiQueryRGBColor(dead, 0, CLR_RED), GPI_ALTERROR);
  EXPECT_FALSE(GpiSetMix(dead, FM_INVERT));
  EXPECT_EQ(GpiQueryMix(dead), FM_ERROR);
  EXPECT_FALSE(GpiSetBackMix(dead, BM_OVERPAINT));
  EXPECT_EQ(GpiQueryBackMix(dead), BM_ERROR);
  EXPECT_FALSE(GpiSetLineType(dead, LINETYPE_DOT));
  EXPECT_EQ(GpiQueryLineType(dead), LINETYPE_ERROR);
  EXPECT_FALSE(GpiMove(dead, &p));
  EXPECT_FALSE(GpiQueryCurrentPosition(dead, &p));
  EXPECT_EQ(GpiLine(dead, &p), GPI_ERROR);
  EXPECT_EQ(GpiPolyLine(dead, 1, &p), GPI_ERROR);
  EXPECT_EQ(GpiBox(dead, DRO_FILL, &p, 0, 0), GPI_ERROR);
  EXPECT_EQ(GpiCharStringAt(dead, &p, 1, "a"), GPI_ERROR);
  EXPECT_EQ(GpiCharString(dead, 1, "a"), GPI_ERROR);
  EXPECT_FALSE(GpiQueryTextBox(dead, 1, "a", TXTBOX_COUNT, box));
  EXPECT_FALSE(GpiQueryFontMetrics(dead, sizeof(fm), &fm));
  EXPECT_FALSE(pm::gpi::SetFont(dead, "10.Helv"));
  EXPECT_FALSE(pm::gpi::FillRect(dead, rect, CLR_RED));
  EXPECT_FALSE(pm::gpi::DrawImage(dead, &pixel, 1, 1, 0, 0));
}

// Each attribute is first set to a valid value, then offered bad ones, then queried: a refused
// call must leave the earlier value in place.
TEST_F(GpiSpaces, AttributesKeepValidValuesAndRefuseOthers) {
  HPS hps = pm::gpi::CreatePS(Target(image_));
  EXPECT_EQ(GpiQueryMix(hps), FM_DEFAULT);
  EXPECT_EQ(GpiQueryBackMix(hps), BM_DEFAULT);
  EXPECT_EQ(GpiQueryLineType(hps), LINETYPE_DEFAULT);
  EXPECT_EQ(GpiQueryBackColor(hps), CLR_DEFAULT);

  EXPECT_TRUE(GpiSetMix(hps, FM_INVERT));
  // 3 is a gap among the mixes, below the accepted FM_INVERT, so checking only the lowest and
  // highest value would let it through.
  for (LONG bad : {-1L, 3L, 18L}) EXPECT_FALSE(GpiSetMix(hps, bad)) << bad;
  EXPECT_EQ(GpiQueryMix(hps), FM_INVERT);

  EXPECT_TRUE(GpiSetBackMix(hps, BM_OVERPAINT));
  for (LONG bad : {-1L, 3L, 6L}) EXPECT_FALSE(GpiSetBackMix(hps, bad)) << bad;
  EXPECT_EQ(GpiQueryBackMix(hps), BM_OVERPAINT);

  EXPECT_TRUE(GpiSetLineType(hps, LINETYPE_DOT));
  for (LONG bad : {-1L, 10L}) EXPECT_FALSE(GpiSetLineType(hps, bad)) << bad;
  EXPECT_EQ(GpiQueryLineType(hps), LINETYPE_DOT);

  EXPECT_TRUE(GpiSetBackColor(hps, SYSCLR_DIALOGBACKGROUND));
  EXPECT_FALSE(GpiSetBackColor(hps, 16));
  // Being negative is not the reason for refusal, as system colours such as the one just set are
  // negative too. Only values that name a colour are taken.
  EXPECT_FALSE(GpiSetColor(hps, -6));
  EXPECT_FALSE(GpiSetColor(hps, -52));
  EXPECT_EQ(GpiQueryBackColor(hps), SYSCLR_DIALOGBACKGROUND);

  POINTL p{1, 1};
  // A control value of 0 asks for neither outline nor fill, so there is nothing to draw, and that
  // is an error.
  EXPECT_EQ(GpiBox(hps, 0, &p, 0, 0), GPI_ERROR);
  EXPECT_EQ(GpiPolyLine(hps, -1, &p), GPI_ERROR);
  // With no points the array is not needed, so null is accepted. Drawing nothing is a success
  // here, unlike the negative count above.
  EXPECT_EQ(GpiPolyLine(hps, 0, nullptr), GPI_OK);
  EXPECT_EQ(GpiCharStringAt(hps, &p, -1, "a"), GPI_ERROR);
  // A count of one with no text is refused, where an array of no points was not.
  EXPECT_FALSE(GpiQueryTextBox(hps, 1, nullptr, TXTBOX_COUNT, &p));
  EXPECT_FALSE(pm::gpi::DrawImage(hps, nullptr, 1, 1, 0, 0));
  EXPECT_TRUE(pm::gpi::DestroyPS(hps));
}

// Threads draw into images of their own with spaces of their own, and meet in the font cache and the
// handle table. Each must see the same widths and metrics as a thread alone would.
TEST(GpiThreads, SpacesAndFontsAreUsableFromManyThreadsAtOnce) {
  const std::vector<std::string> fonts = {"10.Helv",       "11.Courier",  "12.Tms Rmn",
                                          "13.System VIO", "9.Helv Bold", "14.Times New Roman Italic"};
  constexpr int kThreads = 4;
  // Sized before the threads start, and each thread appends only to its own inner vector. The
  // outer one never grows meanwhile, so no lock is needed.
  std::vector<std::vector<LONG>> widths(kThreads);
  // Threads count their failures here, and the total is checked once after they have all been
  // joined.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread's number is copied because the loop goes on changing it. Everything else is
    // captured by reference and outlives the threads, which are joined before the test ends.
    threads.emplace_back([&, t] {
      cairo_surface_t* image = pm::gpi::CreateImage(64, 32);
      for (int round = 0; round < 10; ++round) {
        for (size_t f = 0; f < fonts.size(); ++f) {
          // Each thread starts at another font, so different fonts are asked for at the same
          // moment, and still goes through all six. Thread 2 at step 5 takes (5 + 2) % 6 = 1,
          // "11.Courier".
          const std::string& font = fonts[(f + t) % fonts.size()];
          pm::gpi::PsTarget target;
          target.image = image;
          target.clip = {{0, 0, 64, 32}};
          target.font = font;
          HPS hps = pm::gpi::CreatePS(target);
          if (!hps) {
            ++failures;
            continue;
          }
          POINTL at{1, 10};
          GpiCharStringAt(hps, &at, 6, "Thread");
          const POINTL end{60, 30};
          GpiBox(hps, DRO_OUTLINE, &end, 6, 6);
          // Recorded in the first round only, when fonts are most likely to be still loading in
          // other threads. That gives one width per font, in this thread's own order.
          if (round == 0) widths[t].push_back(pm::gpi::TextWidth(font, "Thread", 6));
          FONTMETRICS fm{};
          if (!GpiQueryFontMetrics(hps, sizeof(fm), &fm) || fm.lMaxBaselineExt <= 0) ++failures;
          if (!pm::gpi::DestroyPS(hps)) ++failures;
        }
      }
      pm::gpi::DestroyImage(image);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    for (size_t f = 0; f < fonts.size(); ++f) {
      const std::string& font = fonts[(f + t) % fonts.size()];
      // The same rotation as in the thread turns the position back into its font. The width is
      // measured again with no other thread of the test running and must equal the one recorded
      // under contention.
      EXPECT_EQ(widths[t][f], pm::gpi::TextWidth(font, "Thread", 6)) << font;
    }
  }
}

}  // namespace
