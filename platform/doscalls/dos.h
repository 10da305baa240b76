// Internals of the control-program services, and what the other platform modules use of them.
#pragma once

#include <pm/doscalls.h>

#include <pthread.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace pm::dos {

// ---- For the other modules ----------------------------------------------------------

// PM thread id of the calling thread: the process's initial thread is 1, threads made by
// DosCreateThread get 2, 3, ...; any other thread gets the next id on its first call.
TID CurrentTid();
PID CurrentPid();

// Module registry for resources: a module registers itself by name with an address inside it.
// Registering a known name again answers the existing handle.
HMODULE RegisterModule(const char* name, const void* addressInModule);
// The registered module whose shared object contains the address; NULLHANDLE if none. A module
// that registered itself wins over the entry a lookup by file name made; among several that
// registered from one shared object, the first one answers.
HMODULE ModuleFromAddress(const void* address);
const char* ModuleName(HMODULE module);  // nullptr for an unknown handle
void SetModuleData(HMODULE module, const void* data);
const void* ModuleData(HMODULE module);

// Usable size of the DosAllocMem / DosAllocSharedMem block starting at `address` (whole
// pages), 0 if no block starts there.
ULONG BlockSize(const void* address);

// AddressSanitizer learns nothing of glibc's forced unwinding: frames that the unwinding skips
// keep their poisoned redzones, and the sanitizer's own handling at the next landing pad can
// trip over them. A cancellable wait in any platform module may hold one of these guards, which
// clears the shadow of the stack below the waiting frame as the wait is left, whether normally
// or by unwinding. It does nothing in other builds.
#if defined(__SANITIZE_ADDRESS__)
#define PM_DOS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PM_DOS_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef PM_DOS_ADDRESS_SANITIZER
void ClearStackShadowBelow(const void* frame);
#endif

class UnwindShadowGuard {
 public:
  UnwindShadowGuard() = default;
  UnwindShadowGuard(const UnwindShadowGuard&) = delete;
  UnwindShadowGuard& operator=(const UnwindShadowGuard&) = delete;
#ifdef PM_DOS_ADDRESS_SANITIZER
  // Inlined, so that the frame is the waiting function's own.
  [[gnu::always_inline]] inline ~UnwindShadowGuard() {
    ClearStackShadowBelow(__builtin_frame_address(0));
  }
#endif
};

// ---- Within this module ---------------------------------------------------------------

struct Priority {
  ULONG priorityClass = PRTYC_REGULAR;
  ULONG level = 0;
};

inline ULONG PackPriority(Priority p) {
  return p.priorityClass << 8 | p.level;
}

// The priority after DosSetPriority(class, delta) on a thread at `current`; the arguments are
// already validated.
Priority ChangedPriority(Priority current, ULONG priorityClass, LONG delta);
// Asks the kernel to schedule the thread as the PM priority says; refusals are ignored.
void ApplyPriority(pid_t kernelTid, Priority priority);
// What the kernel's policy for the calling thread means in PM terms.
Priority PriorityFromKernel();

// Thread registry (threads.cpp). The setters answer ERROR_INVALID_THREADID for an unknown id.
APIRET SetThreadPriority(TID tid, ULONG priorityClass, LONG delta);
void SetAllThreadsPriority(ULONG priorityClass, LONG delta);
Priority ThreadPriority(TID tid);

// The module of the main program, registered under its executable's file name unless a
// module registered from the executable already (modules.cpp).
HMODULE MainModule();

// The process as started (process.cpp).
const std::string& ExecutablePath();  // resolved /proc/self/exe
const std::vector<std::string>& ProgramArguments();
std::string BaseName(const std::string& path);

// Holds off cancellation for a scope that must not be left half done (reading a file whole).
class NoCancel {
 public:
  NoCancel() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous_); }
  ~NoCancel() { pthread_setcancelstate(previous_, nullptr); }
  NoCancel(const NoCancel&) = delete;
  NoCancel& operator=(const NoCancel&) = delete;

 private:
  int previous_ = PTHREAD_CANCEL_ENABLE;
};

}  // namespace pm::dos
