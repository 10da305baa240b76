// The help manager: help instances, the help tables that tie windows, controls and menu items to
// panels of a help library, and the messages between programs, help instances and the help window.
#pragma once

#include <pm/pmdef.h>

// ---- Help instances -------------------------------------------------------------------------------
// A help table given as a resource: 0xFFFF in the high word, the resource id in the low word.
#define PHELPTABLE_FROM_ID(id) ((struct _HELPTABLE*)(uintptr_t)(0xFFFF0000UL | (USHORT)(id)))

struct _HELPTABLE;

// What WinCreateHelpInstance needs; cb is sizeof(HELPINIT). The help manager answers in
// ulReturnCode: 0, or the HMERR_* code of what failed (the instance may exist all the same).
typedef struct _HELPINIT {
  ULONG cb;
  ULONG ulReturnCode;
  PSZ pszTutorialName;
  struct _HELPTABLE* phtHelpTable;  // a resource id as PHELPTABLE_FROM_ID gives
  HMODULE hmodHelpTableModule;      // NULLHANDLE: the calling module's own resources
  HMODULE hmodAccelActionBarModule;
  ULONG idAccelTable;
  ULONG idActionBar;
  PSZ pszHelpWindowTitle;
  ULONG fShowPanelId;  // CMIC_HIDE_PANEL_ID or CMIC_SHOW_PANEL_ID
  PSZ pszHelpLibraryName;  // a file name, found as the help manager's search says (see below)
} HELPINIT, *PHELPINIT;

#define CMIC_HIDE_PANEL_ID 0x0000
#define CMIC_SHOW_PANEL_ID 0x0001
#define CMIC_TOGGLE_PANEL_ID 0x0002

// A help library named without a directory is looked for, in this order, beside the program's
// executable, in share/<name> beside the program's bin directory (<name> is the file name without
// its extension), then in <name> under $XDG_DATA_HOME and each directory of $XDG_DATA_DIRS. When
// the environment variable PM_HELP_PATH is set, its directories (separated by ':') are searched
// instead, and only they.
HWND WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);
// Ties the instance to a frame: F1 and help requests in the frame, in its windows and in the
// windows it owns go to the instance. NULLHANDLE as the instance removes the tie.
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
// The instance tied to the window or to the nearest of its parents and owners; NULLHANDLE for none.
HWND WinQueryHelpInstance(HWND hwndApp);

// ---- Messages to a help instance --------------------------------------------------------------------
// The values the help manager's documentation gives; the rest are the platform's own.
#define HM_DISPLAY_HELP 0x0222       // mp1 panel, mp2 HM_RESOURCEID or HM_PANELNAME; mp1 0: help on using help
#define HM_EXT_HELP 0x0223           // the extended help of the active window
#define HM_SET_ACTIVE_WINDOW 0x0224  // mp1 = the window whose help entries answer requests, mp2 = the
                                     // window the help window is placed beside; 0 and 0: none set
#define HM_DISMISS_WINDOW 0x0225     // closes the help window
#define HM_HELP_CONTENTS 0x0226      // shows the contents
#define HM_QUERY 0x0227              // mp1 = (0, HMQW_*): answers what the HMQW_* value names
#define HM_HELP_INDEX 0x022A         // shows the help index
#define HM_KEYS_HELP 0x022C          // asks the active window for its keys panel and shows it
// What HM_QUERY answers.
#define HMQW_COVERPAGE 1     // the help window's frame, 0 while none is open
#define HMQW_ACTIVEWINDOW 3  // the window that HM_SET_ACTIVE_WINDOW named
#define HMQW_VIEWEDPAGE 8    // the resource id of the panel on show, 0 while none is

// Every request above but HM_QUERY answers 0 when it was carried out, else an HMERR_* code.

// ---- Messages from the help manager to the application ----------------------------------------------
#define HM_ERROR 0x022E                  // mp1 = an HMERR_* code
#define HM_HELPSUBITEM_NOT_FOUND 0x022F  // mp1 = HLPM_WINDOW or HLPM_MENU, mp2 = (item id, window id);
                                         // answer TRUE when handled, FALSE for the extended help
#define HM_QUERY_KEYS_HELP 0x0230        // to the active window: answer the keys-help panel id

// The context of a help request.
#define HLPM_FRAME (-1)
#define HLPM_WINDOW (-2)
#define HLPM_MENU (-3)

// How HM_DISPLAY_HELP names its panel.
#define HM_RESOURCEID 0
#define HM_PANELNAME 1

// ---- Errors ------------------------------------------------------------------------------------------
#define HMERR_NO_FRAME_WND_IN_CHAIN 0x1001
#define HMERR_INVALID_ASSOC_APP_WND 0x1002
#define HMERR_INVALID_ASSOC_HELP_INST 0x1003
#define HMERR_INVALID_HELP_INSTANCE_HDL 0x1006
#define HMERR_HELPTABLE_UNDEFINE 0x1009
#define HMERR_HELPITEM_NOT_FOUND 0x100B
#define HMERR_HELPSUBITEM_NOT_FOUND 0x100D
#define HMERR_INDEX_NOT_FOUND 0x2001
#define HMERR_CONTENT_NOT_FOUND 0x2002
#define HMERR_OPEN_LIB_FILE 0x2003
#define HMERR_READ_LIB_FILE 0x2004
#define HMERR_INVALID_LIB_FILE 0x2006
#define HMERR_INVALID_INIT_STRUCTURE 0x2008
#define HMERR_PANEL_NOT_FOUND 0x2010
#define HMERR_NO_KEYS_PANEL 0x2012
