// The Window List (Ctrl+Esc, or "Window list" in a system menu): a small top-level window listing the
// visible switch entries of the desktop session. Enter or a double click brings the chosen window to
// the user, whichever process owns it; Esc closes the list.
#include <pm/pm.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "pmshapi/shl.h"

namespace pm::shl {
namespace {

constexpr char kClientClass[] = "PM Window List";
constexpr char kTitle[] = "Window List";
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
constexpr USHORT kListId = 1;
constexpr LONG kWidth = 320, kHeight = 220;

// The open list of this process, so that asking again brings it forward instead of opening another,
// and the window that was active before it, which gets the activation back when the list is left.
std::atomic<HWND> openList{NULLHANDLE};
std::atomic<HWND> activeBefore{NULLHANDLE};

HWND ListOf(HWND client) {
  return WinWindowFromID(client, kListId);
}

std::vector<SWENTRY> VisibleEntries() {
  std::vector<SWENTRY> visible;
  for (const SWENTRY& entry : SwitchEntries()) {
    if (entry.swctl.uchVisibility == SWL_VISIBLE) visible.push_back(entry);
  }
  return visible;
}

// The entries in the order they were added, the caller's own frame chosen at first.
void Fill(HWND list, HWND caller) {
  WinSendMsg(list, LM_DELETEALL, MPVOID, MPVOID);
  LONG chosen = 0;
  for (const SWENTRY& entry : VisibleEntries()) {
    LONG index = LONGFROMMR(WinSendMsg(list, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(entry.swctl.szSwtitle)));
    if (index < 0) continue;
    WinSendMsg(list, LM_SETITEMHANDLE, MPFROMLONG(index), MPFROMLONG(entry.hswitch));
    if (entry.swctl.hwnd == caller) chosen = index;
  }
  WinSendMsg(list, LM_SELECTITEM, MPFROMLONG(chosen), MPFROMLONG(TRUE));
}

// Centred on the screen, as the shell's own lists open.
void Place(HWND frame) {
  LONG cx = std::min(kWidth, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
  LONG cy = std::min(kHeight, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
  LONG x = (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - cx) / 2;
  LONG y = (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - cy) / 2;
  WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
}

// The list goes first: a window manager then passes the focus on as it does for any window that
// goes, and the chosen window's request for it comes after that.
void SwitchToChosen(HWND client) {
  HWND list = ListOf(client);
  LONG index = LONGFROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), MPVOID));
  HSWITCH hsw = index == LIT_NONE ? NULLHANDLE
                                  : static_cast<HSWITCH>(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMHANDLE,
                                                                               MPFROMLONG(index), MPVOID)));
  activeBefore.store(NULLHANDLE);
  WinDestroyWindow(WinQueryWindow(client, QW_PARENT));
  if (hsw) WinSwitchToProgram(hsw);
}

// Left without a choice: the window that was active before takes the activation back.
void Leave(HWND client) {
  HWND before = activeBefore.exchange(NULLHANDLE);
  if (before && WinIsWindow(NULLHANDLE, before)) WinSetActiveWindow(HWND_DESKTOP, before);
  WinDestroyWindow(WinQueryWindow(client, QW_PARENT));
}

MRESULT OnCreate(HWND client) {
  WinCreateWindow(client, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 0, 0, client, HWND_TOP, kListId, nullptr, nullptr);
  return MRFROMLONG(FALSE);
}

MRESULT OnSize(HWND client, MPARAM mp2) {
  WinSetWindowPos(ListOf(client), NULLHANDLE, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), SWP_MOVE | SWP_SIZE);
  return MRFROMLONG(0);
}

MRESULT OnControl(HWND client, MPARAM mp1) {
  if (SHORT1FROMMP(mp1) == kListId && SHORT2FROMMP(mp1) == LN_ENTER) SwitchToChosen(client);
  return MRFROMLONG(0);
}

// Esc, which the list box leaves to its owner.
MRESULT OnChar(HWND client, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  if ((fs & KC_VIRTUALKEY) && !(fs & KC_KEYUP) && SHORT2FROMMP(mp2) == VK_ESC) {
    Leave(client);
    return MRFROMLONG(TRUE);
  }
  return MRFROMLONG(FALSE);
}

MRESULT OnPaint(HWND client) {
  RECTL rect;
  HPS hps = WinBeginPaint(client, NULLHANDLE, &rect);
  WinFillRect(hps, &rect, SYSCLR_DIALOGBACKGROUND);
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

MRESULT OnDestroy(HWND client) {
  HWND frame = WinQueryWindow(client, QW_PARENT);
  openList.compare_exchange_strong(frame, NULLHANDLE);
  return MRFROMLONG(0);
}

MRESULT EXPENTRY WindowListProc(HWND client, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: return OnCreate(client);
    case WM_SIZE: return OnSize(client, mp2);
    case WM_CONTROL: return OnControl(client, mp1);
    case WM_CHAR: return OnChar(client, mp1, mp2);
    case WM_PAINT: return OnPaint(client);
    case WM_CLOSE: Leave(client); return MRFROMLONG(0);
    case WM_DESTROY: return OnDestroy(client);
    default: return WinDefWindowProc(client, msg, mp1, mp2);
  }
}

}  // namespace

HWND OpenWindowList(HWND caller) {
  HWND frame = openList.load();
  if (!frame || !WinIsWindow(NULLHANDLE, frame)) {
    WinRegisterClass(NULLHANDLE, kClientClass, WindowListProc, CS_SIZEREDRAW, 0);
    ULONG flags = kFrameFlags;
    HWND client = NULLHANDLE;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass, kTitle, 0, NULLHANDLE, 0, &client);
    if (!frame || !client) return NULLHANDLE;
    openList.store(frame);
  }
  HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  if (active != frame) activeBefore.store(active);
  HWND client = WinWindowFromID(frame, FID_CLIENT);
  Fill(ListOf(client), caller);
  Place(frame);
  WinSetFocus(HWND_DESKTOP, ListOf(client));
  return frame;
}

}  // namespace pm::shl
