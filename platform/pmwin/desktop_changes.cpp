// What the desktop does to top-level windows on its own (a window manager, the user through it, other
// programs): moves and sizes within the window's tracking limits, minimising and restoring, and the
// activation leaving for another program; and the limits announced to it.
#include <pm/pmframe.h>

#include "pmwin/win.h"

#include <algorithm>

namespace pm::win {
namespace {

// The tracking limits a window states for sizing by the mouse; false when it states none.
bool QueryLimits(HWND hwnd, TRACKINFO* ti) {
  *ti = TRACKINFO{};
  return LONGFROMMR(WinSendMsg(hwnd, WM_QUERYTRACKINFO, MPFROMSHORT(TF_MOVE), MPFROMP(ti))) != 0;
}

bool Minimized(HWND hwnd) {
  return WinQueryWindowULong(hwnd, QWL_STYLE) & WS_MINIMIZED;
}

}  // namespace

void PlacedByDesktop(HWND hwnd, const RECTL& rect, bool byWindowManager) {
  if (!WinIsWindow(NULLHANDLE, hwnd) || Minimized(hwnd)) return;
  const LONG givenCx = rect.xRight - rect.xLeft, givenCy = rect.yTop - rect.yBottom;
  LONG cx = givenCx, cy = givenCy;
  TRACKINFO ti;
  if (QueryLimits(hwnd, &ti)) {
    cx = std::clamp(cx, ti.ptlMinTrackSize.x, std::max(ti.ptlMinTrackSize.x, ti.ptlMaxTrackSize.x));
    cy = std::clamp(cy, ti.ptlMinTrackSize.y, std::max(ti.ptlMinTrackSize.y, ti.ptlMaxTrackSize.y));
  }
  // Without a window manager nobody else decides the size: whoever sized the window is held to the
  // limits. A window manager was told them already; a size it gives outside them is one it holds.
  bool held = byWindowManager && (cx != givenCx || cy != givenCy);
  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w) return;
    w->heldSize = held ? SIZEL{givenCx, givenCy} : SIZEL{0, 0};
  }
  if (held) {
    cx = givenCx;
    cy = givenCy;
  }
  // A size kept within the limits keeps the top-left corner where the desktop put it.
  WinSetWindowPos(hwnd, NULLHANDLE, rect.xLeft, rect.yTop - cy, cx, cy, SWP_MOVE | SWP_SIZE);
}

void MinimizedByDesktop(HWND hwnd, bool minimized) {
  if (!WinIsWindow(NULLHANDLE, hwnd) || Minimized(hwnd) == minimized) return;
  WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, minimized ? SWP_MINIMIZE : SWP_RESTORE | SWP_SHOW);
}

void ActivationLeft(HWND hwnd) {
  DeactivateWindow(hwnd);
}

void AnnounceSizeLimits(HWND hwnd) {
  display::Driver* driver = display::Current();
  TRACKINFO ti;
  if (!driver || WinQueryWindow(hwnd, QW_PARENT) != HWND_DESKTOP || !QueryLimits(hwnd, &ti)) return;
  // A frame the user cannot size (a palette) has one size, which a tiling window manager takes as
  // the sign of a window to float rather than tile.
  if (!(WinQueryWindowULong(hwnd, QWL_STYLE) & FS_SIZEBORDER)) {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    ti.ptlMinTrackSize = ti.ptlMaxTrackSize = POINTL{swp.cx, swp.cy};
  }
  driver->SetSurfaceSizeLimits(hwnd, SIZEL{ti.ptlMinTrackSize.x, ti.ptlMinTrackSize.y},
                               SIZEL{ti.ptlMaxTrackSize.x, ti.ptlMaxTrackSize.y});
}

}  // namespace pm::win
