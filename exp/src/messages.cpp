// messages.cpp: the texts of the result codes; those naming a built-in are composed at compile time.
#include "messages.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "builtins.h"
#include "exp.h"

namespace expeval {

namespace {

// Turns a numeric result code into a fixed text by table lookup, with one entry point for compile
// codes and one for run codes. Low codes index a plain array of literals directly. Higher ones are
// a base plus a built-in's id and lead into tables that the compiler fills by running a small text
// builder over the list of built-ins. A lookup therefore only reads constants, and the pointers it
// returns stay valid for the whole run.
constexpr std::size_t kTextSize = 80;

struct Text {
  char chars[kTextSize]{};
  std::size_t size = 0;

  constexpr Text& operator<<(std::string_view part) {
    for (char c : part) {
      // Keeps the last byte zero, so that chars is a C string of at most 79 characters.
      if (size + 1 >= kTextSize) throw "text too long";  // stops the build, never runs
      chars[size++] = c;
    }
    return *this;
  }
  // Digits come out lowest first, so each further one shifts the others right: 12 starts as "2"
  // and becomes "12". The buffer holds four digits, so 9999 is the limit.
  constexpr Text& operator<<(unsigned number) {
    char digits[4] = {static_cast<char>('0' + number % 10)};
    std::size_t count = 1;
    for (number /= 10; number != 0; number /= 10) {
      for (std::size_t i = count; i > 0; --i) digits[i] = digits[i - 1];
      digits[0] = static_cast<char>('0' + number % 10);
      ++count;
    }
    return *this << std::string_view(digits, count);
  }
};

// Indexed by the built-ins' ids.
using Texts = std::array<Text, kBuiltinIdLimit>;

// Ids without a built-in keep an empty text, which fromBase reports as not found. Ids must be
// unique, since a second built-in with the same id would append to the first one's text.
template <typename Compose>
constexpr Texts composeAll(Compose compose) {
  Texts texts{};
  for (const Builtin& b : kBuiltins) compose(texts[b.id], b);
  return texts;
}

constexpr Texts kSuggestions =
    composeAll([](Text& text, const Builtin& b) { text << "unknown name (did you mean " << b.name << "?)"; });

constexpr Texts kArgumentCounts = composeAll([](Text& text, const Builtin& b) {
  text << "wrong number of arguments: " << b.name << " takes " << unsigned{b.minArgs};
  // The special forms are tested before the counts. A range of 1 to 2 reads "1 or 2", 1 to 3 reads
  // "1 to 3", and equal limits add nothing.
  if (b.kind == NameKind::Sum || b.kind == NameKind::Prod)
    text << " (index; from; to; term)";
  else if (b.kind == NameKind::If)
    text << " (condition; then; else)";
  else if (b.maxArgs == kVariadic)
    text << " or more";
  else if (b.maxArgs == b.minArgs + 1)
    text << " or " << unsigned{b.maxArgs};
  else if (b.maxArgs != b.minArgs)
    text << " to " << unsigned{b.maxArgs};
});

constexpr Texts kDomains = composeAll([](Text& text, const Builtin& b) {
  if (b.domain.empty())
    text << "domain error: " << b.name << " is undefined for this argument";
  else
    text << "domain error: " << b.name << " takes " << b.domain;
});

constexpr const char* kCompileTexts[] = {
    "OK",
    "unsupported compile flags",
    "no expression or program given",
    "empty expression",
    "unexpected character",
    "space inside a number",
    "unexpected character inside a number",
    "digits missing in a number",
    "number too large",
    "unknown name",
    "missing number or name",
    "missing operator",
    "missing closing parenthesis",
    "closing parenthesis without an opening one",
    "missing opening parenthesis after a function name",
    "missing argument",
    "too deeply nested",
    "argument separator outside a function (the decimal point is '.')",
    "'=' only assigns a name at the start (compare with '==')",
    "pi, e, ans and built-in names cannot be assigned",
    "comparisons cannot be chained",
    "the index of sum and prod must be a new name",
    "not enough memory",
    "internal error",
};
// Checks the count only; the order of the texts must follow the codes by hand.
static_assert(std::size(kCompileTexts) == EXP_C_INTERNAL + 1);

constexpr const char* kRunTexts[] = {
    "OK",
    "nothing compiled to run",
    "no program or result place given",
    "division by zero",
    "overflow: result too large",
    "domain error: negative number to a fractional power",
    "domain error: factorial of a negative or fractional number",
    "too many iterations in sum or prod",
    "bounds of sum and prod must be whole numbers",
    "too many variables",
    "not enough memory",
    "internal error",
};
static_assert(std::size(kRunTexts) == EXP_R_INTERNAL + 1);

const char* fromBase(const Texts& texts, uint32_t code, uint32_t base) {
  // The first test keeps the unsigned subtraction from wrapping round.
  if (code < base || code - base >= kBuiltinIdLimit) return nullptr;
  const Text& text = texts[code - base];
  return text.size != 0 ? text.chars : nullptr;
}

}  // namespace

const char* compileText(uint32_t code) {
  if (code < std::size(kCompileTexts)) return kCompileTexts[code];
  if (const char* text = fromBase(kSuggestions, code, EXP_C_UNKNOWN_NAME_BASE)) return text;
  if (const char* text = fromBase(kArgumentCounts, code, EXP_C_ARGUMENT_COUNT_BASE)) return text;
  return "unknown compile error";
}

// The same number differs between the two functions: 3 is a division by zero here but an empty
// expression in compileText.
const char* runText(uint32_t code) {
  if (code < std::size(kRunTexts)) return kRunTexts[code];
  if (const char* text = fromBase(kDomains, code, EXP_R_DOMAIN_BASE)) return text;
  return "unknown run error";
}

}  // namespace expeval
