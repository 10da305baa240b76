// builtins.h: the table of built-in names (constants, functions, forms, keywords), one row each.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>

#include "numerics.h"

namespace expeval {

using Fn1 = double (*)(double);
using Fn2 = double (*)(double, double);

enum class NameKind : uint8_t { Constant, Ans, Function, If, Sum, Prod, Keyword };

inline constexpr uint8_t kVariadic = 255;

// Work units of one call, in simple instructions, so that loops test for cancellation often enough.
inline constexpr uint16_t kCostSimple = 1;
inline constexpr uint16_t kCostTranscendental = 64;
inline constexpr uint16_t kCostIterative = 1024;

struct Builtin {
  // Names the built-in in result codes (suggestions, argument counts, domains), so a code keeps its
  // meaning wherever the row stands; a new row takes the next free number.
  uint8_t id;
  std::string_view name;
  NameKind kind;
  uint8_t minArgs = 0;
  uint8_t maxArgs = 0;
  Fn1 one = nullptr;  // the one-argument form
  Fn2 two = nullptr;  // the two-argument form; variadic functions fold their arguments with it
  uint16_t cost = kCostSimple;
  double constant = 0;
};

namespace row {
constexpr Builtin constant(uint8_t id, std::string_view name, double value) {
  return {id, name, NameKind::Constant, 0, 0, nullptr, nullptr, kCostSimple, value};
}
constexpr Builtin unary(uint8_t id, std::string_view name, Fn1 f, uint16_t cost = kCostSimple) {
  return {id, name, NameKind::Function, 1, 1, f, nullptr, cost};
}
constexpr Builtin binary(uint8_t id, std::string_view name, Fn2 f, uint16_t cost = kCostSimple) {
  return {id, name, NameKind::Function, 2, 2, nullptr, f, cost};
}
// One argument, or two with the second one's meaning given by f2 (log's base).
constexpr Builtin optionalSecond(uint8_t id, std::string_view name, Fn1 f1, Fn2 f2, uint16_t cost) {
  return {id, name, NameKind::Function, 1, 2, f1, f2, cost};
}
// Any number of arguments from minArgs on, folded from the left with f.
constexpr Builtin folded(uint8_t id, std::string_view name, uint8_t minArgs, Fn2 f, uint16_t cost) {
  return {id, name, NameKind::Function, minArgs, kVariadic, nullptr, f, cost};
}
constexpr Builtin form(uint8_t id, std::string_view name, NameKind kind, uint8_t args = 0) {
  return {id, name, kind, args, args};
}
}  // namespace row

inline constexpr Builtin kBuiltins[] = {
    row::constant(0, "pi", std::numbers::pi),
    row::constant(1, "e", std::numbers::e),
    row::form(2, "ans", NameKind::Ans),
    row::unary(
        3, "sqrt", [](double x) { return std::sqrt(x); }, kCostTranscendental),
    row::unary(
        4, "cbrt", [](double x) { return std::cbrt(x); }, kCostTranscendental),
    row::unary(5, "abs", [](double x) { return std::fabs(x); }),
    row::unary(6, "sign", [](double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }),
    row::unary(
        7, "exp", [](double x) { return std::exp(x); }, kCostTranscendental),
    // The logarithms' pole at 0 is a domain error, not an overflow.
    row::unary(
        8, "ln", [](double x) { return x > 0 ? std::log(x) : numerics::kNaN; }, kCostTranscendental),
    row::optionalSecond(
        9, "log", [](double x) { return x > 0 ? std::log10(x) : numerics::kNaN; },
        [](double x, double base) {
          return x > 0 && base > 0 && base != 1 ? std::log(x) / std::log(base) : numerics::kNaN;
        },
        kCostTranscendental),
    row::unary(
        10, "log2", [](double x) { return x > 0 ? std::log2(x) : numerics::kNaN; }, kCostTranscendental),
    row::unary(
        11, "sin", [](double x) { return std::sin(x); }, kCostTranscendental),
    row::unary(
        12, "cos", [](double x) { return std::cos(x); }, kCostTranscendental),
    row::unary(
        13, "tan", [](double x) { return std::tan(x); }, kCostTranscendental),
    row::unary(
        14, "asin", [](double x) { return std::asin(x); }, kCostTranscendental),
    row::unary(
        15, "acos", [](double x) { return std::acos(x); }, kCostTranscendental),
    row::unary(
        16, "atan", [](double x) { return std::atan(x); }, kCostTranscendental),
    row::binary(
        17, "atan2", [](double y, double x) { return std::atan2(y, x); }, kCostTranscendental),
    row::unary(
        18, "sinh", [](double x) { return std::sinh(x); }, kCostTranscendental),
    row::unary(
        19, "cosh", [](double x) { return std::cosh(x); }, kCostTranscendental),
    row::unary(
        20, "tanh", [](double x) { return std::tanh(x); }, kCostTranscendental),
    row::unary(
        21, "asinh", [](double x) { return std::asinh(x); }, kCostTranscendental),
    row::unary(
        22, "acosh", [](double x) { return std::acosh(x); }, kCostTranscendental),
    row::unary(
        23, "atanh", [](double x) { return x > -1 && x < 1 ? std::atanh(x) : numerics::kNaN; },
        kCostTranscendental),
    row::unary(24, "floor", [](double x) { return std::floor(x); }),
    row::unary(25, "ceil", [](double x) { return std::ceil(x); }),
    row::unary(26, "round", [](double x) { return std::round(x); }),
    row::unary(27, "trunc", [](double x) { return std::trunc(x); }),
    row::folded(
        28, "min", 1, [](double a, double b) { return std::fmin(a, b); }, kCostSimple),
    row::folded(
        29, "max", 1, [](double a, double b) { return std::fmax(a, b); }, kCostSimple),
    row::binary(
        30, "hypot", [](double a, double b) { return std::hypot(a, b); }, kCostTranscendental),
    row::unary(31, "gamma", numerics::gamma, kCostTranscendental),
    row::binary(32, "ncr", numerics::ncr, kCostIterative),
    row::binary(33, "npr", numerics::npr, kCostIterative),
    row::folded(34, "gcd", 2, numerics::gcd, kCostIterative),
    row::folded(35, "lcm", 2, numerics::lcm, kCostIterative),
    row::unary(36, "deg", [](double x) { return x * (180.0 / std::numbers::pi); }),
    row::unary(37, "rad", [](double x) { return x * (std::numbers::pi / 180.0); }),
    row::form(38, "if", NameKind::If, 3),
    row::form(39, "sum", NameKind::Sum, 4),
    row::form(40, "prod", NameKind::Prod, 4),
    row::form(41, "mod", NameKind::Keyword),
    row::form(42, "and", NameKind::Keyword),
    row::form(43, "or", NameKind::Keyword),
    row::form(44, "not", NameKind::Keyword),
};

// One past the largest id: the size of tables indexed by id.
inline constexpr uint32_t kBuiltinIdLimit = [] {
  uint32_t limit = 0;
  for (const Builtin& b : kBuiltins) limit = b.id + 1u > limit ? b.id + 1u : limit;
  return limit;
}();

inline constexpr bool idsAreUnique() {
  for (const Builtin& a : kBuiltins)
    for (const Builtin& b : kBuiltins)
      if (&a != &b && a.id == b.id) return false;
  return true;
}
static_assert(idsAreUnique(), "two built-ins share an id");

// The row of name, if it is built in.
constexpr const Builtin* findBuiltin(std::string_view name) {
  for (const Builtin& b : kBuiltins)
    if (b.name == name) return &b;
  return nullptr;
}

// The built-in name nearest to an unknown one (case and one or two typing slips apart), if any.
const Builtin* suggestBuiltin(std::string_view unknown);

}  // namespace expeval
