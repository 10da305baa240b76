// angles.cpp: degrees and radians converted exactly, and trigonometry that is exact at quarter turns.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "numerics.h"

namespace expeval::numerics {

namespace {

// pi/2 and pi/180 split into a double and the remainder, for products correct to about 106 bits.
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kHalfPiRest = 6.123233995736766e-17;
constexpr double kDegree = 0.017453292519943295;
constexpr double kDegreeRest = 2.9486522708701687e-19;
constexpr double kRadian = 57.29577951308232;
constexpr double kRadianRest = -1.9878495670576283e-15;
// pi/200 and 200/pi, the same way.
constexpr double kGradian = 0.015707963267948967;
constexpr double kGradianRest = -7.754553812077691e-19;
constexpr double kPerRadian = 63.66197723675813;
constexpr double kPerRadianRest = 9.492459733141914e-16;
// Beyond this many quarter turns a double no longer stands for one multiple of pi/2 more than another.
constexpr double kMaxQuarterTurns = 1073741824.0;

// x * (high + rest), rounded once.
double times(double x, double high, double rest) {
  double product = x * high;
  return product + (std::fma(x, high, -product) + x * rest);
}

// The m for which x is the double nearest to m * pi/2, if there is one.
bool quarterTurns(double x, int64_t& m) {
  double turns = std::nearbyint(x / kHalfPi);
  if (!(std::fabs(turns) <= kMaxQuarterTurns)) return false;
  if (times(turns, kHalfPi, kHalfPiRest) != x) return false;
  m = static_cast<int64_t>(turns);
  return true;
}

// The quadrant of m quarter turns: 0 to 3.
int quadrant(int64_t m) {
  return static_cast<int>(((m % 4) + 4) % 4);
}

}  // namespace

double radians(double degrees) {
  return times(degrees, kDegree, kDegreeRest);
}

double degrees(double radians) {
  return times(radians, kRadian, kRadianRest);
}

double gradiansToRadians(double gradians) {
  return times(gradians, kGradian, kGradianRest);
}

double radiansToGradians(double radians) {
  return times(radians, kPerRadian, kPerRadianRest);
}

double sin(double x) {
  constexpr double kValues[] = {0, 1, 0, -1};
  int64_t m;
  return quarterTurns(x, m) ? kValues[quadrant(m)] : std::sin(x);
}

double cos(double x) {
  constexpr double kValues[] = {1, 0, -1, 0};
  int64_t m;
  return quarterTurns(x, m) ? kValues[quadrant(m)] : std::cos(x);
}

double tan(double x) {
  int64_t m;
  if (quarterTurns(x, m)) return m % 2 == 0 ? 0 : kNaN;
  return std::tan(x);
}

double cot(double x) {
  int64_t m;
  if (quarterTurns(x, m)) return m % 2 == 0 ? kNaN : 0;
  return 1 / std::tan(x);
}

double sec(double x) {
  double c = cos(x);
  return c == 0 ? kNaN : 1 / c;
}

double csc(double x) {
  double s = sin(x);
  return s == 0 ? kNaN : 1 / s;
}

}  // namespace expeval::numerics
