// lanes.cpp: the term of a loop run for a block of rounds at once, each instruction over all lanes, so
// that a long sum pays for decoding an instruction once per block instead of once per round.
#include "lanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "numerics.h"

namespace expeval {

namespace {

constexpr int kLanes = 64;
constexpr int kMaxLaneDepth = 8;

using Lane = double[kLanes];

// Integer arithmetic on the bits, which the compiler turns into vector instructions: an exponent of all
// ones (infinity, NaN) carries into the top bit.
bool allFinite(const Lane& values, int count) {
  constexpr uint64_t kExponent = 0x7FF0000000000000;
  constexpr uint64_t kCarry = 0x0010000000000000;
  uint64_t carries = 0;
  for (int i = 0; i < count; ++i) {
    uint64_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    carries |= (bits & kExponent) + kCarry;
  }
  return (carries >> 63) == 0;
}

template <typename F>
void eachOf(Lane& values, int count, F f) {
  for (int i = 0; i < count; ++i) values[i] = f(values[i]);
}

template <typename F>
void eachPair(Lane& left, const Lane& right, int count, F f) {
  for (int i = 0; i < count; ++i) left[i] = f(left[i], right[i]);
}

template <typename Compare>
void compare(Lane& left, const Lane& right, int count, Compare c) {
  eachPair(left, right, count,
           [c](double a, double b) { return c(numerics::decimal(a), numerics::decimal(b)) ? 1.0 : 0.0; });
}

// Whether an instruction may turn a value that is not finite into one that is (1/inf is 0): its operands
// are checked first. Every other instruction keeps such a value as it is, so the check can wait.
bool hidesFailure(Op op) {
  switch (op) {
    case Op::Neg:
    case Op::Square:
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::AddPercent:
    case Op::SubPercent: return false;
    default: return true;
  }
}

// Lanes run straight code: no jumps, loops or functions of a list.
bool runsInLanes(Op op) {
  switch (op) {
    case Op::CallN:
    case Op::Jump:
    case Op::JumpIfZero:
    case Op::AndJump:
    case Op::OrJump:
    case Op::LoopBegin:
    case Op::LoopSum:
    case Op::LoopProd:
    case Op::End: return false;
    default: return true;
  }
}

// How many values an instruction of straight code takes.
int operands(const Instr& in) {
  return in.op == Op::CheckCancel ? 0 : std::max(0, 1 - stackEffect(in));
}

// A constant right operand of + - * / taken as it is, without a lane of copies of it: false for
// another instruction. A quotient may hide a failure of the left side, which is checked first.
bool withConstant(Lane& left, int count, Op op, double c, bool& unchecked) {
  switch (op) {
    case Op::Add: eachOf(left, count, [c](double a) { return a + c; }); break;
    case Op::Sub: eachOf(left, count, [c](double a) { return a - c; }); break;
    case Op::Mul: eachOf(left, count, [c](double a) { return a * c; }); break;
    case Op::Div:
      if (unchecked && !allFinite(left, count)) return false;
      eachOf(left, count, [c](double a) { return a / c; });
      break;
    default: return false;
  }
  unchecked = true;
  return true;
}

// Runs the term for rounds first to first + count - 1; false when a value failed to be finite.
// The code of the term runs up to end; checkResult: whether the value it leaves must be finite already.
bool runBlock(const Program& program, const Loop& loop, uint32_t end, double first, int count, Lane* stack,
              bool checkResult) {
  const double* slots = program.slots.data();
  bool unchecked[kMaxLaneDepth] = {};  // values there may have failed to be finite
  int top = -1;
  for (uint32_t at = loop.body; at < end; ++at) {
    const Instr& in = program.code[at];
    switch (in.op) {
      case Op::Push:
        if (top >= 0 && at + 1 < end &&
            withConstant(stack[top], count, program.code[at + 1].op, in.num, unchecked[top])) {
          ++at;
          continue;
        }
        ++top;
        for (int i = 0; i < count; ++i) stack[top][i] = in.num;
        unchecked[top] = false;
        continue;
      case Op::Load:
        ++top;
        if (in.a == loop.slot)
          for (int i = 0; i < count; ++i) stack[top][i] = first + i;
        else
          for (int i = 0; i < count; ++i) stack[top][i] = slots[in.a];
        unchecked[top] = false;
        continue;
      case Op::CheckCancel: continue;
      default: break;
    }
    if (hidesFailure(in.op)) {
      for (int level = top; level > top - operands(in); --level) {
        if (unchecked[level] && !allFinite(stack[level], count)) return false;
        unchecked[level] = false;
      }
    }
    Lane& last = stack[top];
    switch (in.op) {
      case Op::Neg: eachOf(last, count, [](double x) { return -x; }); continue;
      case Op::Square: eachOf(last, count, [](double x) { return x * x; }); break;
      case Op::Factorial: eachOf(last, count, numerics::factorial); break;
      case Op::DoubleFactorial: eachOf(last, count, numerics::doubleFactorial); break;
      case Op::Call1: eachOf(last, count, in.f1); break;
      case Op::Not: eachOf(last, count, [](double x) { return x == 0 ? 1.0 : 0.0; }); continue;
      case Op::Bool: eachOf(last, count, [](double x) { return x != 0 ? 1.0 : 0.0; }); continue;
      default: {
        Lane& left = stack[--top];
        switch (in.op) {
          case Op::Add: eachPair(left, last, count, [](double a, double b) { return a + b; }); break;
          case Op::Sub: eachPair(left, last, count, [](double a, double b) { return a - b; }); break;
          case Op::Mul: eachPair(left, last, count, [](double a, double b) { return a * b; }); break;
          // Division by zero and 0 mod 0 leave a value that is not finite, so the rounds run again singly.
          case Op::Div: eachPair(left, last, count, [](double a, double b) { return a / b; }); break;
          case Op::Mod: eachPair(left, last, count, numerics::mod); break;
          case Op::Pow: eachPair(left, last, count, numerics::power); break;
          case Op::AddPercent:
            eachPair(left, last, count, [](double a, double p) { return a + a * p; });
            break;
          case Op::SubPercent:
            eachPair(left, last, count, [](double a, double p) { return a - a * p; });
            break;
          case Op::Call2: eachPair(left, last, count, in.f2); break;
          case Op::Eq: compare(left, last, count, [](double a, double b) { return a == b; }); continue;
          case Op::Ne: compare(left, last, count, [](double a, double b) { return a != b; }); continue;
          case Op::Lt: compare(left, last, count, [](double a, double b) { return a < b; }); continue;
          case Op::Le: compare(left, last, count, [](double a, double b) { return a <= b; }); continue;
          case Op::Gt: compare(left, last, count, [](double a, double b) { return a > b; }); continue;
          case Op::Ge: compare(left, last, count, [](double a, double b) { return a >= b; }); continue;
          default: return false;  // laneDepth() admits no other instruction
        }
        unchecked[top] = true;
        continue;
      }
    }
    unchecked[top] = true;
  }
  return !checkResult || !unchecked[0] || allFinite(stack[0], count);
}

}  // namespace

int laneDepth(const Program& program, uint32_t body, uint32_t end) {
  int depth = 0;
  int deepest = 0;
  for (uint32_t at = body; at < end; ++at) {
    const Instr& instr = program.code[at];
    if (!runsInLanes(instr.op)) return 0;
    depth += stackEffect(instr);
    if (depth > deepest) deepest = depth;
  }
  return deepest <= kMaxLaneDepth ? deepest : 0;
}

bool runInLanes(Program& program, const Loop& loop, double last) {
  double& first = program.slots[loop.slot];
  double& total = program.slots[loop.slot + kTotal];
  double& lost = program.slots[loop.slot + kLost];
  int64_t work = kLoopWork;
  // A call that ends the term runs as its values are added, so that the adding, bound to wait for each
  // sum before the next, overlaps the calls. A term that is not finite makes the total so.
  const Instr& final = program.code[loop.end - 1];
  bool fused = final.op == Op::Call1;
  uint32_t end = fused ? loop.end - 1 : loop.end;
  Lane stack[kMaxLaneDepth];
  int64_t blockWork = static_cast<int64_t>(program.code[loop.end].jump.cost) * kLanes;
  auto add = [&](int count, auto term) {
    const Lane& values = stack[0];
    double sum = total;
    double loss = lost;
    if (loop.product) {
      for (int i = 0; i < count; ++i) sum *= term(values[i]);
    } else {
      for (int i = 0; i < count; ++i) {
        double t = term(values[i]);
        double next = sum + t;
        loss += numerics::roundingLoss(sum, t, next);
        sum = next;
      }
    }
    if (!std::isfinite(sum)) return false;  // found again round by round, in order
    total = sum;
    lost = loss;
    return true;
  };
  while (first <= last) {
    int count = last - first + 1 < kLanes ? static_cast<int>(last - first + 1) : kLanes;
    if (!runBlock(program, loop, end, first, count, stack, fused)) return false;
    if (!(fused ? add(count, final.f1) : add(count, [](double x) { return x; }))) return false;
    first += count;
    work -= blockWork;
    if (work <= 0) break;
  }
  return true;
}

}  // namespace expeval
