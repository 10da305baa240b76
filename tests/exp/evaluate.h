// evaluate.h: compiles and runs one expression through the C interface, as the calculation thread does.
#pragma once

#include <cstdint>
#include <string>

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
