// The client's interaction with the user: clipboard watch, hints, context menu, busy state.
#include "interaction.h"

#include <pm/pmutf8.h>

#include <cstring>

#include "globals.h"
#include "quorvel.h"

namespace {

constexpr size_t kCchHint = 256;

BOOL fContextBox = FALSE;
char szSavedDILText[PMUTF8_CB(255)] = "";  // the information line holds up to 255 characters

constexpr char kHintPrefix[] = "Help : ";
constexpr LONG kEmphasisInset = 4;
constexpr LONG kEmphasisRounding = 20;

BOOL ClipboardHoldsText(HAB hab) {
  ULONG info = 0;
  return WinQueryClipbrdFmtInfo(hab, CF_TEXT, &info) && info == CFI_POINTER;
}

void SetPasteItemEnabled(HWND menu, BOOL enabled) {
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(IDM_PASTESOURCE, TRUE),
             MPFROM2SHORT(MIA_DISABLED, enabled ? 0 : MIA_DISABLED));
}

void SetWaitPointer() {
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
}

// Shows the hint of `control`; the text that the first hint of a run replaced is kept to come back.
void ShowHint(HWND client, HWND control) {
  char hint[kCchHint] = {};
  std::memcpy(hint, kHintPrefix, sizeof kHintPrefix - 1);
  HAB hab = WinQueryAnchorBlock(client);
  if (!WinStopTimer(hab, client, ID_TIMER_HINT)) {
    WinQueryWindowText(hwndDIL, sizeof szSavedDILText, szSavedDILText);
  }
  const LONG prefixLength = sizeof kHintPrefix - 1;
  WinLoadMessage(hab, NULLHANDLE, WinQueryWindowUShort(control, QWS_ID), sizeof hint - prefixLength,
                 hint + prefixLength);
  WinSetWindowText(hwndDIL, hint);
  WinStartTimer(hab, client, ID_TIMER_HINT, HINT_SHOW_MS);
}

}  // namespace

void WatchClipboard(HWND client) {
  BOOL holdsText = ClipboardHoldsText(WinQueryAnchorBlock(client));
  if (holdsText == MN_PASTE_ON) return;
  MN_PASTE_ON = holdsText;
  SetPasteItemEnabled(hwndContextMenu, MN_PASTE_ON);
  SetPasteItemEnabled(hwndSysMenu, MN_PASTE_ON);
  WinEnableWindow(WinWindowFromID(client, ID_INFIELDBUTTON), MN_PASTE_ON);
}

void EndHint(HWND client) {
  WinStopTimer(WinQueryAnchorBlock(client), client, ID_TIMER_HINT);
  WinSetWindowText(hwndDIL, szSavedDILText);
}

// While the pointer is over a margin the client holds the capture, so it also sees the first move
// onto a control: that move shows the control's hint and lets the capture go, and the control
// itself receives the moves after it. A hint thus shows once per entry into a control.
std::optional<MRESULT> OnClientMouseMove(HWND client, MPARAM mp1) {
  if (fBusy) {
    SetWaitPointer();
    return MRFROMLONG(TRUE);
  }
  POINTL position{SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)};
  RECTL rect;
  WinQueryWindowRect(client, &rect);
  if (!WinPtInRect(WinQueryAnchorBlock(client), &rect, &position)) {
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    return std::nullopt;
  }
  if (WinQueryCapture(HWND_DESKTOP) != client) WinSetCapture(HWND_DESKTOP, client);
  HWND under = WinWindowFromPoint(client, &position, TRUE);
  if (under == client || under == NULLHANDLE) return std::nullopt;
  ShowHint(client, under);
  WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  return std::nullopt;
}

void ShowContextMenu(HWND client, MPARAM mp1) {
  POINTL position;
  if (mp1) {
    position = POINTL{SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)};
    WinMapWindowPoints(client, HWND_DESKTOP, &position, 1);
  } else {
    WinQueryPointerPos(HWND_DESKTOP, &position);
  }
  // A dotted, rounded box drawn inverted; the repaint after the next focus change covers it.
  HPS hps = WinGetPS(client);
  RECTL rect;
  WinQueryWindowRect(client, &rect);
  WinInflateRect(WinQueryAnchorBlock(client), &rect, -kEmphasisInset, -kEmphasisInset);
  GpiSetMix(hps, FM_INVERT);
  GpiSetLineType(hps, LINETYPE_DOT);
  POINTL topRight{rect.xRight, rect.yTop}, bottomLeft{rect.xLeft, rect.yBottom};
  GpiMove(hps, &topRight);
  GpiBox(hps, DRO_OUTLINE, &bottomLeft, kEmphasisRounding, kEmphasisRounding);
  WinReleasePS(hps);

  WinPopupMenu(HWND_DESKTOP, FrameOf(client), hwndContextMenu, position.x, position.y, 0,
               PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD);
  WinSendMsg(hwndContextMenu, WM_INITMENU, 0, 0);
  fContextBox = TRUE;
}

void RemoveContextEmphasis(HWND client) {
  if (!fContextBox) return;
  fContextBox = FALSE;
  WinInvalidateRect(client, nullptr, FALSE);
}

void EnterBusyState(HWND client) {
  WinSetFocus(HWND_DESKTOP, client);
  WinEnableWindow(client, FALSE);
  SetWaitPointer();
  fBusy = TRUE;
}

void LeaveBusyState(HWND client) {
  WinEnableWindow(client, TRUE);
  fBusy = FALSE;
}

void ShowUntilExpressionChanges(PCSZ text) {
  WinSetWindowText(hwndDIL, text);
  resultshowed = TRUE;
}
