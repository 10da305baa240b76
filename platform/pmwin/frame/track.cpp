// Rectangle tracking (WinTrackRect) with the mouse and the keyboard, shown as an outline of four
// thin top-level windows, and the frame's default WM_QUERYTRACKINFO and WM_TRACKFRAME.
#include "pmwin/frame/frame.h"

#include "pmwin/draw.h"

#include "pmwin/win.h"

#include <algorithm>
#include <array>

namespace pm::win {
namespace {

thread_local bool tlsTracking = false;
thread_local bool tlsHasAnchor = false;
thread_local POINTL tlsAnchor{0, 0};
thread_local HWND tlsAnchorWindow = NULLHANDLE;

LONG Width(const RECTL& r) {
  return r.xRight - r.xLeft;
}
LONG Height(const RECTL& r) {
  return r.yTop - r.yBottom;
}

LONG Snap(LONG value, LONG grid) {
  if (grid <= 1) return value;
  LONG q = value >= 0 ? (value + grid / 2) / grid : -((-value + grid / 2) / grid);
  return q * grid;
}

// The edges of `r` named by `edges` moved by (dx, dy).
RECTL Moved(RECTL r, LONG dx, LONG dy, ULONG edges) {
  if (edges & TF_LEFT) r.xLeft += dx;
  if (edges & TF_RIGHT) r.xRight += dx;
  if (edges & TF_BOTTOM) r.yBottom += dy;
  if (edges & TF_TOP) r.yTop += dy;
  return r;
}

// Keeps one axis of a sized rectangle between the smallest and largest size, moving the edge that
// is being dragged.
void ClampSize(LONG* low, LONG* high, bool lowMoves, LONG minSize, LONG maxSize) {
  LONG size = std::clamp(*high - *low, minSize, std::max(minSize, maxSize));
  if (lowMoves) {
    *low = *high - size;
  } else {
    *high = *low + size;
  }
}

// Shifts [low, high) so that it lies inside [min, max) (all of it, or at least one pixel of it).
void ShiftInto(LONG* low, LONG* high, LONG min, LONG max, bool whole) {
  LONG shift = 0;
  if (whole) {
    if (*high > max) shift = max - *high;
    if (*low + shift < min) shift = min - *low;
  } else {
    if (*low >= max) shift = max - 1 - *low;
    if (*high + shift <= min) shift = min + 1 - *high;
  }
  *low += shift;
  *high += shift;
}

RECTL Constrain(RECTL r, ULONG edges, const TRACKINFO& ti) {
  const RECTL& b = ti.rclBoundary;
  bool whole = ti.fs & TF_ALLINBOUNDARY, part = ti.fs & TF_PARTINBOUNDARY;
  if ((edges & TF_MOVE) == TF_MOVE) {
    if (ti.fs & TF_GRID) {
      LONG dx = Snap(r.xLeft, ti.cxGrid) - r.xLeft, dy = Snap(r.yBottom, ti.cyGrid) - r.yBottom;
      r = Moved(r, dx, dy, TF_MOVE);
    }
    if (whole || part) {
      ShiftInto(&r.xLeft, &r.xRight, b.xLeft, b.xRight, whole);
      ShiftInto(&r.yBottom, &r.yTop, b.yBottom, b.yTop, whole);
    }
    return r;
  }
  if (ti.fs & TF_GRID) {
    if (edges & TF_LEFT) r.xLeft = Snap(r.xLeft, ti.cxGrid);
    if (edges & TF_RIGHT) r.xRight = Snap(r.xRight, ti.cxGrid);
    if (edges & TF_BOTTOM) r.yBottom = Snap(r.yBottom, ti.cyGrid);
    if (edges & TF_TOP) r.yTop = Snap(r.yTop, ti.cyGrid);
  }
  if (whole) {
    if (edges & TF_LEFT) r.xLeft = std::max(r.xLeft, b.xLeft);
    if (edges & TF_RIGHT) r.xRight = std::min(r.xRight, b.xRight);
    if (edges & TF_BOTTOM) r.yBottom = std::max(r.yBottom, b.yBottom);
    if (edges & TF_TOP) r.yTop = std::min(r.yTop, b.yTop);
  }
  if (edges & (TF_LEFT | TF_RIGHT)) {
    ClampSize(&r.xLeft, &r.xRight, edges & TF_LEFT, ti.ptlMinTrackSize.x, ti.ptlMaxTrackSize.x);
  }
  if (edges & (TF_BOTTOM | TF_TOP)) {
    ClampSize(&r.yBottom, &r.yTop, edges & TF_BOTTOM, ti.ptlMinTrackSize.y, ti.ptlMaxTrackSize.y);
  }
  return r;
}

// ---- The outline: four thin windows along the edges, over everything else ------------------------

class Outline {
 public:
  Outline(LONG cx, LONG cy) : cx_(std::max<LONG>(cx, 1)), cy_(std::max<LONG>(cy, 1)) {}
  ~Outline() {
    for (HWND edge : edges_) {
      if (edge) WinDestroyWindow(edge);
    }
  }
  Outline(const Outline&) = delete;
  Outline& operator=(const Outline&) = delete;

  void Show(const RECTL& r) {
    std::array<RECTL, 4> parts{
        RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + cy_},
        RECTL{r.xLeft, r.yTop - cy_, r.xRight, r.yTop},
        RECTL{r.xLeft, r.yBottom + cy_, r.xLeft + cx_, r.yTop - cy_},
        RECTL{r.xRight - cx_, r.yBottom + cy_, r.xRight, r.yTop - cy_},
    };
    for (size_t i = 0; i < parts.size(); ++i) {
      const RECTL& p = parts[i];
      if (!edges_[i]) {
        edges_[i] = WinCreateWindow(HWND_DESKTOP, kTrackEdgeClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                                    nullptr, nullptr);
      }
      if (!edges_[i]) continue;
      if (Width(p) <= 0 || Height(p) <= 0) {
        WinShowWindow(edges_[i], FALSE);
        continue;
      }
      WinSetWindowPos(edges_[i], HWND_TOP, p.xLeft, p.yBottom, Width(p), Height(p),
                      SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    }
  }

 private:
  LONG cx_, cy_;
  std::array<HWND, 4> edges_{};
};

// Holds the tracking state of the thread and the mouse capture for as long as tracking runs. The
// display keeps the pointer on `holder`'s top-level window (the one the drag began on), so that the
// tracking follows the pointer wherever it goes until the button is released.
class TrackingScope {
 public:
  explicit TrackingScope(HWND holder) : previousCapture_(WinQueryCapture(HWND_DESKTOP)) {
    tlsTracking = true;
    input_ = WinCreateWindow(HWND_OBJECT, kTrackInputClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                             nullptr, nullptr);
    if (input_) SetCaptureHeldBy(input_, holder);
  }
  ~TrackingScope() {
    if (WinQueryCapture(HWND_DESKTOP) == input_) WinSetCapture(HWND_DESKTOP, previousCapture_);
    if (input_) WinDestroyWindow(input_);
    tlsTracking = false;
  }
  TrackingScope(const TrackingScope&) = delete;
  TrackingScope& operator=(const TrackingScope&) = delete;
  HWND input() const { return input_; }

 private:
  HWND previousCapture_;
  HWND input_ = NULLHANDLE;
};

enum class Step { Continue, Done, Cancel };

// One tracking run: the rectangle, which edges follow, and what the input did to them so far.
class Tracker {
 public:
  Tracker(const TRACKINFO& ti, POINTL anchor, POINTL origin)
      : ti_(ti), original_(ti.rclTrack), current_(ti.rclTrack), anchor_(anchor), origin_(origin) {
    edges_ = ti.fs & TF_MOVE;
    keyboard_ = ti.fs & TF_SETPOINTERPOS;
  }

  const RECTL& current() const { return current_; }
  RECTL OnDesktop() const {
    return RECTL{current_.xLeft + origin_.x, current_.yBottom + origin_.y, current_.xRight + origin_.x,
                 current_.yTop + origin_.y};
  }

  Step Mouse(ULONG msg, MPARAM mp1) {
    POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    if (!keyboard_ && (msg == WM_MOUSEMOVE || msg == WM_BUTTON1UP)) {
      current_ = Constrain(Moved(original_, p.x - anchor_.x, p.y - anchor_.y, edges_), edges_, ti_);
    }
    return msg == WM_BUTTON1UP ? Step::Done : Step::Continue;
  }

  Step Key(MPARAM mp1, MPARAM mp2) {
    USHORT fs = SHORT1FROMMP(mp1);
    if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return Step::Continue;
    switch (SHORT2FROMMP(mp2)) {
      case VK_ESC: return Step::Cancel;
      case VK_NEWLINE:
      case VK_ENTER: return Step::Done;
      case VK_LEFT: Arrow(TF_LEFT, -ti_.cxKeyboard, 0); break;
      case VK_RIGHT: Arrow(TF_RIGHT, ti_.cxKeyboard, 0); break;
      case VK_UP: Arrow(TF_TOP, 0, ti_.cyKeyboard); break;
      case VK_DOWN: Arrow(TF_BOTTOM, 0, -ti_.cyKeyboard); break;
      default: break;
    }
    return Step::Continue;
  }

 private:
  // Without an edge on the arrow's axis yet (sizing from the keyboard), the arrow chooses it.
  void Arrow(ULONG edge, LONG dx, LONG dy) {
    ULONG axis = (edge & (TF_LEFT | TF_RIGHT)) ? (TF_LEFT | TF_RIGHT) : (TF_TOP | TF_BOTTOM);
    if (!(edges_ & axis)) {
      edges_ |= edge;
      return;
    }
    current_ = Constrain(Moved(current_, dx, dy, edges_), edges_, ti_);
  }

  TRACKINFO ti_;
  RECTL original_, current_;
  POINTL anchor_, origin_;  // anchor in the tracking window's coordinates; origin: that window on the desktop
  ULONG edges_ = 0;
  bool keyboard_ = false;
};

// A drag of a whole top-level window goes to the desktop's window manager when the display has one
// that takes it over, so that its snapping, edge resistance and workspaces apply; the window then
// follows the positions the display reports. The limits of the tracking go with it.
bool HandOverToDesktop(HWND parent, HWND window, const TRACKINFO& ti, POINTL anchor) {
  ULONG edges = ti.fs & TF_MOVE;
  if ((ti.fs & TF_SETPOINTERPOS) || !edges || !window) return false;
  if (parent != HWND_DESKTOP || WinQueryWindow(window, QW_PARENT) != HWND_DESKTOP) return false;
  SWP pos;
  WinQueryWindowPos(window, &pos);
  const RECTL& r = ti.rclTrack;
  if (r.xLeft != pos.x || r.yBottom != pos.y || Width(r) != pos.cx || Height(r) != pos.cy) return false;
  display::Driver* driver = display::Current();
  if (!driver) return false;
  driver->SetSurfaceSizeLimits(window, SIZEL{ti.ptlMinTrackSize.x, ti.ptlMinTrackSize.y},
                               SIZEL{ti.ptlMaxTrackSize.x, ti.ptlMaxTrackSize.y});
  return driver->BeginSurfaceTrack(window, edges, anchor);
}

bool IsMouseMessage(ULONG msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_CONTEXTMENU;
}

}  // namespace

MRESULT EXPENTRY TrackEdgeWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  // A halftone: every other pixel dark, so that the outline shows on any background.
  RECTL update, rect;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  UseRgb(hps);
  WinQueryWindowRect(hwnd, &rect);
  FillRgb(hps, rect, 0xFFFFFF);
  GpiSetColor(hps, 0x000000);
  GpiSetLineType(hps, LINETYPE_ALTERNATE);
  for (LONG y = rect.yBottom; y < rect.yTop; ++y) {
    POINTL from{rect.xLeft + (y & 1), y}, to{rect.xRight - 1, y};
    GpiMove(hps, &from);
    GpiLine(hps, &to);
  }
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

void SetTrackAnchor(HWND window, POINTL desktopPoint) {
  tlsAnchor = desktopPoint;
  tlsAnchorWindow = window;
  tlsHasAnchor = true;
}

void ClearTrackAnchor() {
  tlsHasAnchor = false;
  tlsAnchorWindow = NULLHANDLE;
}

bool TrackingInProgress() {
  return tlsTracking;
}

MRESULT QueryTrackInfoMsg(HWND frame, ULONG fs, PTRACKINFO ti) {
  if (!ti) return MRFROMLONG(FALSE);
  SWP pos;
  WinQueryWindowPos(frame, &pos);
  FrameMetrics m = QueryFrameMetrics(frame);
  FrameLayout layout = ComputeFrameLayout(frame, 0, 0);
  ti->cxBorder = std::max<LONG>(m.cxBorder, WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER));
  ti->cyBorder = std::max<LONG>(m.cyBorder, WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER));
  ti->cxGrid = ti->cyGrid = 1;
  ti->cxKeyboard = ti->cyKeyboard = 8;
  ti->rclTrack = RECTL{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  WinQueryWindowRect(WinQueryWindow(frame, QW_PARENT), &ti->rclBoundary);
  // Never smaller than what the frame's own controls need.
  LONG chromeWidth = layout.insetLeft + layout.insetRight + 2 * m.cyTitle + 2 * m.cxMinMaxButton;
  LONG chromeHeight = layout.insetBottom + layout.insetTop;
  ti->ptlMinTrackSize = POINTL{std::max(WinQuerySysValue(HWND_DESKTOP, SV_CXMINTRACK), chromeWidth),
                               std::max(WinQuerySysValue(HWND_DESKTOP, SV_CYMINTRACK), chromeHeight)};
  ti->ptlMaxTrackSize =
      POINTL{WinQuerySysValue(HWND_DESKTOP, SV_CXMAXTRACK), WinQuerySysValue(HWND_DESKTOP, SV_CYMAXTRACK)};
  ti->fs = fs;
  return MRFROMLONG(TRUE);
}

MRESULT TrackFrameMsg(HWND frame, ULONG fs) {
  // A minimised or maximised frame stays where the desktop put it.
  if (TrackingInProgress() || (WinQueryWindowULong(frame, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED))) {
    return MRFROMLONG(FALSE);
  }
  TRACKINFO ti{};
  if (!LONGFROMMR(WinSendMsg(frame, WM_QUERYTRACKINFO, MPFROMSHORT(fs), MPFROMP(&ti))))
    return MRFROMLONG(FALSE);
  if (!WinTrackRect(WinQueryWindow(frame, QW_PARENT), NULLHANDLE, &ti)) return MRFROMLONG(FALSE);
  const RECTL& r = ti.rclTrack;
  WinSetWindowPos(frame, NULLHANDLE, r.xLeft, r.yBottom, Width(r), Height(r), SWP_MOVE | SWP_SIZE);
  return MRFROMLONG(TRUE);
}

}  // namespace pm::win

using namespace pm::win;

BOOL WinTrackRect(HWND hwnd, HPS, PTRACKINFO pti) {
  pthread_testcancel();
  if (!pti || TrackingInProgress()) return FALSE;
  if (hwnd == NULLHANDLE) hwnd = HWND_DESKTOP;
  if (pti->fs & TF_VALIDATETRACKRECT) {
    pti->rclTrack = Constrain(pti->rclTrack, TF_RIGHT | TF_TOP, *pti);
    return TRUE;
  }
  POINTL origin{0, 0};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &origin, 1);
  POINTL anchor = tlsAnchor;
  if (!tlsHasAnchor) WinQueryPointerPos(HWND_DESKTOP, &anchor);
  HWND holder = tlsHasAnchor ? tlsAnchorWindow : WinQueryActiveWindow(HWND_DESKTOP);
  ClearTrackAnchor();
  if (HandOverToDesktop(hwnd, holder, *pti, anchor)) return FALSE;
  Tracker tracker(*pti, POINTL{anchor.x - origin.x, anchor.y - origin.y}, origin);

  TrackingScope scope(holder);
  Outline outline(pti->cxBorder, pti->cyBorder);
  outline.Show(tracker.OnDesktop());
  Step step = Step::Continue;
  while (step == Step::Continue) {
    QMSG q;
    if (!WinGetMsg(NULLHANDLE, &q, NULLHANDLE, 0, 0)) {
      WinPostMsg(NULLHANDLE, WM_QUIT, q.mp1, q.mp2);  // for the loop that runs this one
      step = Step::Cancel;
      break;
    }
    if (q.msg == WM_CHAR) {
      step = tracker.Key(q.mp1, q.mp2);
    } else if (IsMouseMessage(q.msg)) {
      // Mouse input read before the capture began went to the windows under the pointer: all of it
      // belongs to the tracking.
      POINTL p{static_cast<SHORT>(SHORT1FROMMP(q.mp1)), static_cast<SHORT>(SHORT2FROMMP(q.mp1))};
      WinMapWindowPoints(q.hwnd, hwnd, &p, 1);
      step = tracker.Mouse(q.msg, MPFROM2SHORT(p.x, p.y));
    } else {
      WinDispatchMsg(NULLHANDLE, &q);
      if (WinQueryCapture(HWND_DESKTOP) != scope.input()) step = Step::Cancel;  // someone took the mouse
      continue;
    }
    outline.Show(tracker.OnDesktop());
  }
  if (step != Step::Done) return FALSE;
  pti->rclTrack = tracker.current();
  return TRUE;
}
