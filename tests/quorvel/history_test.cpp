// The expression history: the ring and its cursor without windows, then recalled into the live
// fields, rebuilt while calculations append to it, and made without its blocks.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "formulas.h"
#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

// A history over blocks owned by the test.
class Ring {
 public:
  Ring(ULONG capacity, ULONG cbExpression)
      : expressions_(size_t(capacity) * cbExpression), results_(size_t(capacity) * CCH_RESULT) {
    history.capacity = capacity;
    history.cbExpression = cbExpression;
    history.expressions = capacity ? expressions_.data() : nullptr;
    history.results = capacity ? results_.data() : nullptr;
  }
  FORMULAS history{};

 private:
  std::vector<char> expressions_, results_;
};

// One key press and what it shows: an entry's expression, the blank line, or the end.
struct Step {
  enum Direction { kUp, kDown } direction;
  FormulaStep::Kind kind;
  std::string expression;
};

constexpr auto kUp = Step::kUp;
constexpr auto kDown = Step::kDown;
constexpr auto kEntry = FormulaStep::kEntry;
constexpr auto kBlank = FormulaStep::kBlank;
constexpr auto kEnd = FormulaStep::kEnd;

struct WalkCase {
  const char* name;
  ULONG capacity;
  std::vector<std::string> stored;
  std::vector<Step> steps;
};

void PrintTo(const WalkCase& c, std::ostream* os) {
  *os << c.name;
}

class WalkTest : public testing::TestWithParam<WalkCase> {};

// Each entry's result is named after its expression, so that a step shows whether the two slots it
// read belong together.
std::string ResultOf(const std::string& expression) {
  return "r-" + expression;
}

TEST_P(WalkTest, StepsThroughTheEntriesAndStopsAtTheEnds) {
  const WalkCase& c = GetParam();
  Ring ring(c.capacity, 33);
  for (const std::string& e : c.stored) StoreFormula(ring.history, e.c_str(), ResultOf(e).c_str());
  ASSERT_LE(ring.history.count, c.capacity);
  if (!c.stored.empty() && c.capacity > 0) {
    EXPECT_EQ(ring.history.current, ring.history.count - 1) << "the cursor rests on the newest entry";
  }

  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& want = c.steps[i];
    SCOPED_TRACE(testing::Message() << "step " << i + 1);
    FormulaStep got = want.direction == kUp ? StepBack(ring.history) : StepForward(ring.history);
    EXPECT_EQ(got.kind, want.kind);
    if (want.kind == kEntry) {
      EXPECT_EQ(got.expression, want.expression);
      EXPECT_EQ(got.result, ResultOf(want.expression));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rings, WalkTest,
    testing::Values(
        WalkCase{"ThreeEntries",
                 10,
                 {"A", "B", "C"},
                 {{kUp, kEntry, "B"},
                  {kUp, kEntry, "A"},
                  {kUp, kEnd, ""},
                  {kDown, kEntry, "B"},
                  {kDown, kEntry, "C"},
                  {kDown, kBlank, ""},
                  {kDown, kEnd, ""},
                  {kUp, kEntry, "C"}}},
        WalkCase{"OneEntry", 10, {"A"}, {{kUp, kEnd, ""}, {kDown, kBlank, ""}, {kUp, kEntry, "A"}}},
        WalkCase{"Empty", 10, {}, {{kUp, kEnd, ""}, {kDown, kEnd, ""}, {kUp, kEnd, ""}}},
        WalkCase{"FullRingDropsTheOldest",
                 3,
                 {"A", "B", "C", "D"},
                 {{kUp, kEntry, "C"},
                  {kUp, kEntry, "B"},
                  {kUp, kEnd, ""},
                  {kDown, kEntry, "C"},
                  {kDown, kEntry, "D"},
                  {kDown, kBlank, ""}}},
        WalkCase{"FullRingOfOne", 1, {"A", "B"}, {{kUp, kEnd, ""}, {kDown, kBlank, ""}, {kUp, kEntry, "B"}}},
        WalkCase{"CapacityZeroStoresNothing", 0, {"A", "B"}, {{kUp, kEnd, ""}, {kDown, kEnd, ""}}}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(StoreFormulaTest, CutsTextsToTheirSlotsOnACharacterBoundary) {
  Ring ring(2, 5);  // four bytes and a terminator
  std::string longResult(200, '9');
  StoreFormula(ring.history, "123456", longResult.c_str());
  StoreFormula(ring.history, "\xCE\xB1\xCE\xB1\xCE\xB1", "1");  // ααα: six bytes
  ring.history.current = 2;

  FormulaStep newest = StepBack(ring.history);
  EXPECT_EQ(newest.expression, "\xCE\xB1\xCE\xB1");
  FormulaStep oldest = StepBack(ring.history);
  EXPECT_EQ(oldest.expression, "1234");
  EXPECT_EQ(oldest.result, std::string(127, '9'));
}

TEST(StoreFormulaTest, WithoutBlocksWritesNowhere) {
  FORMULAS history{};
  history.capacity = 10;  // as if sized, but the blocks could not be had
  history.cbExpression = 33;
  StoreFormula(history, "A", "1");
  EXPECT_EQ(history.count, 0u);
  EXPECT_EQ(StepBack(history).kind, kEnd);
  EXPECT_EQ(StepForward(history).kind, kEnd);
}

// ---- The history behind the live fields --------------------------------------------------------------

// The input and the output field's texts.
struct Shown {
  std::string input, output;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << '"' << s.input << "\" / \"" << s.output << '"';
}

class HistoryTest : public CalcAppTest {
 protected:
  Shown Press(ULONG vk) {
    Key(vk);
    return {Text(Input()), Text(Output())};
  }
};

class SoundTest : public HistoryTest, public testing::WithParamInterface<ULONG> {};

TEST_P(SoundTest, KeysWalkTheFieldsAndTheEndsSoundOnlyWithSound) {
  ULONG sound = GetParam();
  Start();
  WriteSetting(settings.sound, sound);
  for (const char* e : {"1+1", "2+2", "3+3"}) CalculateText(e);
  PmTestClearAlarms();

  const Shown one{"1+1", "2.000"}, two{"2+2", "4.000"}, three{"3+3", "6.000"}, blank{"", "Null"};
  EXPECT_EQ(Press(VK_UP), two);
  EXPECT_EQ(Press(VK_UP), one);
  EXPECT_EQ(Press(VK_UP), one);
  EXPECT_EQ(Alarms(), sound ? std::vector<ULONG>{WA_NOTE} : std::vector<ULONG>{});
  EXPECT_EQ(Press(VK_DOWN), two);
  EXPECT_EQ(Press(VK_DOWN), three);
  EXPECT_EQ(Press(VK_DOWN), blank);
  EXPECT_EQ(Press(VK_DOWN), blank);
  EXPECT_EQ(Alarms(), sound ? (std::vector<ULONG>{WA_NOTE, WA_NOTE}) : std::vector<ULONG>{});
  EXPECT_EQ(Press(VK_UP), three);

  // The output field's keys walk the same history.
  WinSetFocus(HWND_DESKTOP, Output());
  EXPECT_EQ(Press(VK_UP), two);
  EXPECT_EQ(Press(VK_DOWN), three);
}

INSTANTIATE_TEST_SUITE_P(Sound, SoundTest, testing::Values(ULONG{0}, ULONG{1}));

TEST_F(HistoryTest, AnEntryKeepsTheResultAsItWasShown) {
  Start();
  CalculateText("1/3");
  WriteSetting(settings.decimalPoints, LONG{5});
  CalculateText("1/3");
  EXPECT_EQ(Text(Output()), "0.33333");

  EXPECT_EQ(Press(VK_UP), (Shown{"1/3", "0.333"})) << "the same expression twice is two entries";
  EXPECT_EQ(Press(VK_DOWN), (Shown{"1/3", "0.33333"}));
}

TEST_F(HistoryTest, AFailedCalculationAddsNothingAndLeavesTheCursor) {
  Start();
  CalculateText("1+1");
  CalculateText("2+2");
  EXPECT_EQ(Press(VK_UP), (Shown{"1+1", "2.000"}));
  CalculateText("1+");
  CalculateText("1/0");

  EXPECT_EQ(Press(VK_DOWN), (Shown{"2+2", "4.000"}));
  EXPECT_EQ(Press(VK_DOWN), (Shown{"", "Null"}));
  EXPECT_EQ(Press(VK_UP), (Shown{"2+2", "4.000"}));
  EXPECT_EQ(Press(VK_UP), (Shown{"1+1", "2.000"}));
  PmTestClearAlarms();
  Press(VK_UP);
  EXPECT_EQ(Alarms(), std::vector<ULONG>{WA_NOTE});
}

// The settings window may rebuild the history while a calculation is appending to it. Each round
// rebuilds it over and over until the calculation has ended.
TEST_F(HistoryTest, RebuildingWhileCalculationsAppendNeverOverlaps) {
  Start();
  for (int round = 0; round < 10; ++round) {
    StartCalculation(std::to_string(round) + "+1");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!WinIsWindowEnabled(app.client)) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline);
      Pump();
      DestroyFormulasBuffer();
      InitFormulasBuffer();
      // The calculation thread runs in the idle class: a loop that never rests would starve it.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    WaitForCalculationEnd();
    ASSERT_EQ(Text(Output()), std::to_string(round + 1) + ".000");
  }
  // The last rebuild came after the last entry; the history made by it works as a new one.
  CalculateText("5*5");
  EXPECT_EQ(Press(VK_DOWN), (Shown{"", "Null"}));
  EXPECT_EQ(Press(VK_UP), (Shown{"5*5", "25.000"}));
  PmTestClearAlarms();
  Press(VK_UP);
  EXPECT_EQ(Alarms(), std::vector<ULONG>{WA_NOTE});
}

TEST_F(HistoryTest, WithoutItsBlocksTheHistoryStoresNothing) {
  Start();
  DestroyFormulasBuffer();
  PmTestFailNextAllocation();
  InitFormulasBuffer();

  CalculateText("1+1");
  EXPECT_EQ(Text(Output()), "2.000") << "calculations go on";
  PmTestClearAlarms();
  EXPECT_EQ(Press(VK_UP), (Shown{"1+1", "2.000"}));
  EXPECT_EQ(Press(VK_DOWN), (Shown{"1+1", "2.000"}));
  EXPECT_EQ(Alarms(), (std::vector<ULONG>{WA_NOTE, WA_NOTE})) << "both ends at once";
}

}  // namespace
}  // namespace quorveltest
