// exp_fuzz.cpp: any bytes through ExpCompile and ExpRun; aborts when a promise of the interface breaks.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "exp.h"

namespace {

void check(bool promise) {
  if (!promise) std::abort();
}

bool shortText(const char* text) {
  return text && text[0] && std::strlen(text) < 100;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t length = std::strlen(text.c_str());  // the evaluator sees the text up to the first NUL

  // A byte after the text chooses the loop budget: an odd one the full budget, anything else the small
  // one, which keeps most inputs fast.
  bool fullBudget = length + 1 < size && (data[length + 1] & 1) != 0;
  uint32_t flags = fullBudget ? 0 : EXP_COMPILE_SMALL_LOOP_BUDGET;

  ExpProgram program;
  int32_t position = -2;
  uint32_t compiled = ExpCompile(&program, text.c_str(), &position, flags);
  check(shortText(ExpCompileErrorString(compiled)));
  check(compiled != EXP_C_INTERNAL && compiled != EXP_C_OUT_OF_MEMORY);
  if (compiled != EXP_COMPILED) {
    check(position >= 0 && static_cast<std::size_t>(position) <= length);
    return 0;
  }
  check(position == -1);

  double value = std::nan("");
  uint32_t ran = ExpRun(&program, &value);
  check(shortText(ExpRunErrorString(ran)));
  check(ran != EXP_R_INTERNAL && ran != EXP_R_OUT_OF_MEMORY && ran != EXP_R_NOT_COMPILED);
  if (ran == EXP_RAN) check(std::isfinite(value));
  return 0;
}
