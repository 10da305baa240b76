// lexer.cpp: the tokenizer: numbers in four bases, names, operators and their Unicode aliases.
#include "lexer.h"

#include <pthread.h>

#include <charconv>
#include <cmath>
#include <string>

#include "exp.h"

namespace expeval {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;
// Scanning a few kilobytes takes microseconds: far below the millisecond that cancellation allows.
constexpr std::size_t kPollBytes = 4096;

bool isDigit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool isLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isNameChar(char32_t c) {
  return isLetter(c) || isDigit(c) || c == '_';
}

bool isSpace(char32_t c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case 0x00A0:  // no-break space
    case 0x2007:  // figure space
    case 0x2009:  // thin space
    case 0x202F:  // narrow no-break space
      return true;
    default: return false;
  }
}

// Characters that group the digits of a number when they stand between two of them: 1_000, 1 000.
bool isGroupSeparator(char32_t c) {
  return c == '_' || c == 0x00A0 || c == 0x2007 || c == 0x2009 || c == 0x202F;
}

// The value of a superscript digit, -1 for another character.
int superscriptDigit(char32_t c) {
  if (c == 0x2070) return 0;
  if (c == 0x00B9) return 1;
  if (c == 0x00B2) return 2;
  if (c == 0x00B3) return 3;
  if (c >= 0x2074 && c <= 0x2079) return static_cast<int>(c - 0x2074) + 4;
  return -1;
}
constexpr char32_t kSuperscriptMinus = 0x207B;
constexpr char32_t kSuperscriptPlus = 0x207A;

int digitValue(char32_t c) {
  if (isDigit(c)) return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a') + 10;
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A') + 10;
  return 99;
}

struct Alias {
  char32_t code;
  Tok kind;
  std::string_view name;
};

// Characters that users paste from documents and other calculators.
constexpr Alias kAliases[] = {
    {0x00D7, Tok::Star, {}},        // ×
    {0x00B7, Tok::Star, {}},        // ·
    {0x22C5, Tok::Star, {}},        // ⋅
    {0x00F7, Tok::Slash, {}},       // ÷
    {0x2215, Tok::Slash, {}},       // ∕
    {0x2212, Tok::Minus, {}},       // −
    {0x2013, Tok::Minus, {}},       // –
    {0x03C0, Tok::Name, "pi"},      // π
    {0x221A, Tok::Name, "sqrt"},    // √
    {0x221B, Tok::Name, "cbrt"},    // ∛
    {0x221C, Tok::Name, "\u221C"},  // ∜, a built-in of its own
    {0x2211, Tok::Name, "sum"},     // ∑
    {0x03A3, Tok::Name, "sum"},     // Σ
    {0x220F, Tok::Name, "prod"},    // ∏
    {0x03A0, Tok::Name, "prod"},    // Π
    {0x00B0, Tok::Degree, {}},      // °
    {0x1D4D, Tok::Gradian, {}},     // ᵍ
    {0x2295, Tok::BitXor, {}},      // ⊕
    {0x22BB, Tok::BitXor, {}},      // ⊻
    {0x2260, Tok::Ne, {}},          // ≠
    {0x2264, Tok::Le, {}},          // ≤
    {0x2265, Tok::Ge, {}},          // ≥
};

// Tok::Plus or Tok::Minus for a sign, ASCII or an alias (the minus sign, the en dash), else Tok::End.
Tok signOf(char32_t c) {
  if (c == '+') return Tok::Plus;
  if (c == '-') return Tok::Minus;
  for (const Alias& alias : kAliases)
    if (alias.code == c && (alias.kind == Tok::Plus || alias.kind == Tok::Minus)) return alias.kind;
  return Tok::End;
}

struct Keyword {
  std::string_view name;
  Tok kind;
};

constexpr Keyword kKeywords[] = {{"mod", Tok::Mod},    {"div", Tok::IntDiv}, {"and", Tok::And},
                                 {"or", Tok::Or},      {"not", Tok::Not},    {"xor", Tok::BitXor},
                                 {"gon", Tok::Gradian}};

}  // namespace

Lexer::Decoded Lexer::peek(std::size_t offset) const {
  std::size_t i = byte_ + offset;
  if (i >= text_.size()) return {0, 0};
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text_[i + k]); };
  unsigned char b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length;
  char32_t code;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte, narrowed against overlong forms
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    code = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    code = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return {kInvalid, 1};
  }
  if (i + length > text_.size()) return {kInvalid, 1};
  for (std::size_t k = 1; k < length; ++k) {
    unsigned char b = byte(k);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return {kInvalid, 1};
    code = (code << 6) | (b & 0x3F);
  }
  return {code, length};
}

void Lexer::pollCancel() {
  if (byte_ >= nextPoll_) {
    pthread_testcancel();
    nextPoll_ = byte_ + kPollBytes;
  }
}

Token Lexer::error(uint32_t code, int32_t at) const {
  Token t;
  t.kind = Tok::Error;
  t.error = code;
  t.pos = at;
  return t;
}

Token Lexer::symbol(Tok kind, int32_t start, std::size_t bytes) {
  // Two-character operators are ASCII; advance() counts one character per call.
  for (std::size_t i = 0; i < bytes; ++i) advance(1);
  Token t;
  t.kind = kind;
  t.pos = start;
  return t;
}

Token Lexer::next() {
  Token t = scan();
  previous_ = t.kind;
  return t;
}

Token Lexer::scan() {
  pollCancel();
  bool spaced = false;
  int32_t spaceAt = 0;
  for (Decoded d = peek(); d.bytes != 0 && isSpace(d.code); d = peek()) {
    if (!spaced) spaceAt = pos();
    spaced = true;
    advance(d.bytes);
    pollCancel();
  }
  int32_t start = pos();
  Decoded d = peek();
  if (d.bytes == 0) return symbol(Tok::End, start, 0);

  char32_t c = d.code;
  bool startsNumber = isDigit(c) || (c == '.' && isDigit(peek(1).code));
  if (startsNumber) {
    if (spaced && previous_ == Tok::Number) return error(EXP_C_SPACE_IN_NUMBER, spaceAt);
    return number();
  }
  if (isLetter(c)) return name();

  char32_t after = peek(1).code;
  switch (c) {
    case '+': return symbol(Tok::Plus, start, 1);
    case '-': return symbol(Tok::Minus, start, 1);
    case '*': return after == '*' ? symbol(Tok::Caret, start, 2) : symbol(Tok::Star, start, 1);
    case '/': return after == '/' ? symbol(Tok::IntDiv, start, 2) : symbol(Tok::Slash, start, 1);
    case '&': return symbol(Tok::BitAnd, start, 1);
    case '|': return symbol(Tok::BitOr, start, 1);
    case '~': return symbol(Tok::Complement, start, 1);
    case '^': return symbol(Tok::Caret, start, 1);
    case '!':
      if (after == '=') return symbol(Tok::Ne, start, 2);
      return after == '!' ? symbol(Tok::DoubleBang, start, 2) : symbol(Tok::Bang, start, 1);
    case '%': return symbol(Tok::Percent, start, 1);
    case '(': return symbol(Tok::LParen, start, 1);
    case ')': return symbol(Tok::RParen, start, 1);
    case ';':
    case ',': return symbol(Tok::Separator, start, 1);
    case '=': return after == '=' ? symbol(Tok::Eq, start, 2) : symbol(Tok::Assign, start, 1);
    case '<':
      if (after == '<') return symbol(Tok::ShiftLeft, start, 2);
      return after == '=' ? symbol(Tok::Le, start, 2) : symbol(Tok::Lt, start, 1);
    case '>':
      if (after == '>') return symbol(Tok::ShiftRight, start, 2);
      return after == '=' ? symbol(Tok::Ge, start, 2) : symbol(Tok::Gt, start, 1);
    default: break;
  }
  if (superscriptDigit(c) >= 0 || c == kSuperscriptMinus || c == kSuperscriptPlus) return superscript(start);
  for (const Alias& alias : kAliases) {
    if (alias.code != c) continue;
    advance(d.bytes);
    Token t;
    t.kind = alias.kind;
    t.pos = start;
    t.name = alias.name;
    return t;
  }
  return error(EXP_C_UNEXPECTED_CHARACTER, start);
}

Token Lexer::name() {
  Token t;
  t.kind = Tok::Name;
  t.pos = pos();
  std::size_t begin = byte_;
  while (isNameChar(peek().code)) {
    advance(1);
    pollCancel();
  }
  t.name = text_.substr(begin, byte_ - begin);
  for (const Keyword& keyword : kKeywords)
    if (keyword.name == t.name) t.kind = keyword.kind;
  return t;
}

Token Lexer::number() {
  int32_t start = pos();
  char32_t second = peek(1).code;
  if (peek().code == '0') {
    if (second == 'x' || second == 'X') return radixNumber(16, start);
    if (second == 'b' || second == 'B') return radixNumber(2, start);
    if (second == 'o' || second == 'O') return radixNumber(8, start);
  }
  return decimalNumber(start);
}

// A group separator continues a number of this radix only between two of its digits.
bool Lexer::groupsDigits(int radix) const {
  Decoded d = peek();
  return d.bytes != 0 && isGroupSeparator(d.code) && digitValue(peek(d.bytes).code) < radix;
}

// A prefixed number is whole digits only; a digit, '.' or '_' that is no digit of its base is an error
// there. After binary and octal digits a letter starts a name, as after a decimal number (0b10x is
// 2x); after hexadecimal ones a letter beyond f is an error, since it reads as a mistyped digit.
Token Lexer::radixNumber(int radix, int32_t start) {
  advance(1);
  advance(1);
  double value = 0;
  bool any = false;
  for (;;) {
    if (any && groupsDigits(radix)) {
      advance(peek().bytes);
      continue;
    }
    char32_t c = peek().code;
    if (!isNameChar(c) && c != '.') break;
    if (any && radix < 16 && isLetter(c)) break;
    int digit = digitValue(c);
    if (digit >= radix) return error(EXP_C_CHARACTER_IN_NUMBER, pos());
    value = value * radix + digit;
    any = true;
    advance(1);
    pollCancel();
  }
  if (!any) return error(EXP_C_MISSING_DIGITS, pos());
  if (std::isinf(value)) return error(EXP_C_NUMBER_TOO_LARGE, start);
  Token t;
  t.kind = Tok::Number;
  t.pos = start;
  t.number = value;
  t.exact = Rational::fromWhole(value);
  return t;
}

// digits ['.' digits] [('e'|'E') ['+'|'-'] digits]; the exponent only counts when a digit follows, so
// that 2e is 2 times e. A letter after the number starts a name (implicit multiplication). Group
// separators may stand between the digits before the exponent.
Token Lexer::decimalNumber(int32_t start) {
  std::size_t begin = byte_;
  std::string literal;  // the number without its group separators, once one was seen
  bool grouped = false;
  int64_t integerDigits = 0;  // significant digits before the point
  int64_t leadingZeros = 0;   // zeros right after the point before the first significant digit
  bool significant = false;
  auto digits = [&](bool fraction) {
    for (;;) {
      if (isDigit(peek().code)) {
        char c = text_[byte_];
        if (!fraction && (significant || c != '0')) ++integerDigits;
        if (fraction && !significant && c == '0') ++leadingZeros;
        if (c != '0') significant = true;
        if (grouped) literal.push_back(c);
        advance(1);
        pollCancel();
      } else if (byte_ > begin && isDigit(static_cast<unsigned char>(text_[byte_ - 1])) && groupsDigits(10)) {
        if (!grouped) literal.assign(text_.substr(begin, byte_ - begin));
        grouped = true;
        advance(peek().bytes);
      } else {
        return;
      }
    }
  };
  digits(false);
  if (peek().code == '.') {
    if (grouped) literal.push_back('.');
    advance(1);
    digits(true);
  }
  int64_t exponent = 0;
  char32_t e = peek().code;
  Decoded sign = peek(1);
  Tok signKind = signOf(sign.code);
  bool hasSign = signKind != Tok::End;
  if ((e == 'e' || e == 'E') && (isDigit(sign.code) || (hasSign && isDigit(peek(1 + sign.bytes).code)))) {
    // The literal is rebuilt in ASCII when the sign is an alias (2e−1), for the conversion below.
    if (hasSign && sign.bytes > 1 && !grouped) {
      literal.assign(text_.substr(begin, byte_ - begin));
      grouped = true;
    }
    advance(1);
    if (grouped) literal.push_back('e');
    if (hasSign) {
      advance(sign.bytes);
      if (grouped) literal.push_back(signKind == Tok::Minus ? '-' : '+');
    }
    std::size_t from = byte_;
    while (isDigit(peek().code)) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text_[byte_] - '0');
      advance(1);
      pollCancel();
    }
    if (signKind == Tok::Minus) exponent = -exponent;
    if (grouped) literal.append(text_.substr(from, byte_ - from));
  }
  char32_t following = peek().code;
  if (following == '.' || following == '_') return error(EXP_C_CHARACTER_IN_NUMBER, pos());

  Token t;
  t.kind = Tok::Number;
  t.pos = start;
  std::string_view number = grouped ? std::string_view(literal) : text_.substr(begin, byte_ - begin);
  const char* end = number.data() + number.size();
  auto [stop, status] = std::from_chars(number.data(), end, t.number);
  if (status == std::errc::result_out_of_range) {
    // Decimal magnitude of the leading digit: from 10^0 up it overflowed, below it underflowed to 0.
    int64_t magnitude = (integerDigits > 0 ? integerDigits - 1 : -leadingZeros - 1) + exponent;
    if (magnitude >= 0) return error(EXP_C_NUMBER_TOO_LARGE, start);
    t.number = 0;
  } else if (status != std::errc() || stop != end) {
    return error(EXP_C_INTERNAL, start);
  }
  t.exact = Rational::fromDecimal(number);
  return t;
}

// A run of superscript digits with an optional superscript sign: the exponent of a power, 2³² or 10⁻³.
Token Lexer::superscript(int32_t start) {
  char32_t sign = peek().code;
  if (sign == kSuperscriptMinus || sign == kSuperscriptPlus) advance(peek().bytes);
  double value = 0;
  bool any = false;
  for (Decoded d = peek(); d.bytes != 0 && superscriptDigit(d.code) >= 0; d = peek()) {
    value = value * 10 + superscriptDigit(d.code);
    any = true;
    advance(d.bytes);
    pollCancel();
  }
  if (!any) return error(EXP_C_MISSING_DIGITS, pos());
  Token t;
  t.kind = Tok::Superscript;
  t.pos = start;
  t.number = sign == kSuperscriptMinus ? -value : value;
  return t;
}

}  // namespace expeval
