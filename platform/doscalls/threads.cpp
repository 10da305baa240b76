// Threads: the registry of PM thread ids, creating, killing, waiting for and ending threads.
#include "doscalls/dos.h"

#include "common/clock.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace pm::dos {
namespace {

struct Thread {
  TID tid = 0;
  bool created = false;  // by DosCreateThread: only these may be killed
  pthread_t handle{};
  pid_t kernelTid = 0;  // 0 until the thread runs
  Priority priority;
  bool ended = false;
  PFNTHREAD start = nullptr;
  ULONG param = 0;
};

struct Registry {
  std::mutex mutex;
  pthread_cond_t threadEnded = PTHREAD_COND_INITIALIZER;
  std::map<TID, std::shared_ptr<Thread>> threads;
  TID nextTid = 2;
  uint64_t endings = 0;  // counts ended threads, so that "any thread" waiters see each end
  TID lastEnded = 0;
};

Registry& Threads() {
  static Registry* registry = new Registry;  // lives for the whole process, also past exit handlers
  return *registry;
}

// Keeps a thread's record while it runs; at thread exit (after the start routine returned or
// was unwound) the record ends and leaves the registry.
struct Membership {
  std::shared_ptr<Thread> thread;
  Membership() = default;
  Membership(const Membership&) = delete;
  Membership& operator=(const Membership&) = delete;
  ~Membership() {
    if (!thread) return;
    Registry& r = Threads();
    std::lock_guard<std::mutex> lock(r.mutex);
    thread->ended = true;
    auto it = r.threads.find(thread->tid);
    if (it != r.threads.end() && it->second == thread) r.threads.erase(it);
    ++r.endings;
    r.lastEnded = thread->tid;
    pthread_cond_broadcast(&r.threadEnded);
  }
};

thread_local TID tCurrentTid = 0;
thread_local Membership tMembership;

// A thread the platform did not start (the initial thread, std::thread, a test harness) joins
// the registry at its first call.
TID JoinRegistry() {
  auto thread = std::make_shared<Thread>();
  thread->kernelTid = gettid();
  thread->priority = PriorityFromKernel();
  Registry& r = Threads();
  std::lock_guard<std::mutex> lock(r.mutex);
  thread->tid = thread->kernelTid == getpid() ? 1 : r.nextTid++;
  r.threads[thread->tid] = thread;
  tMembership.thread = thread;
  tCurrentTid = thread->tid;
  return thread->tid;
}

struct Start {
  PFNTHREAD function;
  ULONG param;
};

// Enters a new thread into its record, before anything can cancel it.
Start Attach(TID tid) {
  Registry& r = Threads();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::shared_ptr<Thread> thread = r.threads.at(tid);
  thread->kernelTid = gettid();
  // The kernel copied the creator's scheduling; the record may have changed since creation.
  ApplyPriority(thread->kernelTid, thread->priority);
  tMembership.thread = thread;
  tCurrentTid = tid;
  return Start{thread->start, thread->param};
}

void* ThreadMain(void* arg) {
  Start start = Attach(static_cast<TID>(reinterpret_cast<uintptr_t>(arg)));
  try {
    pthread_testcancel();  // killed before it ran: none of its steps run
    start.function(start.param);
  } catch (...) {
    // Passes everything on, the forced unwinding of DosKillThread and DosExit included. glibc
    // ends that unwinding with a jump AddressSanitizer does not see; the rethrow is a no-return
    // call, before which the sanitizer clears the stack's shadow, so that the thread's exit
    // handlers do not run over redzones of the unwound frames. (Naming abi::__forced_unwind here
    // would bind a reference to an object that is not there.)
    throw;
  }
  return nullptr;
}

size_t StackSize(ULONG cbStack) {
  pthread_attr_t defaults;
  size_t size = 0;
  if (pthread_getattr_default_np(&defaults) == 0) {
    pthread_attr_getstacksize(&defaults, &size);
    pthread_attr_destroy(&defaults);
  }
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t asked = (static_cast<size_t>(cbStack) + page - 1) / page * page;
  return std::max({size, asked, static_cast<size_t>(PTHREAD_STACK_MIN)});
}

// A thread that has not run yet takes its priority on in Attach.
void ChangePriority(Thread& thread, ULONG priorityClass, LONG delta) {
  thread.priority = ChangedPriority(thread.priority, priorityClass, delta);
  if (thread.kernelTid != 0) ApplyPriority(thread.kernelTid, thread.priority);
}

}  // namespace

TID CurrentTid() {
  return tCurrentTid != 0 ? tCurrentTid : JoinRegistry();
}

PID CurrentPid() {
  return static_cast<PID>(getpid());
}

APIRET SetThreadPriority(TID tid, ULONG priorityClass, LONG delta) {
  Registry& r = Threads();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.threads.find(tid);
  if (it == r.threads.end()) return ERROR_INVALID_THREADID;
  ChangePriority(*it->second, priorityClass, delta);
  return NO_ERROR;
}

void SetAllThreadsPriority(ULONG priorityClass, LONG delta) {
  Registry& r = Threads();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto& [tid, thread] : r.threads) ChangePriority(*thread, priorityClass, delta);
}

Priority ThreadPriority(TID tid) {
  Registry& r = Threads();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.threads.find(tid);
  return it != r.threads.end() ? it->second->priority : Priority{};
}

}  // namespace pm::dos

using namespace pm::dos;

APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG cbStack) {
  pthread_testcancel();
  if (ptid == nullptr || pfn == nullptr || (flag & ~ULONG{STACK_COMMITTED}) != 0) {
    return ERROR_INVALID_PARAMETER;
  }
  Priority inherited = ThreadPriority(CurrentTid());

  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return ERROR_NOT_ENOUGH_MEMORY;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, StackSize(cbStack));

  Registry& r = Threads();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto thread = std::make_shared<Thread>();
  thread->tid = r.nextTid++;
  thread->created = true;
  thread->priority = inherited;
  thread->start = pfn;
  thread->param = param;
  r.threads[thread->tid] = thread;
  // The new thread looks itself up under the registry lock, so it starts only after this
  // record, its handle included, is complete.
  int rc = pthread_create(&thread->handle, &attr, ThreadMain,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(thread->tid)));
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    r.threads.erase(thread->tid);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  *ptid = thread->tid;
  return NO_ERROR;
}

APIRET DosKillThread(TID tid) {
  pthread_testcancel();
  TID self = CurrentTid();
  if (tid == self || tid == 1) return ERROR_INVALID_THREADID;
  Registry& r = Threads();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.threads.find(tid);
  // A record leaves the registry before its thread is gone, so a handle found here is live.
  if (it == r.threads.end() || !it->second->created) return ERROR_INVALID_THREADID;
  pthread_cancel(it->second->handle);
  return NO_ERROR;
}

APIRET DosWaitThread(PTID ptid, ULONG option) {
  // First of all: the frame's redzones are poisoned on entry, and a kill may come at the first
  // cancellation point already.
  [[maybe_unused]] UnwindShadowGuard guard;
  pthread_testcancel();
  if (ptid == nullptr || (option != DCWW_WAIT && option != DCWW_NOWAIT)) return ERROR_INVALID_PARAMETER;
  TID self = CurrentTid();
  Registry& r = Threads();
  // pthread_cond_wait is a cancellation point; the lock is released when the waiter unwinds.
  std::unique_lock<std::mutex> lock(r.mutex);
  if (*ptid == 0) {
    uint64_t endings = r.endings;
    while (r.endings == endings) {
      bool others = std::any_of(r.threads.begin(), r.threads.end(),
                                [&](const auto& entry) { return entry.first != self && entry.first != 1; });
      if (!others) return ERROR_INVALID_THREADID;
      if (option == DCWW_NOWAIT) return ERROR_THREAD_NOT_TERMINATED;
      pthread_cond_wait(&r.threadEnded, lock.mutex()->native_handle());
    }
    *ptid = r.lastEnded;
    return NO_ERROR;
  }
  auto it = r.threads.find(*ptid);
  if (*ptid == self || it == r.threads.end()) return ERROR_INVALID_THREADID;
  std::shared_ptr<Thread> thread = it->second;
  if (option == DCWW_NOWAIT) return ERROR_THREAD_NOT_TERMINATED;
  while (!thread->ended) pthread_cond_wait(&r.threadEnded, lock.mutex()->native_handle());
  return NO_ERROR;
}

void DosExit(ULONG action, ULONG result) {
  pthread_testcancel();
  if (action == EXIT_PROCESS || CurrentTid() == 1) std::exit(static_cast<int>(result));
  pthread_exit(nullptr);
}

APIRET DosSleep(ULONG msec) {
  [[maybe_unused]] UnwindShadowGuard guard;  // before the first cancellation point, as in DosWaitThread
  pthread_testcancel();
  if (msec == 0) {
    sched_yield();
    return NO_ERROR;
  }
  pm::clock::SleepUntil(pm::clock::Now() + msec);
  return NO_ERROR;
}
