// random.cpp: random numbers for rand and randint, fresh on every call and safe on any thread.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>

#include "numerics.h"

namespace expeval::numerics {

namespace {

constexpr double kMaxExactInteger = 9007199254740992.0;

// Seeded when the library loads, so that no calculation thread waits for the seed (reading the system's
// entropy is a cancellation point).
uint64_t seed() {
  std::random_device device;
  uint64_t entropy = (uint64_t{device()} << 32) ^ device();
  return entropy ^ static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::atomic<uint64_t> state{seed()};

// SplitMix64: each call takes its own step of the shared counter, so threads never see one number twice.
uint64_t next() {
  uint64_t z = state.fetch_add(0x9E3779B97F4A7C15, std::memory_order_relaxed) + 0x9E3779B97F4A7C15;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

}  // namespace

double random(double*, uint32_t) {
  return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double randomInteger(double low, double high) {
  low = whole(low);
  high = whole(high);
  if (!(std::fabs(low) <= kMaxExactInteger && std::fabs(high) <= kMaxExactInteger) || low > high) return kNaN;
  // Every width up to 2^54 fits in 64 bits; draws beyond the last whole multiple of it are redrawn so
  // that each value is equally likely.
  uint64_t width = static_cast<uint64_t>(static_cast<int64_t>(high) - static_cast<int64_t>(low)) + 1;
  uint64_t limit = UINT64_MAX - UINT64_MAX % width;
  uint64_t draw = next();
  while (draw >= limit) draw = next();
  return low + static_cast<double>(draw % width);
}

}  // namespace expeval::numerics
