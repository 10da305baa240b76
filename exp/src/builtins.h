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
using FnN = double (*)(double* values, uint32_t count);

// Operator: the function behind an operator sign or word (&, xor, ~, the gradian sign), named in its
// messages by that spelling; never a name that an expression calls.
enum class NameKind : uint8_t { Constant, Ans, Function, If, Sum, Prod, Keyword, Operator };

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
  Fn1 one = nullptr;            // the one-argument form
  Fn2 two = nullptr;            // the two-argument form; folded functions fold their arguments with it
  FnN many = nullptr;           // a function of the whole list; for sum and prod, their form without an index
  uint16_t cost = kCostSimple;  // per argument for functions of a list
  double constant = 0;
  std::string_view domain = {};  // what the domain error says the operands must be, if not the usual

  // A function of one argument may also be written without parentheses: "sqrt 2".
  constexpr bool takesBareOperand() const {
    return kind == NameKind::Function && minArgs <= 1 && maxArgs >= 1;
  }
};

namespace row {
constexpr Builtin constant(uint8_t id, std::string_view name, double value) {
  return {id, name, NameKind::Constant, 0, 0, nullptr, nullptr, nullptr, kCostSimple, value};
}
constexpr Builtin unary(uint8_t id, std::string_view name, Fn1 f, uint16_t cost = kCostSimple) {
  return {id, name, NameKind::Function, 1, 1, f, nullptr, nullptr, cost};
}
constexpr Builtin binary(uint8_t id, std::string_view name, Fn2 f, uint16_t cost = kCostSimple) {
  return {id, name, NameKind::Function, 2, 2, nullptr, f, nullptr, cost};
}
// One argument, or two with the second one's meaning given by f2 (log's base).
constexpr Builtin optionalSecond(uint8_t id, std::string_view name, Fn1 f1, Fn2 f2, uint16_t cost) {
  return {id, name, NameKind::Function, 1, 2, f1, f2, nullptr, cost};
}
// Any number of arguments from minArgs on, folded from the left with f.
constexpr Builtin folded(uint8_t id, std::string_view name, uint8_t minArgs, Fn2 f, uint16_t cost) {
  return {id, name, NameKind::Function, minArgs, kVariadic, nullptr, f, nullptr, cost};
}
// Any number of arguments from minArgs on, all handed to f at once.
constexpr Builtin list(uint8_t id, std::string_view name, uint8_t minArgs, FnN f,
                       uint16_t cost = kCostSimple) {
  return {id, name, NameKind::Function, minArgs, kVariadic, nullptr, nullptr, f, cost};
}
constexpr Builtin nullary(uint8_t id, std::string_view name, FnN f) {
  return {id, name, NameKind::Function, 0, 0, nullptr, nullptr, f, kCostSimple};
}
// sum and prod: (index; from; to; term), or f over a plain list.
constexpr Builtin loop(uint8_t id, std::string_view name, NameKind kind, FnN f) {
  return {id, name, kind, 4, 4, nullptr, nullptr, f, kCostSimple};
}
constexpr Builtin form(uint8_t id, std::string_view name, NameKind kind, uint8_t args = 0) {
  return {id, name, kind, args, args};
}
// A list of minArgs to maxArgs values, all handed to f at once.
constexpr Builtin values(uint8_t id, std::string_view name, uint8_t minArgs, uint8_t maxArgs, FnN f,
                         uint16_t cost = kCostTranscendental) {
  return {id, name, NameKind::Function, minArgs, maxArgs, nullptr, nullptr, f, cost};
}
constexpr Builtin prefixOperator(uint8_t id, std::string_view name, Fn1 f, std::string_view domain = {}) {
  return {id, name, NameKind::Operator, 1, 1, f, nullptr, nullptr, kCostSimple, 0, domain};
}
constexpr Builtin infixOperator(uint8_t id, std::string_view name, Fn2 f, std::string_view domain) {
  return {id, name, NameKind::Operator, 2, 2, nullptr, f, nullptr, kCostSimple, 0, domain};
}
}  // namespace row

// The logarithms' pole at 0 is a domain error, not an overflow.
inline constexpr Fn1 kLog10 = [](double x) { return x > 0 ? std::log10(x) : numerics::kNaN; };
inline constexpr Fn1 kLog2 = [](double x) { return x > 0 ? std::log2(x) : numerics::kNaN; };
inline constexpr Fn1 kTrunc = [](double x) { return std::trunc(numerics::decimal(x)); };
inline constexpr std::string_view kBitOperands = "whole numbers from -2^53 to 2^53";
inline constexpr std::string_view kShiftOperands = "a whole number, a count from 0 and a result within 2^53";

inline constexpr Builtin kBuiltins[] = {
    row::constant(0, "pi", std::numbers::pi),
    row::constant(1, "e", std::numbers::e),
    row::form(2, "ans", NameKind::Ans),
    row::unary(
        3, "sqrt", [](double x) { return std::sqrt(x); }, kCostTranscendental),
    row::unary(4, "cbrt", numerics::cubeRoot, kCostTranscendental),
    row::binary(68, "root", numerics::root, kCostTranscendental),
    row::unary(69, "\u221C", numerics::fourthRoot, kCostTranscendental),  // ∜, its only spelling
    row::unary(5, "abs", [](double x) { return std::fabs(x); }),
    row::unary(6, "sign", [](double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }),
    row::unary(
        7, "exp", [](double x) { return std::exp(x); }, kCostTranscendental),
    row::unary(
        8, "ln", [](double x) { return x > 0 ? std::log(x) : numerics::kNaN; }, kCostTranscendental),
    row::optionalSecond(
        9, "log", kLog10,
        [](double x, double base) {
          return x > 0 && base > 0 && base != 1 ? std::log(x) / std::log(base) : numerics::kNaN;
        },
        kCostTranscendental),
    row::unary(45, "log10", kLog10, kCostTranscendental),
    row::unary(46, "lg", kLog10, kCostTranscendental),
    row::unary(10, "log2", kLog2, kCostTranscendental),
    row::unary(47, "lb", kLog2, kCostTranscendental),
    row::unary(11, "sin", numerics::sin, kCostTranscendental),
    row::unary(12, "cos", numerics::cos, kCostTranscendental),
    row::unary(13, "tan", numerics::tan, kCostTranscendental),
    row::unary(48, "cot", numerics::cot, kCostTranscendental),
    row::unary(49, "sec", numerics::sec, kCostTranscendental),
    row::unary(50, "csc", numerics::csc, kCostTranscendental),
    row::unary(
        14, "asin", [](double x) { return std::asin(x); }, kCostTranscendental),
    row::unary(
        15, "acos", [](double x) { return std::acos(x); }, kCostTranscendental),
    row::unary(
        16, "atan", [](double x) { return std::atan(x); }, kCostTranscendental),
    // acot(x) = atan(1/x), taking values in (-pi/2, pi/2]: acot(0) is pi/2.
    row::unary(
        51, "acot", [](double x) { return x == 0 ? std::numbers::pi / 2 : std::atan(1 / x); },
        kCostTranscendental),
    // Adding 0 turns a negative zero positive: -0 is 0, so atan2(-0; -1) is pi.
    row::binary(
        17, "atan2", [](double y, double x) { return std::atan2(y + 0.0, x + 0.0); }, kCostTranscendental),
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
    row::unary(
        52, "erf", [](double x) { return std::erf(x); }, kCostTranscendental),
    row::unary(
        53, "erfc", [](double x) { return std::erfc(x); }, kCostTranscendental),
    row::unary(24, "floor", [](double x) { return std::floor(numerics::decimal(x)); }),
    row::unary(25, "ceil", [](double x) { return std::ceil(numerics::decimal(x)); }),
    row::unary(26, "round", [](double x) { return std::round(numerics::decimal(x)); }),
    row::unary(27, "trunc", kTrunc),
    row::unary(54, "int", kTrunc),
    row::unary(55, "frac", numerics::frac),
    row::folded(
        28, "min", 1, [](double a, double b) { return std::fmin(a, b); }, kCostSimple),
    row::folded(
        29, "max", 1, [](double a, double b) { return std::fmax(a, b); }, kCostSimple),
    row::list(56, "mean", 1, numerics::mean),
    row::list(57, "median", 1, numerics::median, kCostTranscendental),
    row::list(58, "var", 2, numerics::variance),
    row::list(59, "stdev", 2, numerics::deviation),
    row::values(70, "normpdf", 1, 3, numerics::normalDensity),
    row::values(71, "normcdf", 1, 3, numerics::normalDistribution),
    row::values(72, "norminv", 1, 3, numerics::normalQuantile),
    row::values(73, "binompmf", 3, 3, numerics::binomialMass),
    row::values(74, "binomcdf", 3, 3, numerics::binomialDistribution, kCostIterative),
    row::values(75, "poissonpmf", 2, 2, numerics::poissonMass),
    row::values(76, "poissoncdf", 2, 2, numerics::poissonDistribution, kCostIterative),
    row::binary(
        30, "hypot", [](double a, double b) { return std::hypot(a, b); }, kCostTranscendental),
    row::unary(31, "gamma", numerics::gamma, kCostTranscendental),
    row::unary(60, "lngamma", numerics::lnGamma, kCostTranscendental),
    row::binary(32, "ncr", numerics::ncr, kCostIterative),
    row::binary(33, "npr", numerics::npr, kCostIterative),
    row::folded(34, "gcd", 2, numerics::gcd, kCostIterative),
    row::folded(35, "lcm", 2, numerics::lcm, kCostIterative),
    row::binary(61, "bitand", numerics::bits<numerics::Bits::And, false>),
    row::binary(62, "bitor", numerics::bits<numerics::Bits::Or, false>),
    row::binary(63, "bitxor", numerics::bits<numerics::Bits::Xor, false>),
    row::binary(64, "shl", numerics::bits<numerics::Bits::ShiftLeft, false>),
    row::binary(65, "shr", numerics::bits<numerics::Bits::ShiftRight, false>),
    row::nullary(66, "rand", numerics::random),
    row::binary(67, "randint", numerics::randomInteger),
    row::unary(36, "deg", numerics::degrees),
    row::unary(37, "rad", numerics::radians),
    row::unary(77, "grad", numerics::radiansToGradians),
    row::prefixOperator(78, "gon", numerics::gradiansToRadians),  // after its operand: 100 gon, 100ᵍ
    row::form(38, "if", NameKind::If, 3),
    row::loop(39, "sum", NameKind::Sum, numerics::sum),
    row::loop(40, "prod", NameKind::Prod, numerics::product),
    row::form(41, "mod", NameKind::Keyword),
    row::form(42, "and", NameKind::Keyword),
    row::form(43, "or", NameKind::Keyword),
    row::form(44, "not", NameKind::Keyword),
    row::form(85, "div", NameKind::Keyword),
    row::infixOperator(79, "xor", numerics::bits<numerics::Bits::Xor, true>, kBitOperands),
    row::infixOperator(80, "&", numerics::bits<numerics::Bits::And, true>, kBitOperands),
    row::infixOperator(81, "|", numerics::bits<numerics::Bits::Or, true>, kBitOperands),
    row::infixOperator(82, "<<", numerics::bits<numerics::Bits::ShiftLeft, true>, kShiftOperands),
    row::infixOperator(83, ">>", numerics::bits<numerics::Bits::ShiftRight, true>, kShiftOperands),
    row::prefixOperator(84, "~", numerics::complement, kBitOperands),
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
