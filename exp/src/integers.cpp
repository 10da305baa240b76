// integers.cpp: factorials, binomials, divisors and bits, for arguments whose decimal reading is whole.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "numerics.h"

namespace expeval::numerics {

namespace {

// Beyond 2^53 a double no longer holds every whole number, so integer functions stop there.
constexpr double kMaxExactInteger = 9007199254740992.0;

// The decimal reading of x when it is a whole number from 0 to 2^53, else NaN.
double count(double x) {
  double n = whole(x);
  return n >= 0 && n <= kMaxExactInteger ? n : kNaN;
}

constexpr std::array<double, 171> makeFactorials() {
  std::array<double, 171> table{};
  table[0] = 1;
  for (std::size_t n = 1; n < table.size(); ++n) table[n] = table[n - 1] * static_cast<double>(n);
  return table;
}
constexpr std::array<double, 171> kFactorials = makeFactorials();

// Binomials and falling factorials are built in long double, whose wider range lets a partial product
// pass the top of the double range on its way to a result within it, and whose wider significand keeps
// them exact while they fit in 64 bits.
double toDouble(long double x) {
  return x > static_cast<long double>(DBL_MAX) ? kInf : static_cast<double>(x);
}

}  // namespace

double gamma(double x) {
  if (x <= 0 && std::trunc(x) == x) return kNaN;  // the poles
  return std::tgamma(x);
}

double lnGamma(double x) {
  int sign = 1;
  if (x <= 0 && std::trunc(x) == x) return kNaN;
  double value = lgamma_r(x, &sign);
  return sign > 0 ? value : kNaN;
}

double factorial(double x) {
  double n = count(x);
  if (std::isnan(n)) return n;
  if (n >= static_cast<double>(kFactorials.size())) return kInf;
  return kFactorials[static_cast<std::size_t>(n)];
}

// n(n-2)(n-4)...; 0!! and (-1)!! are 1. Each factor is at least 2, so the loop leaves the double range
// within about 1030 steps.
double doubleFactorial(double x) {
  double n = whole(x);
  if (n == -1) return 1;
  n = count(n);
  if (std::isnan(n)) return n;
  long double r = 1;
  for (double i = n; i > 1 && r <= DBL_MAX; i -= 2) r *= i;
  return toDouble(r);
}

// Reads n and k as counts and builds the product r = step(r, n, k, i) for i from 1 to k, until it has
// left the double range; NaN when either is no count, 0 when k > n. A binomial takes the smaller of k
// and n - k (symmetric).
template <typename Step>
double choices(double n, double k, bool symmetric, Step step) {
  n = count(n);
  k = count(k);
  if (std::isnan(n) || std::isnan(k)) return kNaN;
  if (k > n) return 0;
  if (symmetric) k = std::min(k, n - k);
  long double r = 1;
  for (double i = 1; i <= k && r <= DBL_MAX; ++i) r = step(r, n, k, i);
  return toDouble(r);
}

// n(n-1).../k!, each step a whole number; each at least doubles the product while k <= n/2, so the loop
// leaves the double range within about 1030 steps.
double ncr(double n, double k) {
  return choices(n, k, true, [](long double r, double n, double k, double i) { return r * (n - k + i) / i; });
}

// n(n-1)...(n-k+1); each factor but the last is at least 2, so the loop ends as early.
double npr(double n, double k) {
  return choices(n, k, false, [](long double r, double n, double, double i) { return r * (n - i + 1); });
}

double gcd(double a, double b) {
  a = count(std::fabs(a));
  b = count(std::fabs(b));
  if (std::isnan(a) || std::isnan(b)) return kNaN;
  while (b != 0) {
    double r = std::fmod(a, b);
    a = b;
    b = r;
  }
  return a;
}

double lcm(double a, double b) {
  double g = gcd(a, b);
  if (std::isnan(g) || g == 0) return g;
  return whole(std::fabs(a)) / g * whole(std::fabs(b));
}

namespace {

// Applies op to the bits of two whole numbers from 0 to 2^53.
template <typename Op>
double bits(double a, double b, Op op) {
  a = count(a);
  b = count(b);
  if (std::isnan(a) || std::isnan(b)) return kNaN;
  uint64_t r = op(static_cast<uint64_t>(a), static_cast<uint64_t>(b));
  return r <= static_cast<uint64_t>(kMaxExactInteger) ? static_cast<double>(r) : kNaN;
}

}  // namespace

double bitAnd(double a, double b) {
  return bits(a, b, [](uint64_t x, uint64_t y) { return x & y; });
}
double bitOr(double a, double b) {
  return bits(a, b, [](uint64_t x, uint64_t y) { return x | y; });
}
double bitXor(double a, double b) {
  return bits(a, b, [](uint64_t x, uint64_t y) { return x ^ y; });
}
// A result beyond 2^53 comes back as a value that bits() refuses.
double shiftLeft(double a, double n) {
  return bits(a, n, [](uint64_t x, uint64_t by) {
    constexpr uint64_t kLimit = uint64_t{1} << 53;
    if (x == 0) return uint64_t{0};
    return by <= 53 && x <= (kLimit >> by) ? x << by : UINT64_MAX;
  });
}
double shiftRight(double a, double n) {
  return bits(a, n, [](uint64_t x, uint64_t by) { return by >= 54 ? 0 : x >> by; });
}

}  // namespace expeval::numerics
