// notations_test.cpp: the notations that users bring from other calculators: gradians, distributions,
// the bitwise operators and integer division: their values, their place among the other operators, and
// their errors.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "evaluate.h"

namespace {

// Checks values, precedence and errors of the added notations by passing small tables of texts
// through evaluate. Values go through expectValues, which allows a few units in the last place,
// since many results come from transcendental functions. Error tables compare the compile code and
// its position, or the text made from the code. Errors in an argument's value appear only when the
// program runs, so those tests first require that the text compiled.
constexpr double kPi = std::numbers::pi;

TEST(Notations, GradiansBesideDegrees) {
  // 400 gon make a full turn, so x gon is x * pi / 200. The bracketed case is sin(50 gon) squared:
  // the unit applies to the whole sum, and the square to the sine's result, giving 0.5.
  expectValues({
      {"sin(100 gon)", 1},
      {"sin 100gon", 1},
      {"cos(200 gon)", -1},
      {"sin(100ᵍ)", 1},
      {"tan(50 gon)", std::tan(kPi / 4)},
      {"400 gon", 2 * kPi},
      {"100 gon == 90°", 1},
      {"grad(pi)", 200},
      {"grad(90°)", 100},
      {"sin((25 + 25) gon)^2", 0.5},
      {"pi gon", kPi * kPi / 200},
  });
  // The unit follows its operand, so standing alone or straight after an operator it has nothing
  // to convert.
  for (const char* text : {"gon", "ᵍ", "2 + gon"})
    EXPECT_EQ(evaluate(text).compileCode, EXP_C_MISSING_OPERAND) << text;
}

TEST(Notations, Distributions) {
  // Left out, the mean is 0 and the deviation 1. With all three given, normcdf(130; 100; 15) asks
  // for two deviations above the mean. Counts outside the possible range are no error: -1
  // successes have probability 0, and at most 9 of 4 is certain, 1.
  expectValues({
      {"normpdf(0)", 0.3989422804014327},
      {"normpdf(1; 1; 2)", 0.19947114020071635},
      {"normcdf(1.96)", 0.9750021048517795},
      {"normcdf(0)", 0.5},
      {"normcdf(130; 100; 15)", 0.9772498680518208},
      {"norminv(0.975)", 1.959963984540054},
      {"norminv(0.025)", -1.959963984540054},
      {"norminv(0.5; 10; 2)", 10},
      {"norminv(1e-10)", -6.361340902404056},
      {"normcdf(norminv(0.3))", 0.3},
      {"binompmf(2; 4; 0.5)", 0.375},
      {"binomcdf(2; 4; 0.5)", 0.6875},
      {"binompmf(500; 1000; 0.5)", 0.0252250181783608},
      {"binompmf(5e5; 1e6; 0.5)", 0.0007978843613317501},
      {"binomcdf(3; 1e6; 1e-6)", 0.9810119044370966},
      {"binomcdf(400; 1000; 0.5)", 1.364232078033009e-10},
      {"binompmf(-1; 4; 0.5)", 0},
      {"binomcdf(-1; 4; 0.5)", 0},
      {"binomcdf(9; 4; 0.5)", 1},
      {"binompmf(0; 10; 0)", 1},
      {"poissonpmf(3; 2)", 0.18044704431548359},
      {"poissoncdf(3; 2)", 0.857123460498547},
      {"poissoncdf(100; 100)", 0.5265621985299985},
      {"poissonpmf(1e6; 1e6)", 0.000398942247156244},
      {"poissoncdf(1e6; 1e6)", 0.5002659614862837},
      {"poissonpmf(0; 0)", 1},
      {"normpdf 0", 0.3989422804014327},
  });
}

TEST(Notations, DistributionErrors) {
  // In the first table says holds the whole message. In the second it holds just the function's
  // name, and the loop builds the message around it.
  struct TextCase {
    const char* text;
    const char* says;
  };
  std::vector<TextCase> counts = {
      {"normpdf(1; 2; 3; 4)", "wrong number of arguments: normpdf takes 1 to 3"},
      {"binompmf(1; 2)", "wrong number of arguments: binompmf takes 3"},
      {"poissoncdf(1)", "wrong number of arguments: poissoncdf takes 2"},
      {"binomcfd(1; 2; 0.5)", "unknown name (did you mean binomcdf?)"},
      {"normpfd(1)", "unknown name (did you mean normpdf?)"},
  };
  for (const TextCase& c : counts)
    EXPECT_STREQ(ExpCompileErrorString(evaluate(c.text).compileCode), c.says) << c.text;
  std::vector<TextCase> domains = {
      {"normpdf(0; 0; 0)", "normpdf"},
      {"normcdf(1; 0; -1)", "normcdf"},
      {"norminv(0)", "norminv"},
      {"norminv(1)", "norminv"},
      {"binompmf(2.5; 4; 0.5)", "binompmf"},
      {"binompmf(2; 4; 1.5)", "binompmf"},
      {"binomcdf(2; -4; 0.5)", "binomcdf"},
      {"poissonpmf(1; -1)", "poissonpmf"},
      {"poissoncdf(1e10; 1e10)", "poissoncdf"},  // more terms than it adds
  };
  for (const TextCase& c : domains) {
    Evaluation e = evaluate(c.text);
    ASSERT_EQ(e.compileCode, EXP_COMPILED) << c.text;
    std::string expected = std::string("domain error: ") + c.says + " is undefined for this argument";
    EXPECT_EQ(ExpRunErrorString(e.runCode), expected) << c.text;
  }
  // One success at probability 0 has probability 0, a valid result rather than a domain error, so
  // it is the division that fails.
  EXPECT_EQ(evaluate("-1/binompmf(1; 10; 0)").runCode, EXP_R_DIVISION_BY_ZERO);
}

TEST(Notations, BitwiseOperatorsWorkInTwosComplement) {
  // Inverting gives -n - 1, so ~ -812 is 811. A right shift fills with the sign, so counts beyond
  // a machine word still have an answer: 8 >> 100 is 0 and -8 >> 100 is -1. A C++ shift by that
  // count would be undefined.
  expectValues({
      {"12 & 10", 8},
      {"12 | 10", 14},
      {"12 xor 10", 6},
      {"12 ⊕ 10", 6},
      {"12 ⊻ 10", 6},
      {"1 << 10", 1024},
      {"1025 >> 3", 128},
      {"~5", -6},
      {"~0", -1},
      {"~-1", 0},
      {"~ -812", 811},
      {"~~~~1", 1},
      {"-5 & 3", 3},
      {"-5 | 3", -5},
      {"-1 >> 1", -1},
      {"-7 >> 1", -4},  // rounds down, as the two's complement shift does
      {"-18 << 2", -72},
      {"8 >> 100", 0},
      {"-8 >> 100", -1},
      {"1 << 53", 9007199254740992.0},
      {"0 << 1000", 0},
      {"0xFF & 0b1111 & 0o7", 7},
      {"~0xFF & 0x1234", 0x1200},
      {"0.1*30 & 7", 3},  // whole in decimal, as for the bit functions
  });
}

TEST(Notations, BitwiseOperatorsBindBelowArithmeticAndAboveComparisons) {
  // Most rows are chosen so that another grouping gives another number. 1 << 2 << 3 is 4 << 3 = 32
  // from the left, but would be 65536 from the right. In the first row of four-bit numbers, 5 & 7
  // is 5, 9 xor 5 is 12, and 5 | 12 is 13.
  expectValues({
      {"1 + 2 << 3", 24},
      {"1 << 2 + 3", 32},
      {"2 * 3 << 1", 12},
      {"2^3 << 1", 16},
      {"1 << 3!", 64},
      {"10 >> 1 >> 1", 2},
      {"1 << 2 << 3", 32},
      {"6 & 3 << 1", 6},  // shifts bind tighter than &
      {"5 & 3 | 8", 9},
      {"1 | 6 & 3", 3},  // & tighter than xor tighter than |
      {"1 xor 3 & 1", 0},
      {"1 | 2 xor 3", 1},
      {"0b0101 | 0b1001 xor 0b0101 & 0b0111", 13},
      {"0b0101 & 0b0111 xor 0b1001 | 0b0101", 13},
      {"6 & 3 == 2", 1},  // the comparison takes the result
      {"1 | 2 == 3", 1},
      {"5 & 1 != 0 and 1", 1},
      {"not 1 | 2", 0},
      {"~2^3", -9},  // ~ binds like a sign
      {"(~2)^3", -27},
      {"-~-1", 0},
      {"~-~1", -3},
  });
}

TEST(Notations, IntegerDivisionIsFlooredLikeMod) {
  // div shares a level with * and groups from the left: 7 div 2 * 2 is 3 * 2 = 6, not 7 div 4 = 1.
  // In doubles 0.3 / 0.1 falls just below 3, so a plain floor would give 2.
  expectValues({
      {"7 div 2", 3},
      {"-7 div 2", -4},  // -7 mod 2 is 1: -4 * 2 + 1 is -7
      {"7 div -2", -4},
      {"-7 div -2", 3},
      {"7 // 2", 3},
      {"5//2", 2},
      {"7.5 div 2", 3},
      {"0.3 div 0.1", 3},
      {"7 div 2 * 2", 6},
      {"2 * 7 div 2", 7},
      {"7 div 2 + 1", 4},
      {"7 mod 2 + 7 div 2 * 2", 7},
  });
}

// position counts characters from 0, not bytes: ∛ takes three bytes in UTF-8, yet the operand
// missing after it is reported at 1.
struct CompileCase {
  const char* text;
  uint32_t code;
  int32_t position;
};

TEST(Notations, CompileErrors) {
  // Operators are read as long as possible, which decides the position. In 1 <<< 2 the shift takes
  // two signs and the third, at 4, lacks an operand; 5 ///2 works the same way. When the text
  // simply ends, the position is its length, trailing space included.
  std::vector<CompileCase> cases = {
      {"1 &", EXP_C_MISSING_OPERAND, 3},          {"& 1", EXP_C_MISSING_OPERAND, 0},
      {"1 | | 2", EXP_C_MISSING_OPERAND, 4},      {"1 && 2", EXP_C_MISSING_OPERAND, 3},
      {"1 <<< 2", EXP_C_MISSING_OPERAND, 4},      {"1 << ", EXP_C_MISSING_OPERAND, 5},
      {"1 >>= 2", EXP_C_MISPLACED_ASSIGNMENT, 4}, {"~", EXP_C_MISSING_OPERAND, 1},
      {"(1)~2", EXP_C_MISSING_OPERATOR, 3},       {"2 ~3", EXP_C_MISSING_OPERATOR, 2},
      {"5 div", EXP_C_MISSING_OPERAND, 5},        {"div 5", EXP_C_MISSING_OPERAND, 0},
      {"5 / / 2", EXP_C_MISSING_OPERAND, 4},      {"5 ///2", EXP_C_MISSING_OPERAND, 4},
      {"xor = 1", EXP_C_MISSING_OPERAND, 0},      {"∛", EXP_C_MISSING_OPERAND, 1},
      {"root 8", EXP_C_MISSING_OPEN, 5},          {"normpdf()", EXP_C_MISSING_ARGUMENT, 8},
      {"grad = 1", EXP_C_NOT_ASSIGNABLE, 0},      {"root = 1", EXP_C_NOT_ASSIGNABLE, 0},
  };
  for (const CompileCase& c : cases) {
    Evaluation e = evaluate(c.text);
    EXPECT_EQ(e.compileCode, c.code) << c.text << ": " << ExpCompileErrorString(e.compileCode);
    EXPECT_EQ(e.position, c.position) << c.text;
  }
}

// The texts say what an operator takes, in its own spelling.
TEST(Notations, OperatorErrors) {
  const std::string bits = "whole numbers from -2^53 to 2^53";
  const std::string shift = "a whole number, a count from 0 and a result within 2^53";
  // op both picks the wording, shift or bits, and is the spelling expected in the message.
  struct RunCase {
    const char* text;
    const char* op;
  };
  // The limit holds for results as well as operands. 2^53 and 2^53 - 1 are both allowed, but
  // joined by | they give 2^54 - 1. Likewise ~2^53 would be -2^53 - 1, and 3 << 52 is one and a
  // half times 2^53.
  std::vector<RunCase> runs = {
      {"1.5 & 1", "&"},  {"1 | 0.5", "|"},  {"2^53 | (2^53 - 1)", "|"}, {"1e300 xor 1", "xor"},
      {"~0.5", "~"},     {"~2^53", "~"},    {"1 << 54", "<<"},          {"3 << 52", "<<"},
      {"8 << -1", "<<"}, {"8 >> -1", ">>"}, {"0.5 >> 1", ">>"},
  };
  for (const RunCase& c : runs) {
    Evaluation e = evaluate(c.text);
    ASSERT_EQ(e.compileCode, EXP_COMPILED) << c.text;
    std::string op = c.op;
    std::string expected = "domain error: " + op + " takes " + (op == "<<" || op == ">>" ? shift : bits);
    EXPECT_EQ(ExpRunErrorString(e.runCode), expected) << c.text;
  }
  EXPECT_EQ(evaluate("5 div 0").runCode, EXP_R_DIVISION_BY_ZERO);
  EXPECT_EQ(evaluate("5 // (1 - 1)").runCode, EXP_R_DIVISION_BY_ZERO);
  // The quotient would be 1e310, beyond the largest double of about 1.8e308.
  EXPECT_EQ(evaluate("1e300 div 1e-10").runCode, EXP_R_OVERFLOW);
}

}  // namespace
