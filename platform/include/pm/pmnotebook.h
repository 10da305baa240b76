// The notebook (WC_NOTEBOOK): pages with major tabs and a status line, one page window on show.
#pragma once

#include <pm/pmdef.h>
#include <pm/pmframe.h>  // the class name

// ---- Styles ----------------------------------------------------------------------------------
#define BKS_BACKPAGESBR 0x00000001UL  // the pages behind show at the bottom right
#define BKS_MAJORTABRIGHT 0x00000010UL
#define BKS_SQUARETABS 0x00000000UL
#define BKS_SOLIDBIND 0x00000000UL
#define BKS_SPIRALBIND 0x00000400UL
#define BKS_STATUSTEXTLEFT 0x00000000UL
#define BKS_TABTEXTLEFT 0x00000000UL

// ---- Page attributes, orders and queries ---------------------------------------------------------
#define BKA_STATUSTEXTON 0x0001  // the page shows a status line
#define BKA_MAJOR 0x0040         // the page has a major tab
#define BKA_MINOR 0x0080
#define BKA_AUTOPAGESIZE 0x0100  // the notebook sizes the page window to the page area

#define BKA_LAST 0x0002
#define BKA_FIRST 0x0004
#define BKA_NEXT 0x0008
#define BKA_PREV 0x0010
#define BKA_TOP 0x0020

#define BKA_SINGLE 0x0001  // BKM_DELETEPAGE: this page
#define BKA_TAB 0x0002     // this page and the pages after it up to the next major tab
#define BKA_ALL 0x0004

#define BKA_MAJORTAB 0x0001  // BKM_SETDIMENSIONS
#define BKA_MINORTAB 0x0002
#define BKA_PAGEBUTTON 0x0100

#define BKA_BACKGROUNDPAGECOLORINDEX 0x0001  // BKM_SETNOTEBOOKCOLORS
#define BKA_BACKGROUNDPAGECOLOR 0x0002
#define BKA_BACKGROUNDMAJORCOLORINDEX 0x0003
#define BKA_BACKGROUNDMAJORCOLOR 0x0004

// ---- Messages --------------------------------------------------------------------------------
#define BKM_DELETEPAGE 0x0354           // mp1 = page id, mp2 = BKA_SINGLE, BKA_TAB or BKA_ALL
#define BKM_INSERTPAGE 0x0355           // mp1 = page id, mp2 = MPFROM2SHORT(BKA_* style, order); -> id
#define BKM_TURNTOPAGE 0x0357           // mp1 = page id
#define BKM_QUERYPAGECOUNT 0x0358       // -> the number of pages
#define BKM_QUERYPAGEID 0x0359          // mp1 = page id, mp2 = MPFROM2SHORT(order, BKA_MAJOR or 0)
#define BKM_QUERYPAGEWINDOWHWND 0x035B  // mp1 = page id; -> the page window
#define BKM_QUERYTABTEXT 0x035D         // mp1 = page id, mp2 = PBOOKTEXT; -> the text's length
#define BKM_SETDIMENSIONS 0x035E        // mp1 = MPFROM2SHORT(cx, cy), mp2 = BKA_MAJORTAB ...
#define BKM_SETPAGEWINDOWHWND 0x0360    // mp1 = page id, mp2 = the page window
#define BKM_SETSTATUSLINETEXT 0x0361    // mp1 = page id, mp2 = the text
#define BKM_SETTABTEXT 0x0363           // mp1 = page id, mp2 = the text
#define BKM_SETNOTEBOOKCOLORS 0x0364    // mp1 = the colour, mp2 = BKA_BACKGROUND*
#define BKM_QUERYSTATUSLINETEXT 0x0366  // mp1 = page id, mp2 = PBOOKTEXT; -> the text's length

typedef struct _BOOKTEXT {
  PSZ pString;
  ULONG textLen;  // the size of pString's buffer
} BOOKTEXT, *PBOOKTEXT;

// ---- Notifications (WM_CONTROL to the owner: mp1 = MPFROM2SHORT(id, code)) -------------------------
#define BKN_PAGESELECTED 130  // mp2 = PPAGESELECTNOTIFY, after the new page is on top

typedef struct _PAGESELECTNOTIFY {
  HWND hwndBook;
  ULONG ulPageIdCur;
  ULONG ulPageIdNew;
} PAGESELECTNOTIFY, *PPAGESELECTNOTIFY;
