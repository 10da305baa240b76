// builtins.cpp: the math of the built-in functions and the look-up of built-in names.
#include "builtins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace expeval {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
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

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Optimal string alignment distance (Levenshtein plus swapped neighbours), case-blind; both texts short.
std::size_t typingDistance(std::string_view a, std::string_view b) {
  constexpr std::size_t kMax = 16;
  std::array<std::array<std::size_t, kMax + 1>, kMax + 1> d{};
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

std::size_t sharedStart(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && lower(a[n]) == lower(b[n])) ++n;
  return n;
}

}  // namespace

namespace math {

double sqrt(double x) {
  return std::sqrt(x);
}
double cbrt(double x) {
  return std::cbrt(x);
}
double abs(double x) {
  return std::fabs(x);
}
double sign(double x) {
  return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}
double exp(double x) {
  return std::exp(x);
}
// The logarithms' pole at 0 is a domain error, not an overflow.
double ln(double x) {
  return x > 0 ? std::log(x) : kNaN;
}
double log10(double x) {
  return x > 0 ? std::log10(x) : kNaN;
}
double log2(double x) {
  return x > 0 ? std::log2(x) : kNaN;
}
double logBase(double x, double base) {
  if (x <= 0 || base <= 0 || base == 1) return kNaN;
  return std::log(x) / std::log(base);
}
double sin(double x) {
  return std::sin(x);
}
double cos(double x) {
  return std::cos(x);
}
double tan(double x) {
  return std::tan(x);
}
double asin(double x) {
  return std::asin(x);
}
double acos(double x) {
  return std::acos(x);
}
double atan(double x) {
  return std::atan(x);
}
double atan2(double y, double x) {
  return std::atan2(y, x);
}
double sinh(double x) {
  return std::sinh(x);
}
double cosh(double x) {
  return std::cosh(x);
}
double tanh(double x) {
  return std::tanh(x);
}
double asinh(double x) {
  return std::asinh(x);
}
double acosh(double x) {
  return std::acosh(x);
}
double atanh(double x) {
  return (x > -1 && x < 1) ? std::atanh(x) : kNaN;
}
double floor(double x) {
  return std::floor(x);
}
double ceil(double x) {
  return std::ceil(x);
}
double round(double x) {
  return std::round(x);
}
double trunc(double x) {
  return std::trunc(x);
}
double min(double a, double b) {
  return std::fmin(a, b);
}
double max(double a, double b) {
  return std::fmax(a, b);
}
double hypot(double a, double b) {
  return std::hypot(a, b);
}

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

double deg(double x) {
  return x * (180.0 / std::numbers::pi);
}
double rad(double x) {
  return x * (std::numbers::pi / 180.0);
}

double mod(double a, double b) {
  double r = std::fmod(a, b);
  if (r != 0 && ((r < 0) != (b < 0))) r += b;
  return r;
}

}  // namespace math

std::optional<uint32_t> findBuiltin(std::string_view name) {
  for (uint32_t i = 0; i < kBuiltinCount; ++i)
    if (kBuiltins[i].name == name) return i;
  return std::nullopt;
}

std::optional<uint32_t> suggestBuiltin(std::string_view unknown) {
  // Longer texts are no slip of the fingers; they also keep the distance table small.
  if (unknown.size() > 12) return std::nullopt;
  std::optional<uint32_t> best;
  std::size_t bestDistance = 0;
  std::size_t bestShared = 0;
  for (uint32_t i = 0; i < kBuiltinCount; ++i) {
    std::string_view name = kBuiltins[i].name;
    std::size_t distance = typingDistance(unknown, name);
    // Short names allow one slip, longer ones two; a one-letter name is only suggested for its other
    // case, and nothing for a text sharing no letter.
    std::size_t shorter = std::min(name.size(), unknown.size());
    std::size_t allowed = name.size() <= 1 ? 0 : (shorter <= 3 ? 1 : 2);
    if (distance > allowed || distance >= unknown.size()) continue;
    // Among equally near names, the one sharing the longer start: "sinn" is sin rather than sign.
    std::size_t shared = sharedStart(unknown, name);
    if (!best || distance < bestDistance || (distance == bestDistance && shared > bestShared)) {
      best = i;
      bestDistance = distance;
      bestShared = shared;
    }
  }
  return best;
}

}  // namespace expeval
