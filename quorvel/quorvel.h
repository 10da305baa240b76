// The calculator's resource, control and command ids, its private messages, and the windows and
// routines that its modules share.
#pragma once

#include <brintel.h>
#include <pm/pm.h>
#include <pm/pmres.h>

#include <string>
#include <vector>

// ---- Resources of the program's own module -------------------------------------------------------
#define IDS_APPNAME 1000      // "Quorvel": title base and profile application name
#define IDS_CLIENTCLASS 1001  // the client window class
#define IDS_HELPTITLE 1002    // the help window's title
#define IDS_HELPFILE 1003     // the help library's file name
#define CCH_RESSTRING 100     // every string above is loaded into a buffer this large

#define ID_RESOURCE 10       // the frame's icon, the menu template and the accelerator table
#define IDP_COPY 11          // the copy button's image
#define IDP_PASTE 12         // the paste button's image
#define IDB_SYSMENU 100      // the system menu's bitmap
#define IDMSG_HINTS 1        // message table of the hints: message number = control id
#define IDD_PRODUCTINFO 19   // the product-information dialog
#define IDC_PI_VERSION 1     // its front-end version text
#define IDC_PI_EXPVERSION 2  // its evaluator version text
#define IDD_SETTINGS1 20     // the settings notebook's pages: "Defaults", "Memory", "Extra"
#define IDD_SETTINGS2 21
#define IDD_SETTINGS3 22
#define IDC_SOUND 10  // the pages' controls, one per settings field
#define IDC_SELECTALL 11
#define IDC_AUTOMINIMIZE 12
#define IDC_CLIPBOARDBUTTONS 13
#define IDC_DYNAMICINFOLINE 14
#define IDC_MAXCHARS 15
#define IDC_BUFFERELEMENTS 16
#define IDC_DECIMALPOINTS 17
#define IDC_PRIORITYLEVEL 18
#define IDC_UNDO DID_CANCEL  // every page's "~Undo", also what Esc in a page gives
#define ID_SETTINGSFRAME 8

// ---- Child windows -------------------------------------------------------------------------------
#define ID_INFIELD 1
#define ID_INFIELDBUTTON 2
#define ID_OUTFIELD 3
#define ID_OUTFIELDBUTTON 4
#define ID_DIL 5

// ---- Commands: menu template 10 (source CMDSRC_MENU) ---------------------------------------------
#define IDM_OPEN 100
#define IDM_PROGRAM 101
#define IDM_SETTINGS 102
#define IDM_HELP 103
#define IDM_HELPINDEX 104
#define IDM_GENERALHELP 105
#define IDM_USINGHELP 106
#define IDM_KEYSHELP 107
#define IDM_PRODUCTINFO 108
#define IDM_COPYRESULT 109
#define IDM_PASTESOURCE 110
#define IDM_FONTS 111
#define IDM_COLORS 112
#define IDM_RESTOREDEFAULTS 113

// ---- Commands: keyboard (source CMDSRC_ACCELERATOR) ----------------------------------------------
#define IDK_STOP 101   // Esc: stop the running calculation
#define IDK_APPLY 102  // the settings notebook stored its controls

// ---- Private messages and timers -----------------------------------------------------------------
#define UM_SETOLDPROC WM_USER  // to a subclass procedure: mp1 = the procedure it replaced
#define UM_BUSY (WM_USER + 1)  // to the client: a calculation starts
#define UM_DONE (WM_USER + 2)  // to the client: the calculation ended
#define UM_STOPPED (WM_USER + 3)  // to the client: Esc stopped the calculation
#define ID_TIMER_CLIPBOARD 6   // the clipboard watch, every 2000 ms
#define ID_TIMER_HINT 7        // a hint's end, 3000 ms after it was shown
#define CLIPBOARD_POLL_MS 2000
#define HINT_SHOW_MS 3000

// The output field's text when there is no result, and the information line's idle text.
#define SZ_NULL "Null"
#define SZ_READY "Ready!"
#define SZ_STOPPED "Calculation: Stopped !"
#define CCH_RESULT 128  // the result text: at most 127 characters and a terminator

// The frame that holds the client window.
inline HWND FrameOf(HWND hwndClient) {
  return WinQueryWindow(hwndClient, QW_PARENT);
}

// A string of the program's own string table (application name, class name, ...).
inline std::string LoadProgramString(HAB hab, ULONG id) {
  char text[CCH_RESSTRING];
  WinLoadString(hab, NULLHANDLE, id, sizeof text, text);
  return text;
}

// ---- Subclasses ----------------------------------------------------------------------------------
// Replaces the procedure of `hwnd` with `proc` and hands `proc` the procedure it replaced in
// UM_SETOLDPROC. A subclass keeps that one procedure for every window it serves: they are all of
// one class.
inline void SubclassWindow(HWND hwnd, PFNWP proc) {
  PFNWP replaced = WinSubclassWindow(hwnd, proc);
  WinSendMsg(hwnd, UM_SETOLDPROC, MPFROMP(reinterpret_cast<PVOID>(replaced)), 0);
}

// What a subclass does with a message it leaves to the procedure it replaced.
inline MRESULT CallOldProc(PFNWP pfnOld, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return pfnOld ? pfnOld(hwnd, msg, mp1, mp2) : MRESULT(0);
}

// ---- Window procedures and dispatchers -------------------------------------------------------------
extern "C" MRESULT EXPENTRY ClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY EntryFieldUserWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SysMenuWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void CommandMngr(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY DialogWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void ControlMngr(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// A frame that grew taller than the room above its lower edge (a huge font dropped on a field) moves
// down, so that its title bar stays on the screen where the user can reach it.
void KeepTitleBarOnScreen(HWND frame);

// The program's resources, registered under the module name "quorvel" before the first window.
void RegisterQuorvelResources();
// Dialogs 20, 21 and 22, the settings notebook's pages.
std::vector<ResDialog> SettingsDialogs();
// Help table 10 and its subtables.
std::vector<ResHelpTable> HelpTableResources();
std::vector<ResHelpSubtable> HelpSubtableResources();

// ---- Online help (helpmngr.cpp) ------------------------------------------------------------------
#define ID_HELPTABLE 10
#define IDH_GENERAL 1000  // the general help panel
#define IDH_KEYS 5000     // the keys-help panel
void InitHelp(HWND hwndFrame);
void DestroyHelp();
void SendHelpMessage(ULONG msg);
void DisplayHelpPanel(USHORT idPanel);
