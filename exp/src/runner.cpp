// runner.cpp: the stack machine: every result checked, loops budgeted and open to cancellation.
#include "runner.h"

#include <pthread.h>

#include <cmath>

#include "builtins.h"
#include "exp.h"

namespace expeval {

namespace {

// Work units (about one simple instruction each) a loop may run between two cancellation points: well
// under a millisecond even when most of them are calls.
constexpr int64_t kLoopWork = 100'000;
// Bounds beyond 2^53 could not step by one.
constexpr double kMaxBound = 9007199254740992.0;

bool isBound(double x) { return std::trunc(x) == x && std::fabs(x) <= kMaxBound; }

uint32_t callFailure(double result, uint8_t builtin) {
  return std::isnan(result) ? EXP_R_DOMAIN_BASE + builtin : EXP_R_OVERFLOW;
}

uint32_t powerFailure(double base, double exponent, double result) {
  if (base == 0 && exponent < 0) return EXP_R_DIVISION_BY_ZERO;
  return std::isnan(result) ? EXP_R_POWER_DOMAIN : EXP_R_OVERFLOW;
}

}  // namespace

uint32_t run(Program& program, double& value) {
  const Instr* code = program.code.data();
  const Instr* ip = code;
  double* sp = program.stack.data();  // the next free place
  double* slots = program.slots.data();
  uint64_t iterations = 0;
  int64_t work = kLoopWork;

  for (;;) {
    const Instr& in = *ip++;
    switch (in.op) {
      case Op::Push: *sp++ = in.num; break;
      case Op::Load: *sp++ = slots[in.a]; break;
      case Op::CheckCancel: pthread_testcancel(); break;
      case Op::Neg: sp[-1] = -sp[-1]; break;
      case Op::Add:
        --sp;
        sp[-1] += sp[0];
        if (!std::isfinite(sp[-1])) return EXP_R_OVERFLOW;
        break;
      case Op::Sub:
        --sp;
        sp[-1] -= sp[0];
        if (!std::isfinite(sp[-1])) return EXP_R_OVERFLOW;
        break;
      case Op::Mul:
        --sp;
        sp[-1] *= sp[0];
        if (!std::isfinite(sp[-1])) return EXP_R_OVERFLOW;
        break;
      case Op::Div:
        --sp;
        if (sp[0] == 0) return EXP_R_DIVISION_BY_ZERO;
        sp[-1] /= sp[0];
        if (!std::isfinite(sp[-1])) return EXP_R_OVERFLOW;
        break;
      case Op::Mod:
        --sp;
        if (sp[0] == 0) return EXP_R_DIVISION_BY_ZERO;
        sp[-1] = math::mod(sp[-1], sp[0]);
        break;
      case Op::Pow: {
        --sp;
        double r = std::pow(sp[-1], sp[0]);
        if (!std::isfinite(r)) return powerFailure(sp[-1], sp[0], r);
        sp[-1] = r;
        break;
      }
      case Op::Square:
        sp[-1] *= sp[-1];
        if (!std::isfinite(sp[-1])) return EXP_R_OVERFLOW;
        break;
      case Op::AddPercent:
        --sp;
        sp[-1] += sp[-1] * sp[0];
        if (!std::isfinite(sp[-1])) return EXP_R_OVERFLOW;
        break;
      case Op::SubPercent:
        --sp;
        sp[-1] -= sp[-1] * sp[0];
        if (!std::isfinite(sp[-1])) return EXP_R_OVERFLOW;
        break;
      case Op::Factorial: {
        double r = math::factorial(sp[-1]);
        if (!std::isfinite(r)) return std::isnan(r) ? EXP_R_FACTORIAL_DOMAIN : EXP_R_OVERFLOW;
        sp[-1] = r;
        break;
      }
      case Op::Call1: {
        double r = in.f1(sp[-1]);
        if (!std::isfinite(r)) return callFailure(r, in.fn);
        sp[-1] = r;
        break;
      }
      case Op::Call2: {
        --sp;
        double r = in.f2(sp[-1], sp[0]);
        if (!std::isfinite(r)) return callFailure(r, in.fn);
        sp[-1] = r;
        break;
      }
      case Op::Eq: --sp, sp[-1] = sp[-1] == sp[0] ? 1 : 0; break;
      case Op::Ne: --sp, sp[-1] = sp[-1] != sp[0] ? 1 : 0; break;
      case Op::Lt: --sp, sp[-1] = sp[-1] < sp[0] ? 1 : 0; break;
      case Op::Le: --sp, sp[-1] = sp[-1] <= sp[0] ? 1 : 0; break;
      case Op::Gt: --sp, sp[-1] = sp[-1] > sp[0] ? 1 : 0; break;
      case Op::Ge: --sp, sp[-1] = sp[-1] >= sp[0] ? 1 : 0; break;
      case Op::Not: sp[-1] = sp[-1] == 0 ? 1 : 0; break;
      case Op::Bool: sp[-1] = sp[-1] != 0 ? 1 : 0; break;
      case Op::Jump: ip = code + in.jump.target; break;
      case Op::JumpIfZero:
        if (*--sp == 0) ip = code + in.jump.target;
        break;
      case Op::AndJump:
        if (*--sp == 0) {
          *sp++ = 0;
          ip = code + in.jump.target;
        }
        break;
      case Op::OrJump:
        if (*--sp != 0) {
          *sp++ = 1;
          ip = code + in.jump.target;
        }
        break;
      case Op::LoopBegin: {
        double to = *--sp;
        double from = sp[-1];
        if (!isBound(from) || !isBound(to)) return EXP_R_BAD_BOUND;
        sp[-1] = in.fn ? 1.0 : 0.0;
        if (from > to) {
          ip = code + in.jump.target;
          break;
        }
        // Counted in full before the first round, so an impossible loop fails at once.
        double count = to - from + 1;
        if (count > static_cast<double>(program.iterationLimit - iterations)) return EXP_R_TOO_MANY_ITERATIONS;
        iterations += static_cast<uint64_t>(count);
        slots[in.a] = from;
        slots[in.a + 1] = to;
        break;
      }
      case Op::LoopSum:
      case Op::LoopProd: {
        --sp;
        double r = in.op == Op::LoopSum ? sp[-1] + sp[0] : sp[-1] * sp[0];
        if (!std::isfinite(r)) return EXP_R_OVERFLOW;
        sp[-1] = r;
        double index = slots[in.a] + 1;
        if (index <= slots[in.a + 1]) {
          slots[in.a] = index;
          work -= in.jump.cost;
          if (work <= 0) {
            work = kLoopWork;
            pthread_testcancel();
          }
          ip = code + in.jump.target;
        }
        break;
      }
      case Op::End:
        value = sp[-1] == 0 ? 0.0 : sp[-1];  // no negative zero: -0 would show as "-0.00"
        return EXP_RAN;
    }
  }
}

}  // namespace expeval
