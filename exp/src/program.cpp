// program.cpp: the builder of compiled programs: stack depth, work accounting, cancellation points.
#include "program.h"

#include <algorithm>

namespace expeval {

namespace {

// Work units (about one simple instruction each) between two cancellation points in straight code.
constexpr uint64_t kStraightWork = 50'000;

}  // namespace

// The change along the fall-through path. AndJump and OrJump pop their operand there, but a taken
// jump leaves 0 or 1 in its place, one deeper. LoopBegin takes two bounds and leaves the running
// total, hence -1.
int stackEffect(const Instr& instr) {
  switch (instr.op) {
    // Takes a values and leaves one: three arguments give -2, none gives +1.
    case Op::CallN: return 1 - static_cast<int>(instr.a);
    case Op::Push:
    case Op::Load: return 1;
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Mod:
    case Op::Pow:
    case Op::AddPercent:
    case Op::SubPercent:
    case Op::Call2:
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
    case Op::JumpIfZero:
    case Op::AndJump:
    case Op::OrJump:
    case Op::LoopBegin:
    case Op::LoopSum:
    case Op::LoopProd: return -1;
    default: return 0;
  }
}

void Builder::adjust(int delta) {
  depth_ += delta;
  maxDepth_ = std::max(maxDepth_, depth_);
}

uint32_t Builder::emit(Instr instr, uint32_t cost) {
  // The check goes before the instruction that would pass the limit: at 49,990 a cost of 20 makes
  // 50,010, so CheckCancel comes first and the count restarts at 20.
  if (sinceCheck_ + cost > kStraightWork) {
    program_.code.push_back(Instr(Op::CheckCancel));
    costAt_.push_back(costAt_.back() + kCostSimple);
    exact_.emplace_back();
    sinceCheck_ = 0;
  }
  // Read only now, since a CheckCancel may have taken the index that here() gave before the call.
  uint32_t index = here();
  program_.code.push_back(instr);
  costAt_.push_back(costAt_.back() + cost);
  exact_.emplace_back();
  sinceCheck_ += cost;
  adjust(stackEffect(instr));
  return index;
}

uint32_t Builder::push(double value, std::optional<Rational> exact) {
  Instr instr(Op::Push);
  instr.num = value;
  uint32_t index = emit(instr);
  exact_[index] = exact;
  return index;
}

void Builder::setConstant(uint32_t index, double value, std::optional<Rational> exact) {
  program_.code[index].num = value;
  exact_[index] = exact;
}

uint32_t Builder::load(uint32_t slot) {
  Instr instr(Op::Load);
  instr.a = slot;
  return emit(instr);
}

uint32_t Builder::call(const Builtin& builtin, int args) {
  if (builtin.many) {
    Instr instr(Op::CallN);
    instr.fn = builtin.id;
    instr.a = static_cast<uint32_t>(args);
    instr.fN = builtin.many;
    // Cost grows with the number of values; an empty list still counts as one.
    return emit(instr, builtin.cost * static_cast<uint32_t>(args > 0 ? args : 1));
  }
  Instr instr(args == 1 ? Op::Call1 : Op::Call2);
  instr.fn = builtin.id;
  if (args == 1)
    instr.f1 = builtin.one;
  else
    instr.f2 = builtin.two;
  return emit(instr, builtin.cost);
}

uint32_t Builder::jump(Op op) {
  Instr instr(op);
  instr.jump.target = 0;
  instr.jump.cost = 0;
  return emit(instr);
}

bool Builder::isConstant(uint32_t begin, double& value, uint32_t end) const {
  // The length test comes first, so an empty range at the end of the code never reads past it.
  if (end != begin + 1 || program_.code[begin].op != Op::Push) return false;
  value = program_.code[begin].num;
  return true;
}

void Builder::dropLast() {
  // The effect must be read before the pop; maxDepth_ keeps its peak.
  depth_ -= stackEffect(program_.code.back());
  program_.code.pop_back();
  costAt_.pop_back();
  exact_.pop_back();
}

uint32_t Builder::costSince(uint32_t begin) const {
  // costAt_ holds running totals, one entry more than code, so a difference gives the work of a
  // range.
  uint64_t cost = costAt_.back() - costAt_[begin];
  return static_cast<uint32_t>(std::min<uint64_t>(cost, UINT32_MAX));
}

uint32_t Builder::newSlot() {
  program_.slots.push_back(0);
  return static_cast<uint32_t>(program_.slots.size() - 1);
}

void Builder::finish() {
  // At depth 3, run has sp at place 3, where CallN stores top, so four places are needed.
  emit(Instr(Op::End));
  // One place more than the depth: a call of a list stores its last value above the others.
  program_.stack.assign(static_cast<std::size_t>(maxDepth_ + 1), 0.0);
}

}  // namespace expeval
