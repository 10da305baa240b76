// The calculation: its stages in the information line, the result's text and the input's selection
// afterwards, compile and run errors, the text limit, and stopping a long calculation with Esc.
#include <exp.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

// Characters, not bytes: positions and selections in the fields count characters.
USHORT Chars(const std::string& text) {
  USHORT chars = 0;
  // In UTF-8 every byte after a character's first has the form 10xxxxxx, so counting the others
  // counts characters. "2×π" is five bytes, 32 C3 97 CF 80, of which 97 and 80 are left out: three
  // characters.
  for (unsigned char byte : text) chars += (byte & 0xC0) != 0x80;
  return chars;
}

// Zero or fewer times gives an empty string.
std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// "1+2+...+n"
std::string SumOfOneTo(int n) {
  // For n = 60 this makes 111 digits and 59 signs, 170 characters; for n below 2 it is just "1".
  std::string text = "1";
  for (int i = 2; i <= n; ++i) text += "+" + std::to_string(i);
  return text;
}

// "1×2×...×n": for n = 10, nine two-byte signs make 29 bytes of 20 characters.
std::string ProductOfOneTo(int n) {
  std::string text = "1";
  for (int i = 2; i <= n; ++i) text += "\xC3\x97" + std::to_string(i);
  return text;
}

// Compared as a whole list, so a stage that is missing, repeated or out of order fails the test.
const std::vector<std::string> kSuccessfulStages = {"Compiling...", "Compilation: OK !", "Running...",
                                                    "Run: OK !"};

// ---- Result and status texts ------------------------------------------------------------------------

struct ExactResult {
  double value;
  LONG decimals;
  const char* expected;
};

TEST(FormatResultTest, GivesExactlyTheDecimalsAsked) {
  // The digits are those of the double, not of the fraction: 1/7 departs from 142857... after its
  // seventeenth decimal. Rounding is to the nearest: 2/3 without decimals gives 1, and -0.0005
  // gives -0.001 because the nearest double lies slightly beyond the half.
  const ExactResult cases[] = {
      {1.0 / 3, 3, "0.333"},   {2.0 / 3, 0, "1"},
      {-1.0 / 4, 3, "-0.250"}, {1234.5678, 2, "1234.57"},
      {0.0, 0, "0"},           {1.0 / 7, 30, "0.142857142857142849212692681249"},
      {1e200, 2, "1.00e+200"}, {-DBL_MAX, 2, "-1.80e+308"},
      // zero at the decimals asked is unsigned; a digit kept keeps the sign
      {-7.1e-15, 3, "0.000"},  {-0.0, 2, "0.00"},
      {-0.4, 0, "0"},          {-0.0005, 3, "-0.001"},
  };
  for (const ExactResult& c : cases) {
    EXPECT_EQ(FormatResult(c.value, c.decimals), c.expected) << c.value << " with " << c.decimals;
  }
}

struct WidthCase {
  double value;
  LONG decimals;
  bool fixed;  // in fixed notation, else in exponent notation
};

// The digits after the point: up to the exponent, or to the end.
size_t DecimalsOf(const std::string& text) {
  size_t point = text.find('.');
  // Without a point there are no decimals; the subtraction below would otherwise work on npos.
  if (point == std::string::npos) return 0;
  size_t end = text.find('e');
  // For "1.00e+200" the point is at 1 and the e at 4, so 4 - 1 - 1 = 2 decimals.
  return (end == std::string::npos ? text.size() : end) - point - 1;
}

TEST(FormatResultTest, WhatDoesNotFitIn127CharactersTurnsToExponentNotation) {
  // The cases sit on both sides of the limit. 1e127 has 127 digits rather than 128 because the
  // nearest double lies just below that power of ten.
  const WidthCase cases[] = {
      {1e95, 30, true},      // 96 digits, the point and 30 decimals: 127 characters
      {1e96, 30, false},     // 128
      {-1e95, 30, false},    // the sign makes 128
      {1e127, 0, true},      // 127 digits
      {-1e127, 0, false},    // 128
      {DBL_MAX, 30, false},  // 340
  };
  for (const WidthCase& c : cases) {
    std::string text = FormatResult(c.value, c.decimals);
    SCOPED_TRACE(text);
    EXPECT_LE(text.size(), 127u);
    EXPECT_EQ(text.find('e') == std::string::npos, c.fixed);
    EXPECT_EQ(DecimalsOf(text), size_t(c.decimals));
    EXPECT_EQ(text.find('.') == std::string::npos, c.decimals == 0);
    // Dividing by the value makes the tolerance relative, which suits 1e95 and DBL_MAX alike; no
    // case may be zero.
    EXPECT_NEAR(std::strtod(text.c_str(), nullptr) / c.value, 1.0, 1e-15);
  }
}

TEST(FormatStatusTest, PutsTheTextIntoTheFormat) {
  // The text replaces %s and the rest of the format stays, so an empty text leaves two spaces in a
  // row.
  EXPECT_EQ(FormatStatus("Run: %s !", "OK"), "Run: OK !");
  EXPECT_EQ(FormatStatus("Compilation: %s !", ""), "Compilation:  !");
}

TEST(FormatStatusTest, CutsALongTextWithoutSplittingACharacter) {
  // One character for each UTF-8 length, one to four bytes; 5000 of them are far more than the
  // status holds.
  for (const std::string character : {"x", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E"}) {
    std::string text = Repeat(character, 5000);
    std::string whole = "Run: " + text + " !";
    std::string status = FormatStatus("Run: %s !", text.c_str());
    SCOPED_TRACE(character);
    EXPECT_LT(status.size(), 1024u);
    // For the three-byte character, 1023 - 5 = 1018 bytes remain after "Run: ", which hold 339
    // whole characters. The status is then 1022 bytes, above 1023 - 3 = 1020 and below 1024.
    EXPECT_GT(status.size(), 1023u - character.size()) << "cut no earlier than it must be";
    EXPECT_EQ(whole.compare(0, status.size(), status), 0) << "a beginning of the whole status";
    EXPECT_EQ((status.size() - std::strlen("Run: ")) % character.size(), 0u) << "whole characters only";
  }
}

// ---- A successful calculation --------------------------------------------------------------------

struct SuccessCase {
  // The input, the decimals set in the program and the output expected; the text limit tests use
  // the same type.
  std::string expression;
  LONG decimals;
  std::string expected;
};

void PrintTo(const SuccessCase& c, std::ostream* os) {
  *os << c.expression << " with " << c.decimals;
}

class SuccessTest : public CalcAppTest, public testing::WithParamInterface<SuccessCase> {};

TEST_P(SuccessTest, ShowsEachStageThenTheResultAndKeepsIt) {
  const SuccessCase& c = GetParam();
  StartWatchingDil();
  // Written after the start, so the setting takes effect in the running program.
  WriteSetting(settings.decimalPoints, c.decimals);
  // Alarms from the start-up must not count; the empty list further down then speaks for the
  // calculation alone.
  PmTestClearAlarms();
  CalculateText(c.expression);

  EXPECT_EQ(DilTexts(), kSuccessfulStages);
  // Each record was taken at the moment the line changed, so this looks back at the state during
  // the work, not at the state now.
  for (const DilChange& change : dilChanges()) {
    SCOPED_TRACE(change.text);
    EXPECT_FALSE(change.clientEnabled) << "busy while the thread works";
    EXPECT_EQ(change.focus, app.client);
    EXPECT_EQ(change.pointer, HPOINTER(SPTR_WAIT));
  }
  EXPECT_EQ(Text(Output()), c.expected);
  EXPECT_TRUE(WinIsWindowEnabled(app.client));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Input());
  EXPECT_EQ(Selection(Input()), std::make_pair(USHORT(0), Chars(c.expression))) << "typing replaces it";
  EXPECT_EQ(FirstChar(Input()), 0);
  EXPECT_EQ(Alarms(), std::vector<ULONG>{});

  // Down leaves the stored entry for an empty input, and Up fetches it back, which shows that the
  // expression and its result were both kept.
  Key(VK_DOWN);
  EXPECT_EQ(Text(Input()), "");
  EXPECT_EQ(Text(Output()), "Null");
  Key(VK_UP);
  EXPECT_EQ(Text(Input()), c.expression) << "the newest history entry";
  EXPECT_EQ(Text(Output()), c.expected);
}

// -1/300000 is about -0.0000033 and rounds to zero at three decimals, hence no sign. The sum of 1
// to 60 is 60 * 61 / 2 = 1830.
INSTANTIATE_TEST_SUITE_P(Results, SuccessTest,
                         testing::Values(SuccessCase{"1/3", 3, "0.333"}, SuccessCase{"1/3", 0, "0"},
                                         SuccessCase{"2/3", 0, "1"}, SuccessCase{"-1/4", 3, "-0.250"},
                                         SuccessCase{"1/7", 30, "0.142857142857142849212692681249"},
                                         SuccessCase{"2\xC3\x97\xCF\x80", 2, "6.28"},  // 2×π
                                         SuccessCase{"-1/300000", 3, "0.000"},  // no sign on zero
                                         // longer than the field is wide
                                         SuccessCase{SumOfOneTo(60), 3, "1830.000"}));

// ---- Failures ----------------------------------------------------------------------------------------

struct CompileErrorCase {
  std::string expression;
  // Counted in characters from 0, like the field's selection; an error at the end has the length
  // of the text.
  int32_t position;  // where the evaluator places the error
};

void PrintTo(const CompileErrorCase& c, std::ostream* os) {
  *os << c.expression.substr(0, 20);
}

class CompileErrorTest : public CalcAppTest, public testing::WithParamInterface<CompileErrorCase> {};

TEST_P(CompileErrorTest, PutsTheCaretAtTheErrorAndStoresNothing) {
  const CompileErrorCase& c = GetParam();
  ExpProgram program;
  // Starts at a value no case expects, so a compiler that left it alone would fail the premise
  // check instead of passing as position 0.
  int32_t position = -1;
  uint32_t code = ExpCompile(&program, c.expression.c_str(), &position, 0);
  ASSERT_NE(code, 0u);
  ASSERT_EQ(position, c.position) << "the case's own premise";

  StartWatchingDil();
  PmTestClearAlarms();
  CalculateText(c.expression);

  USHORT p = USHORT(c.position);
  EXPECT_EQ(Selection(Input()), std::make_pair(p, p));
  // Position 10 puts character 8 at the left edge, position 3 puts character 1 there, and
  // positions 0 to 2 leave the text unscrolled.
  EXPECT_EQ(FirstChar(Input()), p > 2 ? p - 2 : 0) << "two characters before the error stay in view";
  EXPECT_EQ(Text(Input()), c.expression);
  EXPECT_EQ(Text(Output()), "Null");
  // The error's wording is taken from the evaluator with the code found above, so the test follows
  // its texts instead of repeating them.
  EXPECT_EQ(DilTexts(), (std::vector<std::string>{"Compiling...", std::string("Compilation: ") +
                                                                      ExpCompileErrorString(code) + " !"}));
  EXPECT_EQ(Alarms(), std::vector<ULONG>{WA_ERROR});
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Input());

  PmTestClearAlarms();
  // With nothing stored, Up has nowhere to go: it sounds a note and leaves the faulty expression
  // in the field.
  Key(VK_UP);
  EXPECT_EQ(Alarms(), std::vector<ULONG>{WA_NOTE}) << "the history is still empty";
  EXPECT_EQ(Text(Input()), c.expression);
}

// Adds 200 characters, so that the text is wider than the field and its first visible character
// has a meaning.
const std::string kLongTail = Repeat("+1", 100);

// Positions 0 to 3 surround the point where scrolling begins. In the last case a hundred pairs of
// "1+" put the bracket at 200, and the field then begins at character 198.
INSTANTIATE_TEST_SUITE_P(
    Positions, CompileErrorTest,
    testing::Values(CompileErrorCase{")" + kLongTail, 0}, CompileErrorCase{"1)" + kLongTail, 1},
                    CompileErrorCase{"12)" + kLongTail, 2}, CompileErrorCase{"123)" + kLongTail, 3},
                    CompileErrorCase{"1+2+3+4+5+", 10},  // the missing part at the end
                    CompileErrorCase{"12345678+)", 9},
                    CompileErrorCase{"\xCF\x80\xC3\x97\xCF\x80\xC3\x97)", 4},  // π×π×): characters, not bytes
                    CompileErrorCase{Repeat("1+", 100) + ")", 200}));

class RunErrorTest : public CalcAppTest, public testing::WithParamInterface<std::string> {};

TEST_P(RunErrorTest, ShowsNullSelectsTheInputAndStoresNothing) {
  const std::string& expression = GetParam();
  ExpProgram program;
  int32_t position = -1;
  // The expression has to compile and fail when run; otherwise the case would exercise the other
  // kind of error.
  ASSERT_EQ(ExpCompile(&program, expression.c_str(), &position, 0), 0u);
  double value = 0;
  uint32_t code = ExpRun(&program, &value);
  ASSERT_NE(code, 0u) << "the case's own premise";

  StartWatchingDil();
  // A success first gives the history one entry and the output a result, so the test can see that
  // the failure clears the one and keeps the other.
  CalculateText("2+2");
  // Removes the stages of "2+2", so the list below covers the failing calculation alone.
  dilChanges().clear();
  PmTestClearAlarms();
  CalculateText(expression);

  EXPECT_EQ(Text(Output()), "Null");
  EXPECT_EQ(Selection(Input()), std::make_pair(USHORT(0), Chars(expression)));
  EXPECT_EQ(FirstChar(Input()), 0);
  // The new expression first clears the result on show.
  EXPECT_EQ(DilTexts(), (std::vector<std::string>{"Ready!", "Compiling...", "Compilation: OK !", "Running...",
                                                  std::string("Run: ") + ExpRunErrorString(code) + " !"}));
  EXPECT_EQ(Alarms(), std::vector<ULONG>{WA_ERROR});

  PmTestClearAlarms();
  Key(VK_UP);
  EXPECT_EQ(Alarms(), std::vector<ULONG>{WA_NOTE}) << "the cursor still rests on the one entry";
  // Down moves on to the empty input, so that the next Up can fetch the entry again: it is still
  // "2+2", not the failed expression.
  Key(VK_DOWN);
  Key(VK_UP);
  EXPECT_EQ(Text(Input()), "2+2");
  EXPECT_EQ(Text(Output()), "4.000");
}

INSTANTIATE_TEST_SUITE_P(Runs, RunErrorTest,
                         testing::Values("1/0", "sum(n; 1; 2000000000; n)", SumOfOneTo(40) + "+1/0"));

TEST_F(CalcAppTest, FailuresAreSilentWithoutSound) {
  Start();
  WriteSetting(settings.sound, ULONG{0});
  PmTestClearAlarms();
  // One failure of each kind, at compiling and at running, since both would sound an alarm with
  // the sound on.
  CalculateText("1+");
  CalculateText("1/0");
  EXPECT_EQ(Text(Output()), "Null");
  EXPECT_EQ(Alarms(), std::vector<ULONG>{});
}

// ---- The text limit ----------------------------------------------------------------------------------

class TextLimitTest : public CalcAppTest, public testing::WithParamInterface<SuccessCase> {};

TEST_P(TextLimitTest, AnExpressionOfExactlyMaxCharsIsEvaluatedAndStoredWhole) {
  const SuccessCase& c = GetParam();
  SETTINGS record = kDefaultSettings;
  record.maxChars = 20;
  // Stored before Start, because the program reads its record when it starts.
  StoreRecord(record);
  Start();
  // Tried on the bare field first: if the text were already cut here, the results below would say
  // nothing about the calculation.
  WinSetWindowText(Input(), c.expression.c_str());
  ASSERT_EQ(Text(Input()), c.expression) << "20 characters fit the field";

  CalculateText(c.expression);
  EXPECT_EQ(Text(Output()), c.expected);
  Key(VK_DOWN);
  Key(VK_UP);
  EXPECT_EQ(Text(Input()), c.expression);
  EXPECT_EQ(Text(Output()), c.expected);
}

// Both expressions have exactly 20 characters. The product takes 29 bytes for them, so a limit
// counted in bytes would cut it; whole, it gives 10! = 3628800.
INSTANTIATE_TEST_SUITE_P(TwentyCharacters, TextLimitTest,
                         testing::Values(SuccessCase{"1+2+3+4+5+6+7+8+9+10", 3, "55.000"},
                                         SuccessCase{ProductOfOneTo(10), 3, "3628800.000"}));

// ---- Stopping ----------------------------------------------------------------------------------------

// A billion rounds: seconds of work, open to cancellation all along.
constexpr char kLongCalculation[] = "sum(n; 1; 1000000000; n)";

TEST_F(CalcAppTest, EscStopsARunningCalculationAtOnce) {
  StartWatchingDil();
  PmTestClearAlarms();
  StartCalculation(kLongCalculation);
  // Esc has to arrive while the thread is at work, so the test waits for the stage that says so.
  // The check for an empty list comes first because back() needs an element.
  ASSERT_TRUE(PumpUntil([&] { return !dilChanges().empty() && dilChanges().back().text == "Running..."; }));
  ASSERT_FALSE(WinIsWindowEnabled(app.client));
  ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), app.client);

  Key(VK_ESC);
  // Checked right after the key, before the wait for the thread: the user gets the window back
  // without waiting for the calculation to wind down.
  EXPECT_TRUE(WinIsWindowEnabled(app.client)) << "the Esc accelerator did not reach the disabled client";
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Input());

  // The output and the line are judged after the thread has ended, when it can no longer write a
  // late result or stage over them.
  WaitForCalculationEnd();
  Pump();
  EXPECT_EQ(Text(Output()), "Null") << "no result written";
  EXPECT_EQ(dilChanges().back().text, "Calculation: Stopped !") << "never \"Running...\" when nothing runs";
  EXPECT_EQ(Alarms(), std::vector<ULONG>{});
  Key(VK_UP);
  EXPECT_EQ(Alarms(), std::vector<ULONG>{WA_NOTE}) << "nothing stored";
  EXPECT_EQ(Text(Input()), kLongCalculation);
  // The stopped message stays until the input changes, and one typed character is such a change.
  Type("1");
  EXPECT_EQ(dilChanges().back().text, "Ready!") << "at the next change";

  CalculateText("6*7");
  EXPECT_EQ(Text(Output()), "42.000") << "the next calculation runs as usual";
}

TEST_F(CalcAppTest, EscWithoutACalculationEndsTheBusyStateAndFocusesTheInput) {
  Start();
  // The focus starts on the output field, so finding it on the input afterwards is the work of
  // Esc.
  WinSetFocus(HWND_DESKTOP, Output());
  Key(VK_ESC);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Input());

  // A calculation thread that never came: only Esc ends the busy state.
  WinSendMsg(app.client, UM_BUSY, 0, 0);
  // The message alone must have disabled the client; without that, the checks after Esc would hold
  // from the start.
  ASSERT_FALSE(WinIsWindowEnabled(app.client));
  Key(VK_ESC);
  EXPECT_TRUE(WinIsWindowEnabled(app.client));
  EXPECT_FALSE(fBusy);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Input());
}

}  // namespace
}  // namespace quorveltest
