// The list box window (WC_LISTBOX): a column of items in a sunken box with a vertical scroll bar;
// the arrows, PgUp, PgDn, Home, End and a typed first letter move the selection, Enter and a double
// click tell the owner to act on it, the wheel and the scroll bar scroll.
#include "pmwin/controls/listbox/listbox.h"

#include <pm/pmdlg.h>
#include <pm/pmlist.h>
#include <pm/pmscroll.h>

#include "access/access.h"
#include "common/utf8.h"
#include "pmgpi/gpi.h"
#include "pmwin/control.h"
#include "pmwin/draw.h"
#include "pmwin/win.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace pm::win {
namespace {

using Result = std::optional<MRESULT>;

constexpr ULONG kScrollId = 1;
constexpr LONG kBorder = 1;
constexpr LONG kTextIndent = 4;

// The items, the selection and the top row live in `model`; the scroll bar and the row height stay
// outside it, so replacing the model leaves them as they are.
struct ListBox {
  ListModel model;
  HWND scroll = NULLHANDLE;
  LONG itemHeight = 0;  // 0: from the font
};

// The result can be null, for example before OnCreate attaches the state, so callers test it.
ListBox* DataOf(HWND hwnd) {
  return StateOf<ListBox>(hwnd);
}

// WinSendMsg runs the owner's code before it returns, and that code may change or even destroy the
// list. Callers therefore notify last, or check the window again afterwards.
void Notify(HWND hwnd, USHORT code) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (!owner) return;
  WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), code), MPFROMHWND(hwnd));
}

void Redraw(HWND hwnd) {
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// ---- Geometry -----------------------------------------------------------------------------------------

LONG ItemHeight(HWND hwnd, const ListBox& lb) {
  if (lb.itemHeight > 0) return lb.itemHeight;
  FONTMETRICS fm{};
  // The fallback also keeps the height above zero, since Rows and RowAt divide by it.
  if (!gpi::QueryFontMetrics(WindowFontName(hwnd), &fm) || fm.lMaxBaselineExt <= 0) return 16;
  return fm.lMaxBaselineExt + 2;
}

// Where the items are drawn: inside the border, left of the scroll bar.
RECTL ItemArea(HWND hwnd) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  LONG bar = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  // In a window 100 wide and 80 high with a bar of 16, the area runs from 1 to 83 across and from
  // 1 to 79 upwards. A window narrower than the bar gives an area of no width.
  return RECTL{kBorder, kBorder, std::max<LONG>(kBorder, r.xRight - kBorder - bar), r.yTop - kBorder};
}

// Counts whole rows only, but at least one, so that paging and scrolling have a size to work with
// in a tiny window.
LONG Rows(HWND hwnd, const ListBox& lb) {
  RECTL a = ItemArea(hwnd);
  return std::max<LONG>((a.yTop - a.yBottom) / ItemHeight(hwnd, lb), 1);
}

// Rows count down from the top while y grows upwards. With the area's top at 79 and a height of
// 18, row 1 spans 43 to 61.
RECTL RowRect(HWND hwnd, const ListBox& lb, LONG row) {
  RECTL a = ItemArea(hwnd);
  LONG h = ItemHeight(hwnd, lb);
  return RECTL{a.xLeft, a.yTop - (row + 1) * h, a.xRight, a.yTop - row * h};
}

void UpdateScrollBar(HWND hwnd, ListBox& lb) {
  LONG rows = Rows(hwnd, lb);
  // The top is put back in range before the bar hears of it: after deletions or a taller window
  // the old top could leave empty rows below the last item.
  lb.model.top = std::clamp<LONG>(lb.model.top, 0, lb.model.MaxTop(rows));
  WinSendMsg(lb.scroll, SBM_SETSCROLLBAR, MPFROMSHORT(lb.model.top), MPFROM2SHORT(0, lb.model.MaxTop(rows)));
  // The thumb shows visible rows against all items; an empty list counts as one item so that the
  // total is not zero.
  WinSendMsg(lb.scroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(rows, std::max<LONG>(lb.model.Count(), 1)), MPVOID);
}

// Needed after anything that alters the item count, the row height or the window size, since the
// scroll range depends on all three.
void Changed(HWND hwnd, ListBox& lb) {
  UpdateScrollBar(hwnd, lb);
  Redraw(hwnd);
}

// ---- Painting ----------------------------------------------------------------------------------------------

Result Paint(HWND hwnd, const ListBox& lb) {
  RECTL update;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  UseRgb(hps);
  gpi::SetFont(hps, WindowFontName(hwnd));
  RECTL whole;
  WinQueryWindowRect(hwnd, &whole);
  LONG back = PresColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_ENTRYFIELD);
  LONG text = PresColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
  LONG hiliteBack = PresColor(hwnd, PP_HILITEBACKGROUNDCOLOR, PP_HILITEBACKGROUNDCOLORINDEX, SYSCLR_HILITEBACKGROUND);
  LONG hiliteText = PresColor(hwnd, PP_HILITEFOREGROUNDCOLOR, PP_HILITEFOREGROUNDCOLORINDEX, SYSCLR_HILITEFOREGROUND);
  FillRgb(hps, whole, back);
  bool focused = WinQueryFocus(HWND_DESKTOP) == hwnd;
  LONG rows = Rows(hwnd, lb) + 1;  // the partly shown row at the bottom too
  for (LONG row = 0; row < rows; ++row) {
    LONG index = lb.model.top + row;
    // Items follow one another without gaps, so the first invalid index ends the list.
    if (!lb.model.Valid(index)) break;
    RECTL r = RowRect(hwnd, lb, row);
    bool selected = index == lb.model.selected;
    if (selected) FillRgb(hps, r, hiliteBack);
    RECTL textRect{r.xLeft + kTextIndent, r.yBottom, r.xRight, r.yTop};
    const std::string& item = lb.model.items[index].text;
    WinDrawText(hps, -1, item.c_str(), &textRect, selected ? hiliteText : text, selected ? hiliteBack : back,
                DT_LEFT | DT_VCENTER);
    if (selected && focused) DrawFocusRect(hps, r, selected ? hiliteText : text);
  }
  // With nothing selected the frame goes round the first row, so that even an empty list shows it
  // has the focus.
  if (focused && !lb.model.Valid(lb.model.selected)) DrawFocusRect(hps, RowRect(hwnd, lb, 0), text);
  // The border last: a row shown in part at the bottom ends under it.
  WinDrawBorder(hps, &whole, kBorder, kBorder, 0, back, DB_DEPRESSED);
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

// ---- Selection and scrolling ------------------------------------------------------------------------------

// Selects an item (or none), brings it into view and tells the owner.
void Select(HWND hwnd, LONG index, bool notify) {
  ListBox* lb = DataOf(hwnd);
  if (!lb) return;
  // An index out of range clears the selection instead of being refused.
  index = lb->model.Valid(index) ? index : LIT_NONE;
  // This must be compared before the new index is stored. Selecting the same item again still
  // scrolls it into view, but tells neither the accessibility side nor the owner.
  bool changed = lb->model.selected != index;
  lb->model.selected = index;
  if (index != LIT_NONE) lb->model.ScrollIntoView(index, Rows(hwnd, *lb));
  Changed(hwnd, *lb);
  if (changed) access::Tell(hwnd, access::Change::Selection);
  if (changed && notify) Notify(hwnd, LN_SELECT);
}

// Callers may ask for a row out of range. Scrolling up from row 0 asks for -1, is held at 0, and
// ends without a repaint or an LN_SCROLL.
void ScrollTo(HWND hwnd, ListBox& lb, LONG top) {
  LONG held = std::clamp<LONG>(top, 0, lb.model.MaxTop(Rows(hwnd, lb)));
  if (held == lb.model.top) return;
  lb.model.top = held;
  Changed(hwnd, lb);
  Notify(hwnd, LN_SCROLL);
}

Result OnScroll(HWND hwnd, ListBox& lb, MPARAM mp2) {
  LONG rows = Rows(hwnd, lb);
  // The high word of mp2 holds the scroll command and the low word the slider position, which only
  // the two slider commands use.
  switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP: ScrollTo(hwnd, lb, lb.model.top - 1); break;
    case SB_LINEDOWN: ScrollTo(hwnd, lb, lb.model.top + 1); break;
    case SB_PAGEUP: ScrollTo(hwnd, lb, lb.model.top - rows); break;
    case SB_PAGEDOWN: ScrollTo(hwnd, lb, lb.model.top + rows); break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: ScrollTo(hwnd, lb, static_cast<SHORT>(SHORT1FROMMP(mp2))); break;
    default: break;
  }
  return MRFROMLONG(0);
}

// ---- Keys and mouse -----------------------------------------------------------------------------------------

enum class Move { Up, Down, PageUp, PageDown, First, Last };

struct KeyMove {
  USHORT key;
  Move move;
};
constexpr KeyMove kKeyMoves[] = {
    {VK_UP, Move::Up},         {VK_DOWN, Move::Down}, {VK_PAGEUP, Move::PageUp},
    {VK_PAGEDOWN, Move::PageDown}, {VK_HOME, Move::First}, {VK_END, Move::Last},
};

// Must not be called for an empty list, where Count() - 1 would be -1; OnChar skips the keys in
// that case.
LONG Target(const ListModel& m, Move move, LONG rows) {
  // With nothing selected, counting starts just above the first visible row: at top 5, `from` is 4
  // and Down selects item 5.
  LONG from = m.Valid(m.selected) ? m.selected : m.top - 1;
  switch (move) {
    case Move::Up: return std::max<LONG>(from - 1, 0);
    case Move::Down: return std::min<LONG>(from + 1, m.Count() - 1);
    case Move::PageUp: return std::max<LONG>(from - rows + 1, 0);
    // A page overlaps by one row: with 10 rows, item 3 goes to 12, and PageUp from 12 goes back to
    // 3. In a list of 8 items it stops at 7. The inner max lets a start of -1 count as 0, which
    // gives item 9.
    case Move::PageDown: return std::min<LONG>(std::max<LONG>(from, 0) + rows - 1, m.Count() - 1);
    case Move::First: return 0;
    case Move::Last: return m.Count() - 1;
  }
  return from;
}

// An empty result hands the key on to the default window procedure, while TRUE marks it as used.
Result OnChar(HWND hwnd, ListBox& lb, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  if (flags & KC_KEYUP) return std::nullopt;
  USHORT vkey = SHORT2FROMMP(mp2);
  // Combinations with Ctrl or Alt are left alone, so that they can serve as shortcuts elsewhere.
  bool plain = !(flags & (KC_CTRL | KC_ALT));
  if ((flags & KC_VIRTUALKEY) && plain) {
    // The keypad and the main Enter key have separate virtual key codes.
    if (vkey == VK_ENTER || vkey == VK_NEWLINE) {
      Notify(hwnd, LN_ENTER);
      return MRFROMLONG(TRUE);
    }
    for (const KeyMove& k : kKeyMoves) {
      if (k.key != vkey || lb.model.Count() == 0) continue;
      Select(hwnd, Target(lb.model, k.move, Rows(hwnd, lb)), true);
      return MRFROMLONG(TRUE);
    }
  }
  char32_t character = SHORT1FROMMP(mp2);
  // Space and control characters are not searched for.
  if ((flags & KC_CHAR) && plain && character > 0x20) {
    std::string typed = utf8::Encode(std::u32string(1, character));
    // The search starts behind the selected item, so typing the same letter again moves on to the
    // next match. A letter without a match leaves the selection alone but still counts as used.
    LONG found = lb.model.Search(typed, LSS_PREFIX, lb.model.selected + 1);
    if (found != LIT_NONE) Select(hwnd, found, true);
    return MRFROMLONG(TRUE);
  }
  return std::nullopt;
}

LONG RowAt(HWND hwnd, const ListBox& lb, MPARAM mp1) {
  LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  // The top edge itself lies outside the first row, hence the 1 taken off. With the top at 79 and
  // a height of 18, y from 78 down to 61 is row 0 and y = 60 is row 1, the same cells as in
  // RowRect.
  return (ItemArea(hwnd).yTop - 1 - y) / ItemHeight(hwnd, lb);
}

Result OnButtonDown(HWND hwnd, MPARAM mp1, bool twice) {
  if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
  // The state is fetched after the focus change, because that sends messages during which other
  // code may destroy the window.
  ListBox* lb = DataOf(hwnd);
  if (!lb) return MRFROMLONG(TRUE);
  LONG index = lb->model.top + RowAt(hwnd, *lb, mp1);
  // A click below the last item takes the focus but keeps the selection.
  if (!lb->model.Valid(index)) return MRFROMLONG(TRUE);
  Select(hwnd, index, true);
  // The owner may have closed the window on the LN_SELECT that Select sent, so it is checked
  // before LN_ENTER goes out.
  if (twice && WinIsWindow(NULLHANDLE, hwnd)) Notify(hwnd, LN_ENTER);
  return MRFROMLONG(TRUE);
}

// The repaint adds or removes the focus frame. The empty result lets the default procedure see the
// message as well.
Result OnSetFocus(HWND hwnd, bool gained) {
  Redraw(hwnd);
  Notify(hwnd, gained ? LN_SETFOCUS : LN_KILLFOCUS);
  return std::nullopt;
}

// ---- Messages ---------------------------------------------------------------------------------------------

Result QueryItemText(const ListBox& lb, LONG index, LONG cchMax, PSZ buffer) {
  // A bad index, a missing buffer or one without room gives a length of 0, and the buffer is not
  // touched.
  if (!lb.model.Valid(index) || !buffer || cchMax <= 0) return MRFROMLONG(0);
  return MRFROMLONG(utf8::CopyPrefix(lb.model.items[index].text, buffer, cchMax));
}

Result OnInsert(HWND hwnd, ListBox& lb, LONG where, PCSZ text) {
  // A missing text becomes an empty item. A negative result means that nothing was inserted; it is
  // returned as it is, without a repaint.
  LONG at = lb.model.Insert(where, text ? text : "");
  if (at >= 0) Changed(hwnd, lb);
  return MRFROMLONG(at);
}

Result OnSize(HWND hwnd, ListBox& lb) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  LONG bar = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  // The bar's left edge is the right edge of ItemArea, so both must use the same border and bar
  // width. In a very low window the height stops at 0.
  WinSetWindowPos(lb.scroll, NULLHANDLE, r.xRight - kBorder - bar, kBorder, bar,
                  std::max<LONG>(r.yTop - 2 * kBorder, 0), SWP_MOVE | SWP_SIZE | SWP_SHOW);
  Changed(hwnd, lb);
  return std::nullopt;
}

Result OnCreate(HWND hwnd) {
  auto lb = std::make_unique<ListBox>();
  // The bar starts without a size and OnSize places it. The list is its parent and owner, so the
  // bar's scroll messages arrive here.
  lb->scroll = WinCreateWindow(hwnd, WC_SCROLLBAR, nullptr, SBS_VERT | WS_VISIBLE, 0, 0, 0, 0, hwnd, HWND_TOP,
                               kScrollId, nullptr, nullptr);
  // The state has to be attached before other messages can be handled; until then Dispatch passes
  // them on. OnSize needs it too, as it moves the bar kept there.
  ListBox* state = AttachState(hwnd, std::move(lb));
  OnSize(hwnd, *state);
  // FALSE lets the creation of the window go on.
  return MRFROMLONG(FALSE);
}

Result Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return OnCreate(hwnd);
  ListBox* lb = DataOf(hwnd);
  if (!lb) return std::nullopt;
  switch (msg) {
    // `lb` must not be used after the release, so this case returns at once.
    case WM_DESTROY: ReleaseState<ListBox>(hwnd); return std::nullopt;
    case WM_PAINT: return Paint(hwnd, *lb);
    case WM_SIZE: return OnSize(hwnd, *lb);
    case WM_CHAR: return OnChar(hwnd, *lb, mp1, mp2);
    case WM_VSCROLL: return OnScroll(hwnd, *lb, mp2);
    case WM_BUTTON1DOWN: return OnButtonDown(hwnd, mp1, false);
    case WM_BUTTON1DBLCLK: return OnButtonDown(hwnd, mp1, true);
    case WM_SETFOCUS: return OnSetFocus(hwnd, SHORT1FROMMP(mp2));
    case WM_PRESPARAMCHANGED:
    // A new font changes the row height and with it the scroll range, so a repaint alone would not
    // be enough.
    case WM_ENABLE: Changed(hwnd, *lb); return std::nullopt;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case LM_QUERYITEMCOUNT: return MRFROMLONG(lb->model.Count());
    // The cast to SHORT keeps the sign, as PM gives special places such as the end of the list as
    // negative numbers.
    case LM_INSERTITEM: return OnInsert(hwnd, *lb, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<PCSZ>(mp2));
    case LM_DELETEITEM:
      if (lb->model.Delete(static_cast<SHORT>(SHORT1FROMMP(mp1)))) Changed(hwnd, *lb);
      return MRFROMLONG(lb->model.Count());
    case LM_DELETEALL:
      // A new model resets the items, the selection and the top row together.
      lb->model = ListModel{};
      Changed(hwnd, *lb);
      return MRFROMLONG(TRUE);
    case LM_SELECTITEM: {
      LONG index = static_cast<SHORT>(SHORT1FROMMP(mp1));
      // A zero mp2 takes the selection away, whatever index came with it.
      Select(hwnd, LONGFROMMP(mp2) ? index : LIT_NONE, true);
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYSELECTION: return MRFROMLONG(static_cast<ULONG>(lb->model.selected));
    case LM_SETITEMTEXT:
      if (!lb->model.Valid(static_cast<SHORT>(SHORT1FROMMP(mp1)))) return MRFROMLONG(FALSE);
      // The text is copied into the item, so the sender keeps its own buffer. The item count stays
      // the same and the scroll bar needs no update.
      lb->model.items[static_cast<SHORT>(SHORT1FROMMP(mp1))].text = mp2 ? static_cast<PCSZ>(mp2) : "";
      Redraw(hwnd);
      return MRFROMLONG(TRUE);
    case LM_QUERYITEMTEXTLENGTH: {
      LONG index = static_cast<SHORT>(SHORT1FROMMP(mp1));
      // The length is in bytes of the stored text, not in characters; LIT_ERROR tells a bad index
      // from an empty item.
      return MRFROMLONG(lb->model.Valid(index) ? static_cast<LONG>(lb->model.items[index].text.size()) : LIT_ERROR);
    }
    case LM_QUERYITEMTEXT:
      // The low word of mp1 is the item and the high word the size of the buffer in mp2.
      return QueryItemText(*lb, static_cast<SHORT>(SHORT1FROMMP(mp1)), SHORT2FROMMP(mp1), static_cast<PSZ>(mp2));
    case LM_SETITEMHANDLE:
      if (!lb->model.Valid(static_cast<SHORT>(SHORT1FROMMP(mp1)))) return MRFROMLONG(FALSE);
      lb->model.items[static_cast<SHORT>(SHORT1FROMMP(mp1))].handle = LONGFROMMP(mp2);
      return MRFROMLONG(TRUE);
    case LM_QUERYITEMHANDLE: {
      LONG index = static_cast<SHORT>(SHORT1FROMMP(mp1));
      return MRFROMLONG(lb->model.Valid(index) ? lb->model.items[index].handle : 0);
    }
    case LM_SEARCHSTRING:
      return MRFROMLONG(static_cast<ULONG>(lb->model.Search(mp2 ? static_cast<PCSZ>(mp2) : "", SHORT1FROMMP(mp1),
                                                            static_cast<SHORT>(SHORT2FROMMP(mp1)))));
    // Answers TRUE even when ScrollTo held the row back or had nothing to do.
    case LM_SETTOPINDEX: ScrollTo(hwnd, *lb, static_cast<SHORT>(SHORT1FROMMP(mp1))); return MRFROMLONG(TRUE);
    case LM_QUERYTOPINDEX: return MRFROMLONG(lb->model.top);
    case LM_SETITEMHEIGHT:
      // A height of zero or less goes back to the one taken from the font.
      lb->itemHeight = static_cast<LONG>(LONGFROMMP(mp1));
      Changed(hwnd, *lb);
      return MRFROMLONG(TRUE);
    default: return std::nullopt;
  }
}

}  // namespace

MRESULT EXPENTRY ListBoxWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The test is whether there is a result, not its value: a handled message that answers 0 does
  // not reach the default procedure.
  if (Result result = Dispatch(hwnd, msg, mp1, mp2)) return *result;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::win
