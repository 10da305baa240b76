// exp.h: the expression evaluator (libexp.so): compiles an expression text, then runs it to a double.
//
// The language, in one line of UTF-8, evaluated in IEEE double:
//   numbers      12  12.5  .5  12.  1.5e-3  1E+3  0x1F  0b101  0o17   ('.' is the decimal point; the
//                exponent's sign may be an alias: 1.5e−3); digits grouped by '_' or a thin, narrow or
//                no-break space between two digits: 1_000, 1 000; a name may follow the digits of a
//                decimal, binary or octal number (2pi, 0b10x)
//   operators    loosest to tightest: or; and; not; == != < <= > >= (not chained); | ; xor ; & ;
//                << >> ; + - ; * / mod div // and implicit multiplication (2pi, 3(4+5), 2 sqrt(2), never
//                before a number); unary - + ~, and a function of one argument without parentheses
//                (sqrt 2, sin 30°, sin x^2 is sin(x^2), sqrt 16/2 is 2); ^ ** (right-associative; a
//                negative base takes an exponent p/q with an odd q as a real root: (-8)^(1/3) is -2,
//                (-8)^(2/3) 4); postfix ! (factorial) !! (double factorial) % °, gon ᵍ (gradians) and
//                superscript exponents (2³², 10⁻³)
//   bits         & | xor ~ << >> on whole numbers from -2^53 to 2^53 in two's complement: ~5 is -6,
//                -8 >> 1 is -4, a result beyond that range and a negative shift count are domain errors
//   division     div and // are floored, the partner of mod: -7 div 2 is -4 (-7 mod 2 is 1)
//   percent      140+15% is 161, 140-15% is 119, 140+-15% is 119, otherwise 15% is 0.15
//   functions    sqrt cbrt root(x; n) abs sign exp ln log log10 lg log2 lb sin cos tan cot sec csc asin
//                acos atan acot atan2 sinh cosh tanh asinh acosh atanh erf erfc floor ceil round trunc int
//                frac min max mean median var stdev (of a sample) hypot gamma lngamma ncr npr gcd lcm
//                normpdf normcdf norminv (x [; mean; sd], the standard normal without them)
//                binompmf binomcdf (k; n; p) poissonpmf poissoncdf (k; lambda)
//                bitand bitor bitxor shl shr (on whole numbers from 0 to 2^53) deg rad grad rand() randint;
//                log(x; base); arguments separated by ';' or ','; angles in radians (30° is pi/6, 100 gon
//                pi/2; grad(x) is x in gradians)
//   constants    pi e, and ans: the value of the last successful run in this process (0 before it)
//   forms        if(condition; then; else) runs only the chosen branch;
//                sum(i; from; to; term) and prod(i; from; to; term) with whole-number bounds, the index a
//                name that is not yet a variable, or a variable when there are four arguments;
//                otherwise sum(1; 2; 3) and prod(2; 3) of a plain list
//   variables    "r = 2" at the start assigns r when the run succeeds; later expressions read r
//   aliases      × · ⋅ for *, ÷ for /, − – for -, ⊕ ⊻ for xor, π, √ for sqrt, ∛ for cbrt, ∜ (the fourth
//                root), ∑ Σ for sum, ∏ Π for prod, ≠ ≤ ≥; a trailing '=' is ignored (2+3= is 5)
// Decimal readings: users type decimal numbers, so comparisons, floor ceil round trunc int frac, mod div and
// the whole-number arguments (factorials, ncr, gcd, bits, distributions' counts, randint, loop bounds) read
// a value below 10^15 in magnitude as rounded to 15 significant digits, and larger ones as they are:
// floor(0.29*100) is 29, 0.3 mod 0.1 is 0, 0.1+0.2 == 0.3 is true. A number times a power of ten, both
// written as numbers, is read as scientific notation: 6.022×10²³ is the double nearest to 6.022e23.
// Exact constants: the parts made of numbers alone, with + - * / % and whole powers, are worked out
// while compiling as exact fractions of the decimals typed (up to 126 bits over 126 bits) and rounded
// once: 0.1+0.2-0.3 is 0, 1.1*1.1 is the double nearest to 1.21. Functions, pi, e, ans, variables,
// loop indices and what outgrows the fractions are computed in doubles.
// Angles: the double nearest to a multiple of pi/2 stands for that multiple, and x° and x gon convert
// correctly rounded, so sin(pi) is 0 and tan(90°) is a domain error. Sums add without losing digits to
// rounding. An infinite or undefined result is a run error, never a value, and the result is never a
// negative zero.
#pragma once

#include <cstdint>
#include <memory>

#define EXP_API __attribute__((visibility("default")))

namespace expeval {
class Program;
struct ProgramAccess;
}  // namespace expeval

// Flags of ExpCompile. Any other bit is refused with EXP_C_BAD_FLAGS.
// EXP_COMPILE_SMALL_LOOP_BUDGET: sum and prod may run 10^6 iterations in total instead of 10^9. A loop
// counts its rounds before its first, with those of the inner loops it runs in every round when their
// bounds are numbers, so that a budget too small fails at once.
inline constexpr uint32_t EXP_COMPILE_SMALL_LOOP_BUDGET = 0x1;

// Result codes of ExpCompile; ExpCompileErrorString gives the text of every code.
enum ExpCompileCode : uint32_t {
  EXP_COMPILED = 0,
  EXP_C_BAD_FLAGS = 1,
  EXP_C_NULL_ARGUMENT = 2,
  EXP_C_EMPTY = 3,
  EXP_C_UNEXPECTED_CHARACTER = 4,
  EXP_C_SPACE_IN_NUMBER = 5,
  EXP_C_CHARACTER_IN_NUMBER = 6,
  EXP_C_MISSING_DIGITS = 7,
  EXP_C_NUMBER_TOO_LARGE = 8,
  EXP_C_UNKNOWN_NAME = 9,
  EXP_C_MISSING_OPERAND = 10,
  EXP_C_MISSING_OPERATOR = 11,
  EXP_C_MISSING_CLOSE = 12,
  EXP_C_UNMATCHED_CLOSE = 13,
  EXP_C_MISSING_OPEN = 14,
  EXP_C_MISSING_ARGUMENT = 15,
  EXP_C_TOO_DEEP = 16,
  EXP_C_SEPARATOR_OUTSIDE = 17,
  EXP_C_MISPLACED_ASSIGNMENT = 18,
  EXP_C_NOT_ASSIGNABLE = 19,
  EXP_C_CHAINED_COMPARISON = 20,
  // Kept for its number, never given: sum and prod read a first argument that is no index as a list.
  EXP_C_BAD_INDEX = 21,
  EXP_C_OUT_OF_MEMORY = 22,
  EXP_C_INTERNAL = 23,
  // EXP_C_UNKNOWN_NAME_BASE + n: an unknown name close to the built-in name numbered n, which the text
  // suggests. A built-in keeps its number from one version to the next.
  EXP_C_UNKNOWN_NAME_BASE = 0x100,
  // EXP_C_ARGUMENT_COUNT_BASE + n: the built-in function numbered n got too few or too many arguments.
  EXP_C_ARGUMENT_COUNT_BASE = 0x200,
};

// Result codes of ExpRun; ExpRunErrorString gives the text of every code.
enum ExpRunCode : uint32_t {
  EXP_RAN = 0,
  EXP_R_NOT_COMPILED = 1,
  EXP_R_NULL_ARGUMENT = 2,
  EXP_R_DIVISION_BY_ZERO = 3,
  EXP_R_OVERFLOW = 4,
  EXP_R_POWER_DOMAIN = 5,
  EXP_R_FACTORIAL_DOMAIN = 6,
  EXP_R_TOO_MANY_ITERATIONS = 7,
  EXP_R_BAD_BOUND = 8,
  EXP_R_TOO_MANY_VARIABLES = 9,
  EXP_R_OUT_OF_MEMORY = 10,
  EXP_R_INTERNAL = 11,
  // EXP_R_DOMAIN_BASE + n: the built-in function numbered n is undefined for its argument; the text
  // names it.
  EXP_R_DOMAIN_BASE = 0x100,
};

// The compiled form of one expression. A plain local object: it frees what it holds when it goes out of
// scope, also when its thread is cancelled inside ExpCompile or ExpRun. Not copyable.
struct EXP_API ExpProgram {
  ExpProgram();
  ~ExpProgram();
  ExpProgram(const ExpProgram&) = delete;
  ExpProgram& operator=(const ExpProgram&) = delete;

 private:
  friend struct expeval::ProgramAccess;
  std::unique_ptr<expeval::Program> compiled_;
};

extern "C" {
// Compiles the zero-terminated UTF-8 expression into program, replacing what it held. On failure the
// program holds nothing and *errorPosition is the 0-based index, in characters, of the first character
// of the offending token, or the length of the text when a part is missing; on success it is -1.
EXP_API uint32_t ExpCompile(ExpProgram* program, const char* expression, int32_t* errorPosition,
                            uint32_t flags);
// Static texts, one for every code (0 and unknown codes included), never released.
EXP_API const char* ExpCompileErrorString(uint32_t code);
EXP_API const char* ExpRunErrorString(uint32_t code);
// Runs what ExpCompile put into program; *value is written only on success (code 0). A program may run
// more than once. A successful run sets ans and, for "name = ...", the variable.
EXP_API uint32_t ExpRun(ExpProgram* program, double* value);
// The evaluator's version text.
EXP_API const char* ExpVer(void);
}
