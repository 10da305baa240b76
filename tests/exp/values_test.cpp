// values_test.cpp: what expressions evaluate to: numbers, precedence, percent, functions, forms, aliases.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "evaluate.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The partial sums of 1/n^2 of doubles, added in a wider type: what a sum that loses no digit gives.
double basel(int terms) {
  // Each term is computed and rounded as a double; only the running total is a long double, and it
  // is rounded back to double once, at the end.
  long double sum = 0;
  // The cast comes before the multiplication so that the square is formed in double; n * n in a
  // 32-bit int would overflow from n = 46341 on.
  for (int n = 1; n <= terms; ++n) sum += 1.0 / (static_cast<double>(n) * n);
  return static_cast<double>(sum);
}

TEST(Values, Numbers) {
  expectValues({
      {"12", 12},
      {"12.5", 12.5},
      {".5", 0.5},
      {"12.", 12},
      {"1.5e-3", 0.0015},
      {"1E+3", 1000},
      {"2.5e2", 250},
      {"007", 7},
      {"0x1F", 31},
      {"0X1f", 31},
      {"0b101", 5},
      {"0o17", 15},
      {"0.1+0.2", 0.3},
      {"1e-400", 0},                // below the smallest double: zero, not an error
      {"2e", 2 * std::numbers::e},  // no exponent digits: 2 times e
      {"  42  ", 42},
      {"1_000_000", 1e6},
      {"1\u2009000\u2009000", 1e6},  // thin spaces
      {"1\u00A0000.5", 1000.5},      // a no-break space
      {"1\u202F000", 1000},          // a narrow no-break space
      {"0.000_001", 1e-6},
      {"0xFF_FF", 65535},
      {"0b1010_1010", 170},
      {"1\u2009pi", kPi},  // a space before a letter is no grouping
      {"2e−1", 0.2},       // the minus sign and the en dash are signs of an exponent as '-' is
      {"1.5E–3", 0.0015},
      {"1_000e−3", 1},
      {"2e−e", std::numbers::e},  // no digit after the sign: 2e minus e
      {"0b10pi", 2 * kPi},        // a name after binary and octal digits multiplies
      {"0o17e", 15 * std::numbers::e},
      {"0b1 pi", kPi},
      {"2+3=", 5},  // a habit from pocket calculators
      {"2+3 = ", 5},
  });
}

// Powers group from the right: 2^3^2 is 2^9 = 512. A sign binds looser than a power, so -2^2 is -4
// and 2^-1^2 is 2^-(1^2) = 0.5. The result of mod takes the sign of the divisor: -7 mod 3 is 2 and
// 7 mod -3 is -2. Two exclamation marks form one double factorial, 5!! = 5*3*1 = 15, so 3!!! reads
// as (3!!)! = 3! = 6, while (3!)! is 720.
TEST(Values, PrecedenceAndAssociativity) {
  expectValues({
      {"1+2*3", 7},     {"2*3+1", 7},     {"10-4-3", 3},      {"100/10/5", 2},  {"2^3^2", 512},
      {"2**3**2", 512}, {"-2^2", -4},     {"(-2)^2", 4},      {"2^-1", 0.5},    {"2^-1^2", 0.5},
      {"--2", 2},       {"-+-2", 2},      {"2*-3", -6},       {"2--3", 5},      {"7 mod 3", 1},
      {"-7 mod 3", 2},  {"7 mod -3", -2}, {"7.5 mod 2", 1.5}, {"2*3 mod 4", 2}, {"1+7 mod 3", 2},
      {"-3!", -6},      {"2^3!", 64},     {"3!^2", 36},       {"-3²", -9},      {"2^3²", 512},
      {"(1+2)*3", 9},   {"5!!", 15},      {"4!!", 8},         {"0!!", 1},       {"(-1)!!", 1},
      {"3!!!", 6},      {"(3!)!", 720},   {"-5!!", -15},
  });
}

// An unwritten multiplication has the rank of a written one and goes from left to right: 6/2(1+2)
// is (6/2)*3 = 9, not 6/(2*3) = 1. A power still binds tighter, so 2^2(3) is 4*3 = 12.
TEST(Values, ImplicitMultiplicationBindsLikeTimes) {
  expectValues({
      {"2pi", 2 * kPi},
      {"2 pi", 2 * kPi},
      {"3(4+5)", 27},
      {"(1+2)(3+4)", 21},
      {"2 sqrt(2)", 2 * std::sqrt(2.0)},
      {"6/2(1+2)", 9},
      {"2^2(3)", 12},
      {"-2(3)", -6},
      {"pi pi", kPi * kPi},
      {"2√9", 6},
  });
}

// After plus or minus the percentage is taken of everything to its left: 140 + 140*0.15 = 161, and
// 100+10%+10% goes 110, then 110 + 11 = 121. Parentheses make it a plain number again, so
// 140+(15%) is 140.15.
TEST(Values, PercentIsAShareOfTheLeftSideOfPlusAndMinus) {
  expectValues({
      {"140+15%", 161},
      {"140-15%", 119},
      {"25%*80", 20},
      {"50%", 0.5},
      {"200*15%", 30},
      {"100+10%+10%", 121},
      {"140+15%*2", 140.3},  // the share applies only to a bare percentage
      {"140+(15%)", 140.15},
      {"140+-15%", 119},  // a signed percentage is still a share
      {"140--15%", 161},
      {"140-+15%", 119},
      {"140+--15%", 161},
      {"-15%", -0.15},
      {"140*-15%", -21},
  });
}

// Several rows fix a convention. Halves round away from zero. acot is odd, so acot(-1) is -pi/4
// rather than 3pi/4. var and stdev divide by n - 1: for 1, 2, 3, 4 the squared deviations add up
// to 5, giving 5/3. The mean of 1e308 twice and the stdev of 1e200 and -1e200 have results in
// range although a plain sum or square would overflow. randint(5; 5) has one possible outcome,
// which makes it testable.
TEST(Values, Functions) {
  expectValues({
      {"sqrt(16)", 4},
      {"cbrt(-27)", -3},
      {"abs(-2.5)", 2.5},
      {"sign(-3)", -1},
      {"sign(0)", 0},
      {"exp(0)", 1},
      {"ln(e)", 1},
      {"log(1000)", 3},
      {"log(8; 2)", 3},
      {"log(8, 2)", 3},
      {"log2(1024)", 10},
      {"sin(pi/2)", 1},
      {"cos(0)", 1},
      {"tan(pi/4)", std::tan(kPi / 4)},
      {"asin(1)", kPi / 2},
      {"acos(-1)", kPi},
      {"atan(1)", kPi / 4},
      {"atan2(1; -1)", 3 * kPi / 4},
      {"sinh(1)", std::sinh(1.0)},
      {"cosh(1)", std::cosh(1.0)},
      {"tanh(1)", std::tanh(1.0)},
      {"asinh(1)", std::asinh(1.0)},
      {"acosh(2)", std::acosh(2.0)},
      {"atanh(0.5)", std::atanh(0.5)},
      {"floor(-2.5)", -3},
      {"ceil(-2.5)", -2},
      {"round(2.5)", 3},
      {"round(-2.5)", -3},
      {"trunc(-2.7)", -2},
      {"min(3; 1; 2)", 1},
      {"max(3, 1, 2)", 3},
      {"min(5)", 5},
      {"hypot(3; 4)", 5},
      {"gamma(5)", 24},
      {"gamma(0.5)", std::sqrt(kPi)},
      {"ncr(5; 2)", 10},
      {"ncr(52; 5)", 2598960},
      {"ncr(3; 5)", 0},
      {"npr(5; 2)", 20},
      {"gcd(12; 18)", 6},
      {"gcd(12; 18; 8)", 2},
      {"lcm(4; 6)", 12},
      {"deg(pi)", 180},
      {"rad(180)", kPi},
      {"5!", 120},
      {"0!", 1},
      {"170!", std::tgamma(171.0)},
      {"ncr(1029; 514)", 1.429820686498904e+308},  // past the double range on the way, not at the end
      {"npr(170; 170)", 7.257415615307999e+306},
      {"log10(1000)", 3},
      {"lg(0.01)", -2},
      {"lb(1024)", 10},
      {"cot(pi/4)", 1 / std::tan(kPi / 4)},
      {"sec(pi/3)", 1 / std::cos(kPi / 3)},
      {"csc(pi/6)", 1 / std::sin(kPi / 6)},
      {"acot(1)", kPi / 4},
      {"acot(-1)", -kPi / 4},
      {"acot(0)", kPi / 2},
      {"erf(0.5)", std::erf(0.5)},
      {"erfc(0.5)", std::erfc(0.5)},
      {"lngamma(10)", std::log(362880.0)},
      {"lngamma(-1.5)", std::log(4 * std::sqrt(kPi) / 3)},  // where gamma is positive
      {"frac(-1.25)", -0.25},
      {"int(-2.7)", -2},
      {"mean(1; 2; 3; 4)", 2.5},
      {"mean(1e308; 1e308)", 1e308},
      {"median(3; 1; 2)", 2},
      {"median(3; 1; 2; 10)", 2.5},
      {"var(1; 2; 3; 4)", 5.0 / 3},
      {"stdev(2; 4; 4; 4; 5; 5; 7; 9)", std::sqrt(32.0 / 7)},
      {"stdev(1e200; -1e200)", std::sqrt(2.0) * 1e200},
      {"sum(1; 2; 3)", 6},
      {"sum(2; 1; 2; 3)", 8},  // a number first: a list, not an index
      {"prod(2; 3; 4)", 24},
      {"bitand(12; 10)", 8},
      {"bitor(12; 10)", 14},
      {"bitxor(12; 10)", 6},
      {"shl(1; 53)", 9007199254740992.0},
      {"shr(1025; 3)", 128},
      {"bitor(2^53; 0)", 9007199254740992.0},
      {"randint(5; 5)", 5},
  });
}

TEST(Values, RootsAndRealOddRootsOfNegativeNumbers) {
  expectValues({
      {"∛8", 2},
      {"∛-27", -3},
      {"2∛8", 4},
      {"∛8^3", 8},  // like √, the sign takes a power
      {"∜16", 2},
      {"∜(81)", 3},
      {"root(125; 3)", 5},
      {"root(-8; 3)", -2},
      {"root(8; -3)", 0.5},
      {"root(1024; 10)", 2},
      {"root(2; 2)", std::sqrt(2.0)},
      {"root(2; 0.5)", 4},
      {"root(1e300; 3)", 1e100},
      {"(-8)^(1/3)", -2},
      {"(-27)^(1/3)", -3},
      {"(-8)^(2/3)", 4},
      {"(-32)^0.2", -2},
      {"(-8)^(-1/3)", -0.5},
      {"-8^(1/3)", -2},
      {"sum(i; 1; 3; (-i^3)^(1/3))", -6},  // in lanes as round by round
  });
}

// sin pi^2 separates the two readings clearly: sin(pi^2) is about -0.43, while (sin pi)^2 would be
// practically zero. Likewise sqrt 16 * 2 is 4*2 = 8, not the root of 32.
TEST(Values, FunctionsWithoutParenthesesTakeOnePowerOrSignedOperand) {
  expectValues({
      {"sqrt 16", 4},
      {"sin 30°", 0.5},
      {"ln e", 1},
      {"log 100", 2},
      {"sqrt 2^2", 2},     // tighter than ^ is looser: sqrt(2^2)
      {"sqrt 16 * 2", 8},  // looser than * and /
      {"sqrt 16/2", 2},
      {"2 sqrt 9", 6},
      {"-sqrt 4", -2},
      {"sqrt sqrt 16", 2},
      {"cos -pi", -1},
      {"sin pi^2", std::sin(kPi * kPi)},
      {"√16", 4},
      {"√(9)+1", 4},
      {"mean 7", 7},
      {"max 7", 7},
  });
}

// Any nonzero operand counts as true, yet the result is 1 or 0: 2 and 3 gives 1. not binds looser
// than ==, so not 1 == 2 is not (1 == 2) = 1. and binds tighter than or: 0 and 1 or 1 is (0 and 1)
// or 1 = 1, where the other grouping gives 0.
TEST(Values, ComparisonsAndLogic) {
  expectValues({
      {"1<2", 1},
      {"2<=2", 1},
      {"3>4", 0},
      {"2>=3", 0},
      {"1==1", 1},
      {"1!=1", 0},
      {"1+1 == 2", 1},
      {"not 0", 1},
      {"not 1 == 2", 1},
      {"2 and 3", 1},
      {"1 and 0", 0},
      {"0 or 5", 1},
      {"0 or 0", 0},
      {"1 < 2 and 3 < 4", 1},
      {"0 and 1 or 1", 1},
  });
}

// The skipped parts, 1/0 and sqrt(-1), would end the run with an error, so getting a value at all
// shows that they were not executed.
TEST(Values, FormsRunOnlyWhatTheyNeed) {
  expectValues({
      {"if(1; 2; 3)", 2},
      {"if(0; 2; 3)", 3},
      {"if(0; 1/0; 2)", 2},
      {"if(1; 2; sqrt(-1))", 2},
      {"0 and 1/0", 0},
      {"1 or 1/0", 1},
      {"if(2 > 1; 10; 20) + 1", 11},
  });
}

// A range whose end lies below its start is empty, not counted backwards: the sum is 0 and the
// product 1, where counting down from 5 would give 120. An inner bound may use the outer index: 1
// + (1+2) + (1+2+3) = 10.
TEST(Values, SumAndProduct) {
  expectValues({
      {"sum(i; 1; 100; i^2)", 338350},
      {"prod(k; 1; 5; k)", 120},
      {"sum(i; 1; 0; i)", 0},
      {"prod(i; 5; 1; i)", 1},
      {"sum(i; -2; 2; i)", 0},
      {"sum(i; 1; 3; sum(j; 1; i; j))", 10},
      {"sum(i; 1; 3; i*sum(i; 1; 2; i))", 18},  // the inner index hides the outer one in its term only
      {"sum(i; 1; 3; i) + sum(i; 1; 2; i)", 9},
      {"2 sum(n; 1; 4; n)", 20},
      {"sum(n; 1; 10000; 1/n^2)", basel(10000)},
  });
}

// Several rows look alike but hold different characters: the minus sign and the en dash, or the
// summation sign and the Greek capital sigma. A superscript run includes its sign, so 10⁻³ is
// 0.001, and 2³² is 2^32, not (2^3)^2 = 64.
TEST(Values, UnicodeAsUsersPasteIt) {
  expectValues({
      {"2×3", 6},
      {"2·3", 6},
      {"2⋅3", 6},
      {"6÷3", 2},
      {"5−2", 3},
      {"5–2", 3},
      {"π", kPi},
      {"2π", 2 * kPi},
      {"√16", 4},
      {"√(9)+1", 4},
      {"-√4", -2},
      {"3²", 9},
      {"2³", 8},
      {"2³²", 4294967296.0},  // a run of superscript digits is one exponent
      {"6.022×10²³", 6.022e23},
      {"10⁻³", 0.001},
      {"2⁺¹⁰", 1024},
      {"(1+1)¹⁰", 1024},
      {"10⁰", 1},
      {"∑(i; 1; 4; i)", 10},
      {"∏(i; 1; 4; i)", 24},
      {"Σ(i; 1; 4; i)", 10},
      {"sin(90°)", 1},
      {"1≠2", 1},
      {"1≤2", 1},
      {"3≥4", 0},
      {"2\u00A0+\u20093", 5},
  });
}

}  // namespace
