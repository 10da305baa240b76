// The spin button window (WC_SPINBUTTON): an entry field for the value with an up and a down arrow
// beside it; the arrows, the Up and Down keys and the mouse wheel spin, a held arrow repeats.
#include "pmwin/controls/spinbutton/spinbutton.h"

#include <pm/pmdlg.h>
#include <pm/pmentry.h>
#include <pm/pmspin.h>

#include "access/access.h"
#include "pmwin/control.h"
#include "pmwin/controls/arrow.h"
#include "pmwin/draw.h"
#include "pmgpi/gpi.h"
#include "pmwin/win.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace pm::win {
namespace {

using Result = std::optional<MRESULT>;

// Joins an entry field child and two painted arrows into one control around a SpinValue. Mouse,
// timer, keys, scroll messages and the SPBM_SPIN messages all end in SpinBy, which takes over
// typed text, spins, shows the result and tells the owner. Notices from the field come in as
// WM_CONTROL and go on to the owner as SPBN_ codes. The text and the stored value can differ while
// the user types; they are brought together when spinning, when a value or limits are set, and by
// the updating queries.
constexpr ULONG kRepeatTimer = 1;
// A held arrow spins at once, again after 400 ms and then every 100 ms, as OnTimer restarts the
// timer with the shorter period.
constexpr ULONG kFirstRepeatMs = 400;
constexpr ULONG kRepeatMs = 100;
constexpr LONG kBorder = 2;
// Enough for the longest 32-bit number, -2147483648, sign included; SPBM_SETTEXTLIMIT replaces it.
constexpr LONG kDefaultTextLimit = 11;

struct SpinButton {
  SpinValue spin;
  // A child window that also has the spin button as its owner, which is why its notices arrive
  // here.
  HWND entry = NULLHANDLE;
  LONG held = 0;  // +1 while the up arrow is held with the mouse, -1 for the down arrow
  // The start of the hold, from which OnTimer works out how many steps a repeat makes.
  ULONG heldSince = 0;
  ULONG keyHeldSince = 0;  // when the Up or Down key went down
};

SpinButton* DataOf(HWND hwnd) {
  return StateOf<SpinButton>(hwnd);
}
ULONG Style(HWND hwnd) {
  return WinQueryWindowULong(hwnd, QWL_STYLE);
}

void Notify(HWND hwnd, USHORT code) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (!owner) return;
  // Carries the spin button's own handle, not the field's.
  WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), code), MPFROMHWND(hwnd));
}

// ---- Layout ---------------------------------------------------------------------------------------

struct SpinLayout {
  RECTL field, up, down;
};

SpinLayout LayoutOf(HWND hwnd) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  LONG border = (Style(hwnd) & SPBS_NOBORDER) ? 0 : kBorder;
  // The arrows' column: as wide as the field is high, within bounds that grow with the resolution.
  LONG arrows = std::clamp<LONG>(r.yTop - r.yBottom, gpi::ScaledToDisplay(12), gpi::ScaledToDisplay(18));
  SpinLayout l;
  // In a window 100 by 20 with a border of 2 and arrows 18 wide, the field runs from x 2 to 80.
  // The maximum keeps its width from going negative in a window narrower than the arrows.
  l.field = RECTL{border, border, std::max(border, r.xRight - border - arrows), r.yTop - border};
  LONG middle = r.yTop / 2;
  // PM's y grows upwards, so the up arrow has the higher half: y 10 to 18 in that window, the down
  // arrow 2 to 10.
  l.up = RECTL{l.field.xRight, middle, r.xRight - border, r.yTop - border};
  l.down = RECTL{l.field.xRight, border, r.xRight - border, middle};
  return l;
}

// ---- The value in the field -------------------------------------------------------------------------

// Shows the value; the field tells of a changed text with EN_CHANGE, which becomes SPBN_CHANGE.
void ShowValue(SpinButton& sb) {
  std::string text = sb.spin.Text();
  // Setting an equal text would only cause a needless change notice.
  if (WindowText(sb.entry) == text) return;
  WinSetWindowText(sb.entry, text.c_str());
  access::Tell(WinQueryWindow(sb.entry, QW_PARENT), access::Change::Value);
}

// A valid number typed into the field is where spinning goes on from.
void TakeTyped(SpinButton& sb) {
  // A text that does not parse leaves the stored value alone, and spinning goes on from there.
  if (std::optional<LONG> typed = sb.spin.Parse(WindowText(sb.entry))) sb.spin.Set(*typed);
}

void SpinBy(HWND hwnd, LONG steps) {
  // Takes the window and finds the state itself, so a caller need not hold a reference across the
  // notices sent from here.
  SpinButton* sb = DataOf(hwnd);
  if (!sb || steps == 0) return;
  // Must precede the spin: after 20 is typed over 5, the step starts at 20, and the typed number
  // is not overwritten by one counted from 5.
  TakeTyped(*sb);
  sb->spin.Spin(steps);
  ShowValue(*sb);
  // Sent for every spin, even when the text shown has not changed.
  Notify(hwnd, steps > 0 ? SPBN_UPARROW : SPBN_DOWNARROW);
}

// ---- Arrows held with the mouse ----------------------------------------------------------------------

void Redraw(HWND hwnd) {
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

Result OnButtonDown(HWND hwnd, MPARAM mp1) {
  POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
  SpinLayout l = LayoutOf(hwnd);
  // 0 for a press in neither arrow, such as on the border; it still moves the focus but spins
  // nothing.
  LONG direction = WinPtInRect(NULLHANDLE, &l.up, &p) ? 1 : WinPtInRect(NULLHANDLE, &l.down, &p) ? -1 : 0;
  WinSetFocus(HWND_DESKTOP, hwnd);
  // Looked up after the focus change, whose notices reach the owner.
  SpinButton* sb = DataOf(hwnd);
  if (!sb || direction == 0) return MRFROMLONG(TRUE);
  HAB hab = WinQueryAnchorBlock(hwnd);
  sb->held = direction;
  sb->heldSince = WinGetCurrentTime(hab);
  WinSetCapture(HWND_DESKTOP, hwnd);
  WinStartTimer(hab, hwnd, kRepeatTimer, kFirstRepeatMs);
  Redraw(hwnd);
  // The hold, capture and timer are in place before the owner is told, so a release handled
  // meanwhile finds them all to undo.
  SpinBy(hwnd, direction);
  return MRFROMLONG(TRUE);
}

Result OnTimer(HWND hwnd, SpinButton& sb, ULONG id) {
  if (id != kRepeatTimer) return std::nullopt;
  HAB hab = WinQueryAnchorBlock(hwnd);
  // A timer message can still come in after the hold has ended; it stops the timer and spins
  // nothing.
  if (sb.held == 0) {
    WinStopTimer(hab, hwnd, kRepeatTimer);
    return MRFROMLONG(0);
  }
  WinStartTimer(hab, hwnd, kRepeatTimer, kRepeatMs);
  ULONG heldMs = WinGetCurrentTime(hab) - sb.heldSince;
  // The sign of `held` gives the direction; the time held and the style decide how many steps.
  SpinBy(hwnd, sb.held * SpinStepsAfter(heldMs, Style(hwnd) & SPBS_FASTSPIN));
  return MRFROMLONG(0);
}

void EndMouseSpin(HWND hwnd, SpinButton& sb) {
  // Both the release and the field's loss of focus lead here; the second to come finds nothing
  // held, so SPBN_ENDSPIN is sent once per hold.
  if (sb.held == 0) return;
  // Cleared first, so that messages caused by the steps below find the hold already over.
  sb.held = 0;
  WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  Redraw(hwnd);
  Notify(hwnd, SPBN_ENDSPIN);
}

// ---- Keys, from the field or straight to the spin button -----------------------------------------------

Result OnChar(HWND hwnd, SpinButton& sb, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  USHORT vkey = SHORT2FROMMP(mp2);
  // Plain Up and Down only; with Ctrl or Alt they pass to the default procedure like other keys.
  bool arrowKey = (fs & KC_VIRTUALKEY) && (vkey == VK_UP || vkey == VK_DOWN) && !(fs & (KC_CTRL | KC_ALT));
  if (!arrowKey) return std::nullopt;
  if (fs & KC_KEYUP) {
    Notify(hwnd, SPBN_ENDSPIN);
    return MRFROMLONG(TRUE);
  }
  ULONG now = WinGetCurrentTime(WinQueryAnchorBlock(hwnd));
  // KC_PREVDOWN marks the keyboard's own repeats. The first press notes the time and makes one
  // step; repeats measure how long the key has been down, so no timer is needed.
  if (!(fs & KC_PREVDOWN)) sb.keyHeldSince = now;
  LONG steps = (fs & KC_PREVDOWN) ? SpinStepsAfter(now - sb.keyHeldSince, Style(hwnd) & SPBS_FASTSPIN) : 1;
  SpinBy(hwnd, vkey == VK_UP ? steps : -steps);
  return MRFROMLONG(TRUE);
}

Result OnScroll(HWND hwnd, MPARAM mp2) {
  switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP: SpinBy(hwnd, 1); break;
    case SB_LINEDOWN: SpinBy(hwnd, -1); break;
    default: return std::nullopt;
  }
  // A scroll message has no release to follow it, so each one is a complete spin with its own end.
  Notify(hwnd, SPBN_ENDSPIN);
  return MRFROMLONG(TRUE);
}

// The field takes only digits and a sign when the style asks for numbers.
MRESULT EXPENTRY NumericFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The class's own procedure is fetched so that whatever is not refused below behaves as in an
  // ordinary entry field.
  CLASSINFO entry{};
  WinQueryClassInfo(NULLHANDLE, WC_ENTRYFIELD, &entry);
  if (msg == WM_CHAR) {
    USHORT fs = SHORT1FROMMP(mp1);
    ULONG c = SHORT1FROMMP(mp2);
    // Characters below 0x20, such as backspace, are not typing and pass through, as do virtual
    // keys and Ctrl or Alt combinations.
    bool typing = (fs & KC_CHAR) && !(fs & (KC_KEYUP | KC_CTRL | KC_ALT | KC_VIRTUALKEY)) && c >= 0x20;
    // Each character is judged alone, so a minus is let through anywhere; Parse judges the whole
    // text later.
    if (typing && !(c >= '0' && c <= '9') && c != '-') {
      WinAlarm(HWND_DESKTOP, WA_WARNING);
      return MRFROMLONG(TRUE);
    }
  }
  return entry.pfnWindowProc(hwnd, msg, mp1, mp2);
}

// ---- Messages ---------------------------------------------------------------------------------------

Result OnQueryValue(SpinButton& sb, PVOID storage, USHORT cchBuffer, USHORT how) {
  std::string text = WindowText(sb.entry);
  // Parsed before any update, because the return value reports on the text as the user left it.
  std::optional<LONG> typed = sb.spin.Parse(text);
  if (how != SPBQ_DONOTUPDATE) {
    // SPBQ_ALWAYSUPDATE takes what ParseClamped makes of the text; other updating modes take it
    // only if Parse accepts it.
    std::optional<LONG> taken = how == SPBQ_ALWAYSUPDATE ? sb.spin.ParseClamped(text) : typed;
    if (taken) sb.spin.Set(*taken);
    ShowValue(sb);  // an invalid text gives way to the last valid value
  }
  // With SPBQ_DONOTUPDATE a valid typed number is answered without being stored, and the field
  // stays as it is.
  LONG answer = how == SPBQ_DONOTUPDATE && typed ? *typed : sb.spin.value;
  // A length of 0 means that the storage is a LONG; otherwise it is a text buffer of that many
  // bytes.
  if (storage && cchBuffer == 0) {
    *static_cast<LONG*>(storage) = answer;
  } else if (storage) {
    // One byte is kept for the terminator: 12345 in a buffer of 4 becomes "123".
    std::string out = std::to_string(answer).substr(0, cchBuffer - 1);
    memcpy(storage, out.c_str(), out.size() + 1);
  }
  // FALSE says that the text was not valid, although a value was still delivered.
  return MRFROMLONG(typed.has_value());
}

Result OnQueryLimits(const SpinButton& sb, LONG* upper, LONG* lower) {
  // Either pointer may be null when only one limit is wanted.
  if (upper) *upper = sb.spin.upper;
  if (lower) *lower = sb.spin.lower;
  return MRFROMLONG(TRUE);
}

Result OnSetLimits(SpinButton& sb, LONG upper, LONG lower) {
  sb.spin.SetLimits(upper, lower);
  // The field is brought into line in case the new limits have changed the value.
  ShowValue(sb);
  return MRFROMLONG(TRUE);
}

Result OnSetValue(SpinButton& sb, LONG value) {
  sb.spin.Set(value);
  // A changed text also reaches the owner as SPBN_CHANGE, though the value was set by message.
  ShowValue(sb);
  return MRFROMLONG(TRUE);
}

// The focus belongs to the field; the spin button only passes it on.
Result OnSetFocus(HWND hwnd, SpinButton& sb, bool gained) {
  // Checked first, so that the focus is not pulled away from a window that has received it in the
  // meantime.
  if (gained && WinQueryFocus(HWND_DESKTOP) == hwnd) WinSetFocus(HWND_DESKTOP, sb.entry);
  return MRFROMLONG(0);
}

Result OnFieldNotice(HWND hwnd, SpinButton& sb, MPARAM mp2, USHORT code) {
  // Notices from windows other than the field go to the default procedure.
  if (HWNDFROMMP(mp2) != sb.entry) return std::nullopt;
  switch (code) {
    case EN_CHANGE: Notify(hwnd, SPBN_CHANGE); break;
    case EN_SETFOCUS: Notify(hwnd, SPBN_SETFOCUS); break;
    case EN_KILLFOCUS:
      // Losing the focus ends a held arrow before the owner hears of the loss, so SPBN_ENDSPIN
      // comes first.
      EndMouseSpin(hwnd, sb);
      Notify(hwnd, SPBN_KILLFOCUS);
      break;
    default: break;
  }
  return MRFROMLONG(0);
}

Result OnSize(HWND hwnd, SpinButton& sb) {
  // Also called by OnCreate, since the field is created with no size.
  SpinLayout l = LayoutOf(hwnd);
  WinSetWindowPos(sb.entry, NULLHANDLE, l.field.xLeft, l.field.yBottom, l.field.xRight - l.field.xLeft,
                  l.field.yTop - l.field.yBottom, SWP_MOVE | SWP_SIZE);
  return std::nullopt;
}

void PaintArrowButton(HPS hps, const RECTL& r, ArrowDirection direction, bool pressed, bool enabled) {
  LONG face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0);
  RECTL box = r;
  WinDrawBorder(hps, &box, 1, 1, 0, face, DB_INTERIOR | (pressed ? DB_DEPRESSED : DB_RAISED));
  LONG ink = WinQuerySysColor(HWND_DESKTOP, enabled ? SYSCLR_WINDOWTEXT : SYSCLR_DISABLEDTEXT, 0);
  DrawArrow(hps, box, direction, ink);
}

Result Paint(HWND hwnd, const SpinButton& sb) {
  RECTL area;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
  UseRgb(hps);
  SpinLayout l = LayoutOf(hwnd);
  if (!(Style(hwnd) & SPBS_NOBORDER)) {
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    // As wide as the inset LayoutOf leaves, so it does not run under the field or the arrows.
    WinDrawBorder(hps, &r, kBorder, kBorder, 0, 0, DB_DEPRESSED);
  }
  bool enabled = WinIsWindowEnabled(hwnd);
  PaintArrowButton(hps, l.up, ArrowDirection::Up, sb.held > 0, enabled);
  PaintArrowButton(hps, l.down, ArrowDirection::Down, sb.held < 0, enabled);
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

// ---- Life ---------------------------------------------------------------------------------------------

Result OnCreate(HWND hwnd) {
  auto sb = std::make_unique<SpinButton>();
  ULONG style = Style(hwnd);
  // Justification is one value spread over several bits, so the masked bits are compared whole:
  // testing the bit for right alone would also match centre.
  ULONG just = style & SPBS_JUSTCENTER;
  ULONG fieldStyle = WS_VISIBLE | ES_AUTOSCROLL | (style & SPBS_READONLY ? ES_READONLY : 0) |
                     (just == SPBS_JUSTRIGHT    ? ES_RIGHT
                      : just == SPBS_JUSTCENTER ? ES_CENTER
                                                : ES_LEFT);
  ENTRYFDATA data{sizeof(ENTRYFDATA), kDefaultTextLimit, 0, 0};
  sb->entry =
      WinCreateWindow(hwnd, WC_ENTRYFIELD, "0", fieldStyle, 0, 0, 0, 0, hwnd, HWND_TOP, 0, &data, nullptr);
  // TRUE stops the creation; the state is not attached yet and is freed with `sb`.
  if (!sb->entry) return MRFROMLONG(TRUE);
  if (style & SPBS_NUMERICONLY) WinSubclassWindow(sb->entry, NumericFieldProc);
  // Attached only once the field exists. Notices the field sends while it is being created find no
  // state and go to the default procedure.
  OnSize(hwnd, *AttachState(hwnd, std::move(sb)));
  return MRFROMLONG(FALSE);
}

Result OnDestroy(HWND hwnd) {
  // Stopped whether or not an arrow is held, since destruction can come in the middle of a hold.
  WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
  ReleaseState<SpinButton>(hwnd);
  return std::nullopt;
}

Result Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return OnCreate(hwnd);
  SpinButton* sb = DataOf(hwnd);
  if (!sb) return std::nullopt;
  switch (msg) {
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_PAINT: return Paint(hwnd, *sb);
    case WM_SIZE: return OnSize(hwnd, *sb);
    case WM_ENABLE:
      // The field is a window of its own and must be switched along with the arrows, which Redraw
      // shows grey or black.
      WinEnableWindow(sb->entry, SHORT1FROMMP(mp1));
      Redraw(hwnd);
      return std::nullopt;
    case WM_SETFOCUS: return OnSetFocus(hwnd, *sb, SHORT1FROMMP(mp2));
    case WM_CONTROL: return OnFieldNotice(hwnd, *sb, mp2, SHORT2FROMMP(mp1));
    case WM_CHAR: return OnChar(hwnd, *sb, mp1, mp2);
    case WM_VSCROLL: return OnScroll(hwnd, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return OnButtonDown(hwnd, mp1);
    case WM_BUTTON1UP: EndMouseSpin(hwnd, *sb); return MRFROMLONG(TRUE);
    case WM_TIMER: return OnTimer(hwnd, *sb, SHORT1FROMMP(mp1));
    // Presents the spin button to a dialog as an entry field; the dialog may then select its text
    // with EM_SETSEL, which is handed to the field below.
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case EM_SETSEL: return WinSendMsg(sb->entry, msg, mp1, mp2);
    case SPBM_SETLIMITS: return OnSetLimits(*sb, LONGFROMMP(mp1), LONGFROMMP(mp2));
    case SPBM_QUERYLIMITS: return OnQueryLimits(*sb, static_cast<LONG*>(mp1), static_cast<LONG*>(mp2));
    case SPBM_SETCURRENTVALUE: return OnSetValue(*sb, LONGFROMMP(mp1));
    case SPBM_QUERYVALUE: return OnQueryValue(*sb, mp1, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case SPBM_SETTEXTLIMIT: return WinSendMsg(sb->entry, EM_SETTEXTLIMIT, mp1, MPVOID);
    case SPBM_SPINUP: SpinBy(hwnd, LONGFROMMP(mp1)); return MRFROMLONG(TRUE);
    // Down is a negative count: 3 becomes -3 steps. A count of 0 does nothing but is still
    // answered with TRUE.
    case SPBM_SPINDOWN: SpinBy(hwnd, -static_cast<LONG>(LONGFROMMP(mp1))); return MRFROMLONG(TRUE);
    default: return std::nullopt;
  }
}

}  // namespace

MRESULT EXPENTRY SpinButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // An answer of 0 is still an answer; only an empty optional goes to the default procedure.
  if (Result result = Dispatch(hwnd, msg, mp1, mp2)) return *result;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::win
