// Shell services: the user profile and the switch list (the task list shared by the session's processes).
#pragma once

#include <pm/pmdef.h>

typedef LHANDLE HPROGRAM;
typedef HSWITCH* PHSWITCH;

// ---- User profile ---------------------------------------------------------------------------------------
// One profile per user, holding (application, key) -> bytes. The three handles all name it.
#define HINI_PROFILE ((HINI)0)
#define HINI_USERPROFILE ((HINI)-1)
#define HINI_SYSTEMPROFILE ((HINI)-2)
#define HINI_USER HINI_USERPROFILE
#define HINI_SYSTEM HINI_SYSTEMPROFILE

// A NULL application lists the application names, a NULL key the application's keys: each name
// NUL-terminated, the list ending with an extra NUL. A value larger than the buffer is cut to it
// and the call answers FALSE; *pulBufferLength tells the bytes written.
BOOL PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferLength);
// The size in bytes of a value, or of the list that a NULL application or key asks for.
BOOL PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen);
// NULL data deletes the key; a NULL key deletes the application with all its keys.
BOOL PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pData, ULONG cchDataLength);
// Strings are stored with their terminating NUL. The query copies the value (or pszDefault, or an
// empty text when that is NULL), always NUL-terminated within the buffer, and returns the bytes
// copied including the NUL.
ULONG PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                            ULONG cchBufferMax);
BOOL PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData);
// The stored text read as a decimal integer; sDefault when the key is missing or holds no number.
LONG PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault);

// ---- Switch list ----------------------------------------------------------------------------------------
#define MAXNAMEL 60

#define SWL_INVISIBLE 0x01
#define SWL_GRAYED 0x02
#define SWL_VISIBLE 0x04

#define SWL_NOTJUMPABLE 0x01
#define SWL_JUMPABLE 0x02

// Programs read the list as raw bytes, so the layout is fixed: every field is 32 bits wide except the
// title. On every target sizeof(SWCNTRL) == 96, sizeof(SWENTRY) == 100, and the entries of a SWBLOCK
// start at byte 4, so a block of n entries takes 4 + 100 * n bytes.
typedef struct _SWCNTRL {
  HWND hwnd;
  HWND hwndIcon;
  HPROGRAM hprog;
  PID idProcess;
  ULONG idSession;
  ULONG uchVisibility;
  ULONG fbJump;
  CHAR szSwtitle[MAXNAMEL + 4];  // UTF-8, NUL-terminated
  ULONG bProgType;
} SWCNTRL, *PSWCNTRL;

typedef struct _SWENTRY {
  HSWITCH hswitch;
  SWCNTRL swctl;
} SWENTRY, *PSWENTRY;

typedef struct _SWBLOCK {
  ULONG cswentry;
  SWENTRY aswentry[1];
} SWBLOCK, *PSWBLOCK;

static_assert(sizeof(SWCNTRL) == 96 && sizeof(SWENTRY) == 100 && offsetof(SWBLOCK, aswentry) == 4,
              "the switch list's byte layout is part of the API");

// Adds an entry for the session; a zero idProcess stands for the calling process. The title is cut
// to MAXNAMEL + 3 bytes on a character boundary. NULLHANDLE when the list is full.
HSWITCH WinAddSwitchEntry(PSWCNTRL pswctl);
// Adds an entry whose title depends on the others, such as the first number no other entry carries:
// pfnChoose fills in pswctl->szSwtitle from the entries there are, and the entry is added, both while
// the list is held, so that processes adding at the same moment never choose alike. pfnChoose must
// not call the switch-list functions. NULLHANDLE when the list is full or unavailable.
typedef VOID (*PFNSWCHOOSE)(const SWENTRY* pEntries, ULONG cEntries, PSWCNTRL pswctl, PVOID pvContext);
HSWITCH PmAddChosenSwitchEntry(PSWCNTRL pswctl, PFNSWCHOOSE pfnChoose, PVOID pvContext);
// These three answer 0 on success and non-zero for an unknown handle.
ULONG WinRemoveSwitchEntry(HSWITCH hsw);
ULONG WinChangeSwitchEntry(HSWITCH hsw, PSWCNTRL pswctl);
ULONG WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl);
// The entry of window hwnd, or with hwnd NULLHANDLE the first entry of process pid.
HSWITCH WinQuerySwitchHandle(HWND hwnd, PID pid);
// With a NULL block or cbBuf 0: the number of entries. Otherwise fills the block with as many whole
// entries as fit in cbBuf bytes, in the order they were added, and returns how many it wrote.
ULONG WinQuerySwitchList(HAB hab, PSWBLOCK pswblk, ULONG cbBuf);
// Brings the entry's window to the user, whichever process of the session owns it: shown, restored
// when minimised, on top and active. 0 on success, non-zero for an unknown handle or a window that
// cannot be reached.
ULONG WinSwitchToProgram(HSWITCH hsw);

// Where the shell would put a new task window (position and a default size), staggered by the
// number of running tasks.
#include <pm/pmwin.h>
BOOL WinQueryTaskSizePos(HAB hab, ULONG ulReserved, PSWP pswp);
