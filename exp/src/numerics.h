// numerics.h: the numerical methods behind built-in functions that the standard library lacks or gets
// wrong for a calculator: decimal readings, exact angles, whole-number functions, lists, random numbers.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace expeval::numerics {

// Each function returns NaN where it is undefined and an infinity where the result is too large, so
// that the runner can tell a domain error from an overflow by the result alone.
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// Decimal readings (decimal.cpp). Users type decimal numbers, so a value is read as the decimal it stands
// for: rounded to 15 significant digits when below 10^15 in magnitude, and as it is from there on, where
// every digit is whole and shown. Comparisons and the whole-number functions work on this reading.
double decimal(double x);
// The decimal reading when it is a whole number, else NaN.
double whole(double x);
double frac(double x);           // the decimal reading's fractional part, with its sign
double mod(double a, double b);  // floored, in decimal: the result has the sign of b; b must not be 0

// Angles (angles.cpp). The double nearest to a multiple of pi/2 stands for that multiple, so that
// sin(pi) is 0 and tan(90°) is a pole.
double radians(double degrees);  // correctly rounded, so 90° is the double nearest to pi/2
double degrees(double radians);
double gradiansToRadians(double gradians);  // correctly rounded, as radians()
double radiansToGradians(double radians);
double sin(double x);
double cos(double x);
double tan(double x);
double cot(double x);
double sec(double x);
double csc(double x);

// Whole numbers (integers.cpp).
double gamma(double x);
double lnGamma(double x);  // ln Γ(x) where Γ(x) > 0
double factorial(double x);
double doubleFactorial(double x);
double ncr(double n, double k);
double npr(double n, double k);
double gcd(double a, double b);
double lcm(double a, double b);
// Bitwise work on whole numbers: from 0 to 2^53 for the bit functions (bitand, shl, ...), from -2^53 to
// 2^53 in two's complement for the operators (~5 is -6, -8 >> 1 is -4); a result outside the range, and
// a negative shift count, are undefined.
enum class Bits { And, Or, Xor, ShiftLeft, ShiftRight };
template <Bits op, bool negatives>
double bits(double a, double b);
double complement(double a);

// Powers and roots (powers.cpp). A negative base takes a fractional exponent whose nearest fraction
// p/q (within the double's precision) has an odd q: its real root, (-8)^(1/3) is -2.
double power(double base, double exponent);
double root(double x, double n);  // the real n-th root; of a negative x for an odd whole n only
double cubeRoot(double x);        // a whole number where the root is one: cbrt(27) is 3
double fourthRoot(double x);

// Probability distributions (distributions.cpp), of the values a call hands over: (x [; mean [; sd]]),
// (k; n; p) and (k; lambda).
double normalDensity(double* values, uint32_t count);
double normalDistribution(double* values, uint32_t count);
double normalQuantile(double* values, uint32_t count);
double binomialMass(double* values, uint32_t count);
double binomialDistribution(double* values, uint32_t count);
double poissonMass(double* values, uint32_t count);
double poissonDistribution(double* values, uint32_t count);

// Lists (lists.cpp): count values in place, which a function may reorder.
double sum(double* values, uint32_t count);  // compensated: no digit lost to the order of adding
double product(double* values, uint32_t count);
double mean(double* values, uint32_t count);
double median(double* values, uint32_t count);
double variance(double* values, uint32_t count);  // of a sample: at least two values
double deviation(double* values, uint32_t count);

// What rounding took from sum = a + b, exactly (Neumaier's compensated summation).
inline double roundingLoss(double a, double b, double sum) {
  return std::fabs(a) >= std::fabs(b) ? (a - sum) + b : (b - sum) + a;
}

// A running sum and what rounding took from it.
struct Compensated {
  double sum = 0;
  double lost = 0;
  void add(double x) {
    double t = sum + x;
    lost += roundingLoss(sum, x, t);
    sum = t;
  }
  double total() const { return std::isfinite(sum) ? sum + lost : sum; }
};

// Random numbers (random.cpp), fresh on every call.
double random(double* values, uint32_t count);  // in [0, 1); takes no values
double randomInteger(double low, double high);  // whole, from low to high inclusive

}  // namespace expeval::numerics
