// How a notebook looks: the pages behind at the bottom right, the top page with its spiral binding,
// major tabs at the right edge (the selected one joined to the page), the status line and the page
// buttons.
#include <pm/pmgpi.h>
#include <pm/pmnotebook.h>

#include "pmwin/controls/arrow.h"
#include "pmwin/controls/notebook/notebook.h"
#include "pmwin/draw.h"
#include "pmwin/win.h"

namespace pm::win {
namespace {

struct Colors {
  LONG background, page, tab, dark, light, text, disabled;
};

Colors ColorsOf(HWND hwnd, const Notebook& nb) {
  Colors c;
  c.background = PresColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND);
  c.page = nb.pageRgb >= 0 ? nb.pageRgb : WinQuerySysColor(HWND_DESKTOP, SYSCLR_PAGEBACKGROUND, 0);
  c.tab = nb.majorRgb >= 0 ? nb.majorRgb : WinQuerySysColor(HWND_DESKTOP, SYSCLR_PAGEBACKGROUND, 0);
  c.dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
  c.light = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0);
  c.text = PresColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
  c.disabled = WinQuerySysColor(HWND_DESKTOP, SYSCLR_DISABLEDTEXT, 0);
  return c;
}

void Line(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG rgb) {
  POINTL a{x0, y0}, b{x1, y1};
  GpiSetColor(hps, rgb);
  GpiMove(hps, &a);
  GpiLine(hps, &b);
}

// A sheet: filled, with a dark outline, lit at its top and left.
void Sheet(HPS hps, const RECTL& r, const Colors& c) {
  FillRgb(hps, r, c.page);
  RECTL outline = r;
  WinDrawBorder(hps, &outline, 1, 1, c.dark, 0, DB_STANDARD);
  Line(hps, r.xLeft + 1, r.yTop - 2, r.xRight - 2, r.yTop - 2, c.light);
  Line(hps, r.xLeft + 1, r.yBottom + 1, r.xLeft + 1, r.yTop - 2, c.light);
}

void PaintBackPages(HPS hps, const NotebookLayout& l, const Colors& c) {
  for (LONG k = l.backPages; k >= 1; --k) {
    RECTL r = l.page;
    WinOffsetRect(NULLHANDLE, &r, k * l.backStep, -k * l.backStep);
    FillRgb(hps, r, c.page);
    WinDrawBorder(hps, &r, 1, 1, c.dark, 0, DB_STANDARD);
  }
}

// A major tab: a raised card at the right of the pages; the selected one is of the page's colour and
// runs into the page without an edge between them.
void PaintTab(HPS hps, const RECTL& tab, const std::string& text, bool selected, bool focused,
              const Colors& c, LONG pageRight) {
  RECTL r = tab;
  if (!selected) r.xLeft += 2;
  FillRgb(hps, r, selected ? c.page : c.tab);
  Line(hps, r.xLeft, r.yTop - 1, r.xRight - 1, r.yTop - 1, c.dark);
  Line(hps, r.xRight - 1, r.yTop - 1, r.xRight - 1, r.yBottom, c.dark);
  Line(hps, r.xRight - 1, r.yBottom, r.xLeft, r.yBottom, c.dark);
  Line(hps, r.xLeft, r.yTop - 2, r.xRight - 2, r.yTop - 2, c.light);
  if (selected) {
    Line(hps, pageRight - 1, r.yTop - 2, pageRight - 1, r.yBottom + 1, c.page);
  } else {
    Line(hps, r.xLeft, r.yBottom, r.xLeft, r.yTop - 1, c.dark);
  }
  RECTL label{r.xLeft + 4, r.yBottom + 1, r.xRight - 3, r.yTop - 2};
  WinDrawText(hps, -1, text.c_str(), &label, c.text, selected ? c.page : c.tab,
              DT_CENTER | DT_VCENTER | DT_MNEMONIC);
  if (focused) {
    RECTL extent = label;
    WinDrawText(hps, -1, text.c_str(), &extent, 0, 0, DT_CENTER | DT_VCENTER | DT_MNEMONIC | DT_QUERYEXTENT);
    WinInflateRect(NULLHANDLE, &extent, 2, 1);
    DrawFocusRect(hps, extent, c.text);
  }
}

// Coils of wire through holes near the page's left edge, one every few pixels down the binding.
void PaintSpiral(HPS hps, const NotebookLayout& l, const Colors& c) {
  constexpr LONG kPitch = 10;
  LONG holeX = l.binding.xRight - 4;
  for (LONG y = l.binding.yTop - 8; y > l.binding.yBottom + 4; y -= kPitch) {
    POINTL hole{holeX, y - 1}, holeEnd{holeX + 2, y + 1};
    GpiSetColor(hps, c.dark);
    GpiMove(hps, &hole);
    GpiBox(hps, DRO_FILL, &holeEnd, 0, 0);
    POINTL from{l.binding.xLeft, y - 2}, to{holeX + 1, y + 2};
    GpiSetColor(hps, c.text);
    GpiMove(hps, &from);
    GpiBox(hps, DRO_OUTLINE, &to, 5, 4);
    Line(hps, l.binding.xLeft + 2, y + 1, holeX - 1, y + 1, c.light);
  }
}

void PaintPageButton(HPS hps, const RECTL& box, ArrowDirection direction, bool enabled, const Colors& c) {
  RECTL r = box;
  WinDrawBorder(hps, &r, 1, 1, 0, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0),
                DB_INTERIOR | DB_RAISED);
  DrawArrow(hps, box, direction, enabled ? c.text : c.disabled);
}

}  // namespace

NotebookLayout LayoutOf(HWND hwnd, const Notebook& nb) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  NotebookSizes sizes;
  sizes.tabCx = nb.tabCx;
  sizes.tabCy = nb.tabCy;
  sizes.spiral = WinQueryWindowULong(hwnd, QWL_STYLE) & BKS_SPIRALBIND;
  HPS hps = WinGetPS(hwnd);
  sizes.lineHeight = LineHeight(hps);
  WinReleasePS(hps);
  size_t majors = 0;
  for (const NotebookPage& p : nb.pages.All()) majors += p.Major();
  return LayoutNotebook(r.xRight, r.yTop, majors, sizes);
}

void PaintNotebook(HWND hwnd, const Notebook& nb) {
  RECTL area, whole;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
  UseRgb(hps);
  WinQueryWindowRect(hwnd, &whole);
  Colors c = ColorsOf(hwnd, nb);
  NotebookLayout l = LayoutOf(hwnd, nb);
  FillRgb(hps, whole, c.background);
  PaintBackPages(hps, l, c);
  // Tabs first, the top page over their inner edges, then the selected tab over the page's edge.
  bool focused = WinQueryFocus(HWND_DESKTOP) == hwnd;
  size_t tab = 0;
  const NotebookPage* selected = nullptr;
  RECTL selectedRect{};
  for (const NotebookPage& p : nb.pages.All()) {
    if (!p.Major() || tab >= l.tabs.size()) continue;
    if (p.id == nb.top) {
      selected = &p;
      selectedRect = l.tabs[tab];
    } else {
      PaintTab(hps, l.tabs[tab], p.tabText, false, false, c, l.page.xRight);
    }
    ++tab;
  }
  Sheet(hps, l.page, c);
  if (selected) PaintTab(hps, selectedRect, selected->tabText, true, focused, c, l.page.xRight);
  if (WinQueryWindowULong(hwnd, QWL_STYLE) & BKS_SPIRALBIND) PaintSpiral(hps, l, c);
  const NotebookPage* top = nb.pages.Find(nb.top);
  if (top && (top->style & BKA_STATUSTEXTON)) {
    RECTL status = l.status;
    WinDrawText(hps, -1, top->statusText.c_str(), &status, c.text, c.page, DT_LEFT | DT_VCENTER);
  }
  bool hasPrev = nb.pages.Query(nb.top, BKA_PREV, false) != 0;
  bool hasNext = nb.pages.Query(nb.top, BKA_NEXT, false) != 0;
  PaintPageButton(hps, l.back, ArrowDirection::Left, hasPrev, c);
  PaintPageButton(hps, l.forward, ArrowDirection::Right, hasNext, c);
  WinEndPaint(hps);
}

}  // namespace pm::win
