// errors_test.cpp: every compile error with the character it points at, and every run error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluate.h"

namespace {

// One table row: the expression, the error expected from compiling it and the character that error
// should point at.
struct CompileCase {
  const char* text;
  // Compared as a whole 32-bit value, so a row naming plain EXP_C_UNKNOWN_NAME fails on a code
  // that differs from it in any bit.
  uint32_t code;
  // Counted from zero. An error about something absent may point one past the last character: "1+"
  // has characters 0 and 1 and expects 2.
  int32_t position;
};

// Runs a table of expressions that must fail to compile. The checks are EXPECT, so a wrong row
// does not hide those after it. A failure is reported at a line of this helper, the same for all
// rows, which is why each message carries the expression.
void expectCompileErrors(const std::vector<CompileCase>& cases) {
  for (const CompileCase& c : cases) {
    Evaluation e = evaluate(c.text);
    // The codes print as bare numbers, so the message adds the text of the error actually
    // received.
    EXPECT_EQ(e.compileCode, c.code) << c.text << ": " << ExpCompileErrorString(e.compileCode);
    EXPECT_EQ(e.position, c.position) << c.text;
  }
}

// A stray character is reported where it stands: in "1.2.3" the second point is character 3. A
// number that is too large is reported at its first digit, so "2+1e999" expects 2. Missing digits
// are reported where the first one should be, as in "0x" at 2. In "2e−" no exponent is expected: e
// is taken as the constant and the minus then lacks its operand at 3.
TEST(CompileErrors, Numbers) {
  expectCompileErrors({
      {"12 5", EXP_C_SPACE_IN_NUMBER, 2},
      {"1 .5", EXP_C_SPACE_IN_NUMBER, 1},
      {"2 3", EXP_C_SPACE_IN_NUMBER, 1},
      {"1.2.3", EXP_C_CHARACTER_IN_NUMBER, 3},
      {"1_", EXP_C_CHARACTER_IN_NUMBER, 1},  // a group separator stands between two digits
      {"1__000", EXP_C_CHARACTER_IN_NUMBER, 1},
      {"1_.5", EXP_C_CHARACTER_IN_NUMBER, 1},
      {"1._5", EXP_C_CHARACTER_IN_NUMBER, 2},
      {"1.5e1_0", EXP_C_CHARACTER_IN_NUMBER, 5},
      {"0x_1", EXP_C_CHARACTER_IN_NUMBER, 2},
      {"0b1_2", EXP_C_CHARACTER_IN_NUMBER, 3},
      {"1\u2009\u2009000", EXP_C_SPACE_IN_NUMBER, 1},
      {"1\u2009 000", EXP_C_SPACE_IN_NUMBER, 1},
      {"1 000", EXP_C_SPACE_IN_NUMBER, 1},  // a plain space never groups
      {"2⁻", EXP_C_MISSING_DIGITS, 2},
      {"2⁺+1", EXP_C_MISSING_DIGITS, 2},
      {"1.5e3.2", EXP_C_CHARACTER_IN_NUMBER, 5},
      {"0b102", EXP_C_CHARACTER_IN_NUMBER, 4},
      {"0b10.1", EXP_C_CHARACTER_IN_NUMBER, 4},
      {"0bpi", EXP_C_CHARACTER_IN_NUMBER, 2},
      {"0o19", EXP_C_CHARACTER_IN_NUMBER, 3},
      {"2e−", EXP_C_MISSING_OPERAND, 3},
      {"0x1G", EXP_C_CHARACTER_IN_NUMBER, 3},
      {"0o8", EXP_C_CHARACTER_IN_NUMBER, 2},
      {"0x1.5", EXP_C_CHARACTER_IN_NUMBER, 3},
      {"0x", EXP_C_MISSING_DIGITS, 2},
      {"0b+1", EXP_C_MISSING_DIGITS, 2},
      {"1e400", EXP_C_NUMBER_TOO_LARGE, 0},
      {"2+1e999", EXP_C_NUMBER_TOO_LARGE, 2},
      {"1,000", EXP_C_SEPARATOR_OUTSIDE, 1},
      {"1'000", EXP_C_UNEXPECTED_CHARACTER, 1},
  });
}

// Where two errors compete, the row fixes which one wins: "(1))+(2" reports the extra close at 3,
// not the open parenthesis left at the end. "5!!=15" must be read as a double factorial followed
// by a lone =, hence the misplaced assignment at 3; reading it as 5! != 15 would give a valid
// comparison. An assignment to a built-in name points at the name, not at the equals sign.
TEST(CompileErrors, Structure) {
  expectCompileErrors({
      {"", EXP_C_EMPTY, 0},
      {"   ", EXP_C_EMPTY, 3},
      {"2 $ 3", EXP_C_UNEXPECTED_CHARACTER, 2},
      {"2+.", EXP_C_UNEXPECTED_CHARACTER, 2},
      {"foo", EXP_C_UNKNOWN_NAME, 0},
      {"2*xyzzy", EXP_C_UNKNOWN_NAME, 2},
      {"1+", EXP_C_MISSING_OPERAND, 2},
      {"*2", EXP_C_MISSING_OPERAND, 0},
      {"()", EXP_C_MISSING_OPERAND, 1},
      {"2*(3+)", EXP_C_MISSING_OPERAND, 5},
      {"1+*2", EXP_C_MISSING_OPERAND, 2},
      {"!", EXP_C_MISSING_OPERAND, 0},
      {"(1)2", EXP_C_MISSING_OPERATOR, 3},
      {"pi 2", EXP_C_MISSING_OPERATOR, 3},
      {"2! 3", EXP_C_MISSING_OPERATOR, 3},
      {"10%3", EXP_C_MISSING_OPERATOR, 3},
      {"1 not 0", EXP_C_MISSING_OPERATOR, 2},
      {"(1+2", EXP_C_MISSING_CLOSE, 4},
      {"sqrt(4", EXP_C_MISSING_CLOSE, 6},
      {"max(1;2", EXP_C_MISSING_CLOSE, 7},
      {"((1)", EXP_C_MISSING_CLOSE, 4},
      {"1+2)", EXP_C_UNMATCHED_CLOSE, 3},
      {"(1))+(2", EXP_C_UNMATCHED_CLOSE, 3},
      {"atan2 4", EXP_C_MISSING_OPEN, 6},  // only a function of one argument goes without parentheses
      {"var 4", EXP_C_MISSING_OPEN, 4},
      {"sum 4", EXP_C_MISSING_OPEN, 4},
      {"rand", EXP_C_MISSING_OPEN, 4},
      {"sin", EXP_C_MISSING_OPERAND, 3},
      {"sqrt )", EXP_C_MISSING_OPERAND, 5},
      {"2 sqrt * 3", EXP_C_MISSING_OPERAND, 7},
      {"³", EXP_C_MISSING_OPERAND, 0},
      {"2²³ 4", EXP_C_MISSING_OPERATOR, 4},
      {"mean()", EXP_C_MISSING_ARGUMENT, 5},
      {"sum()", EXP_C_MISSING_ARGUMENT, 4},
      {"max(1;)", EXP_C_MISSING_ARGUMENT, 6},
      {"max(;1)", EXP_C_MISSING_ARGUMENT, 4},
      {"sqrt()", EXP_C_MISSING_ARGUMENT, 5},
      {"max(1;;2)", EXP_C_MISSING_ARGUMENT, 6},
      {"1;2", EXP_C_SEPARATOR_OUTSIDE, 1},
      {"(1;2)", EXP_C_SEPARATOR_OUTSIDE, 2},
      {"1 = 2", EXP_C_MISPLACED_ASSIGNMENT, 2},
      {"x = 1 = 2", EXP_C_MISPLACED_ASSIGNMENT, 6},
      {"(2 = 1)", EXP_C_MISPLACED_ASSIGNMENT, 3},
      {"=1", EXP_C_MISPLACED_ASSIGNMENT, 0},
      {"=", EXP_C_MISPLACED_ASSIGNMENT, 0},
      {"2+3=4", EXP_C_MISPLACED_ASSIGNMENT, 3},
      {"2+3==", EXP_C_MISSING_OPERAND, 5},
      {"2+=", EXP_C_MISPLACED_ASSIGNMENT, 2},
      {"5!!=15", EXP_C_MISPLACED_ASSIGNMENT, 3},
      {"pi = 3", EXP_C_NOT_ASSIGNABLE, 0},
      {"e = 3", EXP_C_NOT_ASSIGNABLE, 0},
      {"ans = 3", EXP_C_NOT_ASSIGNABLE, 0},
      {"sin = 1", EXP_C_NOT_ASSIGNABLE, 0},
      {"1<2<3", EXP_C_CHAINED_COMPARISON, 3},
      {"1==1!=0", EXP_C_CHAINED_COMPARISON, 4},
      {"sum(i+1; 1; 2; 3)", EXP_C_UNKNOWN_NAME, 4},     // not a lone name: a list
      {"sum(i; 1; 2; i) + i", EXP_C_UNKNOWN_NAME, 18},  // the index lives in the term only
      {"sum(i; 1; i; i)", EXP_C_UNKNOWN_NAME, 10},
  });
}

// Positions count characters, so each multi-byte character before the error counts once.
TEST(CompileErrors, PositionsCountCharactersNotBytes) {
  // "π×(2" ends at character 4 but at byte 6, since π and × take two bytes each in UTF-8. In the
  // rows with raw bytes, a \x escape swallows all hex digits that follow it, so text placed after
  // one must start with another character, as the parenthesis does in "\xc3(1)".
  expectCompileErrors({
      {"π×(2", EXP_C_MISSING_CLOSE, 4},
      {"√(2×π", EXP_C_MISSING_CLOSE, 5},
      {"2÷0x", EXP_C_MISSING_DIGITS, 4},
      {"π π 2", EXP_C_MISSING_OPERATOR, 4},
      {"3² 4", EXP_C_MISSING_OPERATOR, 3},
      {"2×—3", EXP_C_UNEXPECTED_CHARACTER, 2},
      {"°", EXP_C_MISSING_OPERAND, 0},
      {"π+\xff", EXP_C_UNEXPECTED_CHARACTER, 2},
      {"\xc3(1)", EXP_C_UNEXPECTED_CHARACTER, 0},  // a cut sequence is one bad character
      {"\xe2\x88", EXP_C_UNEXPECTED_CHARACTER, 0},
      {"1+\xed\xa0\x80", EXP_C_UNEXPECTED_CHARACTER, 2},  // an encoded surrogate
  });
}

// A row for errors whose message depends on the expression; the whole text is compared, not just
// the kind of error.
struct NamedCase {
  const char* text;
  const char* says;
  // With too few arguments this is the closing parenthesis, 7 in "atan2(1)". With too many it is
  // the start of the first one in excess, 8 in "sqrt(1; 2)". An unknown name is marked at its
  // first character.
  int32_t position;
};

// The misspellings cover a doubled letter (sinn), a missing one (sqr), two swapped neighbours
// (acto) and wrong case (SQRT). A function called by its symbol is named in words: the row with ∑
// expects "sum takes 4".
TEST(CompileErrors, TextsNameTheFunctionAndSuggestTheNearestName) {
  std::vector<NamedCase> cases = {
      {"2+sinn(1)", "unknown name (did you mean sin?)", 2},
      {"Pi", "unknown name (did you mean pi?)", 0},
      {"sqr(4)", "unknown name (did you mean sqrt?)", 0},
      {"SQRT(4)", "unknown name (did you mean sqrt?)", 0},
      {"aatn(1)", "unknown name (did you mean atan?)", 0},
      {"atan2(1)", "wrong number of arguments: atan2 takes 2", 7},
      {"sqrt(1; 2)", "wrong number of arguments: sqrt takes 1", 8},
      {"log(1; 2; 3)", "wrong number of arguments: log takes 1 or 2", 10},
      {"gcd(4)", "wrong number of arguments: gcd takes 2 or more", 5},
      {"sum(i; 1; 10)", "wrong number of arguments: sum takes 4 (index; from; to; term)", 12},
      {"sum(i)", "wrong number of arguments: sum takes 4 (index; from; to; term)", 5},
      {"prod(i; 1; 2; i; 5)", "wrong number of arguments: prod takes 4 (index; from; to; term)", 17},
      {"if(1; 2)", "wrong number of arguments: if takes 3 (condition; then; else)", 7},
      {"if(1; 2; 3; 4)", "wrong number of arguments: if takes 3 (condition; then; else)", 12},
      {"∑(i; 1; 2) + 1", "wrong number of arguments: sum takes 4 (index; from; to; term)", 9},
      {"var(1)", "wrong number of arguments: var takes 2 or more", 5},
      {"rand(1)", "wrong number of arguments: rand takes 0", 5},
      {"randint(1)", "wrong number of arguments: randint takes 2", 9},
      {"stdv(1; 2)", "unknown name (did you mean stdev?)", 0},
      {"medain(1)", "unknown name (did you mean median?)", 0},
      {"lngama(2)", "unknown name (did you mean lngamma?)", 0},
      {"bitnad(1; 2)", "unknown name (did you mean bitand?)", 0},
      {"randnit(1; 2)", "unknown name (did you mean randint?)", 0},
      {"erff(1)", "unknown name (did you mean erf?)", 0},
      {"acto(1)", "unknown name (did you mean acot?)", 0},
      {"log01(1)", "unknown name (did you mean log10?)", 0},
  };
  for (const NamedCase& c : cases) {
    Evaluation e = evaluate(c.text);
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses.
    EXPECT_STREQ(ExpCompileErrorString(e.compileCode), c.says) << c.text;
    EXPECT_EQ(e.position, c.position) << c.text;
  }
}

// Variables outlive the program that assigns them, as cancel_test.cpp shows with "kept", so names
// used here must not be assigned by another test in the same process. The absence of a suggestion
// is checked through the code, which has to equal the plain constant.
TEST(CompileErrors, NoSuggestionForANameFarFromEveryBuiltIn) {
  for (const char* text : {"x", "zzz", "abcdefghijklmnopqrstuvwxyz"}) {
    Evaluation e = evaluate(text);
    EXPECT_EQ(e.compileCode, EXP_C_UNKNOWN_NAME) << text << ": " << ExpCompileErrorString(e.compileCode);
  }
}

// Run errors are checked by code alone; these rows expect no position.
struct RunCase {
  const char* text;
  uint32_t code;
};

// Each expression must compile and then fail while running.
void expectRunErrors(const std::vector<RunCase>& cases) {
  for (const RunCase& c : cases) {
    Evaluation e = evaluate(c.text);
    // A run code means nothing for an expression that did not compile, so this is an ASSERT: it
    // leaves the helper at that row and the remaining rows are not tried. A wrong run code below
    // lets the loop go on.
    ASSERT_EQ(e.compileCode, EXP_COMPILED) << c.text << ": " << ExpCompileErrorString(e.compileCode);
    EXPECT_EQ(e.runCode, c.code) << c.text << ": " << ExpRunErrorString(e.runCode);
  }
}

// Many rows sit just past a limit: 170! still fits a double and 171! does not, and 2¹⁰²⁴ is the
// first power of two beyond the range. "10^400" is computed and so fails here, while the literal
// "1e400" already fails to compile. "1.5e308+50%" overflows because the percentage is taken of the
// left operand, giving 2.25e308; adding 0.5 would not. A bound of 1e16 is refused as a bound,
// whereas 1e9+1 is a valid bound with one iteration too many.
TEST(RunErrors, DivisionByZeroAndOverflow) {
  expectRunErrors({
      {"1/0", EXP_R_DIVISION_BY_ZERO},
      {"0/0", EXP_R_DIVISION_BY_ZERO},
      {"5 mod 0", EXP_R_DIVISION_BY_ZERO},
      {"0^-1", EXP_R_DIVISION_BY_ZERO},
      {"1/(1-1)", EXP_R_DIVISION_BY_ZERO},
      {"10^400", EXP_R_OVERFLOW},
      {"exp(1000)", EXP_R_OVERFLOW},
      {"1e308*10", EXP_R_OVERFLOW},
      {"1e308+1e308", EXP_R_OVERFLOW},
      {"-1e308-1e308", EXP_R_OVERFLOW},
      {"1e300/1e-300", EXP_R_OVERFLOW},
      {"1/exp(1000)", EXP_R_OVERFLOW},  // no infinity survives into a later step
      {"171!", EXP_R_OVERFLOW},
      {"gamma(172)", EXP_R_OVERFLOW},
      {"cosh(1000)", EXP_R_OVERFLOW},
      {"ncr(2000; 1000)", EXP_R_OVERFLOW},
      {"1e200²", EXP_R_OVERFLOW},
      {"1.5e308+50%", EXP_R_OVERFLOW},
      {"sum(i; 1; 3; 1e308)", EXP_R_OVERFLOW},
      {"prod(i; 1; 400; i)", EXP_R_OVERFLOW},
      {"(-8)^(1/2)", EXP_R_POWER_DOMAIN},
      {"(-8)^0.25", EXP_R_POWER_DOMAIN},
      {"(-2)^pi", EXP_R_POWER_DOMAIN},
      {"(-1)!", EXP_R_FACTORIAL_DOMAIN},
      {"2.5!", EXP_R_FACTORIAL_DOMAIN},
      {"(-3)!!", EXP_R_FACTORIAL_DOMAIN},
      {"2.5!!", EXP_R_FACTORIAL_DOMAIN},
      {"400!!", EXP_R_OVERFLOW},
      {"2¹⁰²⁴", EXP_R_OVERFLOW},
      {"0⁻¹", EXP_R_DIVISION_BY_ZERO},
      {"lngamma(1e308)", EXP_R_OVERFLOW},
      {"sum(1e308; 1e308)", EXP_R_OVERFLOW},
      {"sum(i; 1; 2.5; i)", EXP_R_BAD_BOUND},
      {"sum(i; 0.5; 2; i)", EXP_R_BAD_BOUND},
      {"sum(i; 1; 1e16; i)", EXP_R_BAD_BOUND},
      {"sum(i; 1; 1e9+1; i)", EXP_R_TOO_MANY_ITERATIONS},
  });
}

struct DomainCase {
  const char* text;
  // The name as the message spells it, which need not be how the expression wrote it: √ is
  // reported as sqrt, but ∜ as the symbol itself.
  const char* function;
};

TEST(RunErrors, DomainErrorsNameTheFunction) {
  // Some integer rows turn on 2^53, up to which a double holds each whole number exactly.
  // "bitxor(2^53+2; 1)" uses +2 because 2^53+1 would round back to 2^53 and not pass the limit.
  // "shl(3; 52)" has an acceptable shift, but its result, three times 2^52, lies above 2^53.
  std::vector<DomainCase> cases = {
      {"sqrt(-1)", "sqrt"},
      {"√-4", "sqrt"},
      {"ln(0)", "ln"},
      {"ln(-1)", "ln"},
      {"log(-1)", "log"},
      {"log(8; 1)", "log"},
      {"log(8; -2)", "log"},
      {"log2(0)", "log2"},
      {"asin(2)", "asin"},
      {"acos(-2)", "acos"},
      {"acosh(0)", "acosh"},
      {"atanh(1)", "atanh"},
      {"gamma(-1)", "gamma"},
      {"gamma(0)", "gamma"},
      {"ncr(2.5; 1)", "ncr"},
      {"npr(-1; 1)", "npr"},
      {"gcd(1.5; 2)", "gcd"},
      {"lcm(2; 0.5)", "lcm"},
      {"gcd(1e300; 2)", "gcd"},
      // The poles: the double nearest to the pole stands for it, in radians and exactly in degrees.
      {"tan(90°)", "tan"},
      {"tan(pi/2)", "tan"},
      {"tan(-270°)", "tan"},
      {"tan(3pi/2)", "tan"},
      {"cot(0)", "cot"},
      {"cot(180°)", "cot"},
      {"sec(90°)", "sec"},
      {"csc(pi)", "csc"},
      {"lngamma(0)", "lngamma"},
      {"lngamma(-0.5)", "lngamma"},  // gamma there is negative
      {"bitand(-1; 1)", "bitand"},
      {"bitor(1.5; 1)", "bitor"},
      {"bitxor(2^53+2; 1)", "bitxor"},
      {"shl(1; 54)", "shl"},
      {"shl(3; 52)", "shl"},
      {"shr(1; -1)", "shr"},
      {"root(-16; 4)", "root"},
      {"root(8; 0)", "root"},
      {"root(0; -2)", "root"},
      {"root(-8; 3.5)", "root"},
      {"∜-16", "\u221C"},
      {"randint(6; 1)", "randint"},
      {"randint(0.5; 2)", "randint"},
  };
  for (const DomainCase& c : cases) {
    Evaluation e = evaluate(c.text);
    // Stops the whole test at the first expression that does not compile, since there would be no
    // run error to describe.
    ASSERT_EQ(e.compileCode, EXP_COMPILED) << c.text;
    std::string expected = std::string("domain error: ") + c.function + " is undefined for this argument";
    // Because expected is a std::string, EXPECT_EQ compares the contents here. For "√-4" the text
    // must be "domain error: sqrt is undefined for this argument".
    EXPECT_EQ(ExpRunErrorString(e.runCode), expected) << c.text;
  }
}

}  // namespace
