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

constexpr double kPi = std::numbers::pi;

TEST(Notations, GradiansBesideDegrees) {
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
  for (const char* text : {"gon", "ᵍ", "2 + gon"})
    EXPECT_EQ(evaluate(text).compileCode, EXP_C_MISSING_OPERAND) << text;
}

}  // namespace
