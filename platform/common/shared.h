// Per-session shared memory: named segments, robust process-shared locks and the platform's own segment.
#pragma once

#include <pm/pmdef.h>
#include <pm/pmshapi.h>
#include <pm/pmshared.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pm::shared {

// The desktop session this process belongs to: the X display (":0" and ":0.0" are one), or under the
// headless driver the value of PM_SESSION (one default headless session when it is unset).
std::string SessionName();

// Maps the segment `baseName` of this user's session, `size` bytes of data in the layout `layout`,
// mode 0600: PmOpenSessionSegment, of which a process maps at most 32.
void* OpenSegment(const char* baseName, size_t size, uint32_t layout, void (*init)(void*), bool* created);

// The file of the segment `baseName` in layout `layout` of this user's session.
std::string SegmentFile(const char* baseName, uint32_t layout);

// Prepares a mutex that lives in shared memory: process-shared and robust, so that the death of its
// holder leaves it usable by the next locker.
void InitRobustMutex(pthread_mutex_t* mutex);

// Locks a robust mutex: 0, or EOWNERDEAD when the previous holder died with it, which leaves it locked
// and consistent again; any other value leaves it unlocked. The wait is bounded: a lock in a session
// segment that stays taken far longer than any holder keeps it puts the segment's private copy in
// place (see PmOpenSessionSegment), whose fresh lock is then taken.
int LockRobustMutex(pthread_mutex_t* mutex);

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
// build of the library; a change of layout raises kPlatformLayout.
inline constexpr uint32_t kPlatformLayout = 3;
inline constexpr uint32_t kSwitchCapacity = 256;
inline constexpr uint32_t kFirstWindowHandle = 16;  // 1..15 are reserved handles (HWND_DESKTOP ...)
inline constexpr uint32_t kMaxRegisteredSegments = 16;
inline constexpr uint32_t kMaxBaseName = CCHMAXSEGNAME;

struct SwitchList {
  uint32_t count;       // entries[0 .. count) are in use, in the order they were added
  uint32_t nextHandle;  // the next HSWITCH to try; never 0
  SWENTRY entries[kSwitchCapacity];
  // When the process of each entry started, which tells it from a later process that got its id.
  uint64_t ownerStarts[kSwitchCapacity];
};

struct RegisteredSegment {
  char base[kMaxBaseName + 1];
  uint32_t layout;
};

struct PlatformSegment {
  std::atomic<uint32_t> nextWindowHandle;  // lock-free: a crash can never leave it half written
  pthread_mutex_t mutex;                   // guards everything below
  SwitchList switchList;
  // Base names of the other segments opened in this session, so that the session can be removed whole.
  RegisteredSegment segments[kMaxRegisteredSegments];
};

// This session's platform segment, mapped on first use; nullptr only when no memory can be had.
PlatformSegment* Platform();

// Returns the first of `count` consecutive fresh window handles, none of them 0 or 1..15 and none
// handed out before while the segment lives; NULLHANDLE when count is 0 or more than there can be.
// Once the session's handles are used up the process goes on alone with handles of its own, which
// start from the first again.
HWND AllocateHandleBlock(uint32_t count);

}  // namespace pm::shared
