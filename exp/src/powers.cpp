// powers.cpp: powers that take real odd roots of negative numbers, and roots of any degree.
#include <cmath>

#include "numerics.h"

namespace expeval::numerics {

namespace {

// Beyond this a denominator is no root anyone means; every double is some fraction with a power of two
// below it, so a bound is needed anyway.
constexpr double kMaxDenominator = 1 << 20;

// The fraction p/q (q from 1 to kMaxDenominator) whose nearest double is x >= 0, found among the
// convergents of x's continued fraction: 1/3 for the double nearest to a third.
bool fraction(double x, double& p, double& q) {
  double p0 = 1, q0 = 0;  // the convergent before the last
  double p1 = std::floor(x), q1 = 1;
  double rest = x - p1;
  for (int step = 0; step < 64; ++step) {
    if (p1 / q1 == x) {
      p = p1;
      q = q1;
      return true;
    }
    if (rest == 0) return false;
    double y = 1 / rest;
    double a = std::floor(y);
    rest = y - a;
    double p2 = a * p1 + p0, q2 = a * q1 + q0;
    if (!(q2 <= kMaxDenominator)) return false;
    p0 = p1;
    q0 = q1;
    p1 = p2;
    q1 = q2;
  }
  return false;
}

constexpr double kMaxRootPower = 16;

bool isOdd(double whole) {
  return std::fmod(whole, 2) != 0;
}

// The real n-th root of x >= 0 for a whole n >= 1: the power corrected by a Newton step in extended
// precision, and a whole number where the root is one (root(125; 3) is 5, not 4.999...).
double positiveRoot(double x, double n) {
  if (n == 1 || x == 0) return x;
  if (n == 2) return std::sqrt(x);
  double y = n == 3 ? std::cbrt(x) : std::pow(x, 1 / n);
  if (n != 3) {
    long double below = std::pow(static_cast<long double>(y), static_cast<long double>(n - 1));
    long double better = y - (below * y - x) / (n * below);
    if (std::isfinite(static_cast<double>(better)) && better > 0) y = static_cast<double>(better);
  }
  double nearest = std::nearbyint(y);
  if (nearest != y && std::pow(nearest, n) == x) y = nearest;
  return y;
}

}  // namespace

double power(double base, double exponent) {
  double result = std::pow(base, exponent);
  if (!std::isnan(result) || !(base < 0) || !std::isfinite(exponent)) return result;
  double p, q;
  if (!fraction(std::fabs(exponent), p, q) || !isOdd(q)) return result;
  // The root first and then its power, for a small power, so that (-8)^(2/3) is 4 exactly.
  double magnitude =
      p <= kMaxRootPower ? std::pow(positiveRoot(-base, q), p) : std::pow(-base, std::fabs(exponent));
  if (exponent < 0) magnitude = 1 / magnitude;
  return isOdd(p) ? -magnitude : magnitude;
}

double root(double x, double n) {
  double degree = whole(n);
  if (std::isnan(degree)) return x >= 0 ? std::pow(x, 1 / n) : kNaN;
  if (degree == 0 || (x == 0 && degree < 0)) return kNaN;
  double magnitude = positiveRoot(std::fabs(x), std::fabs(degree));
  if (x < 0 && !isOdd(degree)) return kNaN;
  if (degree < 0) magnitude = 1 / magnitude;
  return x < 0 ? -magnitude : magnitude;
}

double cubeRoot(double x) {
  return root(x, 3);
}

double fourthRoot(double x) {
  return root(x, 4);
}

}  // namespace expeval::numerics
