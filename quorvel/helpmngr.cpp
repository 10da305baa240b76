// Online help: the help instance of the main frame, started and ended with the program; the help
// requests of the menus and the settings pages; the menus' subclass, which makes the opening menu
// the help manager's active window and names the keys panel; the settings pages' procedure.
#include "globals.h"
#include "quorvel.h"

namespace {

// Both menus are windows of the menu class and had this one procedure before they were subclassed.
PFNWP pfnOldMenuProc = nullptr;

// The items that need the help library; Help index and Product information work without it.
constexpr USHORT kHelpItems[] = {IDM_HELP, IDM_GENERALHELP, IDM_USINGHELP, IDM_KEYSHELP};

// The panels of the spin buttons, which the help manager may find no entry for.
struct SpinPanel {
  USHORT control;
  USHORT panel;
};
constexpr SpinPanel kSpinPanels[] = {{IDC_MAXCHARS, 3006}, {IDC_BUFFERELEMENTS, 3007}, {IDC_DECIMALPOINTS, 3008}};

void Warn(PCSZ text) {
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, "WARNING", 0, MB_OK | MB_ICONEXCLAMATION);
}

void EnableHelpItems(HWND menu, BOOL enable) {
  for (USHORT id : kHelpItems) {
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(MIA_DISABLED, enable ? 0 : MIA_DISABLED));
  }
}

// The active window of a page or of the client, or none when it loses the activation.
void SetHelpActiveWindow(HWND hwnd, MPARAM mp1) {
  HWND active = SHORT1FROMMP(mp1) ? hwnd : NULLHANDLE;
  WinSendMsg(hwndHelp, HM_SET_ACTIVE_WINDOW, MPFROMHWND(active), MPFROMHWND(active));
}

// A spin button of a page that the help manager found no entry for shows its panel all the same.
void SpinButtonHelp(HWND page, USHORT control) {
  char className[10];
  WinQueryClassName(WinWindowFromID(page, control), sizeof className, className);
  if (std::string(className) != WC_SPINBUTTON) return;
  for (const SpinPanel& s : kSpinPanels) {
    if (s.control == control) DisplayHelpPanel(s.panel);
  }
}

}  // namespace

void InitHelp(HWND hwndFrame) {
  helpAvailable = FALSE;
  HAB hab = WinQueryAnchorBlock(hwndFrame);
  char title[CCH_RESSTRING], library[CCH_RESSTRING];
  WinLoadString(hab, NULLHANDLE, IDS_HELPTITLE, sizeof title, title);
  WinLoadString(hab, NULLHANDLE, IDS_HELPFILE, sizeof library, library);
  HELPINIT init{};
  init.cb = sizeof init;
  init.phtHelpTable = PHELPTABLE_FROM_ID(ID_HELPTABLE);
  init.pszHelpWindowTitle = title;
  init.fShowPanelId = CMIC_HIDE_PANEL_ID;
  init.pszHelpLibraryName = library;
  hwndHelp = WinCreateHelpInstance(hab, &init);
  if (!hwndHelp || init.ulReturnCode) {
    Warn("Failed to load help manager!");
  } else if (!WinAssociateHelpInstance(hwndHelp, hwndFrame)) {
    Warn("Failed to load help manager!");
  } else {
    helpAvailable = TRUE;
  }
  EnableHelpItems(hwndSysMenu, helpAvailable);
  EnableHelpItems(hwndContextMenu, helpAvailable);
}

void DestroyHelp() {
  if (hwndHelp && !WinDestroyHelpInstance(hwndHelp)) WinAlarm(HWND_DESKTOP, WA_ERROR);
}

void SendHelpMessage(ULONG msg) {
  if (!helpAvailable) return;
  if (WinSendMsg(hwndHelp, msg, MPVOID, MPVOID)) Warn("Failed to display help panel!");
}

void DisplayHelpPanel(USHORT idPanel) {
  if (!helpAvailable) return;
  if (WinSendMsg(hwndHelp, HM_DISPLAY_HELP, MPFROMSHORT(idPanel), MPFROMSHORT(HM_RESOURCEID))) {
    Warn("Failed to display help panel!");
  }
}

MRESULT EXPENTRY SysMenuWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case UM_SETOLDPROC: pfnOldMenuProc = PFNWP(PVOIDFROMMP(mp1)); break;
    case WM_INITMENU: WinSendMsg(hwndHelp, HM_SET_ACTIVE_WINDOW, MPFROMHWND(hwnd), MPFROMHWND(hwnd)); break;
    case HM_QUERY_KEYS_HELP: return MRFROMLONG(IDH_KEYS);
  }
  return CallOldProc(pfnOldMenuProc, hwnd, msg, mp1, mp2);
}

// The settings pages' procedure: "~Undo" (and Esc, which the dialog manager turns into the same
// command) closes the notebook as Esc on the notebook does, storing nothing; the page on show is the
// help manager's active window.
MRESULT EXPENTRY DialogWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_ACTIVATE: SetHelpActiveWindow(hwnd, mp1); break;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == IDC_UNDO) {
        HWND notebook = WinQueryWindow(hwnd, QW_OWNER);
        WinSendMsg(notebook, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, VK_ESC));
      }
      break;
    case HM_HELPSUBITEM_NOT_FOUND: SpinButtonHelp(hwnd, SHORT1FROMMP(mp2)); return MRFROMLONG(TRUE);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
