// Frame windows and their controls (title bar, minimise and maximise buttons, sizing border),
// rectangle tracking, push buttons, check boxes and static controls.
#pragma once

#include <pm/pmwin.h>

// ---- Standard window classes ------------------------------------------------------------------
#define WC_FRAME "#1"
#define WC_COMBOBOX "#2"
#define WC_BUTTON "#3"
#define WC_MENU "#4"
#define WC_STATIC "#5"
#define WC_ENTRYFIELD "#6"
#define WC_LISTBOX "#7"
#define WC_SCROLLBAR "#8"
#define WC_TITLEBAR "#9"
#define WC_SPINBUTTON "#32"  // <pm/pmspin.h>
#define WC_SLIDER "#38"      // <pm/pmslider.h>
#define WC_NOTEBOOK "#40"    // <pm/pmnotebook.h>

// ---- Frame creation flags -----------------------------------------------------------------------
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX 0x00000030UL
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON 0x00004000UL
#define FCF_ACCELTABLE 0x00008000UL
#define FCF_SYSMODAL 0x00010000UL
#define FCF_SCREENALIGN 0x00020000UL
#define FCF_MOUSEALIGN 0x00040000UL
#define FCF_AUTOICON 0x40000000UL
#define FCF_STANDARD 0x0000CC3FUL

// ---- Frame styles (the low word of a frame's window style) ---------------------------------------
#define FS_ICON 0x00000001UL
#define FS_ACCELTABLE 0x00000002UL
#define FS_SHELLPOSITION 0x00000004UL
#define FS_TASKLIST 0x00000008UL
#define FS_NOBYTEALIGN 0x00000010UL
#define FS_NOMOVEWITHOWNER 0x00000020UL
#define FS_SYSMODAL 0x00000040UL
#define FS_DLGBORDER 0x00000080UL
#define FS_BORDER 0x00000100UL
#define FS_SCREENALIGN 0x00000200UL
#define FS_MOUSEALIGN 0x00000400UL
#define FS_SIZEBORDER 0x00000800UL
#define FS_AUTOICON 0x00001000UL
#define FS_STANDARD 0x0000000FUL

// ---- Frame control ids ------------------------------------------------------------------------------
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

// The frame's creation data (the pCtlData of WinCreateWindow). Resources come from hmodResources,
// NULLHANDLE meaning the program's own module; the icon, accelerator table and menu all have the id
// idResources. The module handle is 32 bits wide here, so cb is not checked against a fixed size.
typedef struct _FRAMECDATA {
  USHORT cb;
  ULONG flCreateFlags;
  HMODULE hmodResources;
  USHORT idResources;
} FRAMECDATA, *PFRAMECDATA;

// Creates a frame with the controls the flags ask for and, when pszClientClass is given, its client
// (id FID_CLIENT, owner and parent the frame). WS_VISIBLE in flStyle shows the frame once both exist.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient);

// Converts between a frame rectangle and the rectangle of its client (fClient TRUE: prcl holds the
// frame rectangle and becomes the client's; FALSE: the reverse) through WM_CALCFRAMERECT, so that a
// frame subclass can add controls of its own. The two directions are exact inverses.
BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);

// ---- Tracking ---------------------------------------------------------------------------------------
#define TF_LEFT 0x0001
#define TF_TOP 0x0002
#define TF_RIGHT 0x0004
#define TF_BOTTOM 0x0008
#define TF_MOVE 0x000F  // all four edges
// Tracking started from the keyboard: the arrow keys move the rectangle (or, for sizing without an
// edge given, the first arrow chooses the edge), Enter ends and Esc cancels.
#define TF_SETPOINTERPOS 0x0010
#define TF_GRID 0x0020
#define TF_STANDARD 0x0040
#define TF_ALLINBOUNDARY 0x0080
#define TF_VALIDATETRACKRECT 0x0100
#define TF_PARTINBOUNDARY 0x0200

typedef struct _TRACKINFO {
  LONG cxBorder;
  LONG cyBorder;
  LONG cxGrid;
  LONG cyGrid;
  LONG cxKeyboard;
  LONG cyKeyboard;
  RECTL rclTrack;     // in the coordinates of the window given to WinTrackRect
  RECTL rclBoundary;  // used with TF_ALLINBOUNDARY or TF_PARTINBOUNDARY
  POINTL ptlMinTrackSize;
  POINTL ptlMaxTrackSize;
  ULONG fs;  // TF_*
} TRACKINFO, *PTRACKINFO;

// Lets the user move or size pti->rclTrack (coordinates of hwnd; HWND_DESKTOP or NULLHANDLE for the
// screen) with the mouse, which it captures, and the keyboard, until the mouse button is released
// or Enter is pressed (TRUE, the final rectangle in rclTrack) or Esc is pressed (FALSE, rclTrack as
// it was). The sizes stay within the minimum and maximum tracking sizes. Runs a message loop of its
// own; other windows of the thread keep being painted and served meanwhile.
BOOL WinTrackRect(HWND hwnd, HPS hps, PTRACKINFO pti);

// Fills pswp with where a minimised window goes (x, y, cx, cy; fl gets SWP_MOVE | SWP_SIZE): the
// next free place along the bottom of the desktop, counted in the minimised top-level windows.
BOOL WinGetMinPosition(HWND hwnd, PSWP pswp, PPOINTL pptl);

// ---- Title bar --------------------------------------------------------------------------------------
#define TBM_SETHILITE 0x01E3  // mp1: TRUE for the active look
#define TBM_QUERYHILITE 0x01E4

// ---- Buttons ------------------------------------------------------------------------------------------
#define BS_PUSHBUTTON 0L
#define BS_CHECKBOX 1L
#define BS_AUTOCHECKBOX 2L
#define BS_RADIOBUTTON 3L
#define BS_AUTORADIOBUTTON 4L
#define BS_3STATE 5L
#define BS_AUTO3STATE 6L
#define BS_USERBUTTON 7L
#define BS_PRIMARYSTYLES 0x000FL
#define BS_TEXT 0x0010L
#define BS_MINIICON 0x0020L
#define BS_BITMAP 0x0040L
#define BS_ICON 0x0080L
#define BS_HELP 0x0100L
#define BS_SYSCOMMAND 0x0200L
#define BS_DEFAULT 0x0400L
#define BS_NOPOINTERFOCUS 0x0800L
#define BS_NOBORDER 0x1000L
#define BS_NOCURSORSELECT 0x2000L
#define BS_AUTOSIZE 0x4000L

// Button creation data: check state, highlight state and, with BS_ICON, the image (an HPOINTER).
typedef struct _BTNCDATA {
  USHORT cb;
  USHORT fsCheckState;
  USHORT fsHiliteState;
  LHANDLE hImage;
} BTNCDATA, *PBTNCDATA;

#define BM_CLICK 0x0120  // mp1: TRUE to act as if the button were pressed and released
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123  // mp1: new state; returns the old one
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125    // mp1: 0, 1 or 2 (indeterminate); returns the old state
#define BM_SETDEFAULT 0x0126  // mp1: TRUE gives the default-button emphasis

// Notification codes (WM_CONTROL, mp1 high word; mp2 = the button).
#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

// ---- Static controls ------------------------------------------------------------------------------------
// SS_TEXT takes the DT_* alignment flags (DT_LEFT/CENTER/RIGHT, DT_TOP/VCENTER/BOTTOM, DT_WORDBREAK,
// DT_MNEMONIC, DT_HALFTONE) in the same style word.
#define SS_TEXT 0x0001L
#define SS_GROUPBOX 0x0002L
#define SS_ICON 0x0003L
#define SS_BITMAP 0x0004L
#define SS_FGNDRECT 0x0005L
#define SS_HALFTONERECT 0x0006L
#define SS_BKGNDRECT 0x0007L
#define SS_FGNDFRAME 0x0008L
#define SS_HALFTONEFRAME 0x0009L
#define SS_BKGNDFRAME 0x000AL
#define SS_SYSICON 0x000BL
#define SS_AUTOSIZE 0x0040L

// SS_ICON shows the pointer of its text "#id" (from the program's resources) or the one set here.
#define SM_SETHANDLE 0x0100  // mp1: HPOINTER
#define SM_QUERYHANDLE 0x0101
