// The notebook window (WC_NOTEBOOK): its pages, turning them with a click on a tab or a page button,
// with Alt+PgUp/PgDn, the arrows on the focused tab and BKM_TURNTOPAGE, and Tab into the page on show
// and back out of it.
#include "pmwin/controls/notebook/notebook.h"

#include <pm/pmdlg.h>
#include <pm/pmnotebook.h>

#include "access/access.h"
#include "pmwin/control.h"
#include "pmwin/dialog/dialog.h"
#include "pmwin/win.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace pm::win {
namespace {

using Result = std::optional<MRESULT>;

constexpr LONG kDefaultTabCx = 60, kDefaultTabCy = 20;

Notebook* DataOf(HWND hwnd) {
  return StateOf<Notebook>(hwnd);
}

void Redraw(HWND hwnd) {
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

bool FocusInside(HWND within) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  return within && focus && (focus == within || WinIsChild(focus, within));
}

// ---- Page windows ------------------------------------------------------------------------------------

void PlacePageWindow(HWND hwnd, const Notebook& nb, const NotebookPage& page) {
  if (!page.window || !(page.style & BKA_AUTOPAGESIZE)) return;
  RECTL a = LayoutOf(hwnd, nb).pageArea;
  WinSetWindowPos(page.window, NULLHANDLE, a.xLeft, a.yBottom, a.xRight - a.xLeft, a.yTop - a.yBottom,
                  SWP_MOVE | SWP_SIZE);
}

// The pages share the activation of the window the notebook lies in: the page on show hears of it,
// and of losing it to the next page turned to, as a dialog of its own would.
bool BookIsActive(HWND hwnd) {
  HWND top = hwnd;
  for (HWND parent; (parent = WinQueryWindow(top, QW_PARENT)) && parent != HWND_DESKTOP;) top = parent;
  return WinQueryActiveWindow(HWND_DESKTOP) == top;
}

void TellPageActivation(HWND page, bool active) {
  if (page) WinSendMsg(page, WM_ACTIVATE, MPFROMSHORT(active), MPFROMHWND(page));
}

// Puts a page on top: its window is placed and shown, the one before hidden; the focus leaves a
// hidden page for the notebook itself. The owner hears of it last.
bool TurnTo(HWND hwnd, ULONG id) {
  Notebook* nb = DataOf(hwnd);
  const NotebookPage* next = nb ? nb->pages.Find(id) : nullptr;
  if (!next) return false;
  ULONG before = nb->top;
  if (before == id) return true;
  const NotebookPage* old = nb->pages.Find(before);
  HWND oldWindow = old ? old->window : NULLHANDLE;
  HWND newWindow = next->window;
  nb->top = id;
  PlacePageWindow(hwnd, *nb, *next);
  bool focusWasInPage = FocusInside(oldWindow);
  if (newWindow) WinShowWindow(newWindow, TRUE);
  if (oldWindow && oldWindow != newWindow) WinShowWindow(oldWindow, FALSE);
  if (focusWasInPage) WinSetFocus(HWND_DESKTOP, hwnd);
  if (oldWindow != newWindow && BookIsActive(hwnd)) {
    TellPageActivation(oldWindow, false);
    TellPageActivation(newWindow, true);
  }
  Redraw(hwnd);
  access::Tell(hwnd, access::Change::Selection);
  if (HWND owner = WinQueryWindow(hwnd, QW_OWNER)) {
    PAGESELECTNOTIFY notice{hwnd, before, id};
    WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), BKN_PAGESELECTED),
               &notice);
  }
  return true;
}

void TurnBy(HWND hwnd, USHORT order, bool majorOnly) {
  Notebook* nb = DataOf(hwnd);
  if (!nb) return;
  if (ULONG id = nb->pages.Query(nb->top, order, majorOnly)) TurnTo(hwnd, id);
}

HWND TopPageWindow(const Notebook& nb) {
  const NotebookPage* page = nb.pages.Find(nb.top);
  return page ? page->window : NULLHANDLE;
}

// ---- Keys ------------------------------------------------------------------------------------------

// Tab from the notebook goes into the page on show; the page's dialog hands Tab back when it would
// go round past its last item (or before its first).
bool OnTab(HWND hwnd, const Notebook& nb, bool backwards) {
  HWND page = TopPageWindow(nb);
  if (FocusInside(page)) {
    WinSetFocus(HWND_DESKTOP, hwnd);
    return true;
  }
  if (!page || WinQueryFocus(HWND_DESKTOP) != hwnd) return false;
  HWND item = WinEnumDlgItem(page, NULLHANDLE, backwards ? EDI_LASTTABITEM : EDI_FIRSTTABITEM);
  if (!item) return false;
  FocusDialogItem(item);
  return true;
}

Result OnChar(HWND hwnd, Notebook& nb, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  if (!(fs & KC_VIRTUALKEY) || (fs & KC_KEYUP)) return std::nullopt;
  USHORT shift = fs & (KC_SHIFT | KC_CTRL | KC_ALT);
  bool onTab = WinQueryFocus(HWND_DESKTOP) == hwnd;
  switch (SHORT2FROMMP(mp2)) {
    case VK_PAGEDOWN:
      if (shift != KC_ALT) return std::nullopt;
      TurnBy(hwnd, BKA_NEXT, false);
      return MRFROMLONG(TRUE);
    case VK_PAGEUP:
      if (shift != KC_ALT) return std::nullopt;
      TurnBy(hwnd, BKA_PREV, false);
      return MRFROMLONG(TRUE);
    case VK_UP:
    case VK_LEFT:
      if (!onTab || shift) return std::nullopt;
      TurnBy(hwnd, BKA_PREV, true);
      return MRFROMLONG(TRUE);
    case VK_DOWN:
    case VK_RIGHT:
      if (!onTab || shift) return std::nullopt;
      TurnBy(hwnd, BKA_NEXT, true);
      return MRFROMLONG(TRUE);
    case VK_TAB:
      if (shift & (KC_CTRL | KC_ALT)) return std::nullopt;
      return OnTab(hwnd, nb, shift & KC_SHIFT) ? Result(MRFROMLONG(TRUE)) : std::nullopt;
    case VK_BACKTAB:
      if (shift & (KC_CTRL | KC_ALT)) return std::nullopt;
      return OnTab(hwnd, nb, true) ? Result(MRFROMLONG(TRUE)) : std::nullopt;
    default: return std::nullopt;
  }
}

// ---- Mouse ------------------------------------------------------------------------------------------

Result OnButtonDown(HWND hwnd, MPARAM mp1) {
  Notebook* nb = DataOf(hwnd);
  if (!nb) return std::nullopt;
  POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
  NotebookLayout l = LayoutOf(hwnd, *nb);
  size_t tab = 0;
  for (const NotebookPage& page : nb->pages.All()) {
    if (!page.Major()) continue;
    if (tab < l.tabs.size() && WinPtInRect(NULLHANDLE, &l.tabs[tab], &p)) {
      ULONG id = page.id;
      WinSetFocus(HWND_DESKTOP, hwnd);
      TurnTo(hwnd, id);
      return MRFROMLONG(TRUE);
    }
    ++tab;
  }
  if (WinPtInRect(NULLHANDLE, &l.back, &p)) {
    TurnBy(hwnd, BKA_PREV, false);
  } else if (WinPtInRect(NULLHANDLE, &l.forward, &p)) {
    TurnBy(hwnd, BKA_NEXT, false);
  } else {
    return std::nullopt;
  }
  return MRFROMLONG(TRUE);
}

// ---- Messages ---------------------------------------------------------------------------------------

Result OnInsertPage(HWND hwnd, Notebook& nb, ULONG reference, USHORT style, USHORT order) {
  ULONG id = nb.pages.Insert(reference, order, style);
  if (id && nb.top == 0) nb.top = id;  // the first page is on show from the start
  Redraw(hwnd);
  return MRFROMLONG(id);
}

// The removed pages' windows are hidden, not destroyed: they stay the application's. When the page on
// show goes, the page that now stands in its place comes up (or the last one).
Result OnDeletePage(HWND hwnd, Notebook& nb, ULONG id, USHORT how) {
  const auto& all = nb.pages.All();
  auto at = std::find_if(all.begin(), all.end(), [&](const NotebookPage& p) { return p.id == id; });
  size_t index = how == BKA_ALL ? 0 : static_cast<size_t>(at - all.begin());
  std::vector<NotebookPage> removed = nb.pages.Remove(id, how);
  if (removed.empty()) return MRFROMLONG(FALSE);
  bool topRemoved = false;
  for (const NotebookPage& p : removed) {
    if (p.window) WinShowWindow(p.window, FALSE);
    topRemoved |= p.id == nb.top;
  }
  if (topRemoved) {
    nb.top = 0;
    if (!all.empty()) TurnTo(hwnd, all[std::min(index, all.size() - 1)].id);
  }
  Redraw(hwnd);
  return MRFROMLONG(TRUE);
}

Result OnSetPageWindow(HWND hwnd, Notebook& nb, ULONG id, HWND window) {
  NotebookPage* page = nb.pages.Find(id);
  if (!page) return MRFROMLONG(FALSE);
  if (page->window && page->window != window && id == nb.top) WinShowWindow(page->window, FALSE);
  page->window = window;
  if (!window) return MRFROMLONG(TRUE);
  if (WinQueryWindow(window, QW_PARENT) != hwnd) WinSetParent(window, hwnd, FALSE);
  if (id == nb.top) {
    PlacePageWindow(hwnd, nb, *page);
    WinShowWindow(window, TRUE);
  } else {
    WinShowWindow(window, FALSE);
  }
  return MRFROMLONG(TRUE);
}

Result SetText(HWND hwnd, Notebook& nb, ULONG id, PCSZ text, std::string NotebookPage::*field) {
  NotebookPage* page = nb.pages.Find(id);
  if (!page) return MRFROMLONG(FALSE);
  page->*field = text ? text : "";
  Redraw(hwnd);
  return MRFROMLONG(TRUE);
}

Result QueryText(const Notebook& nb, ULONG id, BOOKTEXT* out, std::string NotebookPage::*field) {
  const NotebookPage* page = nb.pages.Find(id);
  if (!page) return MRFROMLONG(0);
  const std::string& text = page->*field;
  if (out && out->pString && out->textLen > 0) {
    size_t n = std::min<size_t>(text.size(), out->textLen - 1);
    memcpy(out->pString, text.data(), n);
    out->pString[n] = '\0';
  }
  return MRFROMLONG(text.size());
}

Result OnSetDimensions(HWND hwnd, Notebook& nb, USHORT cx, USHORT cy, USHORT which) {
  if (which != BKA_MAJORTAB) return MRFROMLONG(which == BKA_MINORTAB || which == BKA_PAGEBUTTON);
  nb.tabCx = cx;
  nb.tabCy = cy;
  if (const NotebookPage* page = nb.pages.Find(nb.top)) PlacePageWindow(hwnd, nb, *page);
  Redraw(hwnd);
  return MRFROMLONG(TRUE);
}

Result OnSetColors(HWND hwnd, Notebook& nb, LONG color, USHORT which) {
  LONG rgb = (which == BKA_BACKGROUNDPAGECOLORINDEX || which == BKA_BACKGROUNDMAJORCOLORINDEX)
                 ? WinQuerySysColor(HWND_DESKTOP, color, 0)
                 : color;
  switch (which) {
    case BKA_BACKGROUNDPAGECOLORINDEX:
    case BKA_BACKGROUNDPAGECOLOR: nb.pageRgb = rgb; break;
    case BKA_BACKGROUNDMAJORCOLORINDEX:
    case BKA_BACKGROUNDMAJORCOLOR: nb.majorRgb = rgb; break;
    default: return MRFROMLONG(FALSE);
  }
  Redraw(hwnd);
  return MRFROMLONG(TRUE);
}

Result OnSize(HWND hwnd, const Notebook& nb) {
  if (const NotebookPage* page = nb.pages.Find(nb.top)) PlacePageWindow(hwnd, nb, *page);
  Redraw(hwnd);
  return std::nullopt;
}

// ---- Life ---------------------------------------------------------------------------------------------

Result OnCreate(HWND hwnd) {
  auto nb = std::make_unique<Notebook>();
  nb->tabCx = kDefaultTabCx;
  nb->tabCy = kDefaultTabCy;
  WinSetWindowBits(hwnd, QWL_STYLE, WS_CLIPCHILDREN, WS_CLIPCHILDREN);
  AttachState(hwnd, std::move(nb));
  return MRFROMLONG(FALSE);
}

Result OnDestroy(HWND hwnd) {
  ReleaseState<Notebook>(hwnd);
  return std::nullopt;
}

Result Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return OnCreate(hwnd);
  Notebook* nb = DataOf(hwnd);
  if (!nb) return std::nullopt;
  switch (msg) {
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_PAINT: PaintNotebook(hwnd, *nb); return MRFROMLONG(0);
    case WM_SIZE: return OnSize(hwnd, *nb);
    case WM_CHAR: return OnChar(hwnd, *nb, mp1, mp2);
    case WM_BUTTON1DOWN: return OnButtonDown(hwnd, mp1);
    case WM_SETFOCUS:
    case WM_PRESPARAMCHANGED: Redraw(hwnd); return std::nullopt;
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    case WM_ACTIVATE: TellPageActivation(TopPageWindow(*nb), SHORT1FROMMP(mp1)); return std::nullopt;
    case BKM_INSERTPAGE:
      return OnInsertPage(hwnd, *nb, LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case BKM_DELETEPAGE: return OnDeletePage(hwnd, *nb, LONGFROMMP(mp1), SHORT1FROMMP(mp2));
    case BKM_TURNTOPAGE: return MRFROMLONG(TurnTo(hwnd, LONGFROMMP(mp1)));
    case BKM_QUERYPAGECOUNT: return MRFROMLONG(nb->pages.All().size());
    case BKM_QUERYPAGEID:
      if (SHORT1FROMMP(mp2) == BKA_TOP) return MRFROMLONG(nb->top);
      return MRFROMLONG(nb->pages.Query(LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2) & BKA_MAJOR));
    case BKM_QUERYPAGEWINDOWHWND: {
      const NotebookPage* page = nb->pages.Find(LONGFROMMP(mp1));
      return MRFROMLONG(page ? page->window : NULLHANDLE);
    }
    case BKM_SETPAGEWINDOWHWND: return OnSetPageWindow(hwnd, *nb, LONGFROMMP(mp1), HWNDFROMMP(mp2));
    case BKM_SETTABTEXT:
      return SetText(hwnd, *nb, LONGFROMMP(mp1), static_cast<PCSZ>(mp2), &NotebookPage::tabText);
    case BKM_SETSTATUSLINETEXT:
      return SetText(hwnd, *nb, LONGFROMMP(mp1), static_cast<PCSZ>(mp2), &NotebookPage::statusText);
    case BKM_QUERYTABTEXT:
      return QueryText(*nb, LONGFROMMP(mp1), static_cast<BOOKTEXT*>(mp2), &NotebookPage::tabText);
    case BKM_QUERYSTATUSLINETEXT:
      return QueryText(*nb, LONGFROMMP(mp1), static_cast<BOOKTEXT*>(mp2), &NotebookPage::statusText);
    case BKM_SETDIMENSIONS:
      return OnSetDimensions(hwnd, *nb, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), SHORT1FROMMP(mp2));
    case BKM_SETNOTEBOOKCOLORS: return OnSetColors(hwnd, *nb, LONGFROMMP(mp1), SHORT1FROMMP(mp2));
    default: return std::nullopt;
  }
}

}  // namespace

MRESULT EXPENTRY NotebookWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Result result = Dispatch(hwnd, msg, mp1, mp2)) return *result;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::win
