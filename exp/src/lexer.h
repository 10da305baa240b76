// lexer.h: splits a UTF-8 expression into tokens, positioned by character, Unicode aliases folded in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "exact.h"

namespace expeval {

enum class Tok : uint8_t {
  End,
  Error,  // Token::error holds the compile code, Token::pos where it points
  Number,
  Name,
  Plus,
  Minus,
  Star,
  Slash,
  Caret,
  Bang,
  DoubleBang,
  Percent,
  Superscript,  // a superscript exponent; Token::number holds it
  Degree,
  LParen,
  RParen,
  Separator,
  Assign,
  Eq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  Mod,
  IntDiv,  // div and //
  And,
  Or,
  Not,
  BitAnd,      // &
  BitOr,       // |
  BitXor,      // xor ⊕ ⊻
  Complement,  // ~
  ShiftLeft,   // <<
  ShiftRight,  // >>
  Gradian,     // gon ᵍ after an angle
};

struct Token {
  Tok kind = Tok::End;
  int32_t pos = 0;  // 0-based index, in characters, of the token's first character
  uint32_t error = 0;
  double number = 0;
  std::optional<Rational> exact;  // a Number's value as typed, where it fits
  std::string_view name;          // the canonical spelling: "pi" also for π
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // The next token; after the end, End again. Errors come back as Error tokens, never thrown, so that a
  // look-ahead does not report an error the parser would not have reached.
  Token next();

 private:
  struct Decoded {
    char32_t code;
    std::size_t bytes;
  };

  Decoded peek(std::size_t offset = 0) const;
  // Past one character of that many bytes.
  void advance(std::size_t bytes) {
    byte_ += bytes;
    ++chars_;
  }
  int32_t pos() const { return chars_ > INT32_MAX ? INT32_MAX : static_cast<int32_t>(chars_); }
  void pollCancel();
  Token scan();
  Token number();
  Token radixNumber(int radix, int32_t start);
  Token decimalNumber(int32_t start);
  Token superscript(int32_t start);
  bool groupsDigits(int radix) const;
  Token name();
  Token symbol(Tok kind, int32_t start, std::size_t bytes);
  Token error(uint32_t code, int32_t at) const;

  std::string_view text_;
  std::size_t byte_ = 0;
  int64_t chars_ = 0;
  std::size_t nextPoll_ = 0;
  Tok previous_ = Tok::End;
};

}  // namespace expeval
