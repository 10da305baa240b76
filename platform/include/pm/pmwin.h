// Window services: anchor blocks, queues, classes, windows, messages, timers,
// focus and capture, presentation parameters, painting, pointers and system values.
#pragma once

#include <pm/pmdef.h>

// ---- Messages -------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_CALCVALIDRECTS 0x0009
#define WM_SETWINDOWPARAMS 0x000A
#define WM_QUERYWINDOWPARAMS 0x000B
#define WM_HITTEST 0x000C
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_SETSELECTION 0x0010
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_SYSCOLORCHANGE 0x002B
#define WM_PRESPARAMCHANGED 0x002F
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031  // mp2 high word: SB_LINEUP or SB_LINEDOWN (also the mouse wheel)
#define WM_HSCROLL 0x0032
#define WM_INITMENU 0x0033
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_DRAWITEM 0x0036
#define WM_MEASUREITEM 0x0037
#define WM_CONTROLPOINTER 0x0038
#define WM_QUERYDLGCODE 0x003A
#define WM_INITDLG 0x003B
#define WM_SUBSTITUTESTRING 0x003C
#define WM_MATCHMNEMONIC 0x003D
#define WM_FLASHWINDOW 0x0040
#define WM_FORMATFRAME 0x0041
#define WM_UPDATEFRAME 0x0042
#define WM_FOCUSCHANGE 0x0043
#define WM_SETBORDERSIZE 0x0044
#define WM_TRACKFRAME 0x0045
#define WM_MINMAXFRAME 0x0046
#define WM_SETICON 0x0047
#define WM_QUERYICON 0x0048
#define WM_SETACCELTABLE 0x0049
#define WM_QUERYACCELTABLE 0x004A
#define WM_TRANSLATEACCEL 0x004B
#define WM_QUERYTRACKINFO 0x004C
#define WM_QUERYBORDERSIZE 0x004D
#define WM_NEXTMENU 0x004E
#define WM_ERASEBACKGROUND 0x004F
#define WM_QUERYFRAMEINFO 0x0050
#define WM_QUERYFOCUSCHAIN 0x0051
#define WM_OWNERPOSCHANGE 0x0052
#define WM_CALCFRAMERECT 0x0053
#define WM_WINDOWPOSCHANGED 0x0055
#define WM_ADJUSTFRAMEPOS 0x0056
#define WM_QUERYFRAMECTLCOUNT 0x0059
#define WM_MOUSEMOVE 0x0070
// Buttons come in threes: down is 0x0071 + 3 * (button - 1), followed by up and double click.
// Button 3 therefore starts at 0x0077.
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_CHAR 0x007A
#define WM_CONTEXTMENU 0x0404
#define WM_BEGINDRAG 0x0420
// Messages private to a program's own window classes start here. Lower numbers are taken by the
// system and its controls, for example SPBM_QUERYLIMITS (0x0201) and SLM_QUERYSLIDERINFO (0x036C).
#define WM_USER 0x1000

// Bounds for the message filter of WinGetMsg and WinPeekMsg. They take in 0x0070 to 0x0079, but
// neither WM_CHAR (0x007A) nor the gestures WM_CONTEXTMENU and WM_BEGINDRAG.
#define WM_MOUSEFIRST WM_MOUSEMOVE
#define WM_MOUSELAST WM_BUTTON3DBLCLK

// ---- Scroll commands (WM_VSCROLL and WM_HSCROLL mp2 high word) -------------
#define SB_LINEUP 1
#define SB_LINEDOWN 2
// Same values as SB_LINEUP and SB_LINEDOWN, so the command alone does not tell the axis; the
// handler has to go by WM_VSCROLL or WM_HSCROLL.
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
// WM_VSCROLL and WM_HSCROLL mp1 low word for a step of the mouse wheel: no scroll bar has this id,
// and a window that leaves such a step unhandled passes it on to its parent.
#define SBID_WHEEL 0xFFFF

// ---- Command sources (WM_COMMAND mp2 low word) -----------------------------
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_FONTDLG 4
#define CMDSRC_FILEDLG 5
#define CMDSRC_PRINTDLG 6
#define CMDSRC_COLORDLG 7
#define CMDSRC_OTHER 0

#define COMMANDMSG(pmsg) ((struct _CMDMSG*)((PBYTE)(pmsg) + sizeof(MPARAM)))

// ---- System commands (WM_SYSCOMMAND mp1) ------------------------------------
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_NEXT 0x8005
#define SC_APPMENU 0x8006
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008
#define SC_NEXTFRAME 0x8009
#define SC_NEXTWINDOW 0x8010
#define SC_TASKMANAGER 0x8011

// ---- Window styles ------------------------------------------------------------
#define WS_VISIBLE 0x80000000UL
// The WS_ bits start at 0x00010000 and leave the low 16 bits to each control's own styles, such as
// SLS_PRIMARYSCALE2 (0x0400) or SPBS_FASTSPIN (0x0100). Both kinds travel in the one flStyle of
// WinCreateWindow, so a new general style must stay out of the low word.
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_ANIMATE 0x00400000UL
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL
#define WS_MULTISELECT 0x00040000UL

// ---- Class styles -------------------------------------------------------------
#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL
#define CS_PUBLIC 0x00000010UL
#define CS_FRAME 0x00000020UL
// This and the four styles below have the same bits as their WS_ namesakes, so they can be
// combined with a window's style unchanged; alter them only in pairs. The low class styles do not
// work that way: CS_FRAME is 0x20, which as a spin button's window style means SPBS_NOBORDER.
#define CS_CLIPCHILDREN 0x20000000UL
#define CS_CLIPSIBLINGS 0x10000000UL
#define CS_PARENTCLIP 0x08000000UL
#define CS_SAVEBITS 0x04000000UL
#define CS_SYNCPAINT 0x02000000UL

// ---- Relative windows ----------------------------------------------------------
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
// HWND_TOP and HWND_BOTTOM name places in the order of siblings and belong in hwndInsertBehind,
// whereas HWND_DESKTOP and HWND_OBJECT serve as parents.
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)
#define HWND_THREADCAPTURE ((HWND)5)

// Siblings are walked from front to back: QW_TOP on the parent gives the frontmost child, then
// QW_NEXT on each child gives the one behind it, until NULLHANDLE. Fetch the next window before
// destroying or reordering the current one, or the walk loses its place.
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

// ---- Window words ---------------------------------------------------------------
#define QWS_USER 0
// Negative indexes name fields that the system keeps for every window. Indexes from 0 up are byte
// offsets into the cbWindowData bytes that the class asked for at registration.
#define QWS_ID (-1)
#define QWS_XRESTORE (-10)  // where a minimised or maximised window goes back to
#define QWS_YRESTORE (-11)
#define QWS_CXRESTORE (-12)
#define QWS_CYRESTORE (-13)
#define QWS_XMINIMIZE (-14)  // where a minimised window sits
#define QWS_YMINIMIZE (-15)
#define QWS_MIN (-15)
// Same offset as QWS_USER: both name the start of the window's own bytes, so a class that uses one
// as a ULONG and the other as a USHORT overwrites its own data.
#define QWL_USER 0
#define QWL_STYLE (-2)
// Holds a pointer, so it goes through WinQueryWindowPtr and not through the ULONG calls, whose
// type need not be wide enough for an address.
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)
#define QWL_RESERVED (-5)
#define QWL_MIN (-6)

// ---- Window positioning -----------------------------------------------------------
#define SWP_SIZE 0x0001
// Each flag makes one group of arguments count: SWP_MOVE x and y, SWP_SIZE cx and cy, SWP_ZORDER
// hwndInsertBehind. With SWP_MOVE alone the size passed is ignored; to place and size a window in
// one call, pass 0x0003.
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_EXTSTATECHANGE 0x0200
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000
#define SWP_FOCUSACTIVATE 0x2000
#define SWP_FOCUSDEACTIVATE 0x4000
#define SWP_NOAUTOCLOSE 0x8000

// What a window answers to WM_ADJUSTWINDOWPOS: the state of the window that its new position makes.
#define AWP_MINIMIZED 0x00010000L
// The AWP_ bits lie above the highest SWP_ flag (0x8000), so the two sets can share a ULONG
// without overlapping.
#define AWP_MAXIMIZED 0x00020000L
#define AWP_RESTORED 0x00040000L

// The fields run in the reverse order of WinSetWindowPos's arguments, flags first and window last.
// An initializer without field names must therefore give cy before cx and y before x.
typedef struct _SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP, *PSWP;

// ---- Creation ----------------------------------------------------------------------
typedef struct _CREATESTRUCT {
  // The fields mirror WinCreateWindow's arguments from last to first. A window procedure receives
  // the structure through mp2 of WM_CREATE, while mp1 carries pCtlData.
  PVOID pPresParams;
  PVOID pCtlData;
  ULONG id;
  HWND hwndInsertBehind;
  HWND hwndOwner;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  ULONG flStyle;
  PCSZ pszText;
  PCSZ pszClass;
  HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

// What is needed to build a new class on an existing one: register it with cbWindowData plus the
// bytes of its own, keep those at offsets from the old cbWindowData up, and pass unhandled
// messages on to pfnWindowProc.
typedef struct _CLASSINFO {
  ULONG flClassStyle;
  PFNWP pfnWindowProc;
  ULONG cbWindowData;
} CLASSINFO, *PCLASSINFO;

// ---- Window parameters ---------------------------------------------------------------
#define WPM_TEXT 0x0001
#define WPM_CTLDATA 0x0002
#define WPM_PRESPARAMS 0x0004
#define WPM_CCHTEXT 0x0008
#define WPM_CBCTLDATA 0x0010
#define WPM_CBPRESPARAMS 0x0020

// mp1 of WM_SETWINDOWPARAMS and WM_QUERYWINDOWPARAMS points here. The WPM_ bits in fsStatus say
// which fields count; the length bits let a caller learn a size first and supply a buffer of that
// size in a second message.
typedef struct _WNDPARAMS {
  ULONG fsStatus;
  ULONG cchText;
  PSZ pszText;
  ULONG cbPresParams;
  PVOID pPresParams;
  ULONG cbCtlData;
  PVOID pCtlData;
} WNDPARAMS, *PWNDPARAMS;

// ---- Queue messages -----------------------------------------------------------------------
typedef struct _QMSG {
  // NULLHANDLE for a message put in with WinPostQueueMsg, which names a queue and no window. The
  // message loop has to handle such a message itself, because there is no window procedure to
  // dispatch it to.
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
} QMSG, *PQMSG;

// For the last argument of WinPeekMsg. With PM_NOREMOVE the message stays queued and the next call
// finds it again.
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000

// ---- Presentation parameters -------------------------------------------------------------
#define PP_FOREGROUNDCOLOR 1L
// A colour has two ids, the RGB value and, one higher, the colour index. Odd or even does not tell
// them apart: PP_BORDERCOLOR is 13, but PP_ACTIVECOLOR is 18.
#define PP_FOREGROUNDCOLORINDEX 2L
#define PP_BACKGROUNDCOLOR 3L
#define PP_BACKGROUNDCOLORINDEX 4L
#define PP_HILITEFOREGROUNDCOLOR 5L
#define PP_HILITEFOREGROUNDCOLORINDEX 6L
#define PP_HILITEBACKGROUNDCOLOR 7L
#define PP_HILITEBACKGROUNDCOLORINDEX 8L
#define PP_DISABLEDFOREGROUNDCOLOR 9L
#define PP_DISABLEDFOREGROUNDCOLORINDEX 10L
#define PP_DISABLEDBACKGROUNDCOLOR 11L
#define PP_DISABLEDBACKGROUNDCOLORINDEX 12L
#define PP_BORDERCOLOR 13L
#define PP_BORDERCOLORINDEX 14L
// The value is text, the point size and the face name joined by a dot, as in "10.Helv"; its byte
// count includes the terminating zero.
#define PP_FONTNAMESIZE 15L
#define PP_FONTHANDLE 16L
#define PP_RESERVED 17L
#define PP_ACTIVECOLOR 18L
#define PP_ACTIVECOLORINDEX 19L
#define PP_INACTIVECOLOR 20L
#define PP_INACTIVECOLORINDEX 21L
#define PP_ACTIVETEXTFGNDCOLOR 22L
#define PP_ACTIVETEXTFGNDCOLORINDEX 23L
#define PP_ACTIVETEXTBGNDCOLOR 24L
#define PP_ACTIVETEXTBGNDCOLORINDEX 25L
#define PP_INACTIVETEXTFGNDCOLOR 26L
#define PP_INACTIVETEXTFGNDCOLORINDEX 27L
#define PP_INACTIVETEXTBGNDCOLOR 28L
#define PP_INACTIVETEXTBGNDCOLORINDEX 29L
#define PP_SHADOW 30L
#define PP_MENUFOREGROUNDCOLOR 31L
#define PP_MENUFOREGROUNDCOLORINDEX 32L
#define PP_MENUBACKGROUNDCOLOR 33L
#define PP_MENUBACKGROUNDCOLORINDEX 34L
#define PP_MENUHILITEFGNDCOLOR 35L
#define PP_MENUHILITEFGNDCOLORINDEX 36L
#define PP_MENUHILITEBGNDCOLOR 37L
#define PP_MENUHILITEBGNDCOLORINDEX 38L
#define PP_MENUDISABLEDFGNDCOLOR 39L
#define PP_MENUDISABLEDFGNDCOLORINDEX 40L
#define PP_MENUDISABLEDBGNDCOLOR 41L
#define PP_MENUDISABLEDBGNDCOLORINDEX 42L
#define PP_USER 0x8000L

// Without this flag, a parameter that the window itself lacks is looked for along its chain of
// owners.
#define QPF_NOINHERIT 0x0001
#define QPF_ID1COLORINDEX 0x0002
#define QPF_ID2COLORINDEX 0x0004
#define QPF_PURERGBCOLOR 0x0008
// The union of the four flags above (1 + 2 + 4 + 8 = 15); a new flag has to be added here too.
#define QPF_VALIDFLAGS 0x000F

// Presentation parameters as passed to WinCreateWindow: a byte count, then
// entries of (id, byte count, bytes).
typedef struct _PARAM {
  ULONG id;
  ULONG cb;
  // Declared with one byte but really cb bytes long. The next entry begins at ab + cb, so neither
  // sizeof(PARAM) nor an index into aparam above 0 finds it.
  BYTE ab[1];
} PARAM, *PPARAM;

typedef struct _PRESPARAMS {
  // Counts the bytes of all entries together, without this field itself. It is a length, not a
  // number of entries, and a walk through the entries ends when that many bytes are used up.
  ULONG cb;
  PARAM aparam[1];
} PRESPARAMS, *PPRESPARAMS;

// ---- Keyboard -----------------------------------------------------------------------------
#define KC_NONE 0x0000
// KC_CHAR, KC_VIRTUALKEY and KC_SCANCODE tell which parts of the message are valid; test the flag
// before reading the matching field.
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
// Press and release both arrive as WM_CHAR. A handler that does not test this flag acts twice for
// each keystroke.
#define KC_KEYUP 0x0040
// The key was already down before this message; on a press that marks an automatic repeat.
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100
#define KC_DEADKEY 0x0200
#define KC_COMPOSITE 0x0400
#define KC_INVALIDCOMP 0x0800
#define KC_TOGGLE 0x1000
#define KC_INVALIDCHAR 0x2000

#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
// Enter on the numeric keypad; the main Enter key is VK_NEWLINE. Code that takes Enter as a
// confirmation has to accept both.
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
// The function keys follow one another, so key n is VK_F1 + n - 1; F12 is 0x20 + 11 = 0x2B.
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B
// The same value as VK_F10, so one switch cannot have a case for each.
#define VK_MENU VK_F10

// WM_CHAR: mp1 = flags | repeat << 16 | scan code << 24; mp2 = character | virtual key << 16.
// The character is a Unicode code point (at most 0xFFFF in the low word of mp2);
// the headless and X11 drivers agree on that.
typedef struct _CHARMSG {
  // chr and vkey are the two words of mp2; fs, cRepeat and scancode come from mp1. F10 pressed
  // once with scan code 0x44 gives mp1 = 0x44010006 (KC_VIRTUALKEY and KC_SCANCODE, repeat 1) and
  // mp2 = 0x00290000.
  USHORT chr;
  USHORT vkey;
  USHORT fs;
  UCHAR cRepeat;
  UCHAR scancode;
} CHARMSG, *PCHARMSG;

// ---- Mouse --------------------------------------------------------------------------------
#define HT_NORMAL 0L
// Answers to WM_HITTEST. HT_TRANSPARENT lets the search go on to the window underneath, while
// HT_DISCARD drops the mouse message.
#define HT_TRANSPARENT (-1L)
#define HT_DISCARD (-2L)
#define HT_ERROR (-3L)

// ---- Focus --------------------------------------------------------------------------------
#define FC_NOSETFOCUS 0x0001
// Each FC_ flag holds back one of the steps that WinFocusChange otherwise takes; 0 gives the full
// change of focus, as WinSetFocus does.
#define FC_NOLOSEFOCUS 0x0002
#define FC_NOSETACTIVE 0x0004
#define FC_NOLOSEACTIVE 0x0008
#define FC_NOSETSELECTION 0x0010
#define FC_NOLOSESELECTION 0x0020
// An alias of FC_NOSETACTIVE (0x0004): leaving the activation out and leaving the window where it
// is in the order cannot be asked for separately.
#define FC_NOBRINGTOTOP FC_NOSETACTIVE
#define FC_NOBRINGTOPFIRSTWINDOW 0x0040

// ---- Pointers --------------------------------------------------------------------------------
#define SPTR_ARROW 1
// SPTR_ values are indexes for WinQuerySysPointer, not handles; WinSetPointer takes the handle
// that call returns.
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_SIZE 4
#define SPTR_MOVE 5
#define SPTR_SIZENWSE 6
#define SPTR_SIZENESW 7
#define SPTR_SIZEWE 8
#define SPTR_SIZENS 9
#define SPTR_APPICON 10
#define SPTR_ICONINFORMATION 11
#define SPTR_ICONQUESTION 12
#define SPTR_ICONERROR 13
#define SPTR_ICONWARNING 14
#define SPTR_ILLEGAL 18
#define SPTR_CPTR 22

// ---- Alarms ---------------------------------------------------------------------------------
#define WA_WARNING 0
#define WA_NOTE 1
#define WA_ERROR 2

// ---- System values ------------------------------------------------------------------------------
#define SV_SWAPBUTTON 0
// The indexes have gaps (6 is followed by 9, 11 by 20, 41 by 49), so they cannot be run through in
// a plain loop.
#define SV_DBLCLKTIME 1
#define SV_CXDBLCLK 2
#define SV_CYDBLCLK 3
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_ALARM 6
#define SV_CURSORRATE 9
#define SV_FIRSTSCROLLRATE 10
#define SV_SCROLLRATE 11
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXVSCROLL 22
#define SV_CYHSCROLL 23
#define SV_CYVSCROLLARROW 24
#define SV_CXHSCROLLARROW 25
#define SV_CXBORDER 26
#define SV_CYBORDER 27
#define SV_CXDLGFRAME 28
#define SV_CYDLGFRAME 29
#define SV_CYTITLEBAR 30
#define SV_CYVSLIDER 31
#define SV_CXHSLIDER 32
#define SV_CXMINMAXBUTTON 33
#define SV_CYMINMAXBUTTON 34
#define SV_CYMENU 35
#define SV_CXFULLSCREEN 36
#define SV_CYFULLSCREEN 37
#define SV_CXICON 38
#define SV_CYICON 39
#define SV_CXPOINTER 40
#define SV_CYPOINTER 41
#define SV_CXMINTRACK 49
#define SV_CYMINTRACK 50
#define SV_CXMAXTRACK 51
#define SV_CYMAXTRACK 52

// ---- Anchor blocks and queues -------------------------------------------------------------
HAB WinInitialize(ULONG flOptions);
// Comes last: a thread calls WinInitialize, then WinCreateMsgQueue, and undoes them in reverse,
// destroying its windows and then the queue before this call.
BOOL WinTerminate(HAB hab);
HAB WinQueryAnchorBlock(HWND hwnd);
// A thread needs its queue before it creates windows. cmsg is the queue's size in messages, 0 for
// the default.
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
// Answers the calling thread's last error and resets it to zero, so read it once, straight after
// the call that failed.
ERRORID WinGetLastError(HAB hab);

// ---- Classes ---------------------------------------------------------------------------------
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
BOOL WinQueryClassInfo(HAB hab, PCSZ pszClassName, PCLASSINFO pClassInfo);
LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch);

// ---- Windows -----------------------------------------------------------------------------------
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
HWND WinQueryWindow(HWND hwnd, LONG cmd);
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
// The owner receives notifications such as WM_CONTROL; the parent determines clipping and the
// origin of the window's position. Changing one leaves the other as it is.
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);
// Searches the immediate children only; a control inside a nested window has to be asked for
// through that window.
HWND WinWindowFromID(HWND hwndParent, ULONG id);
HWND WinQueryDesktopWindow(HAB hab, HDC hdc);
HWND WinQueryObjectWindow(HWND hwndDesktop);
BOOL WinIsChild(HWND hwnd, HWND hwndParent);

// For an index of 0 or more, the class must have reserved at least index + sizeof(PVOID) bytes.
// Two pointers per window sit at 0 and sizeof(PVOID) and need cbWindowData of twice that size.
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
// The new value is (old & ~flMask) | (flData & flMask). With QWL_STYLE and mask SLS_READONLY, the
// same bit as data sets the style and 0 clears it; the other bits stay.
BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);

// Answers the procedure that was in force. Keep it and call it for messages the new procedure does
// not handle, or the window loses its former behaviour.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- Position and visibility -----------------------------------------------------------------
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinSetMultWindowPos(HAB hab, PSWP pswp, ULONG cswp);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);
// WinIsWindowVisible goes by the WS_VISIBLE style of the window and its parents; this one asks
// whether any part of it actually shows on the screen.
BOOL WinIsWindowShowing(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinEnableWindowUpdate(HWND hwnd, BOOL fEnable);
// In the window's own coordinates with the origin at the lower left: a window of 200 by 100 gives
// xLeft 0, yBottom 0, xRight 200, yTop 100.
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl);
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
HWND WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren);

// The left and bottom edges belong to the rectangle, the right and top edges do not: with xLeft 0
// and xRight 200, x = 199 is inside and 200 outside.
BOOL WinPtInRect(HAB hab, PRECTL prcl, PPOINTL pptl);
// Moves each side outwards, so the width grows by 2 * cx and the height by 2 * cy; negative values
// shrink the rectangle.
BOOL WinInflateRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
BOOL WinOffsetRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
BOOL WinSetRect(HAB hab, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop);
BOOL WinSetRectEmpty(HAB hab, PRECTL prcl);
BOOL WinIsRectEmpty(HAB hab, PRECTL prcl);
BOOL WinCopyRect(HAB hab, PRECTL prclDst, PRECTL prclSrc);
BOOL WinIntersectRect(HAB hab, PRECTL prclDst, PRECTL prclSrc1, PRECTL prclSrc2);
BOOL WinUnionRect(HAB hab, PRECTL prclDst, PRECTL prclSrc1, PRECTL prclSrc2);
BOOL WinEqualRect(HAB hab, PRECTL prcl1, PRECTL prcl2);

// ---- Messages -------------------------------------------------------------------------------------
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Returns before the message is handled, so anything mp1 or mp2 points to must outlive the calling
// function. FALSE means that nothing was queued, and the caller still owns what it meant to hand
// over.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Waits for a message and answers FALSE for WM_QUIT, which ends the usual loop. A first and last
// filter of 0 lets every message through.
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinInSendMsg(HAB hab);
ULONG WinQueryMsgTime(HAB hab);
BOOL WinQueryMsgPos(HAB hab, PPOINTL pptl);
BOOL WinBroadcastMsg(HWND hwndParent, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG rgf);
#define BMSG_POST 0x0000
#define BMSG_SEND 0x0001
#define BMSG_DESCENDANTS 0x0004

// ---- Timers ------------------------------------------------------------------------------------------
#define TID_USERMAX 0x7FFF
// WM_TIMER arrives every dtTimeout milliseconds, with the id in mp1, until WinStopTimer is called;
// starting the same id on the same window again resets that timer.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);
ULONG WinGetCurrentTime(HAB hab);

// ---- Focus, activation, capture ----------------------------------------------------------------------
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndFocus);
BOOL WinFocusChange(HWND hwndDesktop, HWND hwndFocus, ULONG flFocusChange);
HWND WinQueryFocus(HWND hwndDesktop);
HWND WinQueryActiveWindow(HWND hwndDesktop);
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
// Mouse messages go to hwnd wherever the pointer is, until a call with NULLHANDLE releases them;
// every way out of a drag has to make that call.
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND WinQueryCapture(HWND hwndDesktop);

// ---- Window text ------------------------------------------------------------------------------------
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
// Writes a terminating zero and cuts text that does not fit, so allow for one more than
// WinQueryWindowTextLength answers.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);

// ---- Presentation parameters ----------------------------------------------------------------------
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
// Looks for id1 or id2 and reports through pulId which of them it found, so one call covers a
// colour given as RGB or as an index. The answer is the number of bytes, 0 when there is none.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs);
BOOL WinRemovePresParam(HWND hwnd, ULONG id);

// ---- Painting ------------------------------------------------------------------------------------------
BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
BOOL WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
BOOL WinUpdateWindow(HWND hwnd);
// A WM_PAINT handler has to call this even when it draws nothing, since it validates the update
// region; otherwise WM_PAINT keeps coming. Pair it with WinEndPaint.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinEndPaint(HPS hps);
// For drawing outside WM_PAINT: it leaves the update region as it is, and its counterpart is
// WinReleasePS, not WinEndPaint.
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl);

// ---- Drawing helpers for controls -------------------------------------------------------------
// WinDrawText flags (DT_*) are declared with the graphics services.
#define DB_PATCOPY 0x0000
#define DB_PATINVERT 0x0001
#define DB_DESTINVERT 0x0002
#define DB_AREAMIXMODE 0x0003
// Mask for the drawing mode, which is a number and not a set of flags: DB_AREAMIXMODE (3) contains
// the bits of 1 and 2, so compare flCmd & DB_ROP as a whole.
#define DB_ROP 0x0007
#define DB_INTERIOR 0x0008
#define DB_AREAATTRS 0x0010
#define DB_STANDARD 0x0100
#define DB_DLGBORDER 0x0200
#define DB_RAISED 0x0400
#define DB_DEPRESSED 0x0800

// cchText of -1 means zero-terminated text. With DT_WORDBREAK the answer is the number of
// characters that fitted on the line, which is where the next call goes on.
LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd);
// Draws a border cx wide and cy high inside the rectangle: with DB_RAISED or DB_DEPRESSED as a
// three-dimensional bevel (light and dark edges), otherwise in clrFore; DB_INTERIOR fills the
// inside with clrBack.
BOOL WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd);
LONG WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);

// ---- Pointers, alarm, system values ------------------------------------------------------------------
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
HPOINTER WinQueryPointer(HWND hwndDesktop);
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fLoad);
BOOL WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
// A size in pixels at the standard resolution (96 dots per inch) at the display's resolution: the one
// factor (1 at 96, 1.5 at 144, 2 at 192) by which everything drawn to a fixed pixel size grows.
LONG PmScaleToDisplay(LONG pixels);

// ---- Processes ------------------------------------------------------------------------------------------
BOOL WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid);
