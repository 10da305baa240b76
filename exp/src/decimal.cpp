// decimal.cpp: values read as the decimal numbers users typed: 15 significant digits below 10^15.
#include <cmath>
#include <cstdint>

#include "numerics.h"

namespace expeval::numerics {

namespace {

// Every power of ten up to 10^22 is a double exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxPower = 22;
constexpr double kDecimalLimit = 1e15;
constexpr double kMaxExactInteger = 9007199254740992.0;

// x as digits / 10^scale with 15 significant digits (digits a whole number below 10^15), or false where
// the scale is no exact double (magnitudes below 10^-8), at 0, and from 10^15 on.
struct Scaled {
  double digits;
  int scale;
};

bool scale(double x, Scaled& out) {
  double magnitude = std::fabs(x);
  if (!(magnitude < kDecimalLimit) || magnitude == 0) return false;
  int exponent = static_cast<int>(std::floor(std::ilogb(magnitude) * 0.30102999566398120));
  // The estimate of the decimal exponent is off by at most one either way.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int k = 14 - exponent;
    if (k < 0 || k > kMaxPower) return false;
    double power = kPowersOfTen[k];
    double y = magnitude * power;
    if (y < 1e14) {
      --exponent;
      continue;
    }
    if (y >= kDecimalLimit) {
      ++exponent;
      continue;
    }
    // Rounds the exact product, not its rounded value, so that a digit just beyond the fifteenth decides.
    double error = std::fma(magnitude, power, -y);
    double digits = std::nearbyint(y);
    double beyond = (y - digits) + error;
    if (beyond > 0.5) digits += 1;
    if (beyond < -0.5) digits -= 1;
    out = {std::copysign(digits, x), k};
    return true;
  }
  return false;
}

double unscale(double digits, int k) {
  return k >= 0 ? digits / kPowersOfTen[k] : digits * kPowersOfTen[-k];
}

// The same decimal with the trailing zeros of its digits dropped, so that two values align on the
// coarsest common scale.
void trim(Scaled& s) {
  while (s.digits != 0 && s.scale > -kMaxPower && std::fmod(s.digits, 10) == 0) {
    s.digits /= 10;
    --s.scale;
  }
}

bool widen(Scaled& s, int to) {
  int by = to - s.scale;
  if (by > kMaxPower) return false;
  s.digits *= kPowersOfTen[by];
  s.scale = to;
  return std::fabs(s.digits) <= kMaxExactInteger;
}

double binaryMod(double a, double b) {
  double r = std::fmod(a, b);
  if (r != 0 && ((r < 0) != (b < 0))) r += b;
  return r;
}

}  // namespace

double decimal(double x) {
  Scaled s;
  return scale(x, s) ? unscale(s.digits, s.scale) : x;
}

double whole(double x) {
  double d = decimal(x);
  return std::trunc(d) == d ? d : kNaN;
}

double frac(double x) {
  Scaled s;
  if (!scale(x, s)) return x - std::trunc(x);
  return unscale(std::fmod(s.digits, kPowersOfTen[s.scale]), s.scale);
}

double mod(double a, double b) {
  Scaled x, y;
  if (!scale(a, x) || !scale(b, y)) return a == 0 ? 0 : binaryMod(a, b);
  trim(x);
  trim(y);
  int common = x.scale > y.scale ? x.scale : y.scale;
  if (!widen(x, common) || !widen(y, common)) return binaryMod(a, b);
  double r = binaryMod(x.digits, y.digits);  // exact: both whole numbers below 2^53
  return unscale(r, common);
}

}  // namespace expeval::numerics
