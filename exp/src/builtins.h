// builtins.h: the table of built-in names (constants, functions, forms, keywords) and their math.
#pragma once

#include <cstdint>
#include <numbers>
#include <optional>
#include <string_view>

namespace expeval {

using Fn1 = double (*)(double);
using Fn2 = double (*)(double, double);

// The math behind the table. Each returns NaN where it is undefined and an infinity where the result is
// too large, so that the runner can tell a domain error from an overflow by the result alone.
namespace math {
double sqrt(double x);
double cbrt(double x);
double abs(double x);
double sign(double x);
double exp(double x);
double ln(double x);
double log10(double x);
double logBase(double x, double base);
double log2(double x);
double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan(double x);
double atan2(double y, double x);
double sinh(double x);
double cosh(double x);
double tanh(double x);
double asinh(double x);
double acosh(double x);
double atanh(double x);
double floor(double x);
double ceil(double x);
double round(double x);
double trunc(double x);
double min(double a, double b);
double max(double a, double b);
double hypot(double a, double b);
double gamma(double x);
double ncr(double n, double k);
double npr(double n, double k);
double gcd(double a, double b);
double lcm(double a, double b);
double deg(double x);
double rad(double x);
double factorial(double x);
double mod(double a, double b);  // floored: the result has the sign of b; b must not be 0
}  // namespace math

enum class NameKind : uint8_t { Constant, Ans, Function, If, Sum, Prod, Keyword };

inline constexpr uint8_t kVariadic = 255;

// Work units of one call, in simple instructions, so that loops test for cancellation often enough.
inline constexpr uint16_t kCostSimple = 1;
inline constexpr uint16_t kCostTranscendental = 64;
inline constexpr uint16_t kCostIterative = 1024;

struct Builtin {
  std::string_view name;
  NameKind kind;
  uint8_t minArgs = 0;
  uint8_t maxArgs = 0;
  Fn1 one = nullptr;  // the one-argument form
  Fn2 two = nullptr;  // the two-argument form; variadic functions fold their arguments with it
  uint16_t cost = kCostSimple;
  double constant = 0;
};

// The index of a name in this table is part of some result codes (suggestions, argument counts, domains).
inline constexpr Builtin kBuiltins[] = {
    {"pi", NameKind::Constant, 0, 0, nullptr, nullptr, kCostSimple, std::numbers::pi},
    {"e", NameKind::Constant, 0, 0, nullptr, nullptr, kCostSimple, std::numbers::e},
    {"ans", NameKind::Ans},
    {"sqrt", NameKind::Function, 1, 1, math::sqrt, nullptr, kCostTranscendental},
    {"cbrt", NameKind::Function, 1, 1, math::cbrt, nullptr, kCostTranscendental},
    {"abs", NameKind::Function, 1, 1, math::abs},
    {"sign", NameKind::Function, 1, 1, math::sign},
    {"exp", NameKind::Function, 1, 1, math::exp, nullptr, kCostTranscendental},
    {"ln", NameKind::Function, 1, 1, math::ln, nullptr, kCostTranscendental},
    {"log", NameKind::Function, 1, 2, math::log10, math::logBase, kCostTranscendental},
    {"log2", NameKind::Function, 1, 1, math::log2, nullptr, kCostTranscendental},
    {"sin", NameKind::Function, 1, 1, math::sin, nullptr, kCostTranscendental},
    {"cos", NameKind::Function, 1, 1, math::cos, nullptr, kCostTranscendental},
    {"tan", NameKind::Function, 1, 1, math::tan, nullptr, kCostTranscendental},
    {"asin", NameKind::Function, 1, 1, math::asin, nullptr, kCostTranscendental},
    {"acos", NameKind::Function, 1, 1, math::acos, nullptr, kCostTranscendental},
    {"atan", NameKind::Function, 1, 1, math::atan, nullptr, kCostTranscendental},
    {"atan2", NameKind::Function, 2, 2, nullptr, math::atan2, kCostTranscendental},
    {"sinh", NameKind::Function, 1, 1, math::sinh, nullptr, kCostTranscendental},
    {"cosh", NameKind::Function, 1, 1, math::cosh, nullptr, kCostTranscendental},
    {"tanh", NameKind::Function, 1, 1, math::tanh, nullptr, kCostTranscendental},
    {"asinh", NameKind::Function, 1, 1, math::asinh, nullptr, kCostTranscendental},
    {"acosh", NameKind::Function, 1, 1, math::acosh, nullptr, kCostTranscendental},
    {"atanh", NameKind::Function, 1, 1, math::atanh, nullptr, kCostTranscendental},
    {"floor", NameKind::Function, 1, 1, math::floor},
    {"ceil", NameKind::Function, 1, 1, math::ceil},
    {"round", NameKind::Function, 1, 1, math::round},
    {"trunc", NameKind::Function, 1, 1, math::trunc},
    {"min", NameKind::Function, 1, kVariadic, nullptr, math::min},
    {"max", NameKind::Function, 1, kVariadic, nullptr, math::max},
    {"hypot", NameKind::Function, 2, 2, nullptr, math::hypot, kCostTranscendental},
    {"gamma", NameKind::Function, 1, 1, math::gamma, nullptr, kCostTranscendental},
    {"ncr", NameKind::Function, 2, 2, nullptr, math::ncr, kCostIterative},
    {"npr", NameKind::Function, 2, 2, nullptr, math::npr, kCostIterative},
    {"gcd", NameKind::Function, 2, kVariadic, nullptr, math::gcd, kCostIterative},
    {"lcm", NameKind::Function, 2, kVariadic, nullptr, math::lcm, kCostIterative},
    {"deg", NameKind::Function, 1, 1, math::deg},
    {"rad", NameKind::Function, 1, 1, math::rad},
    {"if", NameKind::If, 3, 3},
    {"sum", NameKind::Sum, 4, 4},
    {"prod", NameKind::Prod, 4, 4},
    {"mod", NameKind::Keyword},
    {"and", NameKind::Keyword},
    {"or", NameKind::Keyword},
    {"not", NameKind::Keyword},
};

inline constexpr uint32_t kBuiltinCount = sizeof(kBuiltins) / sizeof(kBuiltins[0]);

// The index of name in kBuiltins.
std::optional<uint32_t> findBuiltin(std::string_view name);

// The built-in name nearest to an unknown one (case and one or two typing slips apart), if any.
std::optional<uint32_t> suggestBuiltin(std::string_view unknown);

}  // namespace expeval
