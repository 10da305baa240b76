// program.h: the compiled form of an expression: code for a stack machine, and the builder that emits it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "builtins.h"
#include "exact.h"

namespace expeval {

enum class Op : uint8_t {
  Push,         // num
  Load,         // slot a
  CheckCancel,  // a cancellation point in long straight code
  Neg,
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Pow,
  Square,
  AddPercent,  // a + a*p: "140+15%"
  SubPercent,  // a - a*p
  Factorial,
  DoubleFactorial,
  Call1,  // f1; fn is the id of the built-in that a domain error names
  Call2,  // f2; fn as for Call1
  CallN,  // fN on the top a values (a may be 0); fn as for Call1
  Eq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  Not,
  Bool,
  Jump,        // to jump.target
  JumpIfZero,  // pops; to jump.target when it was 0
  AndJump,     // pops a; when a is 0 pushes 0 and jumps to jump.target
  OrJump,      // pops a; when a is not 0 pushes 1 and jumps to jump.target
  LoopBegin,   // pops from and to; a: the number of the Loop; empty or run in lanes: to jump.target
  LoopSum,     // pops a term into the sum below it; next index (slot a), back to jump.target;
               // jump.cost per round
  LoopProd,    // the same for a product
  End,         // the value is on top
};

struct Instr {
  Op op;
  uint8_t fn = 0;
  uint32_t a = 0;
  union {
    double num;
    Fn1 f1;
    Fn2 f2;
    FnN fN;
    struct {
      uint32_t target;
      uint32_t cost;
    } jump;
  };
  Instr(Op o) : op(o), num(0) {}
};

// A user variable the program reads: loaded into its slot when the program runs.
struct GlobalRead {
  std::string name;
  uint32_t slot;
};

inline constexpr uint32_t kNoSlot = UINT32_MAX;

// The loop bound that x stands for: its decimal reading, when that is a whole number that a double
// counts up to by one; else NaN.
inline double loopBound(double x) {
  double bound = numerics::whole(x);
  return std::fabs(bound) <= 9007199254740992.0 ? bound : numerics::kNaN;
}

// A sum or product with an index. Its slots from slot on: the index, the last index, what rounding took
// from a sum (compensated summation), and the total while the term runs in lanes.
inline constexpr uint32_t kLast = 1;
inline constexpr uint32_t kLost = 2;
inline constexpr uint32_t kTotal = 3;
inline constexpr uint32_t kLoopSlots = 4;

struct Loop {
  uint32_t slot;
  bool product;
  // Counted, before its first round, with the enclosing loop whose rounds always run it: its bounds are
  // numbers, known before the run.
  bool counted = false;
  uint64_t nestedRounds = 0;  // rounds of the inner loops counted with this one, per round of it
  uint32_t body = 0;          // the code of the term, up to the LoopSum or LoopProd
  uint32_t end = 0;
  // Straight code without jumps runs many rounds at once in lanes (lanes.cpp), with a stack this deep.
  int laneDepth = 0;  // 0: not in lanes
};

class Program {
 public:
  std::vector<Instr> code;
  std::vector<double> stack;  // sized to the deepest point of the code
  std::vector<double> slots;  // ans, user variables, loop indices and ends
  std::vector<GlobalRead> globals;
  std::vector<Loop> loops;
  uint32_t ansSlot = kNoSlot;
  std::string assignTo;  // empty unless the expression is "name = ..."
  uint64_t iterationLimit = 0;
};

// How an instruction changes the depth of the stack.
int stackEffect(const Instr& instr);

// Appends instructions while tracking the stack depth they reach and the work they stand for, and places
// a cancellation point after every stretch of straight code that may take a sizeable fraction of a
// millisecond.
class Builder {
 public:
  explicit Builder(Program& program) : program_(program) { costAt_.push_back(0); }

  uint32_t here() const { return static_cast<uint32_t>(program_.code.size()); }
  // Read only: a constant changes through setConstant, which keeps its exact value in step.
  const Instr& at(uint32_t index) const { return program_.code[index]; }

  uint32_t emit(Instr instr, uint32_t cost = kCostSimple);
  // A constant, with its exact value when it has one (a decimal literal, a fraction folded from them).
  uint32_t push(double value, std::optional<Rational> exact = std::nullopt);
  uint32_t load(uint32_t slot);
  uint32_t call(const Builtin& builtin, int args);
  uint32_t jump(Op op);  // target patched later with patch()
  void patch(uint32_t jumpAt) { program_.code[jumpAt].jump.target = here(); }
  // The code from index begin up to end is one Push; its value goes to value. For folding constants.
  bool isConstant(uint32_t begin, double& value, uint32_t end) const;
  bool isConstant(uint32_t begin, double& value) const { return isConstant(begin, value, here()); }
  // The Push at index becomes value, exact or not.
  void setConstant(uint32_t index, double value, std::optional<Rational> exact = std::nullopt);
  void dropLast();

  // The operation op on the operands from leftStart and rightStart up to here, folded into one exact
  // constant when both are exact and the result stays within Rational's bound, else emitted (fold.cpp).
  void binary(Op op, uint32_t leftStart, uint32_t rightStart, uint32_t cost = kCostSimple);
  // The same fold alone: true when it folded.
  bool foldExact(Op op, uint32_t leftStart, uint32_t rightStart);
  // The negation of the code from start up to here: a constant changes its sign in place.
  void negate(uint32_t start);
  // Work of the code from index begin up to here, for a loop's cancellation budget.
  uint32_t costSince(uint32_t begin) const;

  // The stack depth after the code emitted so far; a branch resets it where its sibling began.
  int depth() const { return depth_; }
  void setDepth(int depth) { depth_ = depth; }

  uint32_t newSlot();
  void finish();

 private:
  void adjust(int delta);
  const Rational* exactAt(uint32_t index) const;

  Program& program_;
  int depth_ = 0;
  int maxDepth_ = 0;
  uint64_t sinceCheck_ = 0;
  std::vector<uint64_t> costAt_;  // costAt_[i]: the work of code[0..i)
  // exact_[i]: the exact value of code[i] when it is a Push that has one. Compile time only: the
  // program runs on doubles.
  std::vector<std::optional<Rational>> exact_;
};

}  // namespace expeval
