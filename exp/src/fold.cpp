// fold.cpp: the constant parts of an expression worked out exactly while it compiles. Decimal literals
// and the fractions made of them are exact rationals; arithmetic on them is exact, and the result is
// rounded once, to the nearest double. What leaves exact arithmetic (a function, an
// irrational constant, a number beyond the bound) is left to the doubles of the running program.
#include <optional>

#include "numerics.h"
#include "program.h"

namespace expeval {

namespace {

std::optional<Rational> fromBool(bool b) {
  return Rational(b ? 1 : 0);
}

// The exact result of op on a and b, or none where exact arithmetic does not reach. A comparison takes
// its exactly computed operands by the decimal reading that every comparison makes when the program
// runs, so that a comparison gives the same answer folded here as on the same values in variables.
std::optional<Rational> apply(Op op, const Rational& a, const Rational& b) {
  double left, right;
  switch (op) {
    case Op::Add: return a + b;
    case Op::Sub: return a - b;
    case Op::Mul: return a * b;
    case Op::Div: return a / b;
    case Op::Pow: return power(a, b);
    case Op::AddPercent:
    case Op::SubPercent: {  // a ± a*p
      std::optional<Rational> share = a * b;
      if (!share) return std::nullopt;
      return op == Op::AddPercent ? a + *share : a - *share;
    }
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
      left = numerics::decimal(a.toDouble());
      right = numerics::decimal(b.toDouble());
      break;
    default: return std::nullopt;
  }
  switch (op) {
    case Op::Eq: return fromBool(left == right);
    case Op::Ne: return fromBool(left != right);
    case Op::Lt: return fromBool(left < right);
    case Op::Le: return fromBool(left <= right);
    case Op::Gt: return fromBool(left > right);
    default: return fromBool(left >= right);
  }
}

}  // namespace

const Rational* Builder::exactAt(uint32_t index) const {
  return exact_[index] ? &*exact_[index] : nullptr;
}

bool Builder::foldExact(Op op, uint32_t leftStart, uint32_t rightStart) {
  double left, right;
  if (!isConstant(leftStart, left, rightStart) || !isConstant(rightStart, right)) return false;
  const Rational* a = exactAt(leftStart);
  const Rational* b = exactAt(rightStart);
  if (!a || !b) return false;
  std::optional<Rational> result = apply(op, *a, *b);
  if (!result) return false;
  dropLast();
  setConstant(leftStart, result->toDouble(), result);
  return true;
}

void Builder::binary(Op op, uint32_t leftStart, uint32_t rightStart, uint32_t cost) {
  if (!foldExact(op, leftStart, rightStart)) emit(Instr(op), cost);
}

void Builder::negate(uint32_t start) {
  double value;
  if (!isConstant(start, value)) {
    emit(Instr(Op::Neg));
    return;
  }
  std::optional<Rational> exact;
  if (const Rational* positive = exactAt(start)) exact = -*positive;
  setConstant(start, exact ? exact->toDouble() : -value, exact);
}

}  // namespace expeval
