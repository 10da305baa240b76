// Drawing helpers shared by the controls: text in a rectangle, borders and bevels, system colours.
#include "pmwin/win.h"

#include "pmgpi/gpi.h"

using namespace pm::win;

LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd) {
  pthread_testcancel();
  if (!lpchText || !prcl) return 0;
  return pm::gpi::DrawText(hps, lpchText, cchText, prcl, clrFore, clrBack, flCmd);
}

BOOL WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd) {
  pthread_testcancel();
  if (!prcl || cx < 0 || cy < 0) return FALSE;
  const RECTL r = *prcl;
  if (flCmd & DB_INTERIOR) {
    RECTL inside{r.xLeft + cx, r.yBottom + cy, r.xRight - cx, r.yTop - cy};
    if (!RectEmpty(inside)) pm::gpi::FillRect(hps, inside, clrBack);
  }
  // A bevel is lit from the top left: raised edges are light there and dark at the bottom right.
  LONG light = clrFore, dark = clrFore;
  if (flCmd & (DB_RAISED | DB_DEPRESSED)) {
    LONG lightColor = SYSCLR_BUTTONLIGHT, darkColor = SYSCLR_BUTTONDARK;
    light = (flCmd & DB_RAISED) ? lightColor : darkColor;
    dark = (flCmd & DB_RAISED) ? darkColor : lightColor;
  }
  pm::gpi::FillRect(hps, RECTL{r.xLeft, r.yTop - cy, r.xRight, r.yTop}, light);               // top
  pm::gpi::FillRect(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + cx, r.yTop}, light);             // left
  pm::gpi::FillRect(hps, RECTL{r.xLeft + cx, r.yBottom, r.xRight, r.yBottom + cy}, dark);     // bottom
  pm::gpi::FillRect(hps, RECTL{r.xRight - cx, r.yBottom + cy, r.xRight, r.yTop - cy}, dark);  // right
  return TRUE;
}

LONG WinQuerySysColor(HWND, LONG clr, LONG) {
  return static_cast<LONG>(pm::gpi::SystemColor(clr));
}
