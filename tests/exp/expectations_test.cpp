// expectations_test.cpp: the answers users expect where binary floating point alone would surprise them:
// decimal readings, exact quarter turns, no negative zero, sums that keep their digits.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "evaluate.h"

namespace {

// Most tests here pass text and value pairs to expectExactly, which demands an equal double and
// rejects a negative zero. Where plain C++ arithmetic would miss the answer, some tests assert
// that first, so a pass shows that the evaluator does more than the bare doubles. The loop test
// compares two spellings of one sum and then checks failure codes, and the last test runs one
// compiled program twice.
constexpr double kPi = std::numbers::pi;

TEST(Expectations, WholeNumberFunctionsAndComparisonsReadTheDecimalTyped) {
  // The product is 28.999999999999996 in doubles, so a plain floor would give 28 where the user
  // expects 29.
  ASSERT_NE(0.29 * 100, 29.0);  // the premise: in binary these miss
  ASSERT_NE(0.1 + 0.2, 0.3);
  expectExactly({
      {"floor(0.29*100)", 29},
      {"trunc(4.35*100)", 435},
      {"int(4.35*100)", 435},
      {"ceil(0.1*3*10)", 3},
      {"round(1.005*100)/100", 1.01},
      {"0.3 mod 0.1", 0},
      {"1 mod 0.1", 0},
      {"100 mod 0.3", 0.1},
      {"-7.5 mod 2", 0.5},
      {"frac(123456.789)", 0.789},
      {"0.1+0.2 == 0.3", 1},
      {"0.1+0.2 != 0.3", 0},
      {"0.1*3 <= 0.3", 1},
      {"0.1*3 > 0.3", 0},
      {"(0.1*30)!", 6},       // a whole number in decimal is whole for factorials too
      {"1e15+1 == 1e15", 0},  // from 10^15 on, numbers compare as they are
      {"floor(1e15 + 0.5)", 1e15},
      {"2^53 - 1 < 2^53", 1},
      {"1.000000000000001 == 1", 1},  // beyond 15 digits: the same decimal
      {"1.00000000000001 == 1", 0},
  });
}

TEST(Expectations, ScientificNotationIsRoundedOnce) {
  // 10^23 has no exact double, so the power is rounded once and the product again. The evaluator
  // must match the literal 6.022e23, which is rounded once.
  ASSERT_NE(6.022 * std::pow(10.0, 23), 6.022e23);  // the premise: two roundings miss it
  expectExactly({
      {"6.022×10²³", 6.022e23},
      {"6.022*10^23", 6.022e23},
      {"-6.022×10²³", -6.022e23},
      {"10²³", 1e23},
      {"1.5×10⁻³", 1.5e-3},
      {"10⁻³", 0.001},
  });
}

TEST(Expectations, QuarterTurnsAreExactAndPolesAreNoNumbers) {
  // Angles beyond one turn count too: 450° is 360° + 90°, so its cosecant is 1, and -300 gon is
  // the same direction as 100 gon, so its sine is 1.
  expectExactly({
      {"sin(pi)", 0},
      {"cos(pi/2)", 0},
      {"cos(270°)", 0},
      {"sin(-90°)", -1},
      {"tan(180°)", 0},
      {"cot(90°)", 0},
      {"sec(180°)", -1},
      {"csc(450°)", 1},
      {"sin 30°", 0.5},
      {"cos(100 gon)", 0},
      {"sin(-300 gon)", 1},
      {"grad(pi/2)", 100},
  });
  // The angle is 0.0001° short of the pole and its tangent is about 573000, so whatever snaps
  // quarter turns must not reach this far.
  EXPECT_EQ(evaluate("tan(89.9999°)").runCode, EXP_RAN);  // near a pole is a number
}

TEST(Expectations, RootsThatAreWholeNumbersComeOutWhole) {
  // std::pow gives NaN for a negative base with a fractional exponent. Here the exponent has to
  // act as a fraction with an odd denominator: (-8)^(2/3) is the cube root -2 squared, 4.
  expectExactly({
      {"cbrt(27)", 3},
      {"∛-27", -3},
      {"root(125; 3)", 5},
      {"root(1024; 10)", 2},
      {"∜16", 2},
      {"(-8)^(1/3)", -2},
      {"(-8)^(2/3)", 4},
      {"(-125)^(1/3)", -5},
  });
}

TEST(Expectations, DistributionsOfSmallCasesAreExact) {
  // With four fair trials, two successes have 6 of 16 outcomes, 0.375, and at most two have 1 + 4
  // + 6 = 11 of 16, 0.6875.
  expectExactly({
      {"binompmf(2; 4; 0.5)", 0.375},
      {"binomcdf(2; 4; 0.5)", 0.6875},
      {"binomcdf(3; 3; 0.3)", 1},
      {"normcdf(0)", 0.5},
      {"norminv(0.5)", 0},
      {"poissonpmf(0; 0)", 1},
  });
}

TEST(Expectations, NoNegativeZero) {
  // Since -0 equals 0, the sign check in expectExactly is what catches most of these. The atan2
  // cases show it in the value: a negative zero would give -pi.
  expectExactly({
      {"-0", 0},
      {"0*-1", 0},
      {"round(-0.4)", 0},
      {"ceil(-0.5)", 0},
      {"-0 mod 5", 0},
      {"atan2(-0; -1)", kPi},
      {"atan2(0*-1; -1)", kPi},
  });
}

TEST(Expectations, SumsKeepTheirDigits) {
  ASSERT_NE(
      [] {
        double naive = 0;
        for (int i = 0; i < 100000; ++i) naive += 0.1;
        return naive;
      }(),
      10000.0);
  // In the third case the terms are 1, 1e100, 1 and -1e100. Adding them plainly loses both ones
  // and gives 0, so the sum must carry the lost digits to reach 2.
  expectExactly({
      {"sum(i; 1; 1e5; 0.1)", 10000},
      {"sum(i; 1; 1e5; if(1; 0.1; 0))", 10000},  // the same round by round
      {"sum(i; 1; 4; if(i == 2; 1e100; if(i == 4; -1e100; 1)))", 2},
      {"sum(1e100; 1; -1e100)", 1},
      {"sum(i; 1; 1e9; i)", 500000000500000000.0},
  });
}

// Terms that run many rounds at once must give the very numbers and the very failures of single rounds.
TEST(Expectations, LoopsInLanesMatchLoopsRoundByRound) {
  // Wrapping the term in if(1; ...; 0) keeps its value but changes its form. The sums must then be
  // equal to the last bit, not just close.
  for (const char* term :
       {"exp(-(n/100)^2)", "n mod 7 == 3", "sqrt(n)*-1 + ncr(n; 3)/npr(n + 1; 2)", "(n/10)^2.5 - 3^(n/100)",
        "(-n)^(1/3) + (-n)^(2/5)", "not (n > 500) + 140+-n%", "atan2(n; 3) * gcd(n; 12)",
        "exp((n+0.5)*3/7-2 - n)"}) {
    std::string lanes = std::string("sum(n; 1; 1000; ") + term + ")";
    std::string single = std::string("sum(n; 1; 1000; if(1; ") + term + "; 0))";
    Evaluation a = evaluate(lanes);
    Evaluation b = evaluate(single);
    ASSERT_EQ(a.runCode, EXP_RAN) << lanes;
    ASSERT_EQ(b.runCode, EXP_RAN) << single;
    EXPECT_EQ(a.value, b.value) << term;
  }
  struct Failure {
    const char* text;
    uint32_t code;
  };
  // The failing round lies inside the range in most cases: i = 50 divides by zero, exp(10*i)
  // overflows from i = 71, and 50-i turns negative at i = 51. Later good rounds must not cover the
  // failure up.
  for (Failure f : std::vector<Failure>{
           {"sum(i; 1; 100; 1/(i-50))", EXP_R_DIVISION_BY_ZERO},
           {"sum(i; 1; 100; atan(exp(10*i)))", EXP_R_OVERFLOW},  // atan would hide the infinity
           {"sum(i; 1; 100; 1/exp(10*i))", EXP_R_OVERFLOW},
           {"sum(i; 1; 100; atan(exp(10*i)/2))", EXP_R_OVERFLOW},
           {"sum(i; 1; 100; i/0)", EXP_R_DIVISION_BY_ZERO},
           {"prod(i; 1; 300; i)", EXP_R_OVERFLOW},
           {"sum(i; 1; 100; sqrt(50-i))", EXP_R_DOMAIN_BASE + 3},
           {"sum(i; 1; 100; (i-90)!)", EXP_R_FACTORIAL_DOMAIN},
       }) {
    EXPECT_EQ(evaluate(f.text).runCode, f.code) << f.text;
  }
}

TEST(Expectations, RandomNumbersAreFreshOnEveryRun) {
  // Running one program twice shows that rand() is not worked out once at compile time.
  ExpProgram program;
  int32_t position;
  ASSERT_EQ(ExpCompile(&program, "rand()", &position, 0), EXP_COMPILED);
  double first = -1, second = -1;
  ASSERT_EQ(ExpRun(&program, &first), EXP_RAN);
  ASSERT_EQ(ExpRun(&program, &second), EXP_RAN);
  EXPECT_NE(first, second);
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 1);
  std::set<double> seen;
  for (int i = 0; i < 300; ++i) {
    Evaluation e = evaluate("randint(1; 6)");
    ASSERT_EQ(e.runCode, EXP_RAN);
    seen.insert(e.value);
  }
  // With fair draws, the chance that 300 of them miss a face is about 1e-23. Comparing whole sets
  // also catches a 0, a 7 or a fraction.
  EXPECT_EQ(seen, (std::set<double>{1, 2, 3, 4, 5, 6}));
  Evaluation mean = evaluate("sum(i; 1; 10000; rand()) / 10000");
  // The mean of 10000 uniform numbers strays by about 0.003, so 0.05 leaves ample room against
  // chance failures.
  EXPECT_NEAR(mean.value, 0.5, 0.05);
}

}  // namespace
