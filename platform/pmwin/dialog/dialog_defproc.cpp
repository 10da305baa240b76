// The default dialog procedure and the dialog keyboard: the default button, Esc, Tab order, arrow keys
// within a group, mnemonics; enumerating dialog items and reaching them by id.
#include <pm/pmentry.h>
#include <pm/pmframe.h>

#include "pmwin/dialog/dialog.h"
#include "pmwin/draw.h"
#include "pmwin/win.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace pm::win {
namespace {

bool IsFrameControl(ULONG id) {
  return id >= FID_SYSMENU && id <= FID_CLIENT;
}

struct Item {
  HWND hwnd;
  ULONG style;
  bool Usable() const { return (style & WS_VISIBLE) && !(style & WS_DISABLED); }
};

// The dialog's items in z-order, which is their tab order; the frame's own controls are no items.
std::vector<Item> Items(HWND dialog) {
  std::vector<Item> items;
  Guard lock(S().mutex);
  Window* w = Find(dialog);
  if (!w) return items;
  for (HWND child : w->children) {
    Window* c = Find(child);
    if (c && !c->destroying && !IsFrameControl(c->id)) items.push_back(Item{child, c->style});
  }
  return items;
}

// The item that hwnd is or lies in, as an index into items; -1 for none.
int IndexOf(HWND dialog, const std::vector<Item>& items, HWND hwnd) {
  while (hwnd && WinQueryWindow(hwnd, QW_PARENT) != dialog) hwnd = WinQueryWindow(hwnd, QW_PARENT);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].hwnd == hwnd) return static_cast<int>(i);
  }
  return -1;
}

ULONG DlgCode(HWND hwnd) {
  return LONGFROMMR(WinSendMsg(hwnd, WM_QUERYDLGCODE, MPVOID, MPVOID));
}

bool TakesFocus(HWND hwnd) {
  return WinIsWindowVisible(hwnd) && WinIsWindowEnabled(hwnd) && !(DlgCode(hwnd) & DLGC_STATIC);
}

// Steps through the items with `code` from `from` to the next one that can take the focus.
HWND NextFocusable(HWND dialog, HWND from, ULONG code) {
  HWND h = from;
  size_t limit = Items(dialog).size();
  for (size_t i = 0; i <= limit; ++i) {
    HWND next = WinEnumDlgItem(dialog, h, code);
    if (!next || next == h) return next && TakesFocus(next) ? next : NULLHANDLE;
    if (TakesFocus(next)) return next;
    h = next;
  }
  return NULLHANDLE;
}

// ---- Keys ----------------------------------------------------------------------------------------------

bool PressEnter(HWND dialog) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  HWND target = NULLHANDLE;
  if (focus && WinIsChild(focus, dialog) && (DlgCode(focus) & DLGC_PUSHBUTTON)) {
    target = focus;
  } else {
    for (const Item& item : Items(dialog)) {
      if (item.Usable() && (DlgCode(item.hwnd) & DLGC_DEFAULT)) {
        target = item.hwnd;
        break;
      }
    }
  }
  if (!target) return false;
  WinSendMsg(target, BM_CLICK, MPFROMLONG(TRUE), MPVOID);
  return true;
}

bool MoveFocus(HWND dialog, ULONG code) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  HWND from = focus && WinIsChild(focus, dialog) ? focus : NULLHANDLE;
  bool inGroup = code >= EDI_FIRSTGROUPITEM;
  if (inGroup && !from) return false;
  HWND next = NextFocusable(dialog, from, code);
  if (!next) return false;
  FocusDialogItem(next);
  // An automatic radio button is checked by moving onto it.
  if (inGroup && (DlgCode(next) & DLGC_RADIOBUTTON)) WinSendMsg(next, BM_CLICK, MPFROMLONG(TRUE), MPVOID);
  return true;
}

// Tab going round past the last item (or back before the first) of a dialog inside a window, such
// as a notebook's page, is offered to the dialog's owner first; true when the owner took it.
bool TabLeavesChildDialog(HWND dialog, ULONG code, MPARAM mp1, MPARAM mp2) {
  HWND owner = WinQueryWindow(dialog, QW_OWNER);
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  if (!owner || WinQueryWindow(dialog, QW_PARENT) == HWND_DESKTOP || !focus || !WinIsChild(focus, dialog)) {
    return false;
  }
  HWND next = NextFocusable(dialog, focus, code);
  std::vector<Item> items = Items(dialog);
  int at = IndexOf(dialog, items, focus), to = IndexOf(dialog, items, next);
  bool wraps = !next || (code == EDI_NEXTTABITEM ? to <= at : to >= at);
  return wraps && WinSendMsg(owner, WM_CHAR, mp1, mp2);
}

bool MoveTab(HWND dialog, ULONG code, MPARAM mp1, MPARAM mp2) {
  return TabLeavesChildDialog(dialog, code, mp1, mp2) || MoveFocus(dialog, code);
}

// A button whose mnemonic matches is pressed (a check box or radio button also takes the focus); a
// label's mnemonic puts the focus on the item after it.
bool PressMnemonic(HWND dialog, ULONG character) {
  for (const Item& item : Items(dialog)) {
    if (!item.Usable()) continue;
    ULONG code = DlgCode(item.hwnd);
    bool matches = WinSendMsg(item.hwnd, WM_MATCHMNEMONIC, MPFROMSHORT(character), MPVOID) ||
                   ((code & DLGC_STATIC) && MatchesMnemonic(item.hwnd, character));
    if (!matches) continue;
    if (code & DLGC_STATIC) {
      if (HWND next = NextFocusable(dialog, item.hwnd, EDI_NEXTTABITEM)) FocusDialogItem(next);
      return true;
    }
    if (!(code & DLGC_PUSHBUTTON)) FocusDialogItem(item.hwnd);
    WinSendMsg(item.hwnd, BM_CLICK, MPFROMLONG(TRUE), MPVOID);
    return true;
  }
  return false;
}

bool OnDialogChar(HWND dialog, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  if (fs & KC_KEYUP) return false;
  USHORT shift = fs & (KC_SHIFT | KC_CTRL | KC_ALT);
  if (fs & KC_VIRTUALKEY) {
    switch (SHORT2FROMMP(mp2)) {
      case VK_TAB:
        if (shift == 0) return MoveTab(dialog, EDI_NEXTTABITEM, mp1, mp2);
        if (shift == KC_SHIFT) return MoveTab(dialog, EDI_PREVTABITEM, mp1, mp2);
        return false;
      case VK_BACKTAB: return (shift & ~KC_SHIFT) == 0 && MoveTab(dialog, EDI_PREVTABITEM, mp1, mp2);
      case VK_LEFT:
      case VK_UP: return shift == 0 && MoveFocus(dialog, EDI_PREVGROUPITEM);
      case VK_RIGHT:
      case VK_DOWN: return shift == 0 && MoveFocus(dialog, EDI_NEXTGROUPITEM);
      case VK_NEWLINE:
      case VK_ENTER: return (shift & ~KC_SHIFT) == 0 && PressEnter(dialog);
      case VK_ESC:
        if (shift != 0) return false;
        WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return true;
      default: break;
    }
  }
  ULONG character = SHORT1FROMMP(mp2);
  if ((fs & KC_CHAR) && !(shift & KC_CTRL) && character > ' ') return PressMnemonic(dialog, character);
  return false;
}

// What the dialog's own class does; a window that the dialog manager did not make (a window
// procedure that uses WinDefDlgProc for its defaults) gets the default window processing.
MRESULT CallFrameProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!IsDialog(dialog)) return WinDefWindowProc(dialog, msg, mp1, mp2);
  PFNWP proc = nullptr;
  {
    Guard lock(S().mutex);
    Window* w = Find(dialog);
    if (w && w->cls) proc = w->cls->proc;
  }
  return proc ? proc(dialog, msg, mp1, mp2) : WinDefWindowProc(dialog, msg, mp1, mp2);
}

}  // namespace

void FocusDialogItem(HWND item) {
  WinSetFocus(HWND_DESKTOP, item);
  if (DlgCode(item) & DLGC_ENTRYFIELD) WinSendMsg(item, EM_SETSEL, MPFROM2SHORT(0, 0xFFFF), MPVOID);
}

HWND FirstFocusItem(HWND dialog) {
  HWND first = NULLHANDLE;
  for (const Item& item : Items(dialog)) {
    if (!item.Usable() || (DlgCode(item.hwnd) & DLGC_STATIC)) continue;
    if (item.style & WS_TABSTOP) return item.hwnd;
    if (!first) first = item.hwnd;
  }
  return first;
}

}  // namespace pm::win

using namespace pm::win;

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  pthread_testcancel();
  switch (msg) {
    case WM_INITDLG: return MRFROMLONG(FALSE);
    case WM_CHAR:
      if (OnDialogChar(hwndDlg, mp1, mp2)) return MRFROMLONG(TRUE);
      // A top-level dialog keeps its keys; a dialog inside a window leaves them to its owner.
      if (WinQueryWindow(hwndDlg, QW_PARENT) == HWND_DESKTOP) return MRFROMLONG(FALSE);
      return CallFrameProc(hwndDlg, msg, mp1, mp2);
    case WM_COMMAND: WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1)); return MRFROMLONG(0);
    case WM_CLOSE:
      WinSendMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return MRFROMLONG(0);
    case WM_SETFOCUS: {
      MRESULT result = CallFrameProc(hwndDlg, msg, mp1, mp2);
      // A dialog that gets the focus itself passes it on to an item.
      if (SHORT1FROMMP(mp2) && WinQueryFocus(HWND_DESKTOP) == hwndDlg) {
        if (HWND item = FirstFocusItem(hwndDlg)) WinSetFocus(HWND_DESKTOP, item);
      }
      return result;
    }
    default: return CallFrameProc(hwndDlg, msg, mp1, mp2);
  }
}

HWND WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code) {
  pthread_testcancel();
  std::vector<Item> items = Items(hwndDlg);
  int n = static_cast<int>(items.size());
  if (n == 0) return NULLHANDLE;
  int at = IndexOf(hwndDlg, items, hwnd);
  auto tab = [&](int i) { return items[i].Usable() && (items[i].style & WS_TABSTOP); };
  auto usable = [&](int i) { return items[i].Usable(); };
  // Searches cyclically from `from` (exclusive) in steps of `step` within [first, end).
  auto cycle = [&](int first, int end, int from, int step, auto accept) -> HWND {
    int count = end - first;
    for (int k = 1; k <= count; ++k) {
      int i = first + (((from - first + step * k) % count) + count) % count;
      if (accept(i)) return items[i].hwnd;
    }
    return NULLHANDLE;
  };
  switch (code) {
    case EDI_FIRSTTABITEM: return cycle(0, n, n - 1, 1, tab);
    case EDI_LASTTABITEM: return cycle(0, n, 0, -1, tab);
    case EDI_NEXTTABITEM: return cycle(0, n, at < 0 ? n - 1 : at, 1, tab);
    case EDI_PREVTABITEM: return cycle(0, n, at < 0 ? 0 : at, -1, tab);
    default: break;
  }
  if (at < 0) return NULLHANDLE;
  // A group runs from an item with WS_GROUP up to the next one.
  int first = at, end = at + 1;
  while (first > 0 && !(items[first].style & WS_GROUP)) --first;
  while (end < n && !(items[end].style & WS_GROUP)) ++end;
  switch (code) {
    case EDI_FIRSTGROUPITEM: return cycle(first, end, end - 1, 1, usable);
    case EDI_LASTGROUPITEM: return cycle(first, end, first, -1, usable);
    case EDI_NEXTGROUPITEM: return cycle(first, end, at, 1, usable);
    case EDI_PREVGROUPITEM: return cycle(first, end, at, -1, usable);
    default: return NULLHANDLE;
  }
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  return WinSetWindowText(WinWindowFromID(hwndDlg, idItem), pszText);
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
  return static_cast<ULONG>(WinQueryWindowText(WinWindowFromID(hwndDlg, idItem), cchBufferMax, pchBuffer));
}

LONG WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem) {
  return WinQueryWindowTextLength(WinWindowFromID(hwndDlg, idItem));
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinSendMsg(WinWindowFromID(hwndDlg, idItem), msg, mp1, mp2);
}

BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned) {
  char text[8];
  snprintf(text, sizeof text, "%d", fSigned ? static_cast<int>(static_cast<SHORT>(usValue)) : usValue);
  return WinSetDlgItemText(hwndDlg, idItem, text);
}

BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned) {
  char text[32];
  if (!pResult || !WinQueryDlgItemText(hwndDlg, idItem, sizeof text, text)) return FALSE;
  char* end = nullptr;
  long value = strtol(text, &end, 10);
  while (end && std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (end == text || (end && *end) || value < (fSigned ? -32768 : 0) || value > (fSigned ? 32767 : 65535)) {
    return FALSE;
  }
  *pResult = static_cast<SHORT>(value);
  return TRUE;
}
