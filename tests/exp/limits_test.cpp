// limits_test.cpp: nesting depth, loop budgets and sizes at and beyond what the evaluator accepts.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "evaluate.h"

namespace {

std::string repeat(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// Builds by appending; "literal" + std::string trips a false -Wrestrict in g++ 12 at -O3.
std::string join(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) text += part;
  return text;
}

TEST(Limits, HundredThousandOpeningParenthesesAreACleanError) {
  std::string text = join({repeat("(", 100000), "1"});
  Evaluation e = evaluate(text);
  EXPECT_EQ(e.compileCode, EXP_C_TOO_DEEP);
  ASSERT_GE(e.position, 0);
  ASSERT_LT(e.position, 100000);
  EXPECT_EQ(text[static_cast<std::size_t>(e.position)], '(');
}

TEST(Limits, DeepButReasonableNestingWorks) {
  Evaluation e = evaluate(join({repeat("(", 100), "1", repeat(")", 100)}));
  EXPECT_EQ(e.compileCode, EXP_COMPILED);
  EXPECT_EQ(e.value, 1);
  e = evaluate(join({repeat("sqrt(", 60), repeat("sum(i; 1; 1; ", 30), "1", repeat(")", 90)}));
  EXPECT_EQ(e.compileCode, EXP_COMPILED);
  EXPECT_EQ(e.value, 1);
}

TEST(Limits, LongChainsOfPrefixesAndPowersAreNestingToo) {
  EXPECT_EQ(evaluate(join({repeat("-", 100000), "1"})).compileCode, EXP_C_TOO_DEEP);
  EXPECT_EQ(evaluate(join({repeat("1^", 100000), "1"})).compileCode, EXP_C_TOO_DEEP);
  EXPECT_EQ(evaluate(join({repeat("-", 100), "1"})).value, 1);
}

TEST(Limits, LongFlatExpressionsEvaluate) {
  // The longest text the input field takes, and one far longer.
  EXPECT_EQ(evaluate(join({repeat("1+", 4095), "1"})).value, 4096);
  Evaluation e = evaluate(join({repeat("1+", 500000), "1"}));
  ASSERT_EQ(e.compileCode, EXP_COMPILED);
  ASSERT_EQ(e.runCode, EXP_RAN);
  EXPECT_EQ(e.value, 500001);
}

TEST(Limits, LoopBudgetCountsEveryRoundOfNestedLoops) {
  // 999 outer rounds and 999 * 1000 inner ones: just within 10^6; one more outer round is not.
  Evaluation e = evaluate("sum(i; 1; 999; sum(j; 1; 1000; 1))", EXP_COMPILE_SMALL_LOOP_BUDGET);
  EXPECT_EQ(e.runCode, EXP_RAN);
  EXPECT_EQ(e.value, 999000);
  e = evaluate("sum(i; 1; 1000; sum(j; 1; 1000; 1))", EXP_COMPILE_SMALL_LOOP_BUDGET);
  EXPECT_EQ(e.runCode, EXP_R_TOO_MANY_ITERATIONS);
  e = evaluate("sum(i; 1; 1e6; sum(j; 1; 0; 1))", EXP_COMPILE_SMALL_LOOP_BUDGET);
  EXPECT_EQ(e.runCode, EXP_RAN);
  // The full budget refuses an impossible loop before its first round.
  EXPECT_EQ(evaluate("sum(i; 1; 1e15; i)").runCode, EXP_R_TOO_MANY_ITERATIONS);
  EXPECT_EQ(evaluate("prod(i; -1e12; 1e12; 1)").runCode, EXP_R_TOO_MANY_ITERATIONS);
}

TEST(Limits, NestedLoopsWithNumbersForBoundsAreCountedBeforeTheFirstRound) {
  // 10^12 rounds in all: refused before any is run, not after the budget's 10^9 of them.
  EXPECT_EQ(evaluate("sum(i; 1; 1e6; sum(j; 1; 1e6; 1))").runCode, EXP_R_TOO_MANY_ITERATIONS);
  EXPECT_EQ(evaluate("sum(i; 1; 1e3; 2 * sum(j; 1; 1e3; prod(k; 1; 1e4; 1)))").runCode,
            EXP_R_TOO_MANY_ITERATIONS);
  // An inner loop in a branch may never run, so it counts only when it does.
  Evaluation e = evaluate("sum(i; 1; 1e6; if(0; sum(j; 1; 1e6; 1); 1))");
  EXPECT_EQ(e.runCode, EXP_RAN);
  EXPECT_EQ(e.value, 1e6);
  e = evaluate("sum(i; 1; 1e3; 0 and sum(j; 1; 1e9; 1))", EXP_COMPILE_SMALL_LOOP_BUDGET);
  EXPECT_EQ(e.runCode, EXP_RAN);
  // Bounds that are not numbers are counted as they come.
  e = evaluate("sum(i; 1; 999; sum(j; 1; 999 + 1; 1))", EXP_COMPILE_SMALL_LOOP_BUDGET);
  EXPECT_EQ(e.value, 999000);
}

TEST(Limits, HugeTokens) {
  Evaluation e = evaluate(repeat("x", 100000));
  EXPECT_EQ(e.compileCode, EXP_C_UNKNOWN_NAME);
  EXPECT_EQ(e.position, 0);
  EXPECT_EQ(evaluate(join({"1", repeat("0", 400)})).compileCode, EXP_C_NUMBER_TOO_LARGE);
  EXPECT_EQ(evaluate(join({"0.", repeat("0", 400), "1"})).value, 0);
  EXPECT_EQ(evaluate(join({"0.", repeat("0", 400), "1e401"})).value, 1);
  EXPECT_EQ(evaluate(join({"0x", repeat("F", 300)})).compileCode, EXP_C_NUMBER_TOO_LARGE);
  EXPECT_EQ(evaluate("1e99999999999999999999").compileCode, EXP_C_NUMBER_TOO_LARGE);
}

}  // namespace
