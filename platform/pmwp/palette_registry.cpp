// The one palette of each kind in the desktop session: which process shows it, and its frame, kept in
// a session segment so that every program of the session finds it.
#include <pm/pmshared.h>

#include "pmwp/palette.h"

#include <pm/doscalls.h>
#include <unistd.h>

namespace pm::wp {
namespace {

constexpr ULONG kLayout = 2;

struct Registry {
  SEGLOCK lock;
  OpenPalette open[kPaletteKinds];
};

void InitRegistry(PVOID data) {
  PmInitSegmentLock(&static_cast<Registry*>(data)->lock);
}

Registry* TheRegistry() {
  static Registry* registry =
      static_cast<Registry*>(PmOpenSessionSegment("wp_palettes", sizeof(Registry), kLayout, InitRegistry, nullptr));
  return registry;
}

bool ProcessLives(int pid, ULONGLONG start) {
  ULONGLONG now = 0;
  return pid > 0 && DosQueryProcessStart(static_cast<PID>(pid), &now) == NO_ERROR && now == start;
}

ULONGLONG OwnStart() {
  ULONGLONG start = 0;
  DosQueryProcessStart(static_cast<PID>(getpid()), &start);
  return start;
}

// An entry of this process names a window that still exists; one of another process, a process that
// still runs.
bool StillOpen(const OpenPalette& entry) {
  if (entry.pid == 0) return false;
  if (entry.pid == getpid() && entry.start == OwnStart()) return WinIsWindow(NULLHANDLE, entry.frame);
  return ProcessLives(entry.pid, entry.start);
}

class Held {
 public:
  explicit Held(Registry* r) : registry_(r) {
    APIRET rc = r ? PmRequestSegmentLock(&r->lock) : ERROR_INVALID_PARAMETER;
    held_ = rc == NO_ERROR || rc == ERROR_SEM_OWNER_DIED;
  }
  ~Held() {
    if (held_) PmReleaseSegmentLock(&registry_->lock);
  }
  explicit operator bool() const { return held_; }

 private:
  Registry* registry_;
  bool held_ = false;
};

}  // namespace

OpenPalette FindOpenPalette(PaletteKind kind) {
  Registry* r = TheRegistry();
  Held held(r);
  if (!held) return {};
  OpenPalette& entry = r->open[static_cast<int>(kind)];
  if (!StillOpen(entry)) entry = {};
  return entry;
}

bool ClaimPalette(PaletteKind kind, HWND frame) {
  Registry* r = TheRegistry();
  Held held(r);
  if (!held) return false;
  OpenPalette& entry = r->open[static_cast<int>(kind)];
  if (StillOpen(entry) && entry.frame != frame) return false;
  entry = {getpid(), frame, OwnStart()};
  return true;
}

void ReleasePalette(PaletteKind kind, HWND frame) {
  Registry* r = TheRegistry();
  Held held(r);
  if (!held) return;
  OpenPalette& entry = r->open[static_cast<int>(kind)];
  if (entry.pid == getpid() && entry.frame == frame) entry = {};
}

}  // namespace pm::wp
