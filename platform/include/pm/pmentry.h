// The entry field: one line of editable text. Positions and lengths in its messages count
// characters, not bytes.
#pragma once

#include <pm/pmdef.h>

// ---- Styles ----------------------------------------------------------------------------------
#define ES_LEFT 0x00000000UL
#define ES_CENTER 0x00000001UL
#define ES_RIGHT 0x00000002UL
#define ES_AUTOSCROLL 0x00000004UL
#define ES_MARGIN 0x00000008UL  // a 3-pixel margin around the text; the field grows by it on every side
#define ES_AUTOTAB 0x00000010UL
#define ES_READONLY 0x00000020UL
#define ES_COMMAND 0x00000040UL
#define ES_UNREADABLE 0x00000080UL
#define ES_AUTOSIZE 0x00000200UL
#define ES_ANY 0x00000000UL
#define ES_SBCS 0x00001000UL
#define ES_DBCS 0x00002000UL
#define ES_MIXED 0x00003000UL

// ---- Messages --------------------------------------------------------------------------------
#define EM_QUERYCHANGED 0x0140  // -> TRUE when the text changed since the last query
#define EM_QUERYSEL 0x0141      // -> MRFROM2SHORT(first, after-last)
#define EM_SETSEL 0x0142        // mp1 = MPFROM2SHORT(first, after-last)
#define EM_SETTEXTLIMIT 0x0143  // mp1 = limit in characters
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148  // -> the first visible character
#define EM_SETFIRSTCHAR 0x0149    // mp1 = the first visible character
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B    // mp1 = TRUE or FALSE; -> the previous state
#define EM_SETINSERTMODE 0x014C  // mp1 = TRUE (insert) or FALSE (overtype); -> the previous mode

// ---- Notifications (WM_CONTROL to the owner: mp1 = MPFROM2SHORT(id, code), mp2 = the field) ----
#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_MEMERROR 0x0010
#define EN_OVERFLOW 0x0020
#define EN_INSERTMODETOGGLE 0x0040

// Creation data: the text limit and the first selection. Without it the limit is 32 characters.
typedef struct _ENTRYFDATA {
  USHORT cb;
  USHORT cchEditLimit;
  USHORT ichMinSel;
  USHORT ichMaxSel;
} ENTRYFDATA, *PENTRYFDATA;
