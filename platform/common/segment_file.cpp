// The files of the session's segments: their locks, their start, and the table of this process's
// mappings.
#include "common/segment_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace pm::shared {
namespace {

// The lock covers the first byte and belongs to the open file description, so a forked copy shares
// it. F_OFD_SETLK does not wait: a conflicting lock gives false.
bool SetUseLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

constinit Mappings gMappings{};

Mapping* FindMapping(const std::string& name) {
  for (size_t i = 0; i < gMappings.count; ++i) {
    if (name == gMappings.table[i].name) return &gMappings.table[i];
  }
  return nullptr;
}

// Fills the slot just past the counted ones. Two calls at once would fill the same slot, so
// callers must take turns. A full table gives false and leaves `fd` open.
bool RememberMapping(const std::string& name, const char* base, void* data, size_t size, uint32_t layout,
                     void (*init)(void*), int fd) {
  if (gMappings.count == kMaxMappings) return false;
  Mapping& m = gMappings.table[gMappings.count];
  snprintf(m.name, sizeof m.name, "%s", name.c_str());
  snprintf(m.base, sizeof m.base, "%s", base);
  m.data = data;
  m.size = size;
  m.layout = layout;
  m.init = init;
  m.fd = fd;
  m.pid = getpid();
  // Counted last: the bus-error handler reads the table without the lock.
  __atomic_store_n(&gMappings.count, gMappings.count + 1, __ATOMIC_RELEASE);
  return true;
}

bool Holds(const Mapping& m, const void* address) {
  const char* segment = static_cast<const char*>(m.data) - kHeaderSize;
  const char* at = static_cast<const char*>(address);
  return at >= segment && at < segment + kHeaderSize + m.size;
}

// Runs in the bus-error handler too, so `init` must neither lock nor allocate.
void Initialise(void* segment, size_t size, uint32_t layout, void (*init)(void*)) {
  auto* header = static_cast<SegmentHeader*>(segment);
  void* data = static_cast<char*>(segment) + kHeaderSize;
  memset(data, 0, size);
  if (init) init(data);
  header->magic = kHeaderMagic;
  header->size = size;
  header->layout = layout;
  // Stored last, with release order, so that whoever reads 1 with acquire order also sees the
  // contents.
  header->ready.store(1, std::memory_order_release);
}

bool MarkInUse(int fd) {
  return SetUseLock(fd, F_RDLCK);
}

void UnmarkInUse(int fd) {
  SetUseLock(fd, F_UNLCK);
}

// Tries to turn this process's shared mark into an exclusive one, which fails while another open
// description holds a mark; the old mark then stays.
bool NobodyElseUses(int fd) {
  if (!SetUseLock(fd, F_WRLCK)) return false;
  SetUseLock(fd, F_RDLCK);
  return true;
}

// Inode numbers are unique only within a device, so both must match.
bool NamesThisSegment(const std::string& name, int fd) {
  struct stat named, held;
  return stat(name.c_str(), &named) == 0 && fstat(fd, &held) == 0 && named.st_ino == held.st_ino &&
         named.st_dev == held.st_dev;
}

timespec RealtimeDeadline(int ms) {
  timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += ms / 1000;
  deadline.tv_nsec += (ms % 1000) * 1000000L;
  // For 1500 ms from 10.7 s, 11 s and 1200000000 ns become 12.2 s.
  if (deadline.tv_nsec >= 1000000000L) {
    ++deadline.tv_sec;
    deadline.tv_nsec -= 1000000000L;
  }
  return deadline;
}

// flock has no timeout, so this polls about every millisecond; a `waitMs` of 0 tries once.
FileLock::FileLock(int fd, int waitMs) : fd_(fd) {
  for (int waited = 0;; ++waited) {
    int rc = flock(fd_, LOCK_EX | LOCK_NB);
    owned_ = rc == 0;
    if (owned_ || (errno != EWOULDBLOCK && errno != EINTR) || waited >= waitMs) break;
    timespec millisecond{0, 1000000L};
    nanosleep(&millisecond, nullptr);
  }
  if (!owned_ && errno == EWOULDBLOCK) errno = ETIMEDOUT;
}

FileLock::~FileLock() {
  if (owned_) flock(fd_, LOCK_UN);
}

}  // namespace pm::shared
