// numerics.cpp: factorials, binomials, divisors and the floored remainder.
#include "numerics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace expeval::numerics {

namespace {

// Beyond 2^53 a double no longer holds every whole number, so integer functions stop there.
constexpr double kMaxExactInteger = 9007199254740992.0;

bool isWhole(double x) {
  return std::trunc(x) == x;
}
bool isCount(double x) {
  return x >= 0 && x <= kMaxExactInteger && isWhole(x);
}

constexpr std::array<double, 171> makeFactorials() {
  std::array<double, 171> table{};
  table[0] = 1;
  for (std::size_t n = 1; n < table.size(); ++n) table[n] = table[n - 1] * static_cast<double>(n);
  return table;
}
constexpr std::array<double, 171> kFactorials = makeFactorials();

}  // namespace

double gamma(double x) {
  if (x <= 0 && isWhole(x)) return kNaN;  // the poles
  return std::tgamma(x);
}

double factorial(double x) {
  if (!isCount(x)) return kNaN;
  if (x >= static_cast<double>(kFactorials.size())) return kInf;
  return kFactorials[static_cast<std::size_t>(x)];
}

// Multiplies out n(n-1).../k! from the smaller side; the loop ends by overflow within about 520 steps.
double ncr(double n, double k) {
  if (!isCount(n) || !isCount(k)) return kNaN;
  if (k > n) return 0;
  k = std::min(k, n - k);
  double r = 1;
  for (double i = 1; i <= k; ++i) {
    r = r * (n - k + i) / i;
    if (std::isinf(r)) return r;
  }
  return r < kMaxExactInteger ? std::round(r) : r;
}

// n(n-1)...(n-k+1); each factor is at least 1, so more than 170 of them overflow.
double npr(double n, double k) {
  if (!isCount(n) || !isCount(k)) return kNaN;
  if (k > n) return 0;
  double r = 1;
  for (double i = 0; i < k; ++i) {
    r *= n - i;
    if (std::isinf(r)) return r;
  }
  return r;
}

double gcd(double a, double b) {
  a = std::fabs(a);
  b = std::fabs(b);
  if (!isCount(a) || !isCount(b)) return kNaN;
  while (b != 0) {
    double r = std::fmod(a, b);
    a = b;
    b = r;
  }
  return a;
}

double lcm(double a, double b) {
  double g = gcd(a, b);
  if (std::isnan(g)) return g;
  if (g == 0) return 0;
  return std::fabs(a) / g * std::fabs(b);
}

double mod(double a, double b) {
  double r = std::fmod(a, b);
  if (r != 0 && ((r < 0) != (b < 0))) r += b;
  return r;
}

}  // namespace expeval::numerics
