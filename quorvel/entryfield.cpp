// The two fields' subclass: Enter calculates, Up and Down walk the history, Tab swaps the fields;
// each field is as high as its font and sits exactly in the rectangle the client gives it.
#include <algorithm>
#include <optional>

#include "calcthread.h"
#include "formulas.h"
#include "globals.h"
#include "quorvel.h"
#include "settings.h"

namespace {

PFNWP pfnOldEntryFieldProc = nullptr;

constexpr ULONG kCalcThreadStack = 8196;
// ES_MARGIN's margin on every side of the text, as the entry field lays it out.
constexpr LONG kFieldMargin = 3;

using Handled = std::optional<MRESULT>;

void StartCalculation(HWND client) {
  WinSendMsg(client, UM_BUSY, 0, 0);
  DosCreateThread(&tidEvaluation, CalcThread, ULONG(client), CREATE_READY | STACK_SPARSE, kCalcThreadStack);
  // A class change takes the delta from the level the thread inherited from this one.
  PTIB tib = nullptr;
  DosGetInfoBlocks(&tib, nullptr);
  LONG inheritedLevel = tib ? LONG(tib->tib_ptib2->tib2_ulpri & 0xFF) : 0;
  DosSetPriority(PRTYS_THREAD, PRTYC_IDLETIME, ReadSetting(settings.priorityLevel) - inheritedLevel,
                 tidEvaluation);
}

// Tab and Back-tab only swap between the two fields; the buttons never take the focus.
void SwapFocus(HWND client) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  USHORT id = focus ? WinQueryWindowUShort(focus, QWS_ID) : 0;
  if (id == ID_INFIELD) WinSetFocus(HWND_DESKTOP, WinWindowFromID(client, ID_OUTFIELD));
  if (id == ID_OUTFIELD) WinSetFocus(HWND_DESKTOP, WinWindowFromID(client, ID_INFIELD));
}

Handled OnChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  if (!(flags & KC_VIRTUALKEY) || (flags & KC_KEYUP)) return std::nullopt;
  HWND client = WinQueryWindow(hwnd, QW_OWNER);
  switch (SHORT2FROMMP(mp2)) {
    case VK_NEWLINE:
    case VK_ENTER: StartCalculation(client); return MRFROMLONG(TRUE);
    case VK_UP: RetrivePrevFormula(client); return MRFROMLONG(TRUE);
    case VK_DOWN: RetriveNextFormula(client); return MRFROMLONG(TRUE);
    case VK_TAB:
    case VK_BACKTAB: SwapFocus(client); return MRFROMLONG(TRUE);
    default: return std::nullopt;
  }
}

// The field's height is its font's line height and its margin above and below; the client then lays
// itself out around the new height. A quarter of the screen at most, so that a huge font dropped on
// it ("3000.System") still leaves a window that fits the screen.
void FitHeightToFont(HWND hwnd) {
  HPS hps = WinGetPS(hwnd);
  FONTMETRICS metrics{};
  GpiQueryFontMetrics(hps, sizeof metrics, &metrics);
  WinReleasePS(hps);
  SWP field{};
  WinQueryWindowPos(hwnd, &field);
  LONG height = std::min(metrics.lMaxBaselineExt + 2 * kFieldMargin, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) / 4);
  WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, field.cx, height, SWP_SIZE);
  HWND client = WinQueryWindow(hwnd, QW_PARENT);
  SWP size{};
  WinQueryWindowPos(client, &size);
  MPARAM both = MPFROM2SHORT(size.cx, size.cy);
  WinSendMsg(client, WM_SIZE, both, both);
}

// The field grows whatever it is given by its margin on every side; taking that off first keeps its
// outer rectangle exactly the one asked for.
void TakeOffMargin(MPARAM mp1) {
  PSWP swp = static_cast<PSWP>(PVOIDFROMMP(mp1));
  swp->x += kFieldMargin;
  swp->y += kFieldMargin;
  swp->cx -= 2 * kFieldMargin;
  swp->cy -= 2 * kFieldMargin;
}

// A context-menu request goes to the client, its position (if any) in the client's coordinates.
void PassContextMenu(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  HWND client = WinQueryWindow(hwnd, QW_PARENT);
  MPARAM position = 0;
  if (mp1) {
    POINTL pt{SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)};
    WinMapWindowPoints(hwnd, client, &pt, 1);
    position = MPFROM2SHORT(pt.x, pt.y);
  }
  WinSendMsg(client, WM_CONTEXTMENU, position, mp2);
}

}  // namespace

MRESULT EXPENTRY EntryFieldUserWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case UM_SETOLDPROC: pfnOldEntryFieldProc = PFNWP(PVOIDFROMMP(mp1)); return MRFROMLONG(TRUE);
    case WM_CHAR:
      if (Handled result = OnChar(hwnd, mp1, mp2)) return *result;
      break;
    case WM_PRESPARAMCHANGED:
      if (LONGFROMMP(mp1) == PP_FONTNAMESIZE) FitHeightToFont(hwnd);
      break;
    case WM_ADJUSTWINDOWPOS: TakeOffMargin(mp1); break;
    case WM_CONTEXTMENU: PassContextMenu(hwnd, mp1, mp2); break;
  }
  return CallOldProc(pfnOldEntryFieldProc, hwnd, msg, mp1, mp2);
}
