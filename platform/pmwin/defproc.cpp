// The default window procedure: what a window does with the messages it leaves unhandled.
#include "common/utf8.h"
#include "pmwin/helprequest.h"
#include "pmwin/win.h"

using namespace pm::win;

namespace {

// Answers the messages that a window procedure passes on, chosen by message in WinDefWindowProc.
// Window text is read and written in the shared state under its mutex, some notifications go to
// the parent and input goes to the owner; the rest get a small action or a null result. Messages
// are sent on without holding that mutex.
MRESULT SetWindowParams(HWND hwnd, const WNDPARAMS* wp) {
  if (!wp || !(wp->fsStatus & WPM_TEXT)) return MRFROMLONG(FALSE);
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return MRFROMLONG(FALSE);
  // Null text stores an empty string whatever cchText says; otherwise exactly cchText bytes are
  // read, with no search for a terminator.
  w->text.assign(wp->pszText ? wp->pszText : "", wp->pszText ? wp->cchText : 0);
  return MRFROMLONG(TRUE);
}

MRESULT QueryWindowParams(HWND hwnd, WNDPARAMS* wp) {
  if (!wp) return MRFROMLONG(FALSE);
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return MRFROMLONG(FALSE);
  if (wp->fsStatus & WPM_TEXT) {
    // cchText goes in as the limit for the copy and comes back as the result of CopyPrefix. With
    // both text flags set this branch wins, so the full length is not reported.
    wp->cchText = static_cast<ULONG>(pm::utf8::CopyPrefix(w->text, wp->pszText, wp->cchText));
  } else if (wp->fsStatus & WPM_CCHTEXT) {
    wp->cchText = static_cast<ULONG>(w->text.size());
  }
  if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
  if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
  return MRFROMLONG(TRUE);
}

// Notifications that climb to the parent until someone handles them.
MRESULT PassToParent(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  if (!parent || parent == HWND_DESKTOP || parent == HWND_OBJECT) return nullptr;
  return WinSendMsg(parent, msg, mp1, mp2);
}

// Input a control leaves alone goes to its owner.
MRESULT PassToOwner(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (!owner || owner == HWND_DESKTOP || owner == HWND_OBJECT) return nullptr;
  return WinSendMsg(owner, msg, mp1, mp2);
}

MRESULT Paint(HWND hwnd) {
  RECTL area;
  // Beginning and ending the paint validates the update region; without that, WM_PAINT would keep
  // coming back.
  WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, &area));
  return nullptr;
}

MRESULT ActivateOnClick(HWND hwnd) {
  HWND top;
  {
    // The lock covers only the lookup and is dropped before the activation, which can run window
    // procedures.
    Guard lock(S().mutex);
    top = ActivationTargetOf(hwnd);
    if (!top || S().active == top) return nullptr;
  }
  WinSetActiveWindow(HWND_DESKTOP, top);
  return nullptr;
}

// A help request nobody handled on its way is the help manager's.
MRESULT Help(HWND hwnd) {
  RequestHelp(HelpRequest{HelpRequest::Context::Window, hwnd, 0});
  return MRFROMLONG(0);
}

MRESULT HitTest(HWND hwnd) {
  return MRFROMLONG(WinIsWindowEnabled(hwnd) ? HT_NORMAL : HT_ERROR);
}

}  // namespace

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  pthread_testcancel();
  switch (msg) {
    // WM_QUIT makes WinGetMsg return FALSE and so ends the message loop; a window that should
    // close without that must handle WM_CLOSE itself.
    case WM_CLOSE: WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID); return nullptr;
    case WM_PAINT: return Paint(hwnd);
    case WM_SETWINDOWPARAMS: return SetWindowParams(hwnd, static_cast<const WNDPARAMS*>(mp1));
    case WM_QUERYWINDOWPARAMS: return QueryWindowParams(hwnd, static_cast<WNDPARAMS*>(mp1));
    case WM_FOCUSCHANGE: return PassToParent(hwnd, msg, mp1, mp2);
    case WM_TRANSLATEACCEL: return PassToParent(hwnd, msg, mp1, mp2);
    case WM_VSCROLL:
    // Only scrolling marked SBID_WHEEL climbs to the parent.
    case WM_HSCROLL: return SHORT1FROMMP(mp1) == SBID_WHEEL ? PassToParent(hwnd, msg, mp1, mp2) : nullptr;
    case WM_CHAR: return PassToOwner(hwnd, msg, mp1, mp2);
    case WM_CONTEXTMENU: return PassToOwner(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: return ActivateOnClick(hwnd);
    case WM_MOUSEMOVE:
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
      return MRFROMLONG(TRUE);
    case WM_HITTEST: return HitTest(hwnd);
    case WM_HELP: return Help(hwnd);
    default: return nullptr;
  }
}
