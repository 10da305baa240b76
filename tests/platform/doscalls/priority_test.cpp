// Priorities: PM's class and level arithmetic, read back through the TIB, and the kernel policy.
#include <pm/doscalls.h>

#include "doscalls/dos.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>

namespace {

constexpr auto kBound = std::chrono::seconds(20);

ULONG OwnPriority() {
  PTIB tib = nullptr;
  DosGetInfoBlocks(&tib, nullptr);
  return tib->tib_ptib2->tib2_ulpri;
}

// Whether this kernel lets a thread into the idle policy and back out, as the mapping assumes;
// some sandboxes refuse, and then only the PM side can be checked.
bool KernelFollowsPolicies() {
  bool follows = false;
  std::thread([&] {
    sched_param param{};
    follows =
        sched_setscheduler(0, SCHED_IDLE, &param) == 0 && sched_setscheduler(0, SCHED_OTHER, &param) == 0;
  }).join();
  return follows;
}

struct Step {
  ULONG scope;
  ULONG priorityClass;
  LONG delta;
  ULONG id;
  APIRET rc;
  ULONG expected;  // tib2_ulpri afterwards
};

// Each step starts where the one before it left the calling thread, which begins regular, level 0.
constexpr Step kSteps[] = {
    {PRTYS_THREAD, PRTYC_IDLETIME, 17, 0, NO_ERROR, 0x0111},      // a new class takes delta as level
    {PRTYS_THREAD, PRTYC_NOCHANGE, 5, 0, NO_ERROR, 0x0116},       // no change: relative
    {PRTYS_THREAD, PRTYC_IDLETIME, -3, 0, NO_ERROR, 0x0113},      // same class: relative
    {PRTYS_THREAD, PRTYC_IDLETIME, -31, 0, NO_ERROR, 0x0100},     // clamped at 0
    {PRTYS_THREAD, PRTYC_NOCHANGE, 31, 0, NO_ERROR, 0x011F},      //
    {PRTYS_THREAD, PRTYC_NOCHANGE, 1, 0, NO_ERROR, 0x011F},       // clamped at 31
    {PRTYS_THREAD, PRTYC_REGULAR, -4, 0, NO_ERROR, 0x0200},       // a new class clamps too
    {PRTYS_THREAD, PRTYC_TIMECRITICAL, 31, 0, NO_ERROR, 0x031F},  //
    {PRTYS_THREAD, PRTYC_FOREGROUNDSERVER, 2, 0, NO_ERROR, 0x0402},
    {PRTYS_THREAD, PRTYC_REGULAR, 32, 0, ERROR_INVALID_PDELTA, 0x0402},
    {PRTYS_THREAD, PRTYC_REGULAR, -32, 0, ERROR_INVALID_PDELTA, 0x0402},
    {PRTYS_THREAD, 5, 0, 0, ERROR_INVALID_PCLASS, 0x0402},
    {3, PRTYC_REGULAR, 0, 0, ERROR_INVALID_SCOPE, 0x0402},
    {PRTYS_THREAD, PRTYC_REGULAR, 0, 0x7fffffff, ERROR_INVALID_THREADID, 0x0402},
    {PRTYS_PROCESS, PRTYC_REGULAR, 0, 0x7fffffff, ERROR_INVALID_PROCID, 0x0402},
    {PRTYS_PROCESS, PRTYC_IDLETIME, 3, 0, NO_ERROR, 0x0103},
    {PRTYS_PROCESSTREE, PRTYC_REGULAR, 1, 0, NO_ERROR, 0x0201},
};

TEST(Priority, RoundTripsThroughTheThreadInformationBlock) {
  bool kernel = KernelFollowsPolicies();
  std::thread([&] {  // keeps the test's own thread out of the idle class
    ASSERT_EQ(OwnPriority(), 0x0200u);
    for (const Step& step : kSteps) {
      SCOPED_TRACE(testing::Message() << "class " << step.priorityClass << " delta " << step.delta);
      EXPECT_EQ(DosSetPriority(step.scope, step.priorityClass, step.delta, step.id), step.rc);
      EXPECT_EQ(OwnPriority(), step.expected);
      if (kernel) {
        EXPECT_EQ(sched_getscheduler(0), (step.expected >> 8) == PRTYC_IDLETIME ? SCHED_IDLE : SCHED_OTHER);
      }
    }
  })
      .join();
}

struct Report {
  std::binary_semaphore go{0};
  std::binary_semaphore done{0};
  std::atomic<ULONG> priority{0};
  std::atomic<int> policy{-1};
} report;

void ReportsItsPriority(ULONG) {
  report.go.try_acquire_for(kBound);
  report.priority = OwnPriority();
  report.policy = sched_getscheduler(0);
  report.done.release();
}

// Starts a thread that reports its priority once let go, after `adjust` has run on its id.
template <typename Adjust>
void StartAndReport(Adjust adjust) {
  TID tid = 0;
  ASSERT_EQ(DosCreateThread(&tid, ReportsItsPriority, 0, 0, 8196), NO_ERROR);
  adjust(tid);
  report.go.release();
  ASSERT_TRUE(report.done.try_acquire_for(kBound));
}

TEST(Priority, NewThreadInheritsAndItsCreatorMovesItToIdleTime) {
  bool kernel = KernelFollowsPolicies();
  std::thread([&] {  // a creator that starts regular, level 0
    ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 6, 0), NO_ERROR);
    StartAndReport([](TID) {});
    EXPECT_EQ(report.priority, 0x0206u) << "taken over from the creator";

    StartAndReport(
        [](TID tid) { ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, 20, tid), NO_ERROR); });
    EXPECT_EQ(report.priority, 0x0114u);
    if (kernel) {
      EXPECT_EQ(report.policy, SCHED_IDLE);
    }
    EXPECT_EQ(OwnPriority(), 0x0206u) << "the creator keeps its own priority";
  })
      .join();
}

}  // namespace
