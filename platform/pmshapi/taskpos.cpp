// Where a new task window goes: staggered down and right from the top-left corner of the screen,
// one step further for every running task, so that new windows never cover each other exactly.
#include <pm/pmshapi.h>
#include <pm/pmwin.h>

#include "pmshapi/shl.h"

#include <pthread.h>
#include <unistd.h>

#include <vector>

namespace {
constexpr LONG kMargin = 32;
constexpr LONG kStep = 24;
constexpr LONG kSteps = 8;

// The place of the caller's newest task in the list, which copies started together each hold apart
// from the others however their steps interleave; the end of the list when it has none yet.
LONG StepOfThisProcess() {
  std::vector<SWENTRY> entries = pm::shl::SwitchEntries();
  const auto self = static_cast<PID>(getpid());
  for (size_t i = entries.size(); i-- > 0;) {
    if (entries[i].swctl.idProcess == self) return static_cast<LONG>(i);
  }
  return static_cast<LONG>(entries.size());
}

}  // namespace

BOOL WinQueryTaskSizePos(HAB, ULONG, PSWP pswp) {
  pthread_testcancel();
  if (!pswp) return FALSE;
  LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  LONG step = StepOfThisProcess() % kSteps;
  *pswp = SWP{};
  pswp->cx = screenCx * 3 / 8;
  pswp->cy = screenCy * 3 / 8;
  pswp->x = kMargin + step * kStep;
  pswp->y = screenCy - kMargin - step * kStep - pswp->cy;
  pswp->fl = SWP_MOVE | SWP_SIZE;
  return TRUE;
}
