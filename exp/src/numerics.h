// numerics.h: the numerical methods behind built-in functions that the standard library lacks or gets
// wrong for a calculator.
#pragma once

#include <limits>

namespace expeval::numerics {

// Each function returns NaN where it is undefined and an infinity where the result is too large, so
// that the runner can tell a domain error from an overflow by the result alone.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

double gamma(double x);
double factorial(double x);
double ncr(double n, double k);
double npr(double n, double k);
double gcd(double a, double b);
double lcm(double a, double b);
double mod(double a, double b);  // floored: the result has the sign of b; b must not be 0

}  // namespace expeval::numerics
