// The session's hooks: recorded by module file and procedure name in a session segment, so that every
// process of the desktop session loads the module and calls the procedure on its own input.
#include <dlfcn.h>
#include <pm/pmshared.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "pmwin/hooks.h"

namespace pm::win {
namespace {

constexpr char kSegmentName[] = "pm_hooks";
constexpr ULONG kLayout = 1;
constexpr ULONG kMaxHooks = 16;

struct HookRecord {
  LONG type;
  char module[512];     // the shared object's file
  char procedure[128];  // its exported name there
};

struct HookSegment {
  SEGLOCK lock;                     // guards the records; the generation is read without it
  std::atomic<uint32_t> generation; // raised after every change, so that readers reload
  ULONG count;
  HookRecord records[kMaxHooks];    // the newest last
};

void InitSegment(void* memory) {
  auto* segment = new (memory) HookSegment{};
  PmInitSegmentLock(&segment->lock);
}

HookSegment* Segment() {
  return static_cast<HookSegment*>(
      PmOpenSessionSegment(kSegmentName, sizeof(HookSegment), kLayout, InitSegment, nullptr));
}

class Locked {
 public:
  explicit Locked(HookSegment* segment) : segment_(segment) {
    APIRET rc = segment ? PmRequestSegmentLock(&segment->lock) : ERROR_INVALID_HANDLE;
    owned_ = rc == NO_ERROR || rc == ERROR_SEM_OWNER_DIED;
    // A holder that died half-way, or damage, may have left the count out of range.
    if (owned_ && segment_->count > kMaxHooks) segment_->count = kMaxHooks;
  }
  ~Locked() {
    if (owned_) PmReleaseSegmentLock(&segment_->lock);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  explicit operator bool() const { return owned_; }

 private:
  HookSegment* segment_;
  bool owned_ = false;
};

// Names a hook as another process finds it: the file of its module and its exported name, which
// must lead back to the procedure itself.
bool Describe(LONG type, PFN proc, HMODULE hmod, HookRecord* record) {
  *record = HookRecord{};
  record->type = type;
  Dl_info info{};
  if (DosQueryModuleName(hmod, sizeof record->module, record->module) != NO_ERROR) return false;
  if (!dladdr(reinterpret_cast<void*>(proc), &info) || !info.dli_sname) return false;
  if (strlen(info.dli_sname) >= sizeof record->procedure) return false;
  strcpy(record->procedure, info.dli_sname);
  void* module = dlopen(record->module, RTLD_NOW | RTLD_NOLOAD);
  return module && dlsym(module, record->procedure) == reinterpret_cast<void*>(proc);
}

bool SameRecord(const HookRecord& a, const HookRecord& b) {
  return a.type == b.type && strcmp(a.module, b.module) == 0 && strcmp(a.procedure, b.procedure) == 0;
}

LONG IndexOf(const HookSegment& segment, const HookRecord& record) {
  for (ULONG i = 0; i < segment.count; ++i) {
    if (SameRecord(segment.records[i], record)) return static_cast<LONG>(i);
  }
  return -1;
}

// Loads the module into this process when it is not there yet; modules stay loaded.
PFNINPUTHOOK Resolve(const HookRecord& record) {
  if (record.type != HK_INPUT) return nullptr;
  void* module = dlopen(record.module, RTLD_NOW | RTLD_NOLOAD);
  if (!module) module = dlopen(record.module, RTLD_NOW);
  return module ? reinterpret_cast<PFNINPUTHOOK>(dlsym(module, record.procedure)) : nullptr;
}

// This process's chain of the session's hooks, resolved again whenever the segment changed.
struct Resolved {
  std::mutex mutex;
  HookSegment* segment = nullptr;
  uint32_t generation = 0;
  std::vector<PFNINPUTHOOK> chain;  // newest first
};

Resolved& TheResolved() {
  static auto* resolved = new Resolved;  // input may arrive until the process ends
  return *resolved;
}

std::vector<HookRecord> CopyRecords(HookSegment* segment, uint32_t* generation) {
  std::vector<HookRecord> records;
  Locked lock(segment);
  if (!lock) return records;
  *generation = segment->generation.load(std::memory_order_acquire);
  records.assign(segment->records, segment->records + segment->count);
  return records;
}

std::vector<PFNINPUTHOOK> Chain() {
  HookSegment* segment = Segment();
  if (!segment) return {};
  Resolved& resolved = TheResolved();
  std::lock_guard guard(resolved.mutex);
  uint32_t generation = segment->generation.load(std::memory_order_acquire);
  if (resolved.segment != segment || resolved.generation != generation) {
    std::vector<HookRecord> records = CopyRecords(segment, &generation);
    resolved.chain.clear();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
      if (PFNINPUTHOOK proc = Resolve(*it)) resolved.chain.push_back(proc);
    }
    resolved.segment = segment;
    resolved.generation = generation;
  }
  return resolved.chain;
}

}  // namespace

bool SetSystemHook(LONG type, PFN proc, HMODULE hmod) {
  HookRecord record;
  if (!Describe(type, proc, hmod, &record)) return false;
  HookSegment* segment = Segment();
  Locked lock(segment);
  if (!lock) return false;
  if (IndexOf(*segment, record) >= 0) return true;
  if (segment->count == kMaxHooks) return false;
  segment->records[segment->count] = record;
  ++segment->count;
  segment->generation.fetch_add(1, std::memory_order_release);
  return true;
}

bool ReleaseSystemHook(LONG type, PFN proc, HMODULE hmod) {
  HookRecord record;
  if (!Describe(type, proc, hmod, &record)) return false;
  HookSegment* segment = Segment();
  Locked lock(segment);
  LONG index = lock ? IndexOf(*segment, record) : -1;
  if (index < 0) return false;
  HookRecord* records = segment->records;
  memmove(&records[index], &records[index + 1], (segment->count - index - 1) * sizeof(HookRecord));
  --segment->count;
  segment->generation.fetch_add(1, std::memory_order_release);
  return true;
}

bool SystemHooksConsume(HAB hab, QMSG* msg) {
  for (PFNINPUTHOOK hook : Chain()) {
    if (hook(hab, msg, PM_REMOVE)) return true;
  }
  return false;
}

}  // namespace pm::win
