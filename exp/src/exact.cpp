// exact.cpp: rational arithmetic within a bound on size, and rounding a fraction to the nearest double.
#include "exact.h"

#include <cmath>
#include <utility>

namespace expeval {

namespace {

using Int = Rational::Int;
using UInt = unsigned __int128;

constexpr Int kBound = Int(1) << 126;
constexpr int kMaxExponentDigits = 6;
constexpr Int kDigitsInWord =
    100'000'000'000'000'000;  // below it, one more digit keeps within 63 bits  // enough to tell every
                              // decimal exponent the bound allows

UInt magnitude(Int x) {
  return x < 0 ? UInt(0) - UInt(x) : UInt(x);
}

UInt gcd(UInt a, UInt b) {
  constexpr UInt kWord = ~0ULL;
  if (a <= kWord && b <= kWord) {  // the common case, in machine words: a 128-bit division is a library call
    auto x = static_cast<unsigned long long>(a), y = static_cast<unsigned long long>(b);
    if (x == 0 || y == 0) return x | y;
    // By halving and subtracting, which is quicker than dividing (Stein's algorithm).
    int shift = __builtin_ctzll(x | y);
    x >>= __builtin_ctzll(x);
    do {
      y >>= __builtin_ctzll(y);
      if (x > y) std::swap(x, y);
      y -= x;
    } while (y != 0);
    return x << shift;
  }
  while (b != 0) {
    UInt r = a % b;
    a = b;
    b = r;
  }
  return a;
}

int bitLength(UInt x) {
  auto high = static_cast<unsigned long long>(x >> 64);
  auto low = static_cast<unsigned long long>(x);
  if (high != 0) return 128 - __builtin_clzll(high);
  return low != 0 ? 64 - __builtin_clzll(low) : 0;
}

bool fitsWord(Int x) {
  return x == static_cast<long long>(x);
}

// a / d for a divisor d > 0, in machine words where both fit.
Int quotient(Int a, Int d) {
  return fitsWord(a) && fitsWord(d) ? Int(static_cast<long long>(a) / static_cast<long long>(d)) : a / d;
}

bool multiply(Int a, Int b, Int& out) {
  if (fitsWord(a) && fitsWord(b))  // one machine multiplication, which cannot overflow 128 bits
    out = Int(static_cast<long long>(a)) * static_cast<long long>(b);
  else if (__builtin_mul_overflow(a, b, &out))
    return false;
  return out > -kBound && out < kBound;
}

bool add(Int a, Int b, Int& out) {
  return !__builtin_add_overflow(a, b, &out) && out > -kBound && out < kBound;
}

// 10^n within the bound.
bool powerOfTen(int n, Int& out) {
  out = 1;
  for (int i = 0; i < n; ++i)
    if (!multiply(out, 10, out)) return false;
  return true;
}

}  // namespace

std::optional<Rational> Rational::make(Int num, Int den) {
  if (den == 0) return std::nullopt;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  UInt common = den == 1 ? 1 : gcd(magnitude(num), UInt(den));
  if (common > 1) {
    num = quotient(num, Int(common));
    den = quotient(den, Int(common));
  }
  if (!(num > -kBound && num < kBound && den < kBound)) return std::nullopt;
  Rational r;
  r.num_ = num;
  r.den_ = den;
  return r;
}

std::optional<Rational> Rational::fromDecimal(std::string_view text) {
  Int digits = 0;
  int scale = 0;         // the value is digits * 10^scale
  int pendingZeros = 0;  // zeros read but not yet multiplied in: trailing ones cost no room
  std::size_t i = 0;
  bool fraction = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && !fraction) {
      fraction = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (fraction) --scale;
    if (c == '0') {
      ++pendingZeros;
      continue;
    }
    Int shift;
    if (digits == 0)  // leading zeros count for nothing
      digits = c - '0';
    else if (pendingZeros == 0 && digits < kDigitsInWord)  // in a machine word, the usual case
      digits = digits * 10 + (c - '0');
    else if (!powerOfTen(pendingZeros + 1, shift) || !multiply(digits, shift, digits) ||
             !add(digits, c - '0', digits))
      return std::nullopt;
    pendingZeros = 0;
  }
  scale += pendingZeros;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    int exponent = 0, count = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (exponent == 0 && text[i] == '0') continue;
      if (++count > kMaxExponentDigits) return std::nullopt;
      exponent = exponent * 10 + (text[i] - '0');
    }
    scale += negative ? -exponent : exponent;
  }
  // Anything else is no literal of this form, and no exact value is better than a wrong one.
  if (i != text.size()) return std::nullopt;
  if (digits == 0) return Rational();
  Int power;
  if (!powerOfTen(scale < 0 ? -scale : scale, power)) return std::nullopt;
  if (scale >= 0) {
    if (!multiply(digits, power, digits)) return std::nullopt;
    return make(digits, 1);
  }
  return make(digits, power);
}

std::optional<Rational> Rational::fromWhole(double x) {
  if (!(std::fabs(x) < 0x1p53) || std::trunc(x) != x) return std::nullopt;
  return Rational(static_cast<long long>(x));
}

double Rational::toDouble() const {
  if (num_ == 0) return 0;
  UInt p = magnitude(num_), q = UInt(den_);
  // Both exact as doubles: their quotient in IEEE arithmetic is the correctly rounded one.
  if (p <= UInt(1) << 53 && q <= UInt(1) << 53)
    return static_cast<double>(static_cast<long long>(num_)) /
           static_cast<double>(static_cast<long long>(den_));
  // p/q = a/b * 2^exponent with 1 <= a/b < 2; both stay below 2^127, as the bound leaves room for.
  int exponent = bitLength(p) - bitLength(q);
  UInt a = exponent >= 0 ? p : p << -exponent;
  UInt b = exponent >= 0 ? q << exponent : q;
  if (a < b) {
    a <<= 1;
    --exponent;
  }
  // Long division, one bit of the 53-bit significand per step; a is the remainder against b.
  unsigned long long significand = 1;
  a -= b;
  for (int bit = 1; bit < 53; ++bit) {
    bool one = a >= b - a;  // 2a >= b, without the doubling that could overflow
    a = one ? a - (b - a) : a + a;
    significand = significand << 1 | (one ? 1 : 0);
  }
  // What is left decides the rounding: above half up, at half to even.
  if (a > b - a || (a == b - a && (significand & 1))) ++significand;
  double value = std::ldexp(static_cast<double>(significand), exponent - 52);
  return num_ < 0 ? -value : value;
}

std::optional<Rational> operator-(const Rational& a) {
  return Rational::make(-a.num(), a.den());
}

std::optional<Rational> operator+(const Rational& a, const Rational& b) {
  Int common = a.den() == b.den() ? a.den() : Int(gcd(UInt(a.den()), UInt(b.den())));
  Int left, right, num, den;
  if (!multiply(a.num(), quotient(b.den(), common), left) ||
      !multiply(b.num(), quotient(a.den(), common), right) || !add(left, right, num) ||
      !multiply(quotient(a.den(), common), b.den(), den))
    return std::nullopt;
  return Rational::make(num, den);
}

std::optional<Rational> operator-(const Rational& a, const Rational& b) {
  std::optional<Rational> negated = -b;
  if (!negated) return std::nullopt;
  return a + *negated;
}

std::optional<Rational> operator*(const Rational& a, const Rational& b) {
  // Cancelling across first keeps the products as small as the result allows.
  Int g1 = Int(gcd(magnitude(a.num()), UInt(b.den())));
  Int g2 = Int(gcd(magnitude(b.num()), UInt(a.den())));
  if (g1 == 0) g1 = 1;
  if (g2 == 0) g2 = 1;
  Int num, den;
  if (!multiply(quotient(a.num(), g1), quotient(b.num(), g2), num) ||
      !multiply(quotient(a.den(), g2), quotient(b.den(), g1), den))
    return std::nullopt;
  return Rational::make(num, den);
}

std::optional<Rational> operator/(const Rational& a, const Rational& b) {
  if (b.isZero()) return std::nullopt;
  std::optional<Rational> reciprocal = Rational::make(b.den(), b.num());
  if (!reciprocal) return std::nullopt;
  return a * *reciprocal;
}

std::optional<Rational> power(const Rational& a, const Rational& n) {
  if (!n.isWhole()) return std::nullopt;
  if (n.sign() < 0 && a.isZero()) return std::nullopt;
  UInt exponent = magnitude(n.num());
  std::optional<Rational> result = Rational(1);
  std::optional<Rational> square = a;
  // Squaring from the lowest bit up; a base of 0 or ±1 never grows, any other fails within 127 rounds.
  for (; exponent != 0; exponent >>= 1) {
    if (exponent & 1) {
      result = *result * *square;
      if (!result) return std::nullopt;
    }
    if (exponent > 1) {
      square = *square * *square;
      if (!square) return std::nullopt;
    }
  }
  if (n.sign() < 0) return Rational(1) / *result;
  return result;
}

}  // namespace expeval
