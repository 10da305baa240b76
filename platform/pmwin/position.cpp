// Position, size, z-order and visibility of windows; coordinate mapping and hit testing.
#include "pmwin/remote.h"
#include "pmwin/win.h"

#include "access/access.h"

#include <algorithm>
#include <optional>

namespace pm::win {
namespace {

// The rectangle is in the parent's coordinates with the origin at the lower left, and right and
// top lie just outside the window: one at 10,20 sized 100 by 50 gives 10,20,110,70.
RECTL RectOf(const Window* w) {
  return RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy};
}

// The parent's child list runs from topmost to bottommost, and the caller holds the lock. With
// children A, B, C, putting C behind A first removes C and then inserts it at index 1, giving A,
// C, B. A sibling that is not in the list sends the window to the bottom.
void RestackLocked(Window* w, HWND behind) {
  Window* parent = Find(w->parent);
  // A window placed behind itself keeps its place; once erased below it could no longer be found
  // and would drop to the bottom.
  if (!parent || behind == w->hwnd) return;
  auto& kids = parent->children;
  kids.erase(std::remove(kids.begin(), kids.end(), w->hwnd), kids.end());
  if (behind == HWND_BOTTOM) {
    kids.push_back(w->hwnd);
  } else if (behind == HWND_TOP || behind == NULLHANDLE) {
    kids.insert(kids.begin(), w->hwnd);
  } else {
    auto it = std::find(kids.begin(), kids.end(), behind);
    kids.insert(it == kids.end() ? kids.end() : it + 1, w->hwnd);
  }
}

// The changes of one WinSetWindowPos, applied under the lock; the notifications follow outside it.
struct Applied {
  // These record transitions that really happened, not flags that were asked for: showing a window
  // that is already visible leaves shown false, so no WM_SHOW follows.
  bool sized = false, moved = false, shown = false, hidden = false;
  LONG oldCx = 0, oldCy = 0, newCx = 0, newCy = 0;
};

bool NormalLocked(const Window* w) {
  return !(w->style & (WS_MINIMIZED | WS_MAXIMIZED));
}

// Restoring without a size of the caller's (or WM_ADJUSTWINDOWPOS's) goes back to the place the
// window had before it left the normal state.
bool RestoresPlaceLocked(const Window* w, const SWP& swp) {
  // In w->restore, xRight and yTop hold a width and a height, not edges, so the test asks for a
  // saved size that is positive both ways.
  return (swp.fl & SWP_RESTORE) && !NormalLocked(w) && !(swp.fl & (SWP_MOVE | SWP_SIZE)) &&
         w->restore.xRight > 0 && w->restore.yTop > 0;
}

SIZEL NewSizeLocked(const Window* w, const SWP& swp) {
  if (swp.fl & SWP_SIZE) return SIZEL{std::max<LONG>(swp.cx, 0), std::max<LONG>(swp.cy, 0)};
  if (RestoresPlaceLocked(w, swp)) return SIZEL{w->restore.xRight, w->restore.yTop};
  return SIZEL{w->cx, w->cy};
}

// Nothing when a top-level window cannot have the back buffer for its new size: it stays as it was.
std::optional<Applied> ApplyLocked(Window* w, const SWP& swp) {
  SIZEL size = NewSizeLocked(w, swp);
  // The image is resized before any field of the window changes, so that a failure leaves nothing
  // half applied.
  if (IsTopLevel(w) && !ResizeImageLocked(w, size.cx, size.cy)) return std::nullopt;
  Applied a;
  a.oldCx = w->cx;
  a.oldCy = w->cy;
  RECTL before = RectOf(w);
  bool wasVisible = w->style & WS_VISIBLE;
  if ((swp.fl & SWP_SIZE) && (swp.cx != w->cx || swp.cy != w->cy)) {
    w->cx = size.cx;
    w->cy = size.cy;
    a.sized = true;
  }
  if ((swp.fl & SWP_MOVE) && (swp.x != w->x || swp.y != w->y)) {
    w->x = swp.x;
    w->y = swp.y;
    a.moved = true;
  }
  // A z-order change sets no field of Applied, so it causes no message of its own.
  if (swp.fl & SWP_ZORDER) RestackLocked(w, swp.hwndInsertBehind);
  if ((swp.fl & SWP_SHOW) && !wasVisible) {
    w->style |= WS_VISIBLE;
    a.shown = true;
  } else if ((swp.fl & SWP_HIDE) && wasVisible) {
    w->style &= ~WS_VISIBLE;
    a.hidden = true;
  }
  // Leaving the normal state remembers where to come back to.
  bool normal = NormalLocked(w);
  // This has to be asked before the style bits change below; once they are cleared the window
  // counts as normal and the answer would be false.
  bool restoresPlace = RestoresPlaceLocked(w, swp);
  if ((swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) && normal) {
    // The rectangle taken on entry is saved, so a maximize that also brings a new size still
    // remembers the old one: 10,20,110,70 is stored as 10,20,100,50. Going from minimized to
    // maximized keeps the place saved earlier.
    w->restore =
        RECTL{before.xLeft, before.yBottom, before.xRight - before.xLeft, before.yTop - before.yBottom};
  }
  if (swp.fl & SWP_MINIMIZE) w->style = (w->style | WS_MINIMIZED) & ~WS_MAXIMIZED;
  // The two states exclude each other; when both flags are given, maximize wins because it is
  // applied last.
  if (swp.fl & SWP_MAXIMIZE) w->style = (w->style | WS_MAXIMIZED) & ~WS_MINIMIZED;
  if ((swp.fl & SWP_RESTORE) && !normal) {
    w->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
    if (restoresPlace) {
      a.moved = w->x != w->restore.xLeft || w->y != w->restore.yBottom;
      a.sized = w->cx != w->restore.xRight || w->cy != w->restore.yTop;
      w->x = w->restore.xLeft;
      w->y = w->restore.yBottom;
      w->cx = w->restore.xRight;
      w->cy = w->restore.yTop;
    }
  }

  a.newCx = w->cx;
  a.newCy = w->cy;
  if (IsTopLevel(w)) {
    if (display::Driver* d = display::Current()) {
      if (a.sized || a.moved) d->SetSurfaceRect(w->hwnd, RectOf(w));
      if (swp.fl & SWP_MINIMIZE) d->MinimizeSurface(w->hwnd, true);
      if (swp.fl & SWP_RESTORE) d->MinimizeSurface(w->hwnd, false);
      if (a.shown) d->ShowSurface(w->hwnd, true);
      if (a.hidden) d->ShowSurface(w->hwnd, false);
      if ((swp.fl & SWP_ZORDER) && (swp.hwndInsertBehind == HWND_TOP)) d->RaiseSurface(w->hwnd);
    }
    if (a.sized || a.shown) InvalidateLocked(w, RECTL{0, 0, w->cx, w->cy}, true);
  } else if (!(swp.fl & SWP_NOREDRAW) &&
             (a.sized || a.moved || a.shown || a.hidden || (swp.fl & SWP_ZORDER))) {
    if (Window* parent = Find(w->parent)) {
      // The parent repaints both the area the child left and the one it now takes; the old area
      // matters only if the child was visible there.
      if (wasVisible) InvalidateLocked(parent, before, true);
      InvalidateLocked(parent, RectOf(w), true);
    }
  }
  return a;
}

}  // namespace
}  // namespace pm::win

using namespace pm::win;

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  pthread_testcancel();
  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return FALSE;
    // A window of another process of the session: its owner is asked to carry the change out.
    if (!w) {
      lock.unlock();
      // TRUE from here means that a process took the request, not that the window has changed.
      return ForwardSetWindowPos(hwnd, hwndInsertBehind, x, y, cx, cy, fl);
    }
    if (w->queue && w->queue != CurrentQueue()) {
      lock.unlock();
      BOOL result = FALSE;
      // The lock is released first because the owner's thread takes it again inside this nested
      // call.
      RunOnOwner(hwnd, [&] { result = WinSetWindowPos(hwnd, hwndInsertBehind, x, y, cx, cy, fl); });
      return result;
    }
  }
  // The initializer is positional: SWP lists its fields in nearly the reverse order of the
  // parameters.
  SWP swp{fl, cy, cx, y, x, hwndInsertBehind, hwnd, 0, 0};
  // The window may change the proposed position first.
  if (!(fl & SWP_NOADJUST) &&
      (fl & (SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE))) {
    // The lock is not held here, so the window procedure may call back into this API. It may also
    // change swp.fl, which is why the later steps test that and not fl.
    CallProc(hwnd, WM_ADJUSTWINDOWPOS, MPFROMP(&swp), MPVOID);
  }
  // Limiting comes after the adjustment, so that a size chosen by the window procedure is limited
  // too.
  if (WinQueryWindow(hwnd, QW_PARENT) == HWND_DESKTOP) LimitTopLevelSize(&swp.cx, &swp.cy);
  Applied a;
  {
    Guard lock(S().mutex);
    // The window is looked up again, as it may have been destroyed while the lock was free.
    Window* w = Find(hwnd);
    // A held size replaces the requested one, even after adjustment and limiting.
    if (w && (swp.fl & SWP_SIZE) && w->heldSize.cx > 0) {
      swp.cx = w->heldSize.cx;
      swp.cy = w->heldSize.cy;
    }
    std::optional<Applied> applied = w ? ApplyLocked(w, swp) : std::nullopt;
    if (!applied) return FALSE;
    a = *applied;
  }
  if (a.sized) CallProc(hwnd, WM_SIZE, MPFROM2SHORT(a.oldCx, a.oldCy), MPFROM2SHORT(a.newCx, a.newCy));
  if (a.moved) CallProc(hwnd, WM_MOVE, MPVOID, MPVOID);
  if (a.shown || a.hidden) CallProc(hwnd, WM_SHOW, MPFROMLONG(a.shown), MPVOID);
  if (a.shown || a.hidden) pm::access::Tell(hwnd, a.shown ? pm::access::Change::Shown : pm::access::Change::Hidden);
  if (a.sized || a.shown) AnnounceSizeLimits(hwnd);
  if (swp.fl & SWP_ACTIVATE) WinSetActiveWindow(HWND_DESKTOP, hwnd);
  // When both flags are given, activation wins.
  if ((swp.fl & SWP_DEACTIVATE) && !(swp.fl & SWP_ACTIVATE)) DeactivateWindow(hwnd);
  return TRUE;
}

namespace pm::win {

bool SwitchToWindow(HWND hwnd) {
  ULONG style;
  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w) {
      // Asked through the display, in order after whatever this process did there before (a Window
      // List that goes first), and with the time of the user's action here.
      lock.unlock();
      display::Driver* driver = display::Current();
      return driver && driver->ActivateOther(hwnd);
    }
    style = w->style;
  }
  ULONG fl = SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE;
  // Only a minimized window is restored; SWP_RESTORE would also take a maximized one out of that
  // state. The zeros passed below go unused, since neither SWP_MOVE nor SWP_SIZE is set.
  if (style & WS_MINIMIZED) fl |= SWP_RESTORE;
  return WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, fl);
}

}  // namespace pm::win

BOOL WinSetMultWindowPos(HAB, PSWP pswp, ULONG cswp) {
  if (!pswp) return FALSE;
  BOOL ok = TRUE;
  for (ULONG i = 0; i < cswp; ++i) {
    const SWP& s = pswp[i];
    // A failure does not stop the remaining entries, and those already applied are not undone.
    if (!WinSetWindowPos(s.hwnd, s.hwndInsertBehind, s.x, s.y, s.cx, s.cy, s.fl)) ok = FALSE;
  }
  return ok;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w || !pswp) return FALSE;
  *pswp = SWP{};
  pswp->hwnd = hwnd;
  pswp->x = w->x;
  pswp->y = w->y;
  pswp->cx = w->cx;
  pswp->cy = w->cy;
  // The flags describe the present state and contain neither SWP_MOVE nor SWP_SIZE; a caller that
  // passes the structure back to move the window must add them.
  pswp->fl = (w->style & WS_VISIBLE ? SWP_SHOW : SWP_HIDE) | (w->style & WS_MINIMIZED ? SWP_MINIMIZE : 0) |
             (w->style & WS_MAXIMIZED ? SWP_MAXIMIZE : 0);
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL WinIsWindowVisible(HWND hwnd) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // Each ancestor below the desktop must be visible as well, so a visible child of a hidden parent
  // answers FALSE.
  for (; w && w->hwnd != HWND_DESKTOP && w->hwnd != HWND_OBJECT; w = Find(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
  }
  return TRUE;
}

BOOL WinIsWindowShowing(HWND hwnd) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  // Unlike WinIsWindowVisible, this needs some part of the window to be left in its visible
  // region.
  return w && !VisibleRegionLocked(w).empty();
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
  pthread_testcancel();
  bool changed;
  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    bool enabled = !(w->style & WS_DISABLED);
    // The cast makes any nonzero fEnable count as TRUE, so enabling an enabled window with 5 is no
    // change and sends no WM_ENABLE.
    changed = enabled != static_cast<bool>(fEnable);
    if (fEnable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
    }
  }
  if (changed) WinSendMsg(hwnd, WM_ENABLE, MPFROMLONG(fEnable ? TRUE : FALSE), MPVOID);
  if (changed) pm::access::Tell(hwnd, fEnable ? pm::access::Change::Enabled : pm::access::Change::Disabled);
  return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL WinEnableWindowUpdate(HWND hwnd, BOOL fEnable) {
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (fEnable) InvalidateLocked(w, RECTL{0, 0, w->cx, w->cy}, true);
  return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w || !prcl) return FALSE;
  *prcl = RECTL{0, 0, w->cx, w->cy};
  return TRUE;
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* from = Find(hwndFrom ? hwndFrom : HWND_DESKTOP);
  Window* to = Find(hwndTo ? hwndTo : HWND_DESKTOP);
  if (!from || !to || !prgptl) return FALSE;
  POINTL a = OriginOnDesktop(from), b = OriginOnDesktop(to);
  for (LONG i = 0; i < cwpt; ++i) {
    // The points are converted in place by the difference of the origins: from a window at 100,50
    // to one at 30,20, the point 5,5 becomes 75,35.
    prgptl[i].x += a.x - b.x;
    prgptl[i].y += a.y - b.y;
  }
  return TRUE;
}

HWND WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren) {
  pthread_testcancel();
  if (!pptl) return NULLHANDLE;
  Guard lock(S().mutex);
  Window* w = Find(hwnd ? hwnd : HWND_DESKTOP);
  if (!w) return NULLHANDLE;
  POINTL p = *pptl;
  // The right and top edges are outside: in a window 100 wide, x 99 hits and 100 misses.
  if (w->hwnd != HWND_DESKTOP && (p.x < 0 || p.y < 0 || p.x >= w->cx || p.y >= w->cy)) return NULLHANDLE;
  HWND result = w->hwnd;
  for (;;) {
    Window* hit = ChildAtLocked(w, p);
    if (!hit) break;
    result = hit->hwnd;
    // The point moves into the child's coordinates before the next level is searched: 50,40 over a
    // child at 10,20 becomes 40,20.
    p.x -= hit->x;
    p.y -= hit->y;
    w = hit;
    if (!fChildren) break;
  }
  // The desktop is answered only to a caller that named it; a search from NULLHANDLE that meets no
  // window gives NULLHANDLE.
  return result == HWND_DESKTOP && hwnd != HWND_DESKTOP ? NULLHANDLE : result;
}
