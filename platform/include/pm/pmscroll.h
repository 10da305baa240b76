// The scroll bar control (WC_SCROLLBAR): a range of positions, a thumb that shows the visible part,
// arrows for a line and the shaft for a page. It tells its owner of every request with WM_VSCROLL
// or WM_HSCROLL (mp1 = its id, mp2 = (position, SB_* command)) and moves only when told to.
#pragma once

#include <pm/pmdef.h>

#define SBS_HORZ 0L
#define SBS_VERT 1L
#define SBS_THUMBSIZE 2L
#define SBS_AUTOTRACK 4L  // the thumb follows the mouse; otherwise an outline does
#define SBS_AUTOSIZE 0x2000L

// WM_VSCROLL / WM_HSCROLL commands beyond SB_LINEUP and SB_LINEDOWN (<pm/pmwin.h>).
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
#define SB_SLIDERTRACK 5     // position = where the thumb is dragged
#define SB_SLIDERPOSITION 6  // position = where the thumb was let go
#define SB_ENDSCROLL 7       // the mouse or key that scrolled was released

#define SBM_SETSCROLLBAR 0x01A0  // mp1 = position, mp2 = (first, last)
#define SBM_SETPOS 0x01A1        // mp1 = position, held within the range
#define SBM_QUERYPOS 0x01A2      // -> position
#define SBM_QUERYRANGE 0x01A3    // -> (first, last)
#define SBM_SETTHUMBSIZE 0x01A6  // mp1 = (visible, total): the thumb's share of the shaft

typedef struct _SBCDATA {
  USHORT cb;
  USHORT sHilite;
  SHORT posFirst;
  SHORT posLast;
  SHORT posThumb;
  SHORT cVisible;
  SHORT cTotal;
} SBCDATA, *PSBCDATA;
