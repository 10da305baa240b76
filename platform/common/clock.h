// The platform clock: every timer and delay goes through it. It runs in real time
// unless a test takes it over; then it stands still until the test advances it.
#pragma once

#include <cstdint>

namespace pm::clock {

using Millis = uint64_t;

// Milliseconds since an arbitrary start.
Millis Now();

// True while a test controls time.
bool IsVirtual();
void TakeVirtual();
void Advance(Millis ms);

// Blocks the calling thread until the clock reaches `deadline` (a cancellation point).
void SleepUntil(Millis deadline);

// A counter that changes whenever virtual time moves; waiters on virtual time compare it.
uint64_t Generation();

// Lets a waiter learn of virtual-time changes: called with every Advance.
using Listener = void (*)();
void AddListener(Listener listener);

}  // namespace pm::clock
