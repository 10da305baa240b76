// Thread priorities: PM's classes and levels, and how they map onto Linux scheduling.
#include "doscalls/dos.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>

namespace pm::dos {

Priority ChangedPriority(Priority current, ULONG priorityClass, LONG delta) {
  bool sameClass = priorityClass == PRTYC_NOCHANGE || priorityClass == current.priorityClass;
  LONG level = sameClass ? static_cast<LONG>(current.level) + delta : delta;
  return Priority{sameClass ? current.priorityClass : priorityClass,
                  static_cast<ULONG>(std::clamp<LONG>(level, 0, PRTYD_MAXIMUM))};
}

void ApplyPriority(pid_t kernelTid, Priority priority) {
  // On Linux a thread id names one thread to sched_setscheduler; the level has no kernel
  // counterpart (see the mapping in doscalls.h).
  sched_param param{};
  int policy = priority.priorityClass == PRTYC_IDLETIME ? SCHED_IDLE : SCHED_OTHER;
  sched_setscheduler(kernelTid, policy, &param);
}

Priority PriorityFromKernel() {
  if (sched_getscheduler(0) == SCHED_IDLE) return Priority{PRTYC_IDLETIME, 0};
  return Priority{};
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
