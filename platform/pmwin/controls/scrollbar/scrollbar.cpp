// The scroll bar window (WC_SCROLLBAR): arrows that scroll a line, the shaft on either side of the
// thumb a page, the thumb dragged to a position; a held arrow or shaft repeats. The owner decides:
// the bar tells it every request and moves only when it is given a new position.
#include "pmwin/controls/scrollbar/scrollbar.h"

#include <pm/pmgpi.h>
#include <pm/pmscroll.h>

#include "access/access.h"
#include "pmwin/control.h"
#include "pmwin/controls/arrow.h"
#include "pmwin/draw.h"
#include "pmwin/win.h"

#include <algorithm>
#include <memory>

namespace pm::win {
namespace {

using Result = std::optional<MRESULT>;

// Turns mouse presses into scroll requests for the owner and shows the range the owner has set.
// ScrollBarWindowProc hands each message to Dispatch, which looks up the ScrollBar state attached
// at WM_CREATE and picks a handler. PartsOf lays the bar out afresh from window size and state, so
// painting and hit testing agree. A press sets `held`, the timer repeats through Step, and the
// release clears it again. Sending to the owner is synchronous, so handlers use the state before
// they tell and not after.
constexpr ULONG kRepeatTimer = 1;
// A held arrow steps at once, again after 350 ms, and from then on every 60 ms, because OnTimer
// restarts the timer with the shorter period.
constexpr ULONG kFirstRepeatMs = 350;
constexpr ULONG kRepeatMs = 60;

// None means that nothing is held, and is also PartAt's answer for a shaft without a thumb.
enum class Part { None, LineBack, LineForward, PageBack, PageForward, Thumb };

struct ScrollBar {
  ScrollRange range;
  Part held = Part::None;
  LONG grab = 0;        // where along the thumb the mouse took it
  LONG dragStart = -1;  // the dragged thumb's start along the axis, -1 when none is dragged
  LONG pointer = 0;     // the held mouse along the axis, for a repeating page step
};

ScrollBar* DataOf(HWND hwnd) {
  return StateOf<ScrollBar>(hwnd);
}
bool Vertical(HWND hwnd) {
  return WinQueryWindowULong(hwnd, QWL_STYLE) & SBS_VERT;
}

// ---- Geometry --------------------------------------------------------------------------------------

struct Axis {
  bool vertical;
  LONG cx, cy;
  LONG Length() const { return vertical ? cy : cx; }
  LONG Thickness() const { return vertical ? cx : cy; }
  // A stretch [start, end) along the axis as a rectangle: the axis starts at the top of a vertical bar.
  RECTL Rect(LONG start, LONG end) const {
    // PM's y grows upwards, so offsets of a vertical bar are taken from cy: with cy = 100 the
    // stretch [0, 16) becomes y 84 to 100, the top end.
    return vertical ? RECTL{0, cy - end, cx, cy - start} : RECTL{start, 0, end, cy};
  }
  // The top pixel row of a bar 100 high is y = 99 and gives 0; y = 0 gives 99. A mouse outside the
  // window gives a negative offset or one past the length.
  LONG Along(POINTL p) const { return vertical ? cy - 1 - p.y : p.x; }
};

// A window's own rectangle starts at 0, 0, so its right and top edges are the width and height.
Axis AxisOf(HWND hwnd) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  return Axis{Vertical(hwnd), r.xRight, r.yTop};
}

ScrollParts PartsOf(HWND hwnd, const ScrollBar& sb) {
  Axis axis = AxisOf(hwnd);
  ScrollParts parts = LayOutScroll(axis.Length(), axis.Thickness(), sb.range);
  // During a drag the thumb is laid out from the mouse and not from range.position, which stays as
  // the owner last set it.
  if (sb.dragStart >= 0 && parts.thumbShown) {
    LONG size = parts.thumbEnd - parts.thumbStart;
    // The upper bound cannot fall below the lower one, as std::clamp demands: LayOutScroll keeps a
    // shown thumb no longer than the shaft.
    parts.thumbStart = std::clamp(sb.dragStart, parts.shaftStart, parts.shaftEnd - size);
    parts.thumbEnd = parts.thumbStart + size;
  }
  return parts;
}

// With the shaft at [16, 84) and the thumb at [30, 50), offset 29 is PageBack, 30 is Thumb, 50 is
// PageForward and 84 is LineForward. Without a thumb the arrows still answer, but the shaft does
// not.
Part PartAt(const ScrollParts& p, LONG along) {
  if (along < p.shaftStart) return Part::LineBack;
  if (along >= p.shaftEnd) return Part::LineForward;
  if (!p.thumbShown) return Part::None;
  if (along < p.thumbStart) return Part::PageBack;
  if (along >= p.thumbEnd) return Part::PageForward;
  return Part::Thumb;
}

// ---- Telling the owner ---------------------------------------------------------------------------------

void Tell(HWND hwnd, USHORT command, LONG position) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (!owner) return;
  ULONG msg = Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL;
  // The first parameter carries the bar's id, the second the position in its low half and the
  // command in its high half. The call returns once the owner has dealt with the message.
  WinSendMsg(owner, msg, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)), MPFROM2SHORT(position, command));
}

// Horizontal bars use the same codes, since PM gives SB_LINELEFT and SB_LINEUP one value, and
// likewise the others. A drag is reported with the slider commands instead, so Thumb has no code
// here.
USHORT CommandOf(Part part) {
  switch (part) {
    case Part::LineBack: return SB_LINEUP;
    case Part::LineForward: return SB_LINEDOWN;
    case Part::PageBack: return SB_PAGEUP;
    case Part::PageForward: return SB_PAGEDOWN;
    default: return 0;
  }
}

// A held page step goes on only while the thumb has not reached the mouse.
bool StepGoesOn(HWND hwnd, const ScrollBar& sb) {
  // A held arrow repeats wherever the pointer has gone; the pointer matters to page steps alone.
  if (sb.held != Part::PageBack && sb.held != Part::PageForward) return sb.held != Part::None;
  // With the mouse at 60 and the thumb at [30, 50) paging goes on; once the owner has moved the
  // thumb to [50, 70) the mouse is on it and no more is sent. The timer keeps running, so paging
  // resumes if the mouse moves further along.
  return PartAt(PartsOf(hwnd, sb), sb.pointer) == sb.held;
}

// The owner may do anything when told, even destroy the bar: nothing of it is touched afterwards.
void Step(HWND hwnd) {
  ScrollBar* sb = DataOf(hwnd);
  if (!sb || !StepGoesOn(hwnd, *sb)) return;
  // The position sent is where the bar stands now, not where the step should lead.
  Tell(hwnd, CommandOf(sb->held), sb->range.position);
}

// ---- Painting --------------------------------------------------------------------------------------------

void PaintButton(HPS hps, RECTL r, bool pressed) {
  WinDrawBorder(hps, &r, 1, 1, 0, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0),
                DB_INTERIOR | (pressed ? DB_DEPRESSED : DB_RAISED));
}

void PaintArrow(HPS hps, const RECTL& r, ArrowDirection direction, bool pressed, bool enabled) {
  PaintButton(hps, r, pressed);
  RECTL inner = r;
  WinInflateRect(NULLHANDLE, &inner, -3, -3);
  // Negative y is down, so a pressed arrow shifts one pixel right and down with its button.
  if (pressed) WinOffsetRect(NULLHANDLE, &inner, 1, -1);
  DrawArrow(hps, inner, direction,
            WinQuerySysColor(HWND_DESKTOP, enabled ? SYSCLR_WINDOWTEXT : SYSCLR_DISABLEDTEXT, 0));
}

Result Paint(HWND hwnd, const ScrollBar& sb) {
  RECTL update;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  UseRgb(hps);
  Axis axis = AxisOf(hwnd);
  ScrollParts p = PartsOf(hwnd, sb);
  // An empty range greys the arrows even in an enabled window, matching OnButtonDown, which
  // ignores clicks then.
  bool enabled = WinIsWindowEnabled(hwnd) && !sb.range.Empty();
  FillRgb(hps, axis.Rect(p.shaftStart, p.shaftEnd), WinQuerySysColor(HWND_DESKTOP, SYSCLR_SCROLLBAR, 0));
  LONG shade = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
  // The held stretch of shaft is shaded over the plain fill, and the thumb is drawn last, on top
  // of both.
  if (sb.held == Part::PageBack) FillRgb(hps, axis.Rect(p.shaftStart, p.thumbStart), shade);
  if (sb.held == Part::PageForward) FillRgb(hps, axis.Rect(p.thumbEnd, p.shaftEnd), shade);
  PaintArrow(hps, axis.Rect(0, p.arrow), axis.vertical ? ArrowDirection::Up : ArrowDirection::Left,
             sb.held == Part::LineBack, enabled);
  PaintArrow(hps, axis.Rect(p.shaftEnd, p.length), axis.vertical ? ArrowDirection::Down : ArrowDirection::Right,
             sb.held == Part::LineForward, enabled);
  if (p.thumbShown && WinIsWindowEnabled(hwnd)) PaintButton(hps, axis.Rect(p.thumbStart, p.thumbEnd), false);
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

void Redraw(HWND hwnd) {
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// ---- Mouse ----------------------------------------------------------------------------------------------

POINTL PointOf(MPARAM mp1) {
  // While the mouse is captured it can be left of or below the window. The cast keeps such
  // coordinates negative; unsigned, -5 would read as 65531.
  return POINTL{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
}

Result OnButtonDown(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);  // a click activates the window the bar is in
  // Activation sends messages that may end in the bar's destruction, so the state is looked up
  // only after it. This is why Dispatch passes no state to this handler.
  ScrollBar* data = DataOf(hwnd);
  if (!data || data->range.Empty()) return MRFROMLONG(TRUE);
  ScrollBar& sb = *data;
  LONG along = AxisOf(hwnd).Along(PointOf(mp1));
  ScrollParts p = PartsOf(hwnd, sb);
  sb.held = PartAt(p, along);
  sb.pointer = along;
  if (sb.held == Part::None) return MRFROMLONG(TRUE);
  // With the capture, moves and the release arrive here even when the pointer has left the bar.
  WinSetCapture(HWND_DESKTOP, hwnd);
  Redraw(hwnd);
  if (sb.held == Part::Thumb) {
    // A thumb starting at 30 and taken at 40 gives a grab of 10, which OnMouseMove subtracts so
    // that the thumb does not jump to the pointer.
    sb.grab = along - p.thumbStart;
    sb.dragStart = p.thumbStart;
    return MRFROMLONG(TRUE);
  }
  // The timer starts before the owner is told: the window may be gone after Step, and a release
  // handled meanwhile must find the timer to stop it.
  WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kFirstRepeatMs);
  Step(hwnd);
  return MRFROMLONG(TRUE);
}

Result OnMouseMove(HWND hwnd, ScrollBar& sb, MPARAM mp1) {
  if (sb.held == Part::None) return std::nullopt;
  LONG along = AxisOf(hwnd).Along(PointOf(mp1));
  // Kept for page steps too, as StepGoesOn compares it with the thumb at the next tick.
  sb.pointer = along;
  if (sb.held != Part::Thumb) return MRFROMLONG(TRUE);
  LONG before = PositionAtThumb(PartsOf(hwnd, sb), sb.range, sb.dragStart);
  sb.dragStart = along - sb.grab;
  LONG position = PositionAtThumb(PartsOf(hwnd, sb), sb.range, sb.dragStart);
  Redraw(hwnd);
  // Several pixels can stand for one position: with 100 pixels of room and a range of 0 to 10,
  // offsets 45 to 54 all mean 5. The owner hears only of a change.
  if (position != before) Tell(hwnd, SB_SLIDERTRACK, position);
  return MRFROMLONG(TRUE);
}

Result OnButtonUp(HWND hwnd, ScrollBar& sb) {
  if (sb.held == Part::None) return std::nullopt;
  Part held = sb.held;
  // Must be worked out before dragStart is reset, as the dragged place is lost then.
  LONG position = PositionAtThumb(PartsOf(hwnd, sb), sb.range, sb.dragStart);
  // The hold is over before the owner hears of it. From here the thumb is laid out from
  // range.position again, so it goes back unless the owner sets the new position.
  sb.held = Part::None;
  sb.dragStart = -1;
  WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  Redraw(hwnd);
  if (held == Part::Thumb) Tell(hwnd, SB_SLIDERPOSITION, position);
  // The owner may have destroyed the bar on hearing SB_SLIDERPOSITION.
  if (WinIsWindow(NULLHANDLE, hwnd)) Tell(hwnd, SB_ENDSCROLL, 0);
  return MRFROMLONG(TRUE);
}

Result OnTimer(HWND hwnd, USHORT id) {
  if (id != kRepeatTimer) return std::nullopt;
  // Starting a running timer under the same id replaces its period.
  WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeatMs);
  Step(hwnd);
  return MRFROMLONG(0);
}

// ---- Messages -------------------------------------------------------------------------------------------

Result SetRange(HWND hwnd, ScrollBar& sb, LONG position, LONG first, LONG last) {
  // Bounds given in reverse are swapped, since Empty and std::clamp rely on first <= last. A
  // position of 12 in a range of 0 to 10 becomes 10.
  sb.range.first = std::min(first, last);
  sb.range.last = std::max(first, last);
  sb.range.position = std::clamp(position, sb.range.first, sb.range.last);
  Redraw(hwnd);
  access::Tell(hwnd, access::Change::Value);
  return MRFROMLONG(TRUE);
}

Result SetPosition(HWND hwnd, ScrollBar& sb, LONG position) {
  // During a drag the new position is recorded, but the thumb stays with the mouse until the
  // release.
  LONG held = std::clamp(position, sb.range.first, sb.range.last);
  bool moved = held != sb.range.position;
  if (moved) Redraw(hwnd);
  sb.range.position = held;
  if (moved) access::Tell(hwnd, access::Change::Value);
  return MRFROMLONG(TRUE);
}

Result SetThumbSize(HWND hwnd, ScrollBar& sb, USHORT visible, USHORT total) {
  sb.range.visible = visible;
  sb.range.total = total;
  Redraw(hwnd);
  return MRFROMLONG(TRUE);
}

Result OnCreate(HWND hwnd, const SBCDATA* data) {
  auto sb = std::make_unique<ScrollBar>();
  // Without complete creation data the range stays 0 to 0, which is empty: no thumb, grey arrows
  // and clicks without effect until a range is set.
  if (data && data->cb >= sizeof(SBCDATA)) {
    sb->range = ScrollRange{std::min(data->posFirst, data->posLast), std::max(data->posFirst, data->posLast),
                            data->posThumb, data->cVisible, data->cTotal};
    sb->range.position = std::clamp(sb->range.position, sb->range.first, sb->range.last);
  }
  AttachState(hwnd, std::move(sb));
  // FALSE lets the creation of the window go on.
  return MRFROMLONG(FALSE);
}

Result OnDestroy(HWND hwnd) {
  WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
  ReleaseState<ScrollBar>(hwnd);
  return std::nullopt;
}

Result Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // No state exists yet at WM_CREATE, so it is handled before the lookup; messages that find no
  // state go to the default procedure.
  if (msg == WM_CREATE) return OnCreate(hwnd, static_cast<const SBCDATA*>(mp1));
  ScrollBar* sb = DataOf(hwnd);
  if (!sb) return std::nullopt;
  switch (msg) {
    case WM_DESTROY: return OnDestroy(hwnd);
    case WM_PAINT: return Paint(hwnd, *sb);
    case WM_BUTTON1DOWN:
    // The second press of a quick pair arrives as a double click and has to scroll like the first.
    case WM_BUTTON1DBLCLK: return OnButtonDown(hwnd, mp1, mp2);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *sb, mp1);
    case WM_BUTTON1UP: return OnButtonUp(hwnd, *sb);
    case WM_TIMER: return OnTimer(hwnd, SHORT1FROMMP(mp1));
    case WM_ENABLE: Redraw(hwnd); return std::nullopt;
    case SBM_SETSCROLLBAR:
      // Positions travel as 16-bit halves; the casts keep negative ones negative.
      return SetRange(hwnd, *sb, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT1FROMMP(mp2)),
                      static_cast<SHORT>(SHORT2FROMMP(mp2)));
    case SBM_SETPOS: return SetPosition(hwnd, *sb, static_cast<SHORT>(SHORT1FROMMP(mp1)));
    // Answers the position last set, not the place of a thumb being dragged.
    case SBM_QUERYPOS: return MRFROMSHORT(sb->range.position);
    case SBM_QUERYRANGE: return MRFROM2SHORT(sb->range.first, sb->range.last);
    case SBM_SETTHUMBSIZE: return SetThumbSize(hwnd, *sb, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    default: return std::nullopt;
  }
}

}  // namespace

MRESULT EXPENTRY ScrollBarWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // An answer of 0 still counts as handled; only an empty optional goes on to the default
  // procedure.
  if (Result result = Dispatch(hwnd, msg, mp1, mp2)) return *result;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pm::win
