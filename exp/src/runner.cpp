// runner.cpp: the stack machine: every result checked, loops budgeted and open to cancellation.
#include "runner.h"

#include <pthread.h>

#include <cmath>
#include <iterator>

#include "exp.h"
#include "numerics.h"

namespace expeval {

namespace {

// Work units (about one simple instruction each) a loop may run between two cancellation points: well
// under a millisecond even when most of them are calls.
constexpr int64_t kLoopWork = 100'000;
// Bounds beyond 2^53 could not step by one.
constexpr double kMaxBound = 9007199254740992.0;

bool isBound(double x) {
  return std::trunc(x) == x && std::fabs(x) <= kMaxBound;
}

uint32_t callFailure(double result, uint8_t builtin) {
  return std::isnan(result) ? EXP_R_DOMAIN_BASE + builtin : EXP_R_OVERFLOW;
}

uint32_t powerFailure(double base, double exponent, double result) {
  if (base == 0 && exponent < 0) return EXP_R_DIVISION_BY_ZERO;
  return std::isnan(result) ? EXP_R_POWER_DOMAIN : EXP_R_OVERFLOW;
}

}  // namespace

// Dispatch is threaded: every handler ends in its own indirect jump to the next, which predicts far better
// than one shared switch. The label table follows the order of Op.
#define EXP_NEXT() goto* kHandlers[static_cast<int>((in = ip++)->op)]

uint32_t run(Program& program, double& value) {
  static const void* const kHandlers[] = {
      &&Push, &&Load,       &&CheckCancel, &&Neg,        &&Add,        &&Sub,       &&Mul,      &&Div,
      &&Mod,  &&Pow,        &&Square,      &&AddPercent, &&SubPercent, &&Factorial, &&Call1,    &&Call2,
      &&Eq,   &&Ne,         &&Lt,          &&Le,         &&Gt,         &&Ge,        &&Not,      &&Bool,
      &&Jump, &&JumpIfZero, &&AndJump,     &&OrJump,     &&LoopBegin,  &&LoopSum,   &&LoopProd, &&End,
  };
  static_assert(std::size(kHandlers) == static_cast<std::size_t>(Op::End) + 1);

  const Instr* code = program.code.data();
  const Instr* ip = code;
  const Instr* in;
  // The top of the stack lives in a register; sp is the next free place for the values beneath it (the
  // first push stores a meaningless value at the bottom, so the stack holds as many as the depth).
  double top = 0;
  double* sp = program.stack.data();
  double* slots = program.slots.data();
  uint64_t iterations = 0;
  int64_t work = kLoopWork;
  double left, result;  // scratch, declared here so that no jump crosses an initialisation

  EXP_NEXT();

Push:
  *sp++ = top;
  top = in->num;
  EXP_NEXT();
Load:
  *sp++ = top;
  top = slots[in->a];
  EXP_NEXT();
CheckCancel:
  pthread_testcancel();
  EXP_NEXT();
Neg:
  top = -top;
  EXP_NEXT();
Add:
  top = *--sp + top;
  if (!std::isfinite(top)) return EXP_R_OVERFLOW;
  EXP_NEXT();
Sub:
  top = *--sp - top;
  if (!std::isfinite(top)) return EXP_R_OVERFLOW;
  EXP_NEXT();
Mul:
  top = *--sp * top;
  if (!std::isfinite(top)) return EXP_R_OVERFLOW;
  EXP_NEXT();
Div:
  if (top == 0) return EXP_R_DIVISION_BY_ZERO;
  top = *--sp / top;
  if (!std::isfinite(top)) return EXP_R_OVERFLOW;
  EXP_NEXT();
Mod:
  if (top == 0) return EXP_R_DIVISION_BY_ZERO;
  top = numerics::mod(*--sp, top);
  EXP_NEXT();
Pow:
  left = *--sp;
  result = std::pow(left, top);
  if (!std::isfinite(result)) return powerFailure(left, top, result);
  top = result;
  EXP_NEXT();
Square:
  top *= top;
  if (!std::isfinite(top)) return EXP_R_OVERFLOW;
  EXP_NEXT();
AddPercent:
  left = *--sp;
  top = left + left * top;
  if (!std::isfinite(top)) return EXP_R_OVERFLOW;
  EXP_NEXT();
SubPercent:
  left = *--sp;
  top = left - left * top;
  if (!std::isfinite(top)) return EXP_R_OVERFLOW;
  EXP_NEXT();
Factorial:
  top = numerics::factorial(top);
  if (!std::isfinite(top)) return std::isnan(top) ? EXP_R_FACTORIAL_DOMAIN : EXP_R_OVERFLOW;
  EXP_NEXT();
Call1:
  top = in->f1(top);
  if (!std::isfinite(top)) return callFailure(top, in->fn);
  EXP_NEXT();
Call2:
  top = in->f2(*--sp, top);
  if (!std::isfinite(top)) return callFailure(top, in->fn);
  EXP_NEXT();
Eq:
  top = *--sp == top ? 1 : 0;
  EXP_NEXT();
Ne:
  top = *--sp != top ? 1 : 0;
  EXP_NEXT();
Lt:
  top = *--sp < top ? 1 : 0;
  EXP_NEXT();
Le:
  top = *--sp <= top ? 1 : 0;
  EXP_NEXT();
Gt:
  top = *--sp > top ? 1 : 0;
  EXP_NEXT();
Ge:
  top = *--sp >= top ? 1 : 0;
  EXP_NEXT();
Not:
  top = top == 0 ? 1 : 0;
  EXP_NEXT();
Bool:
  top = top != 0 ? 1 : 0;
  EXP_NEXT();
Jump:
  ip = code + in->jump.target;
  EXP_NEXT();
JumpIfZero:
  result = top;
  top = *--sp;
  if (result == 0) ip = code + in->jump.target;
  EXP_NEXT();
AndJump:  // a false left side stays as the result
  if (top == 0) {
    top = 0;
    ip = code + in->jump.target;
  } else {
    top = *--sp;
  }
  EXP_NEXT();
OrJump:  // a true left side becomes the result
  if (top != 0) {
    top = 1;
    ip = code + in->jump.target;
  } else {
    top = *--sp;
  }
  EXP_NEXT();
LoopBegin:  // left: the first index, result: the last
  result = top;
  left = *--sp;
  if (!isBound(left) || !isBound(result)) return EXP_R_BAD_BOUND;
  top = in->fn ? 1.0 : 0.0;
  if (left > result) {
    ip = code + in->jump.target;
    EXP_NEXT();
  }
  // Counted in full before the first round, so an impossible loop fails at once.
  if (result - left + 1 > static_cast<double>(program.iterationLimit - iterations))
    return EXP_R_TOO_MANY_ITERATIONS;
  iterations += static_cast<uint64_t>(result - left + 1);
  slots[in->a] = left;
  slots[in->a + 1] = result;
  EXP_NEXT();
LoopSum:
  top = *--sp + top;
  goto LoopNext;
LoopProd:
  top = *--sp * top;
LoopNext:
  if (!std::isfinite(top)) return EXP_R_OVERFLOW;
  result = slots[in->a] + 1;  // the next index
  if (result <= slots[in->a + 1]) {
    slots[in->a] = result;
    work -= in->jump.cost;
    if (work <= 0) {
      work = kLoopWork;
      pthread_testcancel();
    }
    ip = code + in->jump.target;
  }
  EXP_NEXT();
End:
  value = top == 0 ? 0.0 : top;  // no negative zero: -0 would show as "-0.00"
  return EXP_RAN;
}

#undef EXP_NEXT

}  // namespace expeval
