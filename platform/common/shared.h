// Per-session shared memory: named segments, robust process-shared locks and the platform's own segment.
#pragma once

#include <pm/pmdef.h>
#include <pm/pmshapi.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pm::shared {

// The desktop session this process belongs to: the X display (":0" and ":0.0" are one), or under the
// headless driver the value of PM_SESSION (one default headless session when it is unset).
std::string SessionName();

// Maps the segment `baseName` of this user's session, `size` bytes, mode 0600. The first process to
// open it zero-fills it and runs `init` on it before any other process can see it; `*created` (when
// given) tells whether that was this call. A process maps each segment once and keeps it mapped; it
// maps at most 32.
// `baseName` is made of lower-case letters, digits and '_'. When the system offers no shared memory
// the process gets a private segment of its own (reported once on stderr), so it runs on alone;
// nullptr only for an invalid name or a size that differs from the existing segment's.
void* OpenSegment(const char* baseName, size_t size, void (*init)(void*), bool* created);

// Prepares a mutex that lives in shared memory: process-shared and robust, so that the death of its
// holder leaves it usable by the next locker.
void InitRobustMutex(pthread_mutex_t* mutex);

// Holds a robust mutex for its lifetime. When the previous holder died with it, the mutex is made
// consistent again and Recovered() is true, so the caller can repair what that holder left half done.
class Lock {
 public:
  explicit Lock(pthread_mutex_t* mutex);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  explicit operator bool() const { return owned_; }
  bool Recovered() const { return recovered_; }

 private:
  pthread_mutex_t* mutex_;
  bool owned_ = false;
  bool recovered_ = false;
};

// The platform's own segment. Its layout is shared by every process of the session that runs this
// build of the library; a change of layout changes its size, and a segment of another size is refused.
inline constexpr uint32_t kSwitchCapacity = 256;
inline constexpr uint32_t kFirstWindowHandle = 16;  // 1..15 are reserved handles (HWND_DESKTOP ...)
inline constexpr uint32_t kMaxRegisteredSegments = 16;
inline constexpr uint32_t kMaxBaseName = 32;

struct SwitchList {
  uint32_t count;       // entries[0 .. count) are in use, in the order they were added
  uint32_t nextHandle;  // the next HSWITCH to try; never 0
  SWENTRY entries[kSwitchCapacity];
};

struct PlatformSegment {
  std::atomic<uint32_t> nextWindowHandle;  // lock-free: a crash can never leave it half written
  pthread_mutex_t mutex;                   // guards everything below
  SwitchList switchList;
  // Base names of the other segments opened in this session, so that the session can be removed whole.
  char segments[kMaxRegisteredSegments][kMaxBaseName + 1];
};

// This session's platform segment, mapped on first use; nullptr only when no memory can be had.
PlatformSegment* Platform();

// Returns the first of `count` consecutive fresh window handles, none of them 0 or 1..15 and none
// handed out before while the segment lives; NULLHANDLE when count is 0 or the handles are used up.
HWND AllocateHandleBlock(uint32_t count);

}  // namespace pm::shared
