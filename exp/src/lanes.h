// lanes.h: runs the term of a sum or product for many rounds at once, one value per round in each lane.
#pragma once

#include <cstdint>

#include "program.h"

namespace expeval {

// Work units (about one simple instruction each) a loop may run between two cancellation points: well
// under a millisecond even when most of them are calls.
inline constexpr int64_t kLoopWork = 100'000;

// The stack depth that the term in code [body, end) needs in lanes, or 0 when it cannot run there: it
// jumps, loops or calls a function of a list.
int laneDepth(const Program& program, uint32_t body, uint32_t end);

// Runs rounds of loop in lanes from the one in its index slot up to last, adding (or multiplying) the
// terms into its total and lost slots in the order of the rounds, as the loop itself would, and leaves
// the first round it did not run in the index slot. Stops after about kLoopWork units of work, so that
// the caller tests for cancellation in a frame of its own (unwinding out of this one trips GCC's
// AddressSanitizer), and before a block of rounds in which a value failed to be finite: then false.
bool runInLanes(Program& program, const Loop& loop, double last);

}  // namespace expeval
