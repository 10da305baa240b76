// The platform clock in real or virtual time.
#include "common/clock.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <vector>

namespace pm::clock {
namespace {

struct VirtualTime {
  std::mutex mutex;
  pthread_cond_t advanced = PTHREAD_COND_INITIALIZER;
  std::atomic<bool> active{false};
  std::atomic<Millis> now{0};
  std::atomic<uint64_t> generation{0};
  std::vector<Listener> listeners;
};

VirtualTime& Virtual() {
  static VirtualTime* state = new VirtualTime;  // lives for the whole process, also past exit handlers
  return *state;
}

Millis RealNow() {
  using namespace std::chrono;
  return static_cast<Millis>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

Millis Now() {
  VirtualTime& v = Virtual();
  return v.active.load(std::memory_order_acquire) ? v.now.load(std::memory_order_acquire) : RealNow();
}

bool IsVirtual() {
  return Virtual().active.load(std::memory_order_acquire);
}

void TakeVirtual() {
  VirtualTime& v = Virtual();
  std::lock_guard<std::mutex> lock(v.mutex);
  if (!v.active.load()) {
    // Virtual time starts where real time stood, so deadlines already set stay meaningful.
    v.now.store(RealNow(), std::memory_order_release);
    v.active.store(true, std::memory_order_release);
    pthread_cond_broadcast(&v.advanced);
  }
}

void Advance(Millis ms) {
  VirtualTime& v = Virtual();
  std::vector<Listener> listeners;
  {
    std::lock_guard<std::mutex> lock(v.mutex);
    v.now.fetch_add(ms, std::memory_order_acq_rel);
    v.generation.fetch_add(1, std::memory_order_acq_rel);
    pthread_cond_broadcast(&v.advanced);
    listeners = v.listeners;
  }
  for (Listener listener : listeners) listener();
}

uint64_t Generation() {
  return Virtual().generation.load(std::memory_order_acquire);
}

void AddListener(Listener listener) {
  VirtualTime& v = Virtual();
  std::lock_guard<std::mutex> lock(v.mutex);
  v.listeners.push_back(listener);
}

void SleepUntil(Millis deadline) {
  VirtualTime& v = Virtual();
  // pthread_cond_clockwait and pthread_cond_wait are cancellation points; the guard releases the
  // mutex when a killed thread unwinds. A test taking over the clock wakes real-time sleepers.
  std::unique_lock<std::mutex> lock(v.mutex);
  for (;;) {
    if (v.active.load(std::memory_order_acquire)) {
      if (v.now.load(std::memory_order_acquire) >= deadline) return;
      pthread_cond_wait(&v.advanced, lock.mutex()->native_handle());
      continue;
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    Millis nowMs = static_cast<Millis>(now.tv_sec) * 1000 + static_cast<Millis>(now.tv_nsec) / 1000000;
    if (nowMs >= deadline) return;
    Millis left = deadline - nowMs;
    timespec until = now;
    until.tv_sec += static_cast<time_t>(left / 1000);
    until.tv_nsec += static_cast<long>((left % 1000) * 1000000);
    if (until.tv_nsec >= 1000000000L) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000000000L;
    }
    pthread_cond_clockwait(&v.advanced, lock.mutex()->native_handle(), CLOCK_MONOTONIC, &until);
  }
}

}  // namespace pm::clock
