// Priorities: PM's class and level arithmetic, read back through the TIB, and the kernel policy.
#include <pm/doscalls.h>

#include "doscalls/dos.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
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

int OwnNice() {
  return getpriority(PRIO_PROCESS, 0);
}

// The process's nice value as started: the regular classes keep it.
const int kStartNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));

// Whether this kernel lets a thread raise its nice value and lower it again, as the mapping assumes;
// an unprivileged run or a sandbox may refuse, and then only the PM side can be checked.
bool KernelFollowsNiceValues() {
  bool follows = false;
  std::thread([&] {
    follows =
        setpriority(PRIO_PROCESS, 0, kStartNice + 5) == 0 && setpriority(PRIO_PROCESS, 0, kStartNice) == 0;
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
  int nice;        // the thread's nice value afterwards, for a process started at 0
};

// Each step starts where the one before it left the calling thread, which begins regular, level 0.
// The idle-time levels run from nice 10 at level 0 to nice 1 at level 31.
constexpr Step kSteps[] = {
    {PRTYS_THREAD, PRTYC_IDLETIME, 17, 0, NO_ERROR, 0x0111, 6},      // a new class takes delta as level
    {PRTYS_THREAD, PRTYC_NOCHANGE, 5, 0, NO_ERROR, 0x0116, 4},       // no change: relative
    {PRTYS_THREAD, PRTYC_IDLETIME, -3, 0, NO_ERROR, 0x0113, 5},      // same class: relative
    {PRTYS_THREAD, PRTYC_IDLETIME, -31, 0, NO_ERROR, 0x0100, 10},    // clamped at 0
    {PRTYS_THREAD, PRTYC_NOCHANGE, 31, 0, NO_ERROR, 0x011F, 1},      //
    {PRTYS_THREAD, PRTYC_NOCHANGE, 1, 0, NO_ERROR, 0x011F, 1},       // clamped at 31
    {PRTYS_THREAD, PRTYC_REGULAR, -4, 0, NO_ERROR, 0x0200, 0},       // a new class clamps too
    {PRTYS_THREAD, PRTYC_TIMECRITICAL, 31, 0, NO_ERROR, 0x031F, 0},  //
    {PRTYS_THREAD, PRTYC_FOREGROUNDSERVER, 2, 0, NO_ERROR, 0x0402, 0},
    {PRTYS_THREAD, PRTYC_REGULAR, 32, 0, ERROR_INVALID_PDELTA, 0x0402, 0},
    {PRTYS_THREAD, PRTYC_REGULAR, -32, 0, ERROR_INVALID_PDELTA, 0x0402, 0},
    {PRTYS_THREAD, 5, 0, 0, ERROR_INVALID_PCLASS, 0x0402, 0},
    {3, PRTYC_REGULAR, 0, 0, ERROR_INVALID_SCOPE, 0x0402, 0},
    {PRTYS_THREAD, PRTYC_REGULAR, 0, 0x7fffffff, ERROR_INVALID_THREADID, 0x0402, 0},
    {PRTYS_PROCESS, PRTYC_REGULAR, 0, 0x7fffffff, ERROR_INVALID_PROCID, 0x0402, 0},
    {PRTYS_PROCESS, PRTYC_IDLETIME, 3, 0, NO_ERROR, 0x0103, 10},
    {PRTYS_PROCESSTREE, PRTYC_REGULAR, 1, 0, NO_ERROR, 0x0201, 0},
};

TEST(Priority, RoundTripsThroughTheThreadInformationBlock) {
  bool kernel = KernelFollowsNiceValues();
  std::thread([&] {  // keeps the test's own thread out of the idle class
    ASSERT_EQ(OwnPriority(), 0x0200u);
    for (const Step& step : kSteps) {
      SCOPED_TRACE(testing::Message() << "class " << step.priorityClass << " delta " << step.delta);
      EXPECT_EQ(DosSetPriority(step.scope, step.priorityClass, step.delta, step.id), step.rc);
      EXPECT_EQ(OwnPriority(), step.expected);
      if (kernel) {
        EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
        EXPECT_EQ(OwnNice(), std::max(kStartNice, step.nice));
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
  std::atomic<int> nice{-100};
} report;

void ReportsItsPriority(ULONG) {
  report.go.try_acquire_for(kBound);
  report.priority = OwnPriority();
  report.policy = sched_getscheduler(0);
  report.nice = OwnNice();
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
  bool kernel = KernelFollowsNiceValues();
  std::thread([&] {  // a creator that starts regular, level 0
    ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_REGULAR, 6, 0), NO_ERROR);
    StartAndReport([](TID) {});
    EXPECT_EQ(report.priority, 0x0206u) << "taken over from the creator";

    StartAndReport(
        [](TID tid) { ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, 20, tid), NO_ERROR); });
    EXPECT_EQ(report.priority, 0x0114u);
    if (kernel) {
      EXPECT_EQ(report.policy, SCHED_OTHER);
      EXPECT_EQ(report.nice, std::max(kStartNice, 5));
    }
    EXPECT_EQ(OwnPriority(), 0x0206u) << "the creator keeps its own priority";
  })
      .join();
}

// The lowest setting of all, as a calculation thread takes it by default: below normal work, yet
// scheduled beside it rather than only when a core has nothing else to do.
TEST(Priority, TheLowestIdleTimeLevelStillRunsBesideNormalWork) {
  bool kernel = KernelFollowsNiceValues();
  std::thread([&] {
    StartAndReport([](TID tid) {
      ASSERT_EQ(DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, PRTYD_MINIMUM, tid), NO_ERROR);
    });
    EXPECT_EQ(report.priority, 0x0100u);
    EXPECT_NE(report.policy, SCHED_IDLE);
    if (kernel) {
      EXPECT_EQ(report.policy, SCHED_OTHER);
      EXPECT_EQ(report.nice, std::max(kStartNice, 10));
    }
  }).join();
}

TEST(Priority, AThreadStartedElsewhereAtARaisedNiceValueCountsAsIdleTime) {
  if (!KernelFollowsNiceValues()) GTEST_SKIP() << "the kernel keeps the nice value";
  std::thread([] {
    ASSERT_EQ(setpriority(PRIO_PROCESS, 0, std::max(kStartNice + 1, 10)), 0);
    EXPECT_EQ(OwnPriority() >> 8, ULONG(PRTYC_IDLETIME));
  }).join();
}

}  // namespace
