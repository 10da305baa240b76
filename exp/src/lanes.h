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

// Runs rounds first to last of loop in lanes, adding (or multiplying) the terms into total and lost in
// the order of the rounds, as the loop itself would. Stops before a block of rounds in which a value
// failed to be finite; returns the first round it left undone (last + 1 when none).
double runInLanes(Program& program, const Loop& loop, double first, double last, double& total, double& lost,
                  int64_t& work);

}  // namespace expeval
