// The linear slider window (WC_SLIDER): the arm is dragged, moved an increment by a click on the
// shaft or by the arrow keys, sent to the ends by Home and End; the owner hears SLN_SLIDERTRACK
// while it is dragged and SLN_CHANGE when it comes to rest somewhere new.
#include "pmwin/controls/slider/slider.h"

#include <pm/pmdlg.h>
#include <pm/pmslider.h>

#include "access/access.h"
#include "pmwin/control.h"
#include "pmwin/draw.h"
#include "pmwin/win.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace pm::win {
namespace {

using Result = std::optional<MRESULT>;

// Holds the arm as a pixel offset from home and turns keys, clicks, drags and SLM_ messages into
// changes of it. SliderWindowProc passes messages through Dispatch to a handler, and an empty
// result goes on to the default procedure. GeometryOf recomputes the layout whenever it is needed,
// and the arm's increment is derived from the pixels, not stored. Keys and shaft clicks go through
// MoveToIncrement; a drag writes the arm directly and is finished by EndDrag on release, loss of
// focus or destruction.
struct Slider {
  USHORT increments = 0;  // of the primary scale
  USHORT spacing = 0;
  // One entry per increment, sized at creation; tick indices are checked against this size.
  std::vector<USHORT> ticks;  // the length of each increment's tick, 0 for none
  // Because it counts pixels, the arm can rest between two increments after a drag or a pixel
  // value from SLM_SETSLIDERINFO.
  LONG arm = 0;               // pixels from home
  bool dragging = false;
  LONG grip = 0;       // where in the arm the pointer took it, from its centre
  LONG dragStart = 0;  // the arm's place when the drag began
};

Slider* DataOf(HWND hwnd) {
  return StateOf<Slider>(hwnd);
}
ULONG Style(HWND hwnd) {
  return WinQueryWindowULong(hwnd, QWL_STYLE);
}

SliderGeometry GeometryOf(HWND hwnd, const Slider& s) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  // The longest tick takes its room from the arm and shaft, so a new tick length can reshape the
  // whole slider. The test for empty is needed because max_element would then return end(), which
  // cannot be read.
  LONG tickRoom = s.ticks.empty() ? 0 : *std::max_element(s.ticks.begin(), s.ticks.end());
  return LayoutSlider(r.xRight, r.yTop, tickRoom, s.increments, s.spacing);
}

LONG Increment(HWND hwnd, const Slider& s) {
  return NearestIncrement(s.arm, s.increments, GeometryOf(hwnd, s).range);
}

void Redraw(HWND hwnd) {
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void Notify(HWND hwnd, USHORT code, LONG arm) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (!owner) return;
  // The second parameter is the arm in pixels from home, not an increment.
  WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), code), MPFROMLONG(arm));
}

// Puts the arm on an increment; the owner hears of it when it moved.
void MoveToIncrement(HWND hwnd, Slider& s, LONG increment) {
  // PixelsOfIncrement holds the increment within the scale, so a step beyond either end comes out
  // at the arm's own place and nothing is sent.
  LONG to = PixelsOfIncrement(increment, s.increments, GeometryOf(hwnd, s).range);
  if (to == s.arm) return;
  s.arm = to;
  Redraw(hwnd);
  access::Tell(hwnd, access::Change::Value);
  Notify(hwnd, SLN_CHANGE, to);
}

// ---- Keys ------------------------------------------------------------------------------------------

Result OnChar(HWND hwnd, Slider& s, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  // Combinations with Ctrl or Alt are left to the default procedure, as are key releases and, on a
  // read-only slider, all keys.
  if (!(fs & KC_VIRTUALKEY) || (fs & (KC_CTRL | KC_ALT))) return std::nullopt;
  if (fs & KC_KEYUP) return std::nullopt;
  if (Style(hwnd) & SLS_READONLY) return std::nullopt;
  // An arm between increments steps from the nearest one: with 11 increments over 100 pixels, an
  // arm at 47 counts as 5, and VK_RIGHT takes it to 60.
  LONG at = Increment(hwnd, s);
  switch (SHORT2FROMMP(mp2)) {
    case VK_LEFT: MoveToIncrement(hwnd, s, at - 1); break;
    case VK_RIGHT: MoveToIncrement(hwnd, s, at + 1); break;
    case VK_HOME: MoveToIncrement(hwnd, s, 0); break;
    // With no increments this asks for -1, which PixelsOfIncrement answers with 0.
    case VK_END: MoveToIncrement(hwnd, s, s.increments - 1); break;
    default: return std::nullopt;
  }
  return MRFROMLONG(TRUE);
}

// ---- Mouse ------------------------------------------------------------------------------------------

LONG MouseX(MPARAM mp1) {
  // The cast keeps x negative when a captured pointer is left of the window.
  return static_cast<SHORT>(SHORT1FROMMP(mp1));
}

// On the arm the drag begins; elsewhere the arm steps one increment towards the pointer.
Result OnButtonDown(HWND hwnd, MPARAM mp1) {
  WinSetFocus(HWND_DESKTOP, hwnd);
  // Looked up after the focus change, whose messages can reach other windows' code first.
  Slider* s = DataOf(hwnd);
  if (!s || (Style(hwnd) & SLS_READONLY)) return MRFROMLONG(TRUE);
  SliderGeometry g = GeometryOf(hwnd, *s);
  RECTL arm = g.ArmRect(s->arm);
  LONG x = MouseX(mp1);
  // Only x is compared, so a press above or below the arm but in its columns also takes it.
  if (x >= arm.xLeft && x < arm.xRight) {
    s->dragging = true;
    // With home at 6 and the arm at 40, a press at x = 49 gives a grip of 3. OnMouseMove subtracts
    // it, so the arm does not jump to the pointer.
    s->grip = x - (g.home + s->arm);
    s->dragStart = s->arm;
    WinSetCapture(HWND_DESKTOP, hwnd);
    return MRFROMLONG(TRUE);
  }
  LONG at = Increment(hwnd, *s);
  MoveToIncrement(hwnd, *s, x < arm.xLeft ? at - 1 : at + 1);
  return MRFROMLONG(TRUE);
}

Result OnMouseMove(HWND hwnd, Slider& s, MPARAM mp1) {
  if (!s.dragging) return std::nullopt;
  SliderGeometry g = GeometryOf(hwnd, s);
  // With that grip of 3 and home at 6, a pointer at 69 puts the arm at 60; beyond the ends it
  // stops at 0 or the range.
  LONG to = std::clamp<LONG>(MouseX(mp1) - s.grip - g.home, 0, g.range);
  if (to != s.arm) {
    s.arm = to;
    Redraw(hwnd);
    access::Tell(hwnd, access::Change::Value);
    Notify(hwnd, SLN_SLIDERTRACK, to);
  }
  return MRFROMLONG(TRUE);
}

void EndDrag(HWND hwnd, Slider& s) {
  // Callers need not know whether a drag is running: the release after a shaft click ends here.
  if (!s.dragging) return;
  s.dragging = false;
  // The capture is given back only if this window still has it.
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  if (Style(hwnd) & SLS_SNAPTOINCREMENT) {
    SliderGeometry g = GeometryOf(hwnd, s);
    s.arm = PixelsOfIncrement(NearestIncrement(s.arm, s.increments, g.range), s.increments, g.range);
    Redraw(hwnd);
  }
  // Compared after snapping: an arm dragged from 40 to 43 on increments of 10 pixels returns to
  // 40, and no SLN_CHANGE is sent.
  if (s.arm != s.dragStart) Notify(hwnd, SLN_CHANGE, s.arm);
}

// ---- Messages ---------------------------------------------------------------------------------------

Result OnSetTickSize(HWND hwnd, Slider& s, USHORT which, USHORT length) {
  if (which == SMA_SETALLTICKS) {
    std::fill(s.ticks.begin(), s.ticks.end(), length);
  } else if (which < s.ticks.size()) {
    // An index past the scale changes nothing and is answered with FALSE.
    s.ticks[which] = length;
  } else {
    return MRFROMLONG(FALSE);
  }
  Redraw(hwnd);
  return MRFROMLONG(TRUE);
}

Result OnQuerySliderInfo(HWND hwnd, const Slider& s, USHORT what, USHORT units) {
  if (what != SMA_SLIDERARMPOSITION) return MRFROMLONG(0);
  if (units == SMA_INCREMENTVALUE) return MRFROMLONG(Increment(hwnd, s));
  // Any other unit gets pixels: the arm in the low half and the whole range in the high half.
  return MRFROM2SHORT(s.arm, GeometryOf(hwnd, s).range);
}

Result OnSetSliderInfo(HWND hwnd, Slider& s, USHORT what, USHORT units, LONG value) {
  if (what != SMA_SLIDERARMPOSITION) return MRFROMLONG(FALSE);
  SliderGeometry g = GeometryOf(hwnd, s);
  // Either unit is held within the scale. A pixel value is not snapped, and the owner gets no
  // notice of a move made by message.
  s.arm = units == SMA_INCREMENTVALUE ? PixelsOfIncrement(value, s.increments, g.range)
                                      : std::clamp<LONG>(value, 0, g.range);
  Redraw(hwnd);
  access::Tell(hwnd, access::Change::Value);
  return MRFROMLONG(TRUE);
}

Result OnSetFocus(HWND hwnd, Slider& s, bool gained) {
  // A drag does not outlive the focus, so the capture is released here too.
  if (!gained) EndDrag(hwnd, s);
  Redraw(hwnd);
  Notify(hwnd, gained ? SLN_SETFOCUS : SLN_KILLFOCUS, s.arm);
  return MRFROMLONG(0);
}

// ---- Painting ---------------------------------------------------------------------------------------

Result Paint(HWND hwnd, const Slider& s) {
  RECTL area, r;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
  UseRgb(hps);
  WinQueryWindowRect(hwnd, &r);
  FillRgb(hps, r, PresColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
  SliderGeometry g = GeometryOf(hwnd, s);
  RECTL shaft = g.shaft;
  WinDrawBorder(hps, &shaft, 1, 1, 0, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0),
                DB_INTERIOR | DB_DEPRESSED);
  LONG ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0);
  GpiSetColor(hps, ink);
  for (size_t i = 0; i < s.ticks.size(); ++i) {
    if (s.ticks[i] == 0) continue;
    LONG x = g.home + PixelsOfIncrement(static_cast<LONG>(i), s.increments, g.range);
    // Both ends of the line are drawn, hence the + 1: a tick of 5 from y = 20 runs down to 16.
    POINTL top{x, g.tickTop}, bottom{x, g.tickTop - s.ticks[i] + 1};
    GpiMove(hps, &top);
    GpiLine(hps, &bottom);
  }
  // Drawn after the shaft so that the arm lies over it.
  RECTL arm = g.ArmRect(s.arm);
  WinDrawBorder(hps, &arm, 2, 2, 0, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0),
                DB_INTERIOR | DB_RAISED);
  if (WinQueryFocus(HWND_DESKTOP) == hwnd) {
    RECTL focus = arm;
    WinInflateRect(NULLHANDLE, &focus, -2, -2);
    DrawFocusRect(hps, focus, ink);
  }
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

// ---- Life ---------------------------------------------------------------------------------------------

Result OnCreate(HWND hwnd, const SLDCDATA* data) {
  auto s = std::make_unique<Slider>();
  // Without complete data there are no increments: keys and shaft clicks lead to home, while a
  // drag still moves the arm by pixels.
  if (data && data->cbSize >= sizeof(SLDCDATA)) {
    // The style picks the scale that counts; the other scale's data is not used.
    bool second = Style(hwnd) & SLS_PRIMARYSCALE2;
    s->increments = second ? data->usScale2Increments : data->usScale1Increments;
    s->spacing = second ? data->usScale2Spacing : data->usScale1Spacing;
  }
  s->ticks.assign(s->increments, 0);
  AttachState(hwnd, std::move(s));
  return MRFROMLONG(FALSE);
}

Result OnDestroy(HWND hwnd, Slider& s) {
  // Must come before the state is released, as it reads the drag and gives back the capture.
  EndDrag(hwnd, s);
  ReleaseState<Slider>(hwnd);
  return std::nullopt;
}

Result Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return OnCreate(hwnd, static_cast<const SLDCDATA*>(mp1));
  Slider* s = DataOf(hwnd);
  if (!s) return std::nullopt;
  switch (msg) {
    case WM_DESTROY: return OnDestroy(hwnd, *s);
    case WM_PAINT: return Paint(hwnd, *s);
    case WM_CHAR: return OnChar(hwnd, *s, mp1, mp2);
    case WM_BUTTON1DOWN:
    // The second press of a quick pair arrives as a double click and steps like the first.
    case WM_BUTTON1DBLCLK: return OnButtonDown(hwnd, mp1);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, *s, mp1);
    case WM_BUTTON1UP: EndDrag(hwnd, *s); return MRFROMLONG(TRUE);
    case WM_SETFOCUS: return OnSetFocus(hwnd, *s, SHORT1FROMMP(mp2));
    case WM_ENABLE:
    case WM_PRESPARAMCHANGED: Redraw(hwnd); return std::nullopt;
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    case SLM_SETTICKSIZE: return OnSetTickSize(hwnd, *s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case SLM_QUERYTICKSIZE:
      // An index past the scale is answered with 0, the same as an increment without a tick.
      return MRFROMLONG(SHORT1FROMMP(mp1) < s->ticks.size() ? s->ticks[SHORT1FROMMP(mp1)] : 0);
    case SLM_QUERYSLIDERINFO: return OnQuerySliderInfo(hwnd, *s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case SLM_SETSLIDERINFO:
      return OnSetSliderInfo(hwnd, *s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), LONGFROMMP(mp2));
    default: return std::nullopt;
  }
}

}  // namespace

MRESULT EXPENTRY SliderWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Result result = Dispatch(hwnd, msg, mp1, mp2)) return *result;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Answers 0 for a window that has no slider state.
USHORT SliderIncrements(HWND hwnd) {
  Slider* s = DataOf(hwnd);
  return s ? s->increments : 0;
}

}  // namespace pm::win
