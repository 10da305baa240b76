// folding_test.cpp: constant parts worked out exactly from the decimals typed and rounded once, and where
// exact arithmetic gives way to the doubles of the running program.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "evaluate.h"

namespace {

constexpr double kPi = std::numbers::pi;

TEST(Folding, CancellationOfTypedDecimalsLeavesNoResidue) {
  ASSERT_NE(44.23 - 8.10 - 11.23 - 6.9 - 18, 0);  // the premise: in binary these miss
  ASSERT_NE(1 / (1 / (1 / 0.2425 - 4) - 8) - 12, 0);
  expectExactly({
      {"44.23-8.10-11.23-6.9-18", 0},
      {"0.1+0.2-0.3", 0},
      {"1.1*1.1-1.21", 0},
      {"1/(1/(1/0.2425-4)-8)-12", 0},
      {"1.1^2-1.21", 0},
      {"-(0.1+0.2)+0.3", 0},
      {"140+15%-161", 0},
      {"0x10/0b100*0.1-0.4", 0},
      {"2³-8", 0},
      {"1e-30*1e30", 1},
      {"(2^62+1)*(2^62-1)-2^124", -1},  // beyond machine words, still exact
      {"(2^70+2)/2-2^69", 1},
      {"0000000000000000000000000000000000000000001.10*10-11", 0},  // leading zeros take no room
      {"1.1000000000000000000000000000000000000000000*10-11", 0},   // nor trailing ones
  });
}

TEST(Folding, TheExactValueIsRoundedOnceToTheNearestDouble) {
  ASSERT_NE(0.1 * 3, 0.3);
  expectExactly({
      {"0.1+0.2", 0.3},
      {"0.1*3", 0.3},
      {"0.7+0.1", 0.8},
      {"0.1^3", 0.001},
      {"1/3", 1.0 / 3},
      {"2/3*3", 2},
      {"(2/3)^-2", 2.25},
      {"(-1.5)^3", -3.375},
      {"0^0", 1},
      {"123456789012345678901234567/10^27", 0.123456789012345678901234567},
      {"9007199254740993*1", 9007199254740992.0},  // halfway: to the even neighbour
      {"9007199254740995*1", 9007199254740996.0},
      {"(0.1+0.2)*pi-0.3*pi", 0},  // the exact part is done before it meets pi
  });
}

TEST(Folding, ComparisonsOfExactValuesReadThemAsAtRunTime) {
  expectExactly({
      {"0.1+0.2==0.3", 1},
      {"0.1*3>0.3", 0},
      {"1/3*3==1", 1},
      {"(1<2)*5", 5},
      {"1.000000000000001==1", 1},  // beyond 15 digits the same decimal, as for variables
  });
}

// Beyond exact arithmetic the program computes in doubles, as it would without the folding.
TEST(Folding, FunctionsIrrationalsBigNumbersAndLoopsGiveWayToDoubles) {
  const double root = std::sqrt(2.0);
  expectExactly({
      {"sqrt(2)^2-2", root * root - 2},
      {"pi-pi", 0},
      {"pi*0.1-0.1", kPi * 0.1 - 0.1},
      {"2^0.5", std::pow(2.0, 0.5)},
      {"1e40+1-1e40", 0},  // beyond the size of the exact form
      {"0.1^100", std::pow(0.1, 100)},
      {"sum(n;1;1;n/10+0.2)-0.3", (1 / 10.0 + 0.2) - 0.3},  // a loop's sum runs on doubles
  });
  EXPECT_EQ(evaluate("1e300*1e300").runCode, EXP_R_OVERFLOW);
  EXPECT_EQ(evaluate("0^-1").runCode, EXP_R_DIVISION_BY_ZERO);
  // Exactly zero, where the doubles made it 5.6e-17
  EXPECT_EQ(evaluate("1/(0.1+0.2-0.3)").runCode, EXP_R_DIVISION_BY_ZERO);
}

}  // namespace
