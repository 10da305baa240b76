// Timers on the platform clock. WM_TIMER is made when the queue is read, so a timer that fell
// behind yields one message, not a burst.
#include "pmwin/win.h"

#include <algorithm>

namespace pm::win {

// Keeps window timers in one shared list and turns a due one into a WM_TIMER when its thread asks
// for input. Starting a timer records its deadline and wakes the queue, NextTimerDeadlineLocked
// gives the earliest deadline of a thread, and NextTimerLocked delivers one message and rearms the
// timer. The functions ending in Locked expect the caller to hold S().mutex; the Win calls that
// touch the list take it themselves.
bool NextTimerLocked(TID tid, QMSG* out, clock::Millis now) {
  for (Timer& t : S().timers) {
    if (t.due > now) continue;
    Window* w = t.hwnd ? Find(t.hwnd) : nullptr;
    if (!w || !w->queue || w->tid != tid) continue;
    // Counts from now rather than from the missed deadline: with interval 100, a timer due at 1000
    // but read at 1350 is next due at 1450. The minimum of 1 keeps a zero interval from being due
    // again at once.
    t.due = now + std::max<ULONG>(t.interval, 1);
    *out = QMSG{t.hwnd, WM_TIMER, MPFROMLONG(t.id), MPVOID, static_cast<ULONG>(now), {0, 0}, 0};
    return true;
  }
  return false;
}

std::optional<clock::Millis> NextTimerDeadlineLocked(TID tid) {
  std::optional<clock::Millis> next;
  for (const Timer& t : S().timers) {
    Window* w = t.hwnd ? Find(t.hwnd) : nullptr;
    if (!w || w->tid != tid) continue;
    // The result may lie in the past when a timer is overdue.
    if (!next || t.due < *next) next = t.due;
  }
  return next;
}

void RemoveTimersLocked(HWND hwnd) {
  auto& timers = S().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

}  // namespace pm::win

using namespace pm::win;

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w || !w->queue) return 0;
  pm::clock::Millis due = pm::clock::Now() + std::max<ULONG>(dtTimeout, 1);
  for (Timer& t : S().timers) {
    // Restarting reuses the entry, so a window and id pair occurs once in the list.
    if (t.hwnd == hwnd && t.id == idTimer) {
      t.interval = dtTimeout;
      t.due = due;
      WakeQueue(w->queue);
      return idTimer;
    }
  }
  S().timers.push_back(Timer{hwnd, idTimer, dtTimeout, due});
  WakeQueue(w->queue);
  return idTimer;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
  pthread_testcancel();
  Guard lock(S().mutex);
  auto& timers = S().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == idTimer; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  // A WM_TIMER already waiting for it is withdrawn too.
  for (Queue* q : S().queues) {
    auto& posted = q->posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(),
                                [&](const QMSG& m) {
                                  return m.msg == WM_TIMER && m.hwnd == hwnd && LONGFROMMP(m.mp1) == idTimer;
                                }),
                 posted.end());
  }
  return TRUE;
}

ULONG WinGetCurrentTime(HAB) {
  return static_cast<ULONG>(pm::clock::Now());
}
