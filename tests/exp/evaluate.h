// evaluate.h: compiles and runs expressions through the C interface, as the calculation thread does.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exp.h"

struct Evaluation {
  uint32_t compileCode = 0;
  int32_t position = -1;
  uint32_t runCode = 0;
  double value = 0;
};

inline Evaluation evaluate(const std::string& text, uint32_t flags = 0) {
  Evaluation e;
  ExpProgram program;
  e.compileCode = ExpCompile(&program, text.c_str(), &e.position, flags);
  if (e.compileCode == EXP_COMPILED) e.runCode = ExpRun(&program, &e.value);
  return e;
}

struct Case {
  const char* text;
  double expected;
};

// Each text compiles and runs to its value, to within a few units in the last place.
inline void expectValues(const std::vector<Case>& cases, uint32_t flags = 0) {
  for (const Case& c : cases) {
    Evaluation e = evaluate(c.text, flags);
    ASSERT_EQ(e.compileCode, EXP_COMPILED) << c.text << ": " << ExpCompileErrorString(e.compileCode);
    ASSERT_EQ(e.runCode, EXP_RAN) << c.text << ": " << ExpRunErrorString(e.runCode);
    EXPECT_DOUBLE_EQ(e.value, c.expected) << c.text;
  }
}

// Each text gives exactly its value, never a negative zero: for the values users check digit by digit.
inline void expectExactly(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Evaluation e = evaluate(c.text);
    ASSERT_EQ(e.compileCode, EXP_COMPILED) << c.text << ": " << ExpCompileErrorString(e.compileCode);
    ASSERT_EQ(e.runCode, EXP_RAN) << c.text << ": " << ExpRunErrorString(e.runCode);
    EXPECT_EQ(e.value, c.expected) << c.text;
    EXPECT_FALSE(std::signbit(e.value) && e.value == 0) << c.text << " gave a negative zero";
  }
}
