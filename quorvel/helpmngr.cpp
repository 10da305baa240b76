// The menus' subclass: the opening menu becomes the help manager's active window, and the keys-help
// question is answered with the keys panel; the settings pages' dialog procedure.
#include "quorvel.h"

namespace {

// Both menus are windows of the menu class and had this one procedure before they were subclassed.
PFNWP pfnOldMenuProc = nullptr;

constexpr ULONG kKeysHelpPanel = 5000;

}  // namespace

MRESULT EXPENTRY SysMenuWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case UM_SETOLDPROC: pfnOldMenuProc = PFNWP(PVOIDFROMMP(mp1)); return MRFROMLONG(TRUE);
    case HM_QUERY_KEYS_HELP: return MRFROMLONG(kKeysHelpPanel);
  }
  return CallOldProc(pfnOldMenuProc, hwnd, msg, mp1, mp2);
}

// The settings pages' procedure: "~Undo" (and Esc, which the dialog manager turns into the same
// command) closes the notebook as Esc on the notebook does, storing nothing.
MRESULT EXPENTRY DialogWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == IDC_UNDO) {
    HWND notebook = WinQueryWindow(hwnd, QW_OWNER);
    WinSendMsg(notebook, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, VK_ESC));
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
