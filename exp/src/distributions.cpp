// distributions.cpp: the normal, binomial and Poisson distributions: densities, masses, cumulative
// probabilities and the normal quantile.
#include <pthread.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "numerics.h"

namespace expeval::numerics {

namespace {

constexpr double kSqrt2 = std::numbers::sqrt2;
constexpr double kLogSqrt2Pi = 0.91893853320467274178;  // ln sqrt(2 pi)
constexpr double kInvSqrt2Pi = std::numbers::inv_sqrtpi / std::numbers::sqrt2;
constexpr double kMaxExactInteger = 9007199254740992.0;
// Up to these, masses are worked out directly in extended precision: n! and lambda^k stay far inside its
// range, e^-lambda above its bottom.
constexpr double kDirectCount = 1000;
constexpr double kDirectLambda = 10000;

// The mean and deviation that follow x in a list of one to three values: 0 and 1 when left out; false
// for a deviation that is not above 0.
bool location(const double* values, uint32_t count, double& mean, double& deviation) {
  mean = count > 1 ? values[1] : 0;
  deviation = count > 2 ? values[2] : 1;
  return deviation > 0;
}

// The standard normal quantile: a rational first guess (relative error about 1e-9) refined by two
// Halley steps on the cumulative distribution, in the lower half, where erfc keeps its digits.
double standardQuantile(double p) {
  if (p > 0.5) return -standardQuantile(1 - p);  // 1 - p is exact from a half on
  constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                          1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
  constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                          6.680131188771972e+01, -1.328068155288572e+01};
  constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                          -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
  constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                          3.754408661907416e+00};
  double x;
  if (p < 0.02425) {
    double q = std::sqrt(-2 * std::log(p));
    x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  } else {
    double q = p - 0.5;
    double r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  }
  for (int step = 0; step < 2; ++step) {
    double e = 0.5 * std::erfc(-x / kSqrt2) - p;
    if (e == 0) break;
    // e divided by the density at x, in logarithms so that the far tail does not overflow.
    double u = std::copysign(std::exp(std::log(std::fabs(e)) + kLogSqrt2Pi + x * x / 2), e);
    x -= u / (1 + x * u / 2);
  }
  return x;
}

// ln(n!) - ln(sqrt(2 pi n) (n/e)^n), the error of Stirling's formula, for n >= 0.
double stirlingError(double n) {
  if (n <= 15) {
    long double exact = std::lgamma(static_cast<long double>(n) + 1);
    return static_cast<double>(exact - (n + 0.5L) * std::log(static_cast<long double>(n)) + n - kLogSqrt2Pi);
  }
  constexpr double s0 = 1.0 / 12, s1 = 1.0 / 360, s2 = 1.0 / 1260, s3 = 1.0 / 1680, s4 = 1.0 / 1188;
  double nn = n * n;
  if (n > 500) return (s0 - s1 / nn) / n;
  if (n > 80) return (s0 - (s1 - s2 / nn) / nn) / n;
  if (n > 35) return (s0 - (s1 - (s2 - s3 / nn) / nn) / nn) / n;
  return (s0 - (s1 - (s2 - (s3 - s4 / nn) / nn) / nn) / nn) / n;
}

// x ln(x/m) + m - x without the cancellation of its terms when x is near m.
double deviance(double x, double m) {
  if (std::fabs(x - m) < 0.1 * (x + m)) {
    double v = (x - m) / (x + m);
    double sum = (x - m) * v;
    double term = 2 * x * v;
    v *= v;
    for (int j = 1; j < 1000; ++j) {
      term *= v;
      double next = sum + term / (2 * j + 1);
      if (next == sum) return next;
      sum = next;
    }
    return sum;
  }
  return x * std::log(x / m) + m - x;
}

// The logarithm of P(X = k), -infinity where it is 0: for whole k, 0 <= p <= 1 and a count n, through
// Stirling's error and the deviance, so that large n keep their digits.
double binomialLogMass(double k, double n, double p) {
  double q = 1 - p;
  if (k < 0 || k > n) return -kInf;
  if (p == 0) return k == 0 ? 0 : -kInf;
  if (q == 0) return k == n ? 0 : -kInf;
  if (k == 0) return n == 0 ? 0 : (p < 0.1 ? -deviance(n, n * q) - n * p : n * std::log(q));
  if (k == n) return q < 0.1 ? -deviance(n, n * p) - n * q : n * std::log(p);
  double lc = stirlingError(n) - stirlingError(k) - stirlingError(n - k) - deviance(k, n * p) -
              deviance(n - k, n * q);
  double lf = 2 * kLogSqrt2Pi + std::log(k) + std::log1p(-k / n);
  return lc - 0.5 * lf;
}

// The mass itself, in extended precision: worked out directly, and so correctly rounded in nearly every
// case, where the binomial coefficient and the powers stay within the extended range; else from the
// logarithm.
long double binomialMassNear(double k, double n, double p) {
  if (n > kDirectCount || k < 0 || k > n) return std::exp(static_cast<long double>(binomialLogMass(k, n, p)));
  double m = std::fmin(k, n - k);
  long double coefficient = 1;
  for (double i = 1; i <= m; ++i) coefficient = coefficient * (n - m + i) / i;
  long double q = 1 - static_cast<long double>(p);
  return coefficient * std::pow(static_cast<long double>(p), static_cast<long double>(k)) *
         std::pow(q, static_cast<long double>(n - k));
}

double poissonLogMass(double k, double lambda) {
  if (k < 0) return -kInf;
  if (lambda == 0) return k == 0 ? 0 : -kInf;
  if (k == 0) return -lambda;
  return -stirlingError(k) - deviance(k, lambda) - kLogSqrt2Pi - 0.5 * std::log(k);
}

long double poissonMassNear(double k, double lambda) {
  if (k < 0 || k > kDirectCount || lambda > kDirectLambda)
    return std::exp(static_cast<long double>(poissonLogMass(k, lambda)));
  long double l = lambda;
  long double mass = std::exp(-l);
  for (double i = 1; i <= k; ++i) mass = mass * l / i;
  return mass;
}

// Beyond this many standard deviations and a margin for skewed shapes from the mean, no term of a sum
// of masses reaches the double range's bottom; a cumulative sum needs no more terms than that.
constexpr double kTailDeviations = 40;
constexpr double kTailMargin = 800;
constexpr double kMaxTerms = 4e6;
constexpr uint32_t kTermsPerPoll = 1 << 16;

// P(X <= k) of a discrete distribution on the whole numbers from 0 to last, given the log mass at the
// mode and the ratios of neighbouring masses: adds the masses from the mode outwards, in extended
// precision, over the window where they are not negligible. NaN when the window is too wide to add.
template <typename Mass, typename Up, typename Down>
double cumulative(double k, double last, double mean, double deviation, Mass massAt, Up up, Down down) {
  double width = kTailDeviations * deviation + kTailMargin;
  double low = std::fmax(0, std::floor(mean - width));
  double high = std::fmin(last, std::ceil(mean + width));
  if (high - low > kMaxTerms) return kNaN;
  if (k < low) return 0;
  double upper = std::fmin(k, high);
  double mode = std::fmin(std::fmax(std::floor(mean), low), high);
  long double atMode = massAt(mode);
  long double sum = 0;
  long double term = atMode;
  uint32_t sincePoll = 0;
  // Millions of terms take milliseconds: a cancelled calculation stops in between.
  auto poll = [&] {
    if (++sincePoll == kTermsPerPoll) {
      sincePoll = 0;
      pthread_testcancel();
    }
  };
  for (double i = mode; i <= upper; ++i) {
    sum += term;
    term *= up(i);  // to the mass at i + 1
    poll();
  }
  term = atMode;
  for (double i = mode; i > low; --i) {
    term *= down(i);  // to the mass at i - 1
    if (i - 1 <= upper) sum += term;
    poll();
  }
  return sum < 1 ? static_cast<double>(sum) : 1.0;
}

// The arguments of the binomial functions as whole k, count n and probability p, or false.
bool binomialArguments(const double* values, double& k, double& n, double& p) {
  k = whole(values[0]);
  n = whole(values[1]);
  p = values[2];
  return !std::isnan(k) && std::fabs(k) <= kMaxExactInteger && n >= 0 && n <= kMaxExactInteger && p >= 0 &&
         p <= 1;
}

bool poissonArguments(const double* values, double& k, double& lambda) {
  k = whole(values[0]);
  lambda = values[1];
  return !std::isnan(k) && std::fabs(k) <= kMaxExactInteger && lambda >= 0;
}

}  // namespace

double normalDensity(double* values, uint32_t count) {
  double mean, deviation;
  if (!location(values, count, mean, deviation)) return kNaN;
  double z = (values[0] - mean) / deviation;
  return kInvSqrt2Pi * std::exp(-z * z / 2) / deviation;
}

double normalDistribution(double* values, uint32_t count) {
  double mean, deviation;
  if (!location(values, count, mean, deviation)) return kNaN;
  double z = (values[0] - mean) / deviation;
  return 0.5 * std::erfc(-z / kSqrt2);
}

double normalQuantile(double* values, uint32_t count) {
  double mean, deviation;
  double p = values[0];
  if (!location(values, count, mean, deviation) || !(p > 0 && p < 1)) return kNaN;
  return mean + deviation * standardQuantile(p);
}

double binomialMass(double* values, uint32_t) {
  double k, n, p;
  if (!binomialArguments(values, k, n, p)) return kNaN;
  return static_cast<double>(binomialMassNear(k, n, p));
}

double binomialDistribution(double* values, uint32_t) {
  double k, n, p;
  if (!binomialArguments(values, k, n, p)) return kNaN;
  if (k < 0) return 0;
  if (k >= n) return 1;
  if (p == 0) return 1;
  if (p == 1) return 0;
  double q = 1 - p;
  double mean = n * p;
  auto up = [&](double i) { return (n - i) / (i + 1) * (static_cast<long double>(p) / q); };
  auto down = [&](double i) { return i / (n - i + 1) * (static_cast<long double>(q) / p); };
  return cumulative(
      k, n, mean, std::sqrt(mean * q), [&](double i) { return binomialMassNear(i, n, p); }, up, down);
}

double poissonMass(double* values, uint32_t) {
  double k, lambda;
  if (!poissonArguments(values, k, lambda)) return kNaN;
  return static_cast<double>(poissonMassNear(k, lambda));
}

double poissonDistribution(double* values, uint32_t) {
  double k, lambda;
  if (!poissonArguments(values, k, lambda)) return kNaN;
  if (k < 0) return 0;
  if (lambda == 0) return 1;
  auto up = [&](double i) { return lambda / static_cast<long double>(i + 1); };
  auto down = [&](double i) { return i / static_cast<long double>(lambda); };
  return cumulative(
      k, kInf, lambda, std::sqrt(lambda), [&](double i) { return poissonMassNear(i, lambda); }, up, down);
}

}  // namespace expeval::numerics
