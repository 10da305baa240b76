// Where a new task window goes: staggered down and right from the top-left corner of the screen,
// one step further for every running task, so that new windows never cover each other exactly.
#include <pm/pmshapi.h>
#include <pm/pmwin.h>

#include <pthread.h>

namespace {
constexpr LONG kMargin = 32;
constexpr LONG kStep = 24;
constexpr LONG kSteps = 8;
}  // namespace

BOOL WinQueryTaskSizePos(HAB hab, ULONG, PSWP pswp) {
  pthread_testcancel();
  if (!pswp) return FALSE;
  LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  ULONG entries = WinQuerySwitchList(hab, nullptr, 0);
  LONG step = static_cast<LONG>(entries > 0 ? entries - 1 : 0) % kSteps;
  *pswp = SWP{};
  pswp->cx = screenCx * 3 / 8;
  pswp->cy = screenCy * 3 / 8;
  pswp->x = kMargin + step * kStep;
  pswp->y = screenCy - kMargin - step * kStep - pswp->cy;
  pswp->fl = SWP_MOVE | SWP_SIZE;
  return TRUE;
}
