// parser.h: compiles an expression text into a Program.
#pragma once

#include <cstdint>
#include <string_view>

#include "program.h"

namespace expeval {

struct CompileOutcome {
  uint32_t code = 0;  // an ExpCompileCode
  int32_t position = -1;
};

// Fills program from text. On failure the program is half built and must be dropped.
CompileOutcome compile(std::string_view text, uint64_t iterationLimit, Program& program);

}  // namespace expeval
