// The files of the session's segments: the header each starts with, the locks taken on the file, the
// table of what this process has mapped, and going on alone when a shared segment cannot serve any
// longer (segment_alone.cpp). Internal to shared.cpp and its neighbours.
#pragma once

#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/shared.h"

namespace pm::shared {

// Every segment starts with this header; the caller's data follows it. `ready` is set last, after
// `init` ran, so a segment whose creator died half-way is recognised and initialised again.
struct SegmentHeader {
  std::atomic<uint32_t> ready;
  uint32_t magic;
  uint64_t size;
  uint32_t layout;
};
constexpr size_t kHeaderSize = 64;  // keeps the caller's data aligned for anything it may hold
constexpr uint32_t kHeaderMagic = 0x706d5331;
static_assert(sizeof(SegmentHeader) <= kHeaderSize);
static_assert(std::atomic<uint32_t>::is_always_lock_free, "atomics in shared memory must be address-free");

// The segments this process has mapped. They stay mapped until the process ends, so pointers into
// them never dangle. The descriptor stays open too: it carries the mark that this process uses the
// segment (see MarkInUse).
struct Mapping {
  char name[512];  // the segment's file
  char base[kMaxBaseName + 1];
  void* data;
  size_t size;
  uint32_t layout;
  void (*init)(void*);
  int fd;     // -1 for a private mapping
  pid_t pid;  // a child forked without exec shares the descriptor, and with it the parent's mark
};
constexpr size_t kMaxMappings = 32;
struct Mappings {
  std::mutex mutex;
  Mapping table[kMaxMappings];
  size_t count;
};
extern Mappings gMappings;

Mapping* FindMapping(const std::string& name);
bool RememberMapping(const std::string& name, const char* base, void* data, size_t size, uint32_t layout,
                     void (*init)(void*), int fd);
// Whether `address` lies in the mapping, its header included.
bool Holds(const Mapping& m, const void* address);

// Starts a segment with its initial values: zeros, then `init`, then the header, `ready` last.
void Initialise(void* segment, size_t size, uint32_t layout, void (*init)(void*));

// A descriptor, closed with the object unless released.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Every process that maps a segment holds a read lock on its first byte for as long as it lives (an
// open-file-description lock, which the kernel drops when the process ends, however it ends). A
// process that can take the write lock there knows that nobody else uses the segment.
bool MarkInUse(int fd);
void UnmarkInUse(int fd);
bool NobodyElseUses(int fd);

// True while the name still leads to the segment open on fd (not unlinked or replaced since).
bool NamesThisSegment(const std::string& name, int fd);

// How long a process waits for a lock that another process of the session holds. Holders keep them
// for microseconds; one that keeps it longer is stopped (a debugger, Ctrl+Z) or the lock's word is
// damaged, and the waiter goes on alone instead of hanging with it. Real time: the virtual clock of
// a test governs this process only.
inline constexpr int kLockWaitMs = 1000;

timespec RealtimeDeadline(int ms);

// The exclusive flock on a segment's file, for at most `waitMs`: flock has no timed form, so it is
// tried again every millisecond until the wait is over. Not taken in time: false, errno ETIMEDOUT.
class FileLock {
 public:
  explicit FileLock(int fd, int waitMs = kLockWaitMs);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  explicit operator bool() const { return owned_; }

 private:
  int fd_;
  bool owned_;
};

// Going on alone (segment_alone.cpp): private memory in place of the shared mapping that holds
// `address`, at its address and with the segment's initial values, said on stderr with `why`.
bool GoPrivateHolding(const void* address, const char* why);
// A lock that stays taken far longer than any holder keeps it: the segment is made afresh where it is
// when no other process uses it, else this process goes on alone. False when the lock lies in no
// shared segment of this process.
bool GiveUpOnLock(const void* lock);
// From the first mapping on: a bus error in a segment that another process cut short makes the
// process go on alone instead of ending it.
void CatchBusErrors();

}  // namespace pm::shared
