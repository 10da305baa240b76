// runner.h: runs a compiled program on its stack machine.
#pragma once

#include <cstdint>

#include "program.h"

namespace expeval {

// Runs program to value; returns an ExpRunCode. Never leaves an infinity or NaN in value.
uint32_t run(Program& program, double& value);

}  // namespace expeval
