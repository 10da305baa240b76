// parser.cpp: precedence climbing over one table of binding strengths, emitting code as it reads.
#include "parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "builtins.h"
#include "exp.h"
#include "lanes.h"
#include "lexer.h"
#include "variables.h"

namespace expeval {

namespace {

// Each level of nesting takes a few parser frames on the calling thread's stack; beyond this many the
// expression is refused instead of risking the stack.
constexpr int kMaxDepth = 128;

enum class Binary : uint8_t {
  None,
  Or,
  And,
  Eq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  BitOr,
  BitXor,
  BitAnd,
  ShiftLeft,
  ShiftRight,
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  IntDiv,
  Implicit,
  Pow
};

struct Binding {
  uint8_t left;
  uint8_t right;
};

// How tightly each binary operator holds its operands. An operator continues an expression whose limit is
// below its left strength, and its right operand is parsed with its right strength as the limit: equal
// strengths associate to the left, a weaker right strength to the right.
// The bitwise operators stand between the comparisons and the sums, as in the C family but above the
// comparisons, so that x & 1 == 1 asks about the bit: | below xor below &, the shifts tightest.
constexpr Binding kBinding[] = {
    {0, 0},                                                    // none
    {1, 1},                                                    // or
    {2, 2},                                                    // and
    {4, 4},   {4, 4},   {4, 4},   {4, 4},   {4, 4},   {4, 4},  // == != < <= > >=
    {5, 5},                                                    // |
    {6, 6},                                                    // xor
    {7, 7},                                                    // &
    {8, 8},   {8, 8},                                          // << >>
    {9, 9},   {9, 9},                                          // + -
    {10, 10}, {10, 10}, {10, 10}, {10, 10}, {10, 10},          // * / mod div, implicit multiplication
    {13, 12},                                                  // ^ **
};
static_assert(std::size(kBinding) == static_cast<std::size_t>(Binary::Pow) + 1);
// The limits for the operand of a prefix operator: - + ~ and a function without parentheses (sqrt 2, √2)
// take powers (-2^2 is -4, 2^-1 is 0.5, sin x^2 is sin(x^2), ~2^3 is ~8) but not products; not takes
// comparisons but not and/or.
constexpr int kSignOperand = 11;
constexpr int kNotOperand = 3;

// The degree and gradian signs convert with these functions; the operators' rows name their errors.
constexpr const Builtin& kRadians = *findBuiltin("rad");
constexpr const Builtin& kGradians = *findBuiltin("gon");
constexpr const Builtin& kFloor = *findBuiltin("floor");
constexpr const Builtin& kComplement = *findBuiltin("~");
constexpr const Builtin& kBitAnd = *findBuiltin("&");
constexpr const Builtin& kBitOr = *findBuiltin("|");
constexpr const Builtin& kBitXor = *findBuiltin("xor");
constexpr const Builtin& kShiftLeft = *findBuiltin("<<");
constexpr const Builtin& kShiftRight = *findBuiltin(">>");

// How many arguments a call takes.
struct Arity {
  uint8_t min;
  uint8_t max;
};
constexpr Arity kList = {1, kVariadic};  // sum and prod without an index

// A decimal text read as the nearest double; NaN when out of range.
double readDecimal(const std::string& text) {
  double value;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  return status == std::errc() ? value : std::nan("");
}

// 10^n for a whole n, as the nearest double (a power function may miss it by one: 10^23), else NaN.
double powerOfTen(double n) {
  if (!(std::fabs(n) <= 400) || std::trunc(n) != n) return std::nan("");
  return readDecimal("1e" + std::to_string(static_cast<int>(n)));
}

Binding binding(Binary op) {
  return kBinding[static_cast<int>(op)];
}
bool isComparison(Binary op) {
  return op >= Binary::Eq && op <= Binary::Ge;
}
uint32_t argumentCountError(const Builtin& builtin) {
  return EXP_C_ARGUMENT_COUNT_BASE + builtin.id;
}

struct CompileError {
  uint32_t code;
  int32_t position;
};

// What + and - need to know of their right operand: a bare "x%" is a share of their left side.
struct Operand {
  bool percent = false;
};

struct Local {
  std::string_view name;
  uint32_t slot;
};

struct OpenLoop {
  uint32_t loop;    // its number in Program::loops
  int conditional;  // the conditional nesting where its term began
};

// Far beyond every budget, and exact in a double and in 64 bits.
constexpr double kRoundsCap = 0x1p62;

class Parser {
 public:
  Parser(std::string_view text, Program& program) : lex_(text), program_(program), b_(program) { advance(); }

  void statement();

 private:
  // The recursive steps stay out of line: inlined into one another, their locals would pile up in every
  // frame and multiply the stack that each level of nesting takes.
  [[gnu::noinline]] void advance() { tok_ = lex_.next(); }
  [[noreturn]] void fail(uint32_t code, int32_t position) { throw CompileError{code, position}; }
  [[noreturn]] void failHere(uint32_t code) { fail(code, tok_.pos); }
  [[noreturn]] void misplaced();

  void assignment();
  [[gnu::noinline]] Operand expr(int limit);
  [[gnu::noinline]] Operand prefixed();
  [[gnu::noinline]] Binary binary();
  [[gnu::noinline]] void emitBinary(Binary op, Operand right, uint32_t leftStart, uint32_t rightStart,
                                    uint32_t shortCut);
  void power(uint32_t baseStart, uint32_t exponentStart);
  bool scientific(uint32_t leftStart, uint32_t rightStart);
  [[gnu::noinline]] Operand operand();
  [[gnu::noinline]] Operand postfixes(uint32_t start);
  [[gnu::noinline]] void group();
  [[gnu::noinline]] void named();
  void open();
  [[gnu::noinline]] bool argument(const Builtin& builtin, Arity arity, int index);
  [[gnu::noinline]] void call(const Builtin& builtin, Arity arity);
  [[gnu::noinline]] void bareCall(const Builtin& builtin);
  bool isIndexedLoop();
  [[gnu::noinline]] void conditional(const Builtin& builtin);
  [[gnu::noinline]] void loop(const Builtin& builtin, bool product);
  uint32_t globalSlot(std::string_view name);

  Lexer lex_;
  Token tok_;
  Program& program_;
  Builder b_;
  int depth_ = 0;
  std::vector<Local> locals_;  // the indices of the enclosing sums and products, innermost last
  std::vector<OpenLoop> loops_;
  int conditional_ = 0;  // how many branches of if, and, or enclose the code being read
};

// statement := [name '='] expr
void Parser::statement() {
  if (tok_.kind == Tok::End) failHere(EXP_C_EMPTY);
  if (tok_.kind == Tok::Name) {
    Lexer probe = lex_;
    if (probe.next().kind == Tok::Assign) assignment();
  }
  expr(0);
  if (tok_.kind == Tok::Assign) {  // "2+3=": a habit from pocket calculators
    Lexer probe = lex_;
    if (probe.next().kind == Tok::End) advance();
  }
  if (tok_.kind != Tok::End) misplaced();
  b_.finish();
}

void Parser::assignment() {
  if (findBuiltin(tok_.name)) failHere(EXP_C_NOT_ASSIGNABLE);
  program_.assignTo = std::string(tok_.name);
  advance();
  advance();
}

// The current token cannot stand where an expression ended: the error it makes there.
void Parser::misplaced() {
  switch (tok_.kind) {
    case Tok::Error: fail(tok_.error, tok_.pos);
    case Tok::Assign: failHere(EXP_C_MISPLACED_ASSIGNMENT);
    case Tok::Separator: failHere(EXP_C_SEPARATOR_OUTSIDE);
    case Tok::End: failHere(EXP_C_MISSING_CLOSE);
    case Tok::RParen: failHere(EXP_C_UNMATCHED_CLOSE);
    default: failHere(EXP_C_MISSING_OPERAND);
  }
}

// expr(limit) := (prefix expr(prefix's operand limit) | operand) { binary expr(binary's right strength) }
// continuing only with binary operators whose left strength exceeds limit.
Operand Parser::expr(int limit) {
  if (++depth_ > kMaxDepth) failHere(EXP_C_TOO_DEEP);
  uint32_t leftStart = b_.here();
  Operand left = prefixed();
  bool compared = false;
  for (Binary op = binary(); op != Binary::None && binding(op).left > limit; op = binary()) {
    if (isComparison(op)) {
      if (compared) failHere(EXP_C_CHAINED_COMPARISON);
      compared = true;
    }
    if (op != Binary::Implicit) advance();
    uint32_t shortCut = 0;
    if (op == Binary::And) shortCut = b_.jump(Op::AndJump);
    if (op == Binary::Or) shortCut = b_.jump(Op::OrJump);
    uint32_t rightStart = b_.here();
    bool branch = op == Binary::And || op == Binary::Or;
    conditional_ += branch;
    Operand right = expr(binding(op).right);
    conditional_ -= branch;
    emitBinary(op, right, leftStart, rightStart, shortCut);
    left = {};
  }
  --depth_;
  return left;
}

// prefixed := ('-' | '+' | '~') expr(kSignOperand) | 'not' expr(kNotOperand) | operand
// A signed percentage stays a share: 140+-15% is 119.
Operand Parser::prefixed() {
  Tok kind = tok_.kind;
  if (kind != Tok::Minus && kind != Tok::Plus && kind != Tok::Not && kind != Tok::Complement)
    return operand();
  advance();
  uint32_t start = b_.here();
  Operand operand = expr(kind == Tok::Not ? kNotOperand : kSignOperand);
  if (kind == Tok::Minus) {
    b_.negate(start);
  } else if (kind == Tok::Not) {
    b_.emit(Op::Not);
    return {};
  } else if (kind == Tok::Complement) {
    b_.call(kComplement, 1);
    return {};
  }
  return operand;
}

// The binary operator at the current token, implicit multiplication before a name, '(' or '√'. A number
// or 'not' right after an operand has no operator to join it.
Binary Parser::binary() {
  switch (tok_.kind) {
    case Tok::Or: return Binary::Or;
    case Tok::And: return Binary::And;
    case Tok::Eq: return Binary::Eq;
    case Tok::Ne: return Binary::Ne;
    case Tok::Lt: return Binary::Lt;
    case Tok::Le: return Binary::Le;
    case Tok::Gt: return Binary::Gt;
    case Tok::Ge: return Binary::Ge;
    case Tok::Plus: return Binary::Add;
    case Tok::Minus: return Binary::Sub;
    case Tok::Star: return Binary::Mul;
    case Tok::Slash: return Binary::Div;
    case Tok::Mod: return Binary::Mod;
    case Tok::IntDiv: return Binary::IntDiv;
    case Tok::BitOr: return Binary::BitOr;
    case Tok::BitXor: return Binary::BitXor;
    case Tok::BitAnd: return Binary::BitAnd;
    case Tok::ShiftLeft: return Binary::ShiftLeft;
    case Tok::ShiftRight: return Binary::ShiftRight;
    case Tok::Caret: return Binary::Pow;
    case Tok::Name:
    case Tok::LParen: return Binary::Implicit;
    case Tok::Number:
    case Tok::Not:
    case Tok::Complement: failHere(EXP_C_MISSING_OPERATOR);
    default: return Binary::None;
  }
}

void Parser::emitBinary(Binary op, Operand right, uint32_t leftStart, uint32_t rightStart,
                        uint32_t shortCut) {
  switch (op) {
    case Binary::Or:
    case Binary::And:
      b_.emit(Op::Bool);
      b_.patch(shortCut);
      break;
    case Binary::Eq: b_.binary(Op::Eq, leftStart, rightStart); break;
    case Binary::Ne: b_.binary(Op::Ne, leftStart, rightStart); break;
    case Binary::Lt: b_.binary(Op::Lt, leftStart, rightStart); break;
    case Binary::Le: b_.binary(Op::Le, leftStart, rightStart); break;
    case Binary::Gt: b_.binary(Op::Gt, leftStart, rightStart); break;
    case Binary::Ge: b_.binary(Op::Ge, leftStart, rightStart); break;
    case Binary::Add: b_.binary(right.percent ? Op::AddPercent : Op::Add, leftStart, rightStart); break;
    case Binary::Sub: b_.binary(right.percent ? Op::SubPercent : Op::Sub, leftStart, rightStart); break;
    case Binary::Mul:
    case Binary::Implicit:
      if (!b_.foldExact(Op::Mul, leftStart, rightStart) && !scientific(leftStart, rightStart))
        b_.emit(Op::Mul);
      break;
    case Binary::Div: b_.binary(Op::Div, leftStart, rightStart); break;
    case Binary::Mod: b_.emit(Op::Mod, kCostIterative); break;
    case Binary::IntDiv:  // floored, the partner of mod: -7 div 2 is -4, as -7 mod 2 is 1
      b_.binary(Op::Div, leftStart, rightStart);
      b_.call(kFloor, 1);
      break;
    case Binary::BitOr: b_.call(kBitOr, 2); break;
    case Binary::BitXor: b_.call(kBitXor, 2); break;
    case Binary::BitAnd: b_.call(kBitAnd, 2); break;
    case Binary::ShiftLeft: b_.call(kShiftLeft, 2); break;
    case Binary::ShiftRight: b_.call(kShiftRight, 2); break;
    case Binary::Pow: power(leftStart, rightStart); break;
    case Binary::None: break;
  }
}

// The power of the code from baseStart by the exponent from exponentStart: a square is a multiplication,
// and a power of two numbers is worked out here when it is finite (a failing one fails when run).
void Parser::power(uint32_t baseStart, uint32_t exponentStart) {
  if (b_.foldExact(Op::Pow, baseStart, exponentStart)) return;
  double base, exponent;
  if (!b_.isConstant(exponentStart, exponent)) {
    b_.emit(Op::Pow, kCostTranscendental);
    return;
  }
  if (b_.isConstant(baseStart, base, exponentStart)) {
    double value = base == 10 ? powerOfTen(exponent) : numerics::power(base, exponent);
    if (std::isfinite(value)) {
      b_.dropLast();
      b_.setConstant(baseStart, value);
      return;
    }
  }
  if (exponent == 2) {
    b_.dropLast();
    b_.emit(Op::Square);
    return;
  }
  b_.emit(Op::Pow, kCostTranscendental);
}

// A number times a power of ten is the number in scientific notation, rounded once: 6.022×10²³ is the
// double nearest to 6.022e23, where two roundings could miss it. True when it folded the two.
bool Parser::scientific(uint32_t leftStart, uint32_t rightStart) {
  double mantissa, scale;
  if (!b_.isConstant(leftStart, mantissa, rightStart) || !b_.isConstant(rightStart, scale)) return false;
  if (!(scale >= 1e-300 && scale <= 1e300)) return false;
  long tens = std::lround(std::log10(scale));
  // A power of ten by the power function first, which may miss by a unit in the last place but is cheap.
  if (std::fabs(scale / std::pow(10.0, static_cast<double>(tens)) - 1) > 1e-15) return false;
  if (powerOfTen(static_cast<double>(tens)) != scale) return false;
  char text[64];
  auto [end, status] = std::to_chars(text, text + sizeof text, mantissa, std::chars_format::scientific);
  char* e = std::find(text, end, 'e');
  if (status != std::errc() || e == end) return false;
  // to_chars writes no terminating zero: the exponent is read up to the end it reported.
  const char* digits = e + 1;
  if (digits != end && *digits == '+') ++digits;
  long exponent = 0;
  if (std::from_chars(digits, end, exponent).ec != std::errc()) return false;
  double value = readDecimal(std::string(text, e) + "e" + std::to_string(exponent + tens));
  if (!std::isfinite(value)) return false;
  b_.dropLast();
  b_.setConstant(leftStart, value);
  return true;
}

// operand := (number | name | call | form | group) postfixes
Operand Parser::operand() {
  uint32_t start = b_.here();
  switch (tok_.kind) {
    case Tok::Number:
      b_.push(tok_.number, tok_.exact);
      advance();
      break;
    case Tok::Name: named(); break;
    case Tok::LParen: group(); break;
    case Tok::Error: fail(tok_.error, tok_.pos);
    case Tok::Assign: failHere(EXP_C_MISPLACED_ASSIGNMENT);
    default: failHere(EXP_C_MISSING_OPERAND);
  }
  return postfixes(start);
}

// postfixes := { '!' | '!!' | '%' | superscript | '°' | 'gon' }
Operand Parser::postfixes(uint32_t start) {
  Operand result;
  for (;;) {
    switch (tok_.kind) {
      case Tok::Bang: b_.emit(Op::Factorial); break;
      case Tok::DoubleBang: b_.emit(Op::DoubleFactorial, kCostIterative); break;
      case Tok::Percent: b_.binary(Op::Div, start, b_.push(100, Rational(100))); break;
      case Tok::Superscript: power(start, b_.push(tok_.number, Rational::fromWhole(tok_.number))); break;
      case Tok::Degree: b_.call(kRadians, 1); break;
      case Tok::Gradian: b_.call(kGradians, 1); break;
      default: return result;
    }
    result.percent = tok_.kind == Tok::Percent;
    advance();
  }
}

// group := '(' expr ')'
void Parser::group() {
  advance();
  expr(0);
  if (tok_.kind != Tok::RParen) misplaced();
  advance();
}

// A name: a sum's or product's index, a built-in, a variable; nothing else.
void Parser::named() {
  Token name = tok_;
  advance();
  for (auto local = locals_.rbegin(); local != locals_.rend(); ++local) {
    if (local->name == name.name) {
      b_.load(local->slot);
      return;
    }
  }
  if (const Builtin* b = findBuiltin(name.name)) {
    switch (b->kind) {
      case NameKind::Constant: b_.push(b->constant); return;
      case NameKind::Ans:
        if (program_.ansSlot == kNoSlot) program_.ansSlot = b_.newSlot();
        b_.load(program_.ansSlot);
        return;
      case NameKind::Function:
        if (tok_.kind == Tok::LParen || !b->takesBareOperand())
          call(*b, {b->minArgs, b->maxArgs});
        else
          bareCall(*b);
        return;
      case NameKind::If: conditional(*b); return;
      case NameKind::Sum:
      case NameKind::Prod:
        if (isIndexedLoop())
          loop(*b, b->kind == NameKind::Prod);
        else
          call(*b, kList);
        return;
      case NameKind::Keyword:
      case NameKind::Operator: break;  // the lexer makes keywords and operators tokens of their own
    }
  }
  if (variableExists(name.name)) {
    b_.load(globalSlot(name.name));
    return;
  }
  const Builtin* nearest = suggestBuiltin(name.name);
  fail(nearest ? EXP_C_UNKNOWN_NAME_BASE + nearest->id : EXP_C_UNKNOWN_NAME, name.pos);
}

uint32_t Parser::globalSlot(std::string_view name) {
  for (const GlobalRead& read : program_.globals)
    if (read.name == name) return read.slot;
  uint32_t slot = b_.newSlot();
  program_.globals.push_back({std::string(name), slot});
  return slot;
}

void Parser::open() {
  if (tok_.kind != Tok::LParen) failHere(EXP_C_MISSING_OPEN);
  advance();
}

// argument := expr (separator | ')'); true when a separator announced another argument.
bool Parser::argument(const Builtin& b, Arity arity, int index) {
  if (arity.max != kVariadic && index >= arity.max) failHere(argumentCountError(b));
  if (tok_.kind == Tok::Separator || tok_.kind == Tok::RParen) failHere(EXP_C_MISSING_ARGUMENT);
  expr(0);
  if (tok_.kind == Tok::Separator) {
    advance();
    return true;
  }
  if (tok_.kind != Tok::RParen) misplaced();
  if (index + 1 < arity.min) failHere(argumentCountError(b));
  advance();
  return false;
}

// call := function '(' [argument { argument }] ; folded functions fold their arguments as they come
void Parser::call(const Builtin& b, Arity arity) {
  open();
  if (arity.max == 0) {
    if (tok_.kind != Tok::RParen) failHere(argumentCountError(b));
    advance();
    b_.call(b, 0);
    return;
  }
  bool folded = b.two && arity.max == kVariadic;
  int count = 0;
  for (bool more = true; more; ++count) {
    more = argument(b, arity, count);
    if (folded && count >= 1) b_.call(b, 2);
  }
  if (!folded) b_.call(b, count);
}

// bareCall := function expr(kSignOperand), the one argument without parentheses: sqrt 2, sin x^2
void Parser::bareCall(const Builtin& b) {
  expr(kSignOperand);
  if (!(b.two && b.maxArgs == kVariadic)) b_.call(b, 1);
}

// Whether a sum or prod ahead is the form with an index, (index; from; to; term), rather than a list of
// values: its first argument is a lone name that names nothing yet, or a variable when the call has four
// arguments, which the index then hides.
bool Parser::isIndexedLoop() {
  if (tok_.kind != Tok::LParen) failHere(EXP_C_MISSING_OPEN);
  Lexer probe = lex_;
  Token first = probe.next();
  if (first.kind != Tok::Name || findBuiltin(first.name)) return false;
  Token after = probe.next();
  if (after.kind != Tok::Separator && after.kind != Tok::RParen) return false;
  if (!variableExists(first.name)) return true;
  int arguments = 1;
  for (int nesting = 0; after.kind != Tok::End && after.kind != Tok::Error; after = probe.next()) {
    if (after.kind == Tok::LParen) ++nesting;
    if (after.kind == Tok::RParen && nesting-- == 0) break;
    if (after.kind == Tok::Separator && nesting == 0) ++arguments;
  }
  return arguments == 4;
}

// conditional := 'if' '(' condition ; then ; else ')', running one branch only
void Parser::conditional(const Builtin& builtin) {
  constexpr Arity kThree = {3, 3};
  open();
  argument(builtin, kThree, 0);
  uint32_t toElse = b_.jump(Op::JumpIfZero);
  int branchDepth = b_.depth();
  ++conditional_;
  argument(builtin, kThree, 1);
  uint32_t toEnd = b_.jump(Op::Jump);
  b_.patch(toElse);
  b_.setDepth(branchDepth);
  if (argument(builtin, kThree, 2)) failHere(argumentCountError(builtin));
  --conditional_;
  b_.patch(toEnd);
}

// loop := ('sum' | 'prod') '(' index ; from ; to ; term ')', the index a new name seen by the term only
void Parser::loop(const Builtin& builtin, bool product) {
  constexpr Arity kFour = {4, 4};
  open();
  Token index = tok_;
  advance();
  if (tok_.kind == Tok::RParen) failHere(argumentCountError(builtin));
  advance();
  uint32_t fromAt = b_.here();
  argument(builtin, kFour, 1);
  uint32_t toAt = b_.here();
  argument(builtin, kFour, 2);
  double from = 0, to = 0;  // stay 0 where a bound is no constant
  bool known = b_.isConstant(fromAt, from, toAt) && b_.isConstant(toAt, to) && !std::isnan(loopBound(from)) &&
               !std::isnan(loopBound(to));
  from = loopBound(from);
  to = loopBound(to);

  uint32_t number = static_cast<uint32_t>(program_.loops.size());
  uint32_t slot = b_.newSlot();
  for (uint32_t more = 1; more < kLoopSlots; ++more) b_.newSlot();
  program_.loops.push_back({slot, product});
  Instr begin(Op::LoopBegin);
  begin.a = number;
  begin.jump.target = 0;
  begin.jump.cost = 0;
  uint32_t beginAt = b_.emit(begin);
  uint32_t body = b_.here();
  locals_.push_back({index.name, slot});
  loops_.push_back({number, conditional_});
  bool more = argument(builtin, kFour, 3);
  loops_.pop_back();
  locals_.pop_back();
  Instr end(product ? Op::LoopProd : Op::LoopSum);
  end.a = slot;
  end.jump.target = body;
  end.jump.cost = b_.costSince(body) + kCostSimple;
  uint32_t endAt = b_.emit(end);
  b_.patch(beginAt);
  if (more) failHere(argumentCountError(builtin));

  Loop& loop = program_.loops[number];
  loop.body = body;
  loop.end = endAt;
  loop.laneDepth = laneDepth(program_, body, endAt);
  // An enclosing loop that runs this one in every round counts its rounds before its own first.
  if (known && !loops_.empty() && loops_.back().conditional == conditional_) {
    double rounds = (to >= from ? to - from + 1 : 0) * (1 + static_cast<double>(loop.nestedRounds));
    Loop& outer = program_.loops[loops_.back().loop];
    double total = static_cast<double>(outer.nestedRounds) + rounds;
    outer.nestedRounds =
        total < kRoundsCap ? static_cast<uint64_t>(total) : static_cast<uint64_t>(kRoundsCap);
    loop.counted = true;
  }
}

}  // namespace

CompileOutcome compile(std::string_view text, uint64_t iterationLimit, Program& program) {
  program.iterationLimit = iterationLimit;
  try {
    Parser parser(text, program);
    parser.statement();
  } catch (const CompileError& error) {
    return {error.code, error.position};
  }
  return {};
}

}  // namespace expeval
