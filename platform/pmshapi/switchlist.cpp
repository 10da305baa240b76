// The switch list: the session's task entries, kept in the platform's shared segment.
#include <pm/doscalls.h>
#include <pm/pmshapi.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "common/shared.h"
#include "common/utf8.h"
#include "pmshapi/shl.h"
#include "pmwin/win.h"

namespace pm::shl {
namespace {

using shared::SwitchList;

constexpr ULONG kNoError = 0;
constexpr ULONG kInvalidHandle = 1;
constexpr size_t kTitleBytes = sizeof(SWCNTRL::szSwtitle) - 1;

void SetTitle(SWCNTRL& control, const char* text, size_t length) {
  size_t cut = utf8::Prefix(std::string_view(text, length), kTitleBytes);
  memmove(control.szSwtitle, text, cut);
  memset(control.szSwtitle + cut, 0, sizeof control.szSwtitle - cut);
}

// The caller's record may come without a terminating NUL within its title field.
void Store(SwitchList& list, uint32_t index, const SWCNTRL& source) {
  SWCNTRL& target = list.entries[index].swctl;
  target = source;
  SetTitle(target, source.szSwtitle, strnlen(source.szSwtitle, sizeof source.szSwtitle));
  if (target.idProcess == 0) target.idProcess = static_cast<PID>(getpid());
  ULONGLONG start = 0;
  DosQueryProcessStart(target.idProcess, &start);
  list.ownerStarts[index] = start;
}

// Ended, also when it is a zombie that its parent has not reaped yet, or when a later process got its
// id. An owner whose start could not be read when it was entered is known by its id alone.
bool ProcessGone(PID pid, uint64_t start) {
  ULONGLONG now = 0;
  if (DosQueryProcessStart(pid, &now) != NO_ERROR) return true;
  return start != 0 && now != start;
}

void RemoveAt(SwitchList& list, uint32_t index) {
  const uint32_t behind = list.count - index - 1;
  memmove(&list.entries[index], &list.entries[index + 1], behind * sizeof(SWENTRY));
  memmove(&list.ownerStarts[index], &list.ownerStarts[index + 1], behind * sizeof(uint64_t));
  --list.count;
  memset(&list.entries[list.count], 0, sizeof(SWENTRY));
  list.ownerStarts[list.count] = 0;
}

// Removes the entries for which doomed(entry, the start of its process) holds.
template <typename Predicate>
void RemoveIf(SwitchList& list, Predicate doomed) {
  for (uint32_t i = 0; i < list.count;) {
    if (doomed(list.entries[i], list.ownerStarts[i])) {
      RemoveAt(list, i);
    } else {
      ++i;
    }
  }
}

// A holder that died inside RemoveAt can have left the count off by one or an entry doubled: keep
// the count in range and each handle once.
void Repair(SwitchList& list) {
  if (list.count > shared::kSwitchCapacity) list.count = shared::kSwitchCapacity;
  if (list.nextHandle == 0) list.nextHandle = 1;
  for (uint32_t i = 0; i < list.count;) {
    bool duplicate = list.entries[i].hswitch == NULLHANDLE;
    for (uint32_t j = 0; j < i && !duplicate; ++j) {
      duplicate = list.entries[j].hswitch == list.entries[i].hswitch;
    }
    if (duplicate) {
      RemoveAt(list, i);
    } else {
      ++i;
    }
  }
}

void Prune(SwitchList& list) {
  RemoveIf(list, [](const SWENTRY& entry, uint64_t start) { return ProcessGone(entry.swctl.idProcess, start); });
}

SWENTRY* Find(SwitchList& list, HSWITCH hsw) {
  for (uint32_t i = 0; i < list.count; ++i) {
    if (list.entries[i].hswitch == hsw) return &list.entries[i];
  }
  return nullptr;
}

// Holds the platform segment's lock for the life of an operation on the switch list, pruning the
// entries of ended processes on the way in.
class LockedList {
 public:
  explicit LockedList(bool prune) : platform_(shared::Platform()) {
    if (!platform_) return;
    lock_.emplace(&platform_->mutex);
    if (!*lock_) return;
    // Counts read from shared memory are kept in range whoever wrote them: a holder that died, or
    // anything else that damaged the segment.
    if (lock_->Recovered() || platform_->switchList.count > shared::kSwitchCapacity) {
      Repair(platform_->switchList);
    }
    if (prune) Prune(platform_->switchList);
  }
  explicit operator bool() const { return lock_ && *lock_; }
  SwitchList& operator*() const { return platform_->switchList; }
  SwitchList* operator->() const { return &platform_->switchList; }

 private:
  shared::PlatformSegment* platform_;
  std::optional<shared::Lock> lock_;
};

HSWITCH NewHandle(SwitchList& list) {
  for (;;) {
    HSWITCH candidate = list.nextHandle++;
    if (list.nextHandle == 0) list.nextHandle = 1;
    if (candidate != NULLHANDLE && !Find(list, candidate)) return candidate;
  }
}

}  // namespace

void WindowDestroyed(HWND hwnd) {
  LockedList list(false);
  if (!list || hwnd == NULLHANDLE) return;
  RemoveIf(*list, [hwnd](const SWENTRY& entry, uint64_t) { return entry.swctl.hwnd == hwnd; });
}

void WindowTextChanged(HWND hwnd, const char* text) {
  LockedList list(false);
  if (!list || hwnd == NULLHANDLE) return;
  if (!text) text = "";
  for (uint32_t i = 0; i < list->count; ++i) {
    if (list->entries[i].swctl.hwnd == hwnd) SetTitle(list->entries[i].swctl, text, strlen(text));
  }
}

}  // namespace pm::shl

using namespace pm::shl;

HSWITCH WinAddSwitchEntry(PSWCNTRL pswctl) {
  return PmAddChosenSwitchEntry(pswctl, nullptr, nullptr);
}

HSWITCH PmAddChosenSwitchEntry(PSWCNTRL pswctl, PFNSWCHOOSE pfnChoose, PVOID pvContext) {
  LockedList list(true);
  if (!list || !pswctl || list->count == pm::shared::kSwitchCapacity) return NULLHANDLE;
  if (pfnChoose) pfnChoose(list->entries, list->count, pswctl, pvContext);
  SWENTRY& entry = list->entries[list->count];
  Store(*list, list->count, *pswctl);
  entry.hswitch = NewHandle(*list);
  ++list->count;  // last, so that a crash before this line leaves the list as it was
  return entry.hswitch;
}

ULONG WinRemoveSwitchEntry(HSWITCH hsw) {
  LockedList list(true);
  if (!list) return kInvalidHandle;
  SWENTRY* entry = Find(*list, hsw);
  if (!entry) return kInvalidHandle;
  RemoveAt(*list, static_cast<uint32_t>(entry - list->entries));
  return kNoError;
}

ULONG WinChangeSwitchEntry(HSWITCH hsw, PSWCNTRL pswctl) {
  LockedList list(true);
  SWENTRY* entry = list && pswctl ? Find(*list, hsw) : nullptr;
  if (!entry) return kInvalidHandle;
  Store(*list, static_cast<uint32_t>(entry - list->entries), *pswctl);
  return kNoError;
}

ULONG WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl) {
  LockedList list(true);
  SWENTRY* entry = list && pswctl ? Find(*list, hsw) : nullptr;
  if (!entry) return kInvalidHandle;
  *pswctl = entry->swctl;
  return kNoError;
}

HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid) {
  LockedList list(true);
  if (!list) return NULLHANDLE;
  for (uint32_t i = 0; i < list->count; ++i) {
    const SWCNTRL& control = list->entries[i].swctl;
    if (hwnd != NULLHANDLE ? control.hwnd == hwnd : control.idProcess == pid) return list->entries[i].hswitch;
  }
  return NULLHANDLE;
}

ULONG WinQuerySwitchList(HAB, PSWBLOCK pswblk, ULONG cbBuf) {
  LockedList list(true);
  if (!list) return 0;
  if (!pswblk || cbBuf == 0) return list->count;
  if (cbBuf < offsetof(SWBLOCK, aswentry)) return 0;
  ULONG fit = (cbBuf - offsetof(SWBLOCK, aswentry)) / sizeof(SWENTRY);
  ULONG written = list->count < fit ? list->count : fit;
  pswblk->cswentry = written;
  memcpy(reinterpret_cast<char*>(pswblk) + offsetof(SWBLOCK, aswentry), list->entries,
         written * sizeof(SWENTRY));
  return written;
}

namespace pm::shl {

std::vector<SWENTRY> SwitchEntries() {
  ULONG count = WinQuerySwitchList(NULLHANDLE, nullptr, 0);
  std::vector<char> block(offsetof(SWBLOCK, aswentry) + (count + 1) * sizeof(SWENTRY));
  auto* swblk = reinterpret_cast<PSWBLOCK>(block.data());
  ULONG written = WinQuerySwitchList(NULLHANDLE, swblk, static_cast<ULONG>(block.size()));
  std::vector<SWENTRY> entries(written);
  if (written > 0) memcpy(entries.data(), block.data() + offsetof(SWBLOCK, aswentry), written * sizeof(SWENTRY));
  return entries;
}

}  // namespace pm::shl

ULONG WinSwitchToProgram(HSWITCH hsw) {
  SWCNTRL entry;
  if (WinQuerySwitchEntry(hsw, &entry) != kNoError) return kInvalidHandle;
  return pm::win::SwitchToWindow(entry.hwnd) ? kNoError : kInvalidHandle;
}
