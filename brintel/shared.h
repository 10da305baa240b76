// The library's data that every process of the desktop session shares while it has the library
// loaded: the resume-key table and its switch. The window procedures of the system classes are
// kept per process instead, since a procedure's address means nothing in another process.
#pragma once

#include <brintel.h>
#include <pm/pmshared.h>

namespace brintel {

inline constexpr const char* kSharedSegmentName = "brintel";
inline constexpr ULONG kSharedLayout = 2;  // raised whenever SharedData changes
inline constexpr ULONG kMaxHookKeys = 16;
inline constexpr ULONG kMaxProcesses = 64;

// One process for good: its id, which the system reuses, and when it started.
struct ProcessId {
  PID pid;
  ULONGLONG start;
};

// A resume key, the frame that it restores, and the process that owns the frame.
struct HOOKENTRY {
  ULONG keyCode;
  UCHAR keyFlags;
  HWND hwndFrame;
  ProcessId owner;
};

struct SharedData {
  SEGLOCK lock;        // guards everything below
  ULONG fHookEnabled;  // the resume keys act while this is 1
  ProcessId silencer;  // the process whose key dialog set fHookEnabled to 0
  ULONG cHookKeys;     // records in use, contiguous from the first
  HOOKENTRY hookKeys[kMaxHookKeys];
  // The processes that have the library loaded. When the last of them is gone (ended or crashed),
  // the next load starts the data again from its initial values. A process beyond the capacity
  // shares the data without being counted.
  ULONG cProcesses;
  PID processes[kMaxProcesses];
};

// The shared data of this process's desktop session, mapped and counted in on first use. Where the
// system offers no shared memory, or a segment of another layout is in the way, the process gets a
// private copy, so it runs on alone.
SharedData* Shared();

// Holds the data's lock for its lifetime, repairing what a holder that died with it left.
class SharedLock {
 public:
  explicit SharedLock(SharedData* data);
  ~SharedLock();
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;
  explicit operator bool() const { return owned_; }

 private:
  SharedData* data_;
  bool owned_;
};

// Counts this process in (at load) and out (at unload) of the shared data of every session it used.
bool AttachProcess();
void DetachProcess();

}  // namespace brintel
