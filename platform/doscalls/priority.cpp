// Thread priorities: PM's classes and levels, and how they map onto Linux scheduling.
#include "doscalls/dos.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pm::dos {

namespace {

// The idle-time levels spread over these nice values, level 0 at the first. Below normal work yet
// never starved: at nice 10 a busy core still gives the thread about a tenth of its time, where
// SCHED_IDLE gave a calculation next to nothing and stalled it for as long as the machine was busy.
constexpr int kIdleNiceLowest = 10;
constexpr int kIdleNiceHighest = 1;

int NiceOf(pid_t kernelTid) {
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(kernelTid));
  return errno != 0 ? 0 : nice;
}

// The nice value of the process as it was started, read while the library loads on the initial
// thread: the regular classes run at it, and idle-time never goes above it.
const int gStartNice = NiceOf(0);

int IdleTimeNice(ULONG level) {
  int spread = static_cast<int>(level) * (kIdleNiceLowest - kIdleNiceHighest) / PRTYD_MAXIMUM;
  return std::max(gStartNice, kIdleNiceLowest - spread);
}

}  // namespace

Priority ChangedPriority(Priority current, ULONG priorityClass, LONG delta) {
  bool sameClass = priorityClass == PRTYC_NOCHANGE || priorityClass == current.priorityClass;
  LONG level = sameClass ? static_cast<LONG>(current.level) + delta : delta;
  return Priority{sameClass ? current.priorityClass : priorityClass,
                  static_cast<ULONG>(std::clamp<LONG>(level, 0, PRTYD_MAXIMUM))};
}

void ApplyPriority(pid_t kernelTid, Priority priority) {
  // On Linux a thread id names one thread to sched_setscheduler and to setpriority (see the
  // mapping in doscalls.h).
  sched_param param{};
  sched_setscheduler(kernelTid, SCHED_OTHER, &param);
  int nice = priority.priorityClass == PRTYC_IDLETIME ? IdleTimeNice(priority.level) : gStartNice;
  setpriority(PRIO_PROCESS, static_cast<id_t>(kernelTid), nice);
}

Priority PriorityFromKernel() {
  if (sched_getscheduler(0) == SCHED_IDLE) return Priority{PRTYC_IDLETIME, 0};
  int nice = NiceOf(0);
  if (nice <= gStartNice) return Priority{};
  // The lowest level that runs at this nice value or below it.
  ULONG level = 0;
  while (level < PRTYD_MAXIMUM && IdleTimeNice(level) > nice) ++level;
  return Priority{PRTYC_IDLETIME, level};
}

}  // namespace pm::dos

using namespace pm::dos;

APIRET DosSetPriority(ULONG scope, ULONG priorityClass, LONG delta, ULONG id) {
  pthread_testcancel();
  if (scope > PRTYS_THREAD) return ERROR_INVALID_SCOPE;
  if (priorityClass > PRTYC_FOREGROUNDSERVER) return ERROR_INVALID_PCLASS;
  if (delta < PRTYD_MINIMUM || delta > PRTYD_MAXIMUM) return ERROR_INVALID_PDELTA;
  if (scope == PRTYS_THREAD) return SetThreadPriority(id != 0 ? id : CurrentTid(), priorityClass, delta);
  if (id != 0 && id != CurrentPid()) return ERROR_INVALID_PROCID;
  CurrentTid();  // the caller is one of the process's threads too
  SetAllThreadsPriority(priorityClass, delta);
  return NO_ERROR;
}
