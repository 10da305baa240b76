// exact.h: rational numbers for folding the constant parts of an expression without rounding.
#pragma once

#include <optional>
#include <string_view>

namespace expeval {

// A fraction in lowest terms with a positive denominator. Numerator and denominator stay below 2^126
// (about 37 decimal digits each): every operation whose exact result would not fit gives no value, and
// the caller takes the double arithmetic instead.
class Rational {
 public:
  using Int = __int128;

  Rational() = default;
  explicit Rational(long long whole) : num_(whole) {}

  // A decimal literal without sign or group separators: digits [. digits] [(e|E) [+|-] digits].
  static std::optional<Rational> fromDecimal(std::string_view text);
  // A double that is a whole number below 2^53 in magnitude, which it holds exactly.
  static std::optional<Rational> fromWhole(double x);
  static std::optional<Rational> make(Int num, Int den);

  Int num() const { return num_; }
  Int den() const { return den_; }
  bool isZero() const { return num_ == 0; }
  bool isWhole() const { return den_ == 1; }
  int sign() const { return (num_ > 0) - (num_ < 0); }

  // The nearest double, ties to even; always finite and normal within the bound.
  double toDouble() const;

 private:
  Int num_ = 0;
  Int den_ = 1;
};

std::optional<Rational> operator-(const Rational& a);
std::optional<Rational> operator+(const Rational& a, const Rational& b);
std::optional<Rational> operator-(const Rational& a, const Rational& b);
std::optional<Rational> operator*(const Rational& a, const Rational& b);
std::optional<Rational> operator/(const Rational& a, const Rational& b);  // none for b = 0
// a to a whole power n; none for a fractional n, and for 0 to a negative power.
std::optional<Rational> power(const Rational& a, const Rational& n);

}  // namespace expeval
