// runner.cpp: the stack machine: every result checked, loops budgeted and open to cancellation.
#include "runner.h"

#include <pthread.h>

#include <cmath>
#include <iterator>

#include "exp.h"
#include "lanes.h"
#include "numerics.h"

namespace expeval {

namespace {

uint32_t callFailure(double result, uint8_t builtin) {
  return std::isnan(result) ? EXP_R_DOMAIN_BASE + builtin : EXP_R_OVERFLOW;
}

uint32_t factorialFailure(double result) {
  return std::isnan(result) ? EXP_R_FACTORIAL_DOMAIN : EXP_R_OVERFLOW;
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
      &&Push,      &&Load,       &&CheckCancel, &&Neg,       &&Add,
      &&Sub,       &&Mul,        &&Div,         &&Mod,       &&Pow,
      &&Square,    &&AddPercent, &&SubPercent,  &&Factorial, &&DoubleFactorial,
      &&Call1,     &&Call2,      &&CallN,       &&Eq,        &&Ne,
      &&Lt,        &&Le,         &&Gt,          &&Ge,        &&Not,
      &&Bool,      &&Jump,       &&JumpIfZero,  &&AndJump,   &&OrJump,
      &&LoopBegin, &&LoopSum,    &&LoopProd,    &&End,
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
  const Loop* loop;
  uint32_t count;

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
  result = numerics::power(left, top);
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
  if (!std::isfinite(top)) return factorialFailure(top);
  EXP_NEXT();
DoubleFactorial:
  top = numerics::doubleFactorial(top);
  if (!std::isfinite(top)) return factorialFailure(top);
  EXP_NEXT();
Call1:
  top = in->f1(top);
  if (!std::isfinite(top)) return callFailure(top, in->fn);
  EXP_NEXT();
Call2:
  top = in->f2(*--sp, top);
  if (!std::isfinite(top)) return callFailure(top, in->fn);
  EXP_NEXT();
CallN:  // the values lie in order from sp - (count - 1) once the last is stored above the others
  count = in->a;
  *sp = top;
  sp -= count;
  top = in->fN(sp + 1, count);
  ++sp;
  if (!std::isfinite(top)) return callFailure(top, in->fn);
  EXP_NEXT();
Eq:
  top = numerics::decimal(*--sp) == numerics::decimal(top) ? 1 : 0;
  EXP_NEXT();
Ne:
  top = numerics::decimal(*--sp) != numerics::decimal(top) ? 1 : 0;
  EXP_NEXT();
Lt:
  top = numerics::decimal(*--sp) < numerics::decimal(top) ? 1 : 0;
  EXP_NEXT();
Le:
  top = numerics::decimal(*--sp) <= numerics::decimal(top) ? 1 : 0;
  EXP_NEXT();
Gt:
  top = numerics::decimal(*--sp) > numerics::decimal(top) ? 1 : 0;
  EXP_NEXT();
Ge:
  top = numerics::decimal(*--sp) >= numerics::decimal(top) ? 1 : 0;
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
  loop = &program.loops[in->a];
  result = top;
  left = *--sp;
  left = loopBound(left);
  result = loopBound(result);
  if (std::isnan(left) || std::isnan(result)) return EXP_R_BAD_BOUND;
  top = loop->product ? 1.0 : 0.0;
  slots[loop->slot + kLost] = 0;
  if (left > result) {
    ip = code + in->jump.target;
    EXP_NEXT();
  }
  // Counted in full before the first round, with the inner loops known to run in every round, so that an
  // impossible loop fails at once.
  if (!loop->counted) {
    double rounds = (result - left + 1) * (1 + static_cast<double>(loop->nestedRounds));
    if (rounds > static_cast<double>(program.iterationLimit - iterations)) return EXP_R_TOO_MANY_ITERATIONS;
    iterations += static_cast<uint64_t>(rounds);
  }
  if (loop->laneDepth > 0) {
    // What the lanes leave undone, if a value in them went wrong, runs here round by round to find
    // the first failure in order.
    slots[loop->slot] = left;
    slots[loop->slot + kTotal] = top;
    while (runInLanes(program, *loop, result) && slots[loop->slot] <= result) pthread_testcancel();
    top = slots[loop->slot + kTotal];
    left = slots[loop->slot];
    if (left > result) {
      top += slots[loop->slot + kLost];
      ip = code + in->jump.target;
      EXP_NEXT();
    }
  }
  slots[loop->slot] = left;
  slots[loop->slot + kLast] = result;
  EXP_NEXT();
LoopSum:
  left = *--sp;
  result = left + top;
  slots[in->a + kLost] += numerics::roundingLoss(left, top, result);
  top = result;
  goto LoopNext;
LoopProd:
  top = *--sp * top;
LoopNext:
  if (!std::isfinite(top)) return EXP_R_OVERFLOW;
  result = slots[in->a] + 1;  // the next index
  if (result <= slots[in->a + kLast]) {
    slots[in->a] = result;
    work -= in->jump.cost;
    if (work <= 0) {
      work = kLoopWork;
      pthread_testcancel();
    }
    ip = code + in->jump.target;
  } else {
    top += slots[in->a + kLost];
  }
  EXP_NEXT();
End:
  value = top == 0 ? 0.0 : top;  // no negative zero: -0 would show as "-0.00"
  return EXP_RAN;
}

#undef EXP_NEXT

}  // namespace expeval
