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

TEST(Notations, Distributions) {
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
  EXPECT_EQ(evaluate("-1/binompmf(1; 10; 0)").runCode, EXP_R_DIVISION_BY_ZERO);
}

}  // namespace
