// Per-session shared memory segments, robust locks and the window-handle counter.
#include "common/shared.h"

#include "common/segment_file.h"
#include "common/user_dirs.h"

#include <errno.h>
#include <fcntl.h>
#include <pm/pmtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace pm::shared {
namespace {

constexpr const char* kPlatformBase = "pm";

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

enum class MapResult { kMapped, kSetAside, kUnavailable };  // kSetAside: try the name again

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
