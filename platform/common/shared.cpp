// Per-session shared memory segments, robust locks and the window-handle counter.
#include "common/shared.h"

#include "common/user_dirs.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <pm/pmtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <mutex>
#include <new>
#include <vector>

namespace pm::shared {
namespace {

constexpr const char* kPlatformBase = "pm";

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
constinit Mappings gMappings{};

bool ValidBaseName(const char* base) {
  size_t length = base ? strlen(base) : 0;
  if (length == 0 || length > kMaxBaseName) return false;
  for (size_t i = 0; i < length; ++i) {
    char c = base[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// "host:display" without the screen number and without a "unix" host, which means the local socket.
std::string NormalisedDisplay(std::string display) {
  if (display.rfind("unix/", 0) == 0) display.erase(0, 5);
  size_t colon = display.rfind(':');
  if (colon == std::string::npos) return display;
  std::string host = display.substr(0, colon);
  std::string number = display.substr(colon + 1);
  if (host == "unix") host.clear();
  size_t dot = number.find('.');
  if (dot != std::string::npos) number.erase(dot);
  return host + ":" + number;
}

// Segment names may hold anything but '/'; escaping '%' as well keeps distinct sessions distinct.
std::string Escaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '/' || c == '%' || c <= ' ' || c >= 0x7f) {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The segment's file: in the user's runtime directory, where nobody else can make the name first, or
// where there is none in /dev/shm, as shm_open places it. The layout is part of the name: a newer build
// running beside an older one during an upgrade has segments of its own.
std::string SegmentName(const std::string& base, uint32_t layout, const std::string& session) {
  std::string directory = RuntimeDirectory();
  std::string prefix = (directory.empty() ? "/dev/shm" : directory) + "/" + base + "-v" + std::to_string(layout) +
                       "-" + std::to_string(geteuid()) + "-";
  std::string escaped = Escaped(session);
  if (prefix.size() + escaped.size() > 200) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a: a long session name still gets a stable short name
    for (unsigned char c : session) hash = (hash ^ c) * 1099511628211ull;
    char hex[20];
    snprintf(hex, sizeof hex, "%%%016llx", static_cast<unsigned long long>(hash));
    escaped = hex;
  }
  return prefix + escaped;
}

Mapping* FindMapping(const std::string& name) {
  for (size_t i = 0; i < gMappings.count; ++i) {
    if (name == gMappings.table[i].name) return &gMappings.table[i];
  }
  return nullptr;
}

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
bool SetUseLock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool MarkInUse(int fd) {
  return SetUseLock(fd, F_RDLCK);
}

void UnmarkInUse(int fd) {
  SetUseLock(fd, F_UNLCK);
}

bool NobodyElseUses(int fd) {
  if (!SetUseLock(fd, F_WRLCK)) return false;
  SetUseLock(fd, F_RDLCK);
  return true;
}

// True while the name still leads to the segment open on fd (not unlinked or replaced since).
bool NamesThisSegment(const std::string& name, int fd) {
  struct stat named, held;
  return stat(name.c_str(), &named) == 0 && fstat(fd, &held) == 0 && named.st_ino == held.st_ino &&
         named.st_dev == held.st_dev;
}

// How long a process waits for a lock that another process of the session holds. Holders keep them
// for microseconds; one that keeps it longer is stopped (a debugger, Ctrl+Z) or the lock's word is
// damaged, and the waiter goes on alone instead of hanging with it. Real time: the virtual clock of
// a test governs this process only.
constexpr int kLockWaitMs = 1000;

timespec RealtimeDeadline(int ms) {
  timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += ms / 1000;
  deadline.tv_nsec += (ms % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    ++deadline.tv_sec;
    deadline.tv_nsec -= 1000000000L;
  }
  return deadline;
}

// flock has no timed form: it is tried again every millisecond until the wait is over.
class FileLock {
 public:
  explicit FileLock(int fd, int waitMs = kLockWaitMs) : fd_(fd) {
    for (int waited = 0;; ++waited) {
      int rc = flock(fd_, LOCK_EX | LOCK_NB);
      owned_ = rc == 0;
      if (owned_ || (errno != EWOULDBLOCK && errno != EINTR) || waited >= waitMs) break;
      timespec millisecond{0, 1000000L};
      nanosleep(&millisecond, nullptr);
    }
    if (!owned_ && errno == EWOULDBLOCK) errno = ETIMEDOUT;
  }
  ~FileLock() {
    if (owned_) flock(fd_, LOCK_UN);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  explicit operator bool() const { return owned_; }

 private:
  int fd_;
  bool owned_;
};

enum class MapResult { kMapped, kSetAside, kUnavailable };  // kSetAside: try the name again

void Initialise(void* segment, size_t size, uint32_t layout, void (*init)(void*)) {
  auto* header = static_cast<SegmentHeader*>(segment);
  void* data = static_cast<char*>(segment) + kHeaderSize;
  memset(data, 0, size);
  if (init) init(data);
  header->magic = kHeaderMagic;
  header->size = size;
  header->layout = layout;
  header->ready.store(1, std::memory_order_release);
}

// A segment under our name whose header is not what this build makes (damaged, or made by a faulty
// build) would break every later start: it is unlinked, so that the next open makes a fresh one. The
// processes that have it mapped keep their mapping. Called under the segment's flock, and only while
// the name still names that segment, so that two openers never unlink each other's fresh one.
void SetAside(const std::string& name, int fd, const char* why) {
  if (!NamesThisSegment(name, fd)) return;
  unlink(name.c_str());
  fprintf(stderr, "pm: shared memory segment %s %s; it is set aside and a fresh one made\n", name.c_str(),
          why);
}

// Opens or creates the named segment. Creation and initialisation happen under an exclusive flock on
// the segment itself: openers that come at the same moment wait for the one that got there first, and
// since the kernel drops the flock of a process that dies, a creator that crashes never blocks the
// others; the next opener finds the ready flag unset and initialises the segment again.
MapResult MapNamed(const std::string& name, size_t size, uint32_t layout, void (*init)(void*), void** data,
                   bool* created, int* error, int* keptFd) {
  Fd fd(open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  struct stat st;
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
    *error = errno;
    return MapResult::kUnavailable;
  }
  if (st.st_uid != geteuid()) {  // planted by someone else: not ours to trust
    *error = EPERM;
    return MapResult::kUnavailable;
  }
  FileLock lock(fd.get());
  if (!lock || fstat(fd.get(), &st) != 0) {
    *error = errno;
    return MapResult::kUnavailable;
  }
  // The last process using it removed it while this one waited for the lock: open the name afresh.
  if (!NamesThisSegment(name, fd.get())) return MapResult::kSetAside;
  const size_t total = kHeaderSize + size;
  if (static_cast<size_t>(st.st_size) != total) {
    if (static_cast<size_t>(st.st_size) >= kHeaderSize) {
      SegmentHeader header;
      if (pread(fd.get(), &header, sizeof header, 0) == sizeof header && header.ready.load() != 0) {
        SetAside(name, fd.get(), "has another size");
        return MapResult::kSetAside;
      }
    }
    if (fchmod(fd.get(), 0600) != 0 || ftruncate(fd.get(), 0) != 0 ||
        ftruncate(fd.get(), static_cast<off_t>(total)) != 0) {
      *error = errno;
      return MapResult::kUnavailable;
    }
  }
  void* segment = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (segment == MAP_FAILED) {
    *error = errno;
    return MapResult::kUnavailable;
  }
  auto* header = static_cast<SegmentHeader*>(segment);
  if (header->ready.load(std::memory_order_acquire) == 0) {
    Initialise(segment, size, layout, init);
    *created = true;
  } else if (header->magic != kHeaderMagic || header->size != size || header->layout != layout) {
    munmap(segment, total);
    SetAside(name, fd.get(), "has a damaged header");
    return MapResult::kSetAside;
  }
  MarkInUse(fd.get());
  *data = static_cast<char*>(segment) + kHeaderSize;
  *keptFd = fd.release();
  return MapResult::kMapped;
}

void* MapPrivate(const std::string& name, size_t size, uint32_t layout, void (*init)(void*), int error) {
  fprintf(stderr, "pm: cannot share memory segment %s (%s); this process keeps its state to itself\n",
          name.c_str(), strerror(error));
  void* segment =
      mmap(nullptr, kHeaderSize + size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (segment == MAP_FAILED) return nullptr;
  Initialise(segment, size, layout, init);
  return static_cast<char*>(segment) + kHeaderSize;
}

// One line on stderr, put together and written without the C library's buffers or locks, so that it
// also serves in a signal handler.
void Say(std::initializer_list<const char*> pieces) {
  char line[512];
  size_t n = 0;
  for (const char* piece : pieces) {
    for (; *piece && n < sizeof line - 1; ++piece) line[n++] = *piece;
  }
  line[n++] = '\n';
  ssize_t written = write(STDERR_FILENO, line, n);
  (void)written;
}

bool Holds(const Mapping& m, const void* address) {
  const char* segment = static_cast<const char*>(m.data) - kHeaderSize;
  const char* at = static_cast<const char*>(address);
  return at >= segment && at < segment + kHeaderSize + m.size;
}

// Puts private memory in place of the shared mapping, at its address and with the segment's initial
// values, so that every pointer into it stays good and the process goes on alone, as it does when no
// segment can be shared at all. Nothing here takes a lock or allocates: it serves the bus-error
// handler too.
bool GoPrivate(Mapping& m, const char* why) {
  if (m.fd < 0) return false;
  char* segment = static_cast<char*>(m.data) - kHeaderSize;
  void* fresh = mmap(segment, kHeaderSize + m.size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_FIXED,
                     -1, 0);
  if (fresh == MAP_FAILED) return false;
  Initialise(segment, m.size, m.layout, m.init);
  int fd = m.fd;
  m.fd = -1;
  close(fd);
  Say({"pm: shared memory segment ", m.name, " ", why, "; this process keeps its state to itself"});
  return true;
}

bool GoPrivateHolding(const void* address, const char* why) {
  std::lock_guard guard(gMappings.mutex);
  for (size_t i = 0; i < gMappings.count; ++i) {
    Mapping& m = gMappings.table[i];
    if (Holds(m, address)) return GoPrivate(m, why);
  }
  return false;
}

// A lock in a segment that stays taken far longer than any holder keeps it. When no other process
// uses the segment, no live holder can have it (its word is damaged), and the segment is started
// afresh where it is, still shared with whoever opens it next; otherwise a holder is stopped (a
// debugger, Ctrl+Z) and this process goes on with a private copy.
bool GiveUpOnLock(const void* lock) {
  std::lock_guard guard(gMappings.mutex);
  for (size_t i = 0; i < gMappings.count; ++i) {
    Mapping& m = gMappings.table[i];
    if (!Holds(m, lock)) continue;
    // A copy forked without exec shares its parent's mark, and cannot tell the parent's use from its own.
    if (m.fd >= 0 && m.pid == getpid()) {
      FileLock opening(m.fd);  // keeps openers out while it is made afresh
      if (opening && NobodyElseUses(m.fd)) {
        Initialise(static_cast<char*>(m.data) - kHeaderSize, m.size, m.layout, m.init);
        fprintf(stderr, "pm: shared memory segment %s stayed locked with no process using it; it is made afresh\n",
                m.name);
        return true;
      }
    }
    return GoPrivate(m, "stays locked by a holder that does not let go");
  }
  return false;
}

// Another process of the user may cut a segment short while this one has it mapped: the pages past
// the new end then fault. The process goes on alone and the faulting access is made again, on the
// private memory; a fault anywhere else is left to the handler that was there before.
struct sigaction gPreviousBusAction;

void OnBusError(int signal, siginfo_t* info, void* context) {
  size_t count = __atomic_load_n(&gMappings.count, __ATOMIC_ACQUIRE);
  for (size_t i = 0; i < count; ++i) {
    Mapping& m = gMappings.table[i];
    if (Holds(m, info->si_addr) && GoPrivate(m, "was cut short by another process")) return;
  }
  if ((gPreviousBusAction.sa_flags & SA_SIGINFO) && gPreviousBusAction.sa_sigaction) {
    gPreviousBusAction.sa_sigaction(signal, info, context);
  } else if (gPreviousBusAction.sa_handler != SIG_DFL && gPreviousBusAction.sa_handler != SIG_IGN) {
    gPreviousBusAction.sa_handler(signal);
  } else {
    ::signal(SIGBUS, SIG_DFL);  // the access faults again and ends the process as it would have
  }
}

void CatchBusErrors() {
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &gPreviousBusAction);
}

void InitPlatform(void* data) {
  auto* segment = new (data) PlatformSegment();
  segment->nextWindowHandle.store(kFirstWindowHandle, std::memory_order_relaxed);
  InitRobustMutex(&segment->mutex);
  segment->switchList.nextHandle = 1;
}

// Remembers a library's segment in the platform segment, so that removing the session finds it even
// when this process is not the one that removes it.
void RegisterSegment(const char* base, uint32_t layout) {
  PlatformSegment* platform = Platform();
  if (!platform) return;
  Lock lock(&platform->mutex);
  if (!lock) return;
  RegisteredSegment* empty = nullptr;
  for (RegisteredSegment& slot : platform->segments) {
    if (strncmp(slot.base, base, sizeof slot.base) == 0 && slot.layout == layout) return;
    if (!empty && slot.base[0] == '\0') empty = &slot;
  }
  if (!empty) return;
  snprintf(empty->base, sizeof empty->base, "%s", base);
  empty->layout = layout;
}

// At the end of a process: segments that no other live process uses are removed, so that nothing stays
// behind once a session's last program has ended. This process's own mark goes first, so
// that of processes ending at the same moment the last one to look finds no other, however their
// looks interleave; the flock keeps the look apart from a process that is opening the segment.
void RemoveUnusedSegments() {
  std::lock_guard guard(gMappings.mutex);
  for (size_t i = 0; i < gMappings.count; ++i) {
    const Mapping& m = gMappings.table[i];
    if (m.fd < 0 || m.pid != getpid()) continue;
    UnmarkInUse(m.fd);
    FileLock lock(m.fd);
    if (lock && NobodyElseUses(m.fd) && NamesThisSegment(m.name, m.fd)) unlink(m.name);
  }
}

}  // namespace

std::string SessionName() {
  const char* driver = getenv("PM_DRIVER");
  const char* display = getenv("DISPLAY");
  bool headless = (driver && strcmp(driver, "headless") == 0) || !display || !*display;
  if (!headless) return std::string("x").append(NormalisedDisplay(display));
  const char* session = getenv("PM_SESSION");
  if (!session || !*session) return "headless";
  return std::string("headless-") + session;
}

void* OpenSegment(const char* baseName, size_t size, uint32_t layout, void (*init)(void*), bool* created) {
  if (created) *created = false;
  if (!ValidBaseName(baseName) || size == 0) return nullptr;
  const std::string name = SegmentName(baseName, layout, SessionName());
  void* data = nullptr;
  bool isNew = false;
  {
    std::lock_guard guard(gMappings.mutex);
    if (Mapping* mapping = FindMapping(name)) {
      return mapping->size == size && mapping->layout == layout ? mapping->data : nullptr;
    }
    int error = 0;
    int fd = -1;
    MapResult result = MapNamed(name, size, layout, init, &data, &isNew, &error, &fd);
    // Set aside or removed by this opener or by another at the same moment: the name now leads to a
    // fresh one.
    for (int tries = 0; result == MapResult::kSetAside && tries < 3; ++tries) {
      result = MapNamed(name, size, layout, init, &data, &isNew, &error, &fd);
    }
    if (result != MapResult::kMapped) {
      data = MapPrivate(name, size, layout, init, result == MapResult::kSetAside ? EEXIST : error);
      isNew = true;
    }
    if (!data) return nullptr;
    if (!RememberMapping(name, baseName, data, size, layout, init, fd)) {
      munmap(static_cast<char*>(data) - kHeaderSize, kHeaderSize + size);
      if (fd >= 0) close(fd);
      return nullptr;
    }
    static std::once_flag atExit;
    std::call_once(atExit, [] {
      std::atexit(RemoveUnusedSegments);
      CatchBusErrors();
    });
  }
  if (strcmp(baseName, kPlatformBase) != 0) RegisterSegment(baseName, layout);
  if (created) *created = isNew;
  return data;
}

std::string SegmentFile(const char* baseName, uint32_t layout) {
  return SegmentName(baseName, layout, SessionName());
}

void InitRobustMutex(pthread_mutex_t* mutex) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

namespace {

int LockWithin(pthread_mutex_t* mutex, int ms) {
  timespec deadline = RealtimeDeadline(ms);
  int rc;
  do rc = pthread_mutex_timedlock(mutex, &deadline);
  while (rc == EINTR);
  if (rc == EOWNERDEAD) pthread_mutex_consistent(mutex);
  return rc;
}

}  // namespace

int LockRobustMutex(pthread_mutex_t* mutex) {
  int rc = LockWithin(mutex, kLockWaitMs);
  if (rc != ETIMEDOUT && rc != EDEADLK) return rc;
  // Held far longer than any holder keeps it: the lock is fresh once its segment is.
  if (!GiveUpOnLock(mutex)) return rc;
  return LockWithin(mutex, kLockWaitMs);
}

Lock::Lock(pthread_mutex_t* mutex) : mutex_(mutex) {
  int rc = LockRobustMutex(mutex_);
  recovered_ = rc == EOWNERDEAD;
  owned_ = rc == 0 || recovered_;
}

Lock::~Lock() {
  if (owned_) pthread_mutex_unlock(mutex_);
}

PlatformSegment* Platform() {
  return static_cast<PlatformSegment*>(
      OpenSegment(kPlatformBase, sizeof(PlatformSegment), kPlatformLayout, InitPlatform, nullptr));
}

namespace {

HWND TakeHandles(PlatformSegment* platform, uint32_t count) {
  uint32_t first = platform->nextWindowHandle.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    // Once the last handle is gone the counter wraps to 0 and stays there: nothing is handed out twice.
    if (first < kFirstWindowHandle || count > UINT32_MAX - first + 1) return NULLHANDLE;
    next = first + count;
  } while (!platform->nextWindowHandle.compare_exchange_weak(first, next, std::memory_order_relaxed));
  return first;
}

}  // namespace

HWND AllocateHandleBlock(uint32_t count) {
  PlatformSegment* platform = Platform();
  if (count == 0 || !platform) return NULLHANDLE;
  HWND first = TakeHandles(platform, count);
  // The session's handles are used up: this process goes on alone, with handles of its own.
  const bool fitsAFreshCounter = count <= UINT32_MAX - kFirstWindowHandle + 1;
  if (first == NULLHANDLE && fitsAFreshCounter && GoPrivateHolding(platform, "has no window handles left")) {
    first = TakeHandles(platform, count);
  }
  return first;
}

}  // namespace pm::shared

void PmTestRemoveSession() {
  using namespace pm::shared;
  const std::string session = SessionName();
  std::vector<std::pair<std::string, uint32_t>> segments;
  if (PlatformSegment* platform = Platform()) {
    Lock lock(&platform->mutex);
    for (const RegisteredSegment& slot : platform->segments) {
      if (slot.base[0] != '\0')
        segments.emplace_back(std::string(slot.base, strnlen(slot.base, sizeof slot.base)), slot.layout);
    }
  }
  segments.emplace_back(kPlatformBase, kPlatformLayout);
  std::lock_guard guard(gMappings.mutex);
  for (size_t i = 0; i < gMappings.count; ++i)
    segments.emplace_back(gMappings.table[i].base, gMappings.table[i].layout);
  for (const auto& [base, layout] : segments) {
    const std::string name = SegmentName(base, layout, session);
    unlink(name.c_str());
    // The mapping itself stays, since other threads may still hold pointers into it; the next open
    // makes a fresh segment.
    if (Mapping* mapping = FindMapping(name)) {
      if (mapping->fd >= 0) close(mapping->fd);
      *mapping = gMappings.table[--gMappings.count];
    }
  }
}

PVOID PmOpenSessionSegment(PCSZ pszName, ULONG cbData, ULONG ulLayout, PFNSEGINIT pfnInit, PBOOL pfCreated) {
  bool created = false;
  void* data = pm::shared::OpenSegment(pszName, cbData, ulLayout, pfnInit, &created);
  if (pfCreated) *pfCreated = created;
  return data;
}

VOID PmInitSegmentLock(PSEGLOCK pLock) {
  pm::shared::InitRobustMutex(&pLock->mutex);
}

APIRET PmRequestSegmentLock(PSEGLOCK pLock) {
  switch (pm::shared::LockRobustMutex(&pLock->mutex)) {
    case 0: return NO_ERROR;
    case EOWNERDEAD: return ERROR_SEM_OWNER_DIED;
    default: return ERROR_INVALID_HANDLE;
  }
}

VOID PmReleaseSegmentLock(PSEGLOCK pLock) {
  pthread_mutex_unlock(&pLock->mutex);
}
