// Keyboard focus, window activation and mouse capture.
#include "pmwin/win.h"

#include "access/access.h"

using namespace pm::win;

namespace {

// Set while the window layer follows an activation that the display made (the window got the input
// focus there): the display is not asked back for it, which under a window manager would be a fresh
// request that could overtake one made meanwhile by another program.
thread_local bool followingDisplay = false;

// Focus changes tell both windows in this order: the losing window's WM_FOCUSCHANGE and WM_SETFOCUS,
// the top-level windows' WM_ACTIVATE when activation moves, then the gaining window's WM_FOCUSCHANGE
// and WM_SETFOCUS. WM_FOCUSCHANGE climbs the parent chain by default processing.
// With `deactivate` and no new focus, the active window loses its activation as well.
BOOL ChangeFocus(HWND hwndNew, ULONG flFocusChange, bool deactivate = false) {
  HWND oldFocus, oldActive, newActive;
  {
    Guard lock(S().mutex);
    if (hwndNew == HWND_DESKTOP) hwndNew = NULLHANDLE;
    if (hwndNew && !Find(hwndNew)) return FALSE;
    oldFocus = S().focus;
    oldActive = S().active;
    newActive = hwndNew ? ActivationTargetOf(hwndNew) : deactivate ? NULLHANDLE : oldActive;
    if (oldFocus == hwndNew && oldActive == newActive) return TRUE;
    S().focus = hwndNew;
    S().active = newActive;
  }
  if (oldFocus && oldFocus != hwndNew) {
    if (!(flFocusChange & FC_NOLOSEFOCUS)) {
      WinSendMsg(oldFocus, WM_FOCUSCHANGE, MPFROMHWND(hwndNew), MPFROM2SHORT(FALSE, flFocusChange));
      WinSendMsg(oldFocus, WM_SETFOCUS, MPFROMHWND(hwndNew), MPFROMLONG(FALSE));
    }
  }
  if (oldActive != newActive) {
    if (oldActive && !(flFocusChange & FC_NOLOSEACTIVE)) {
      WinSendMsg(oldActive, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(newActive));
      pm::access::Tell(oldActive, pm::access::Change::Deactivated);
    }
    if (newActive && !(flFocusChange & FC_NOSETACTIVE)) {
      pm::display::Driver* d = pm::display::Current();
      if (d && !followingDisplay) d->FocusSurface(newActive);
      WinSendMsg(newActive, WM_ACTIVATE, MPFROMLONG(TRUE), MPFROMHWND(oldActive));
      pm::access::Tell(newActive, pm::access::Change::Activated);
    }
  }
  if (hwndNew && hwndNew != oldFocus && !(flFocusChange & FC_NOSETFOCUS)) {
    {
      Guard lock(S().mutex);
      if (S().focus != hwndNew) return TRUE;  // a handler moved the focus on already
    }
    WinSendMsg(hwndNew, WM_FOCUSCHANGE, MPFROMHWND(oldFocus), MPFROM2SHORT(TRUE, flFocusChange));
    WinSendMsg(hwndNew, WM_SETFOCUS, MPFROMHWND(oldFocus), MPFROMLONG(TRUE));
  }
  if (hwndNew != oldFocus) pm::access::Tell(hwndNew, pm::access::Change::Focus);
  return TRUE;
}

}  // namespace

BOOL WinSetFocus(HWND, HWND hwndFocus) {
  pthread_testcancel();
  return ChangeFocus(hwndFocus, 0);
}

BOOL WinFocusChange(HWND, HWND hwndFocus, ULONG flFocusChange) {
  pthread_testcancel();
  return ChangeFocus(hwndFocus, flFocusChange);
}

HWND WinQueryFocus(HWND) {
  pthread_testcancel();
  Guard lock(S().mutex);
  return S().focus;
}

HWND WinQueryActiveWindow(HWND) {
  pthread_testcancel();
  Guard lock(S().mutex);
  return S().active;
}

BOOL WinSetActiveWindow(HWND, HWND hwnd) {
  pthread_testcancel();
  HWND top, focus;
  {
    Guard lock(S().mutex);
    top = ActivationTargetOf(hwnd);
    if (!top) return FALSE;
    focus = S().focus;
    if (S().active == top && focus && ActivationTargetOf(focus) == top) return TRUE;
  }
  // The activated window gets the focus; a frame hands it on to the child that had it last.
  return ChangeFocus(top, 0);
}

namespace pm::win {

void ActivatedByDisplay(HWND hwnd) {
  followingDisplay = true;
  WinSetActiveWindow(HWND_DESKTOP, hwnd);
  followingDisplay = false;
}

void DeactivateWindow(HWND hwnd) {
  {
    Guard lock(S().mutex);
    HWND top = ActivationTargetOf(hwnd);
    if (!top || S().active != top) return;
  }
  ChangeFocus(NULLHANDLE, 0, true);
}

}  // namespace pm::win

namespace pm::win {

bool SetCaptureHeldBy(HWND hwnd, HWND holder) {
  HWND top;
  {
    Guard lock(S().mutex);
    if (hwnd && hwnd != HWND_DESKTOP && !Find(hwnd)) return false;
    S().capture = hwnd == HWND_DESKTOP ? NULLHANDLE : hwnd;
    top = !S().capture ? NULLHANDLE : holder ? TopLevelOf(holder) : TopLevelOf(S().capture);
  }
  // The display sends the pointer to the holding top-level window even outside it.
  if (pm::display::Driver* d = pm::display::Current()) d->CaptureSurface(top);
  return true;
}

}  // namespace pm::win

BOOL WinSetCapture(HWND, HWND hwnd) {
  pthread_testcancel();
  return SetCaptureHeldBy(hwnd, NULLHANDLE);
}

HWND WinQueryCapture(HWND) {
  pthread_testcancel();
  Guard lock(S().mutex);
  return S().capture;
}
