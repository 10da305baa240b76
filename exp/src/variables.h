// variables.h: ans and the user's variables, the only state that outlives a call.
#pragma once

#include <cstdint>
#include <string_view>

#include "program.h"

namespace expeval {

// The store is guarded for one thread at a time. No cancellation point lies inside its critical
// sections, so a thread killed in the middle of a call never leaves it locked or half written.
bool variableExists(std::string_view name);

// Copies ans and the variables the program reads into its slots.
void loadVariables(Program& program);

// Records a successful result as ans and, for "name = ...", as that variable. Returns a run code.
uint32_t storeResult(const Program& program, double value);

}  // namespace expeval
