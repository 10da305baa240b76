// Menus (the WC_MENU class: action bars, title-bar buttons, popups and cascades) and accelerator
// tables.
#pragma once

#include <pm/pmres.h>
#include <pm/pmwin.h>

// ---- Menu window styles (QWL_STYLE low word) ------------------------------------------------------
#define MS_ACTIONBAR 0x0001L           // items side by side
#define MS_TITLEBUTTON 0x0002L         // one button showing the first item; it opens that item's submenu
#define MS_VERTICALFLIP 0x0004L        // cascades open upwards when there is no room below
#define MS_CONDITIONALCASCADE 0x0040L  // on a submenu: its parent item chooses the default item

// ---- Item styles ----------------------------------------------------------------------------------
#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002  // the item's text "#100" names bitmap 100 of the menu's module
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIS_MULTMENU 0x0020
#define MIS_SYSCOMMAND 0x0040  // choosing it sends WM_SYSCOMMAND instead of WM_COMMAND
#define MIS_HELP 0x0080        // choosing it sends WM_HELP instead of WM_COMMAND
#define MIS_STATIC 0x0100      // shown, never selected
#define MIS_BUTTONSEPARATOR 0x0200
#define MIS_BREAK 0x0400
#define MIS_BREAKSEPARATOR 0x0800
#define MIS_GROUP 0x1000
#define MIS_SINGLE 0x2000

// ---- Item attributes --------------------------------------------------------------------------------
#define MIA_NODISMISS 0x0020  // choosing it leaves the menu open
#define MIA_FRAMED 0x1000
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000  // greyed and not choosable
#define MIA_HILITED 0x8000   // the selected item

// ---- Item positions and results ----------------------------------------------------------------------
#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_MEMERROR (-1)
#define MIT_ERROR (-1)
#define MIT_FIRST (-2)
#define MIT_LAST (-3)

typedef struct _MENUITEM {
  SHORT iPosition;
  USHORT afStyle;
  USHORT afAttribute;
  USHORT id;
  HWND hwndSubMenu;
  ULONG hItem;  // the bitmap of a MIS_BITMAP item
} MENUITEM, *PMENUITEM;

// ---- Messages -------------------------------------------------------------------------------------------
// "fIncludeSubmenus" (TRUE) makes a message look for the item in the submenus too.
#define MM_INSERTITEM 0x0180           // mp1 PMENUITEM, mp2 text -> position or MIT_ERROR
#define MM_DELETEITEM 0x0181           // mp1 (id, fIncludeSubmenus); its submenu is destroyed -> items left
#define MM_QUERYITEM 0x0182            // mp1 (id, fIncludeSubmenus), mp2 PMENUITEM -> found
#define MM_SETITEM 0x0183              // mp1 (0, fIncludeSubmenus), mp2 PMENUITEM (found by its id) -> done
#define MM_QUERYITEMCOUNT 0x0184       // -> number of items of this menu
#define MM_STARTMENUMODE 0x0185        // mp1 (fShowSubmenu, fResumeMenu)
#define MM_ENDMENUMODE 0x0186          // mp1 fDismissed
#define MM_REMOVEITEM 0x0188           // as MM_DELETEITEM, the submenu stays
#define MM_SELECTITEM 0x0189           // mp1 (id or MIT_NONE, fIncludeSubmenus), mp2 (0, fDismissed)
#define MM_QUERYSELITEMID 0x018A       // mp1 (0, fIncludeSubmenus) -> id or MIT_NONE
#define MM_QUERYITEMTEXT 0x018B        // mp1 (id, cchMax), mp2 buffer -> length
#define MM_QUERYITEMTEXTLENGTH 0x018C  // mp1 id -> length
#define MM_SETITEMHANDLE 0x018D        // mp1 id, mp2 handle
#define MM_SETITEMTEXT 0x018E          // mp1 id, mp2 text
#define MM_ITEMPOSITIONFROMID 0x018F   // mp1 (id, fIncludeSubmenus) -> position or MIT_NONE
#define MM_ITEMIDFROMPOSITION 0x0190   // mp1 position -> id or MIT_ERROR
#define MM_QUERYITEMATTR 0x0191        // mp1 (id, fIncludeSubmenus), mp2 mask -> attributes & mask
#define MM_SETITEMATTR 0x0192          // mp1 (id, fIncludeSubmenus), mp2 (mask, data) -> found
#define MM_ISITEMVALID 0x0193          // mp1 (id, fIncludeSubmenus) -> choosable
#define MM_QUERYITEMRECT 0x0194        // mp1 (id, fIncludeSubmenus), mp2 PRECTL in the item's menu
#define MM_QUERYDEFAULTITEMID 0x0431   // -> the default item's id, 0 for none
#define MM_SETDEFAULTITEMID 0x0432     // mp1 id (0 for none) -> found

// ---- Popup menus ---------------------------------------------------------------------------------------
#define PU_POSITIONONITEM 0x0001  // the item idItem comes to lie at the point
#define PU_HCONSTRAIN 0x0002      // kept within the screen horizontally
#define PU_VCONSTRAIN 0x0004      // and vertically
#define PU_NONE 0x0000
#define PU_MOUSEBUTTON1DOWN 0x0008  // the button is held down now: its release chooses
#define PU_MOUSEBUTTON2DOWN 0x0010
#define PU_MOUSEBUTTON3DOWN 0x0018
#define PU_SELECTITEM 0x0020    // idItem starts selected
#define PU_MOUSEBUTTON1 0x0040  // buttons and keyboard that may choose; without any, button 1
#define PU_MOUSEBUTTON2 0x0080
#define PU_MOUSEBUTTON3 0x0100
#define PU_KEYBOARD 0x0200

// Loads menu template idMenu as a WC_MENU window with id FID_MENU, parent and owner hwndFrame (an
// action bar unless its style is changed); with HWND_DESKTOP it is a hidden top-level menu.
HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
// Shows hwndMenu as a popup at (x, y) in hwndParent's coordinates (its lower-left corner there) and
// starts menu mode; commands go to hwndOwner.
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs);

// ---- Accelerator tables -------------------------------------------------------------------------------
#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
#define AF_LONEKEY 0x0040  // the key pressed and released alone (Alt by itself)
#define AF_SYSCOMMAND 0x0100
#define AF_HELP 0x0200

typedef struct _ACCEL {
  USHORT fs;  // AF_*
  USHORT key;
  USHORT cmd;
} ACCEL, *PACCEL;

typedef struct _ACCELTABLE {
  USHORT cAccel;
  USHORT codepage;
  ACCEL aaccel[1];
} ACCELTABLE, *PACCELTABLE;

HACCEL WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
HACCEL WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable);
BOOL WinDestroyAccelTable(HACCEL haccel);
// Copies the table into pAccelTable (up to cbCopyMax bytes) and answers the bytes copied; with a
// null pAccelTable answers the bytes the whole table takes.
ULONG WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax);
// On a key press that the table holds, turns *pqmsg into WM_COMMAND (WM_SYSCOMMAND with
// AF_SYSCOMMAND, WM_HELP with AF_HELP) for hwnd: mp1 = the command, mp2 = (CMDSRC_ACCELERATOR,
// FALSE); answers whether it did.
BOOL WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg);
// A frame's table, through WM_SETACCELTABLE and WM_QUERYACCELTABLE.
BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
HACCEL WinQueryAccelTable(HAB hab, HWND hwndFrame);
