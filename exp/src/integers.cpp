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

constexpr int64_t kBitLimit = int64_t{1} << 53;

// A whole number from -2^53 to 2^53 (two's complement bits beyond), else NaN.
double signedCount(double x) {
  double n = whole(x);
  return std::fabs(n) <= kMaxExactInteger ? n : kNaN;
}

// The whole number x stands for as bits: from 0, or from -2^53 when negatives are taken, to 2^53; else
// NaN.
double operand(double x, bool negatives) {
  return negatives ? signedCount(x) : count(x);
}

// The operation on two's complement bits; INT64_MAX, beyond every range, where it is undefined.
int64_t apply(Bits op, int64_t x, int64_t y) {
  switch (op) {
    case Bits::And: return x & y;
    case Bits::Or: return x | y;
    case Bits::Xor: return x ^ y;
    case Bits::ShiftLeft: {  // x times 2^y, while that stays within 2^53
      if (y < 0) return INT64_MAX;
      if (x == 0) return 0;
      if (y > 53) return INT64_MAX;
      int64_t bound = kBitLimit >> y;
      return x >= -bound && x <= bound ? x * (int64_t{1} << y) : INT64_MAX;
    }
    case Bits::ShiftRight:  // rounds towards minus infinity, as the two's complement shift does
      if (y < 0) return INT64_MAX;
      return y >= 54 ? (x < 0 ? -1 : 0) : x >> y;
  }
  return INT64_MAX;
}

double inRange(int64_t r) {
  return r >= -kBitLimit && r <= kBitLimit ? static_cast<double>(r) : kNaN;
}

}  // namespace

template <Bits op, bool negatives>
double bits(double a, double b) {
  a = operand(a, negatives);
  b = operand(b, negatives);
  if (std::isnan(a) || std::isnan(b)) return kNaN;
  return inRange(apply(op, static_cast<int64_t>(a), static_cast<int64_t>(b)));
}

template double bits<Bits::And, false>(double, double);
template double bits<Bits::Or, false>(double, double);
template double bits<Bits::Xor, false>(double, double);
template double bits<Bits::ShiftLeft, false>(double, double);
template double bits<Bits::ShiftRight, false>(double, double);
template double bits<Bits::And, true>(double, double);
template double bits<Bits::Or, true>(double, double);
template double bits<Bits::Xor, true>(double, double);
template double bits<Bits::ShiftLeft, true>(double, double);
template double bits<Bits::ShiftRight, true>(double, double);

double complement(double a) {
  a = signedCount(a);
  return std::isnan(a) ? kNaN : inRange(~static_cast<int64_t>(a));
}

}  // namespace expeval::numerics
