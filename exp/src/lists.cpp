// lists.cpp: the functions of a list of values: sum, product, mean, median, variance, deviation.
#include <algorithm>
#include <cmath>

#include "numerics.h"

namespace expeval::numerics {

namespace {

// A power of two near the largest magnitude: dividing by it is exact and keeps squares in range.
double scaleOf(const double* values, uint32_t count) {
  double largest = 0;
  for (uint32_t i = 0; i < count; ++i) largest = std::max(largest, std::fabs(values[i]));
  return largest == 0 ? 1 : std::ldexp(1.0, std::ilogb(largest));
}

// The variance of values / scale.
double scaledVariance(const double* values, uint32_t count, double scale) {
  Compensated total;
  for (uint32_t i = 0; i < count; ++i) total.add(values[i] / scale);
  double centre = total.total() / count;
  Compensated squares;
  for (uint32_t i = 0; i < count; ++i) {
    double d = values[i] / scale - centre;
    squares.add(d * d);
  }
  return squares.total() / (count - 1);
}

}  // namespace

double sum(double* values, uint32_t count) {
  Compensated total;
  for (uint32_t i = 0; i < count; ++i) total.add(values[i]);
  return total.total();
}

double product(double* values, uint32_t count) {
  double r = 1;
  for (uint32_t i = 0; i < count; ++i) r *= values[i];
  return r;
}

double mean(double* values, uint32_t count) {
  double scale = scaleOf(values, count);
  Compensated total;
  for (uint32_t i = 0; i < count; ++i) total.add(values[i] / scale);
  return total.total() / count * scale;
}

double median(double* values, uint32_t count) {
  std::sort(values, values + count);
  double upper = values[count / 2];
  if (count % 2 == 1) return upper;
  double lower = values[count / 2 - 1];
  return lower / 2 + upper / 2;
}

double variance(double* values, uint32_t count) {
  double scale = scaleOf(values, count);
  return scaledVariance(values, count, scale) * scale * scale;
}

double deviation(double* values, uint32_t count) {
  double scale = scaleOf(values, count);
  return std::sqrt(scaledVariance(values, count, scale)) * scale;
}

}  // namespace expeval::numerics
