// The library's shared data: one POSIX segment per user and desktop session, started with its
// initial values by the first process that loads the library, and again once every process that had
// it loaded is gone.
#include "shared.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

namespace brintel {
namespace {

// The data of the sessions this process is counted in: normally one, but a test program changes its
// session in main, after the library was loaded. Each session's segment stays at its one address.
// Plain arrays, since the detaching destructor runs after the library's C++ objects are gone.
constexpr size_t kMaxSessions = 4;
struct Attachments {
  std::mutex mutex;
  SharedData* table[kMaxSessions];
  size_t count;
  SharedData privateData;  // used when no segment can be had
  bool privateReady;
};
constinit Attachments gAttachments{};

void SetInitialValues(SharedData* data) {
  data->fHookEnabled = 1;
  data->silencer = ProcessId{};
  data->cHookKeys = 0;
  memset(data->hookKeys, 0, sizeof data->hookKeys);
}

void InitSegment(void* memory) {
  auto* data = new (memory) SharedData{};
  PmInitSegmentLock(&data->lock);
  SetInitialValues(data);
}

bool Alive(PID pid) {
  if (pid == 0) return false;  // kill() would take 0 for the whole process group
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// A holder that died half-way, or damage to the segment, may have left counts out of range.
void Repair(SharedData* data) {
  data->cHookKeys = std::min(data->cHookKeys, kMaxHookKeys);
  data->cProcesses = std::min(data->cProcesses, kMaxProcesses);
}

bool IsCounted(const SharedData* data, PID pid) {
  for (ULONG i = 0; i < data->cProcesses; ++i) {
    if (data->processes[i] == pid) return true;
  }
  return false;
}

void CountIn(SharedData* data) {
  SharedLock lock(data);
  if (!lock) return;
  const PID self = static_cast<PID>(getpid());
  if (IsCounted(data, self)) return;
  ULONG kept = 0;
  for (ULONG i = 0; i < data->cProcesses; ++i) {
    if (Alive(data->processes[i])) data->processes[kept++] = data->processes[i];
  }
  if (kept == 0) SetInitialValues(data);
  if (kept < kMaxProcesses) data->processes[kept++] = self;
  data->cProcesses = kept;
}

void CountOut(SharedData* data) {
  SharedLock lock(data);
  if (!lock) return;
  const PID self = static_cast<PID>(getpid());
  ULONG kept = 0;
  for (ULONG i = 0; i < data->cProcesses; ++i) {
    if (data->processes[i] != self) data->processes[kept++] = data->processes[i];
  }
  data->cProcesses = kept;
}

SharedData* PrivateData() {
  if (!gAttachments.privateReady) {
    InitSegment(&gAttachments.privateData);
    gAttachments.privateReady = true;
  }
  return &gAttachments.privateData;
}

}  // namespace

SharedLock::SharedLock(SharedData* data) : data_(data) {
  APIRET rc = data_ ? PmRequestSegmentLock(&data_->lock) : ERROR_INVALID_HANDLE;
  owned_ = rc == NO_ERROR || rc == ERROR_SEM_OWNER_DIED;
  // Counts read from shared memory are kept in range whoever wrote them.
  if (owned_) Repair(data_);
}

SharedLock::~SharedLock() {
  if (owned_) PmReleaseSegmentLock(&data_->lock);
}

SharedData* Shared() {
  void* memory =
      PmOpenSessionSegment(kSharedSegmentName, sizeof(SharedData), kSharedLayout, InitSegment, nullptr);
  std::lock_guard guard(gAttachments.mutex);
  SharedData* data = memory ? static_cast<SharedData*>(memory) : PrivateData();
  for (size_t i = 0; i < gAttachments.count; ++i) {
    if (gAttachments.table[i] == data) return data;
  }
  CountIn(data);
  if (gAttachments.count < kMaxSessions) gAttachments.table[gAttachments.count++] = data;
  return data;
}

bool AttachProcess() {
  return Shared() != nullptr;
}

void DetachProcess() {
  std::lock_guard guard(gAttachments.mutex);
  for (size_t i = 0; i < gAttachments.count; ++i) CountOut(gAttachments.table[i]);
  gAttachments.count = 0;
}

}  // namespace brintel
