// Minimising, maximising and restoring a frame, the place of minimised windows, and the frame's
// minimise/maximise button control (FID_MINMAX).
#include "pmwin/frame/frame.h"

#include "pmwin/draw.h"

#include "pmwin/win.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace pm::win {
namespace {

// The three state requests AdjustFramePos reacts to; they are cleared together once a handler has
// done the work itself.
constexpr ULONG kStateFlags = SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE;

// A request for the state the frame is already in is no change: SWP_MAXIMIZE on a maximised frame
// gives false, SWP_MINIMIZE on the same frame gives true, and SWP_RESTORE counts only while one of
// the two style bits is set.
bool ChangesState(ULONG style, ULONG fl) {
  bool minimized = style & WS_MINIMIZED, maximized = style & WS_MAXIMIZED;
  return ((fl & SWP_MINIMIZE) && !minimized) || ((fl & SWP_MAXIMIZE) && !maximized) ||
         ((fl & SWP_RESTORE) && (minimized || maximized));
}

// Places for minimised windows: a row of cells along the bottom of the desktop, then the rows above.
SIZEL MinimizedCell() {
  // With icons of 32 by 32 and a title bar of 20, a cell is 64 wide and 52 high.
  return SIZEL{WinQuerySysValue(HWND_DESKTOP, SV_CXICON) * 2,
               WinQuerySysValue(HWND_DESKTOP, SV_CYICON) + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR)};
}

}  // namespace

// Lets WM_MINMAXFRAME change or take over a position change before it is applied. It edits `swp`
// in place, so what is left in it afterwards is what the caller goes on with.
void AdjustFramePos(HWND frame, PSWP swp) {
  if (!swp || !(swp->fl & kStateFlags)) return;
  FrameData* data = StateOf<FrameData>(frame);
  // A handler may set the position with a state flag of its own, which leads back here; without
  // this test the message would be sent again from inside itself.
  if (!data || data->changingState) return;
  if (!ChangesState(WinQueryWindowULong(frame, QWL_STYLE), swp->fl)) return;
  if (swp->fl & SWP_MINIMIZE) {
    // Where the frame is minimised to, for the windows minimised after it, whoever minimises it.
    SWP place = *swp;
    // Works on a copy, because the call overwrites position, size and flags, and the frame's own
    // request must stay as it was. Without a point it picks the first free cell.
    WinGetMinPosition(frame, &place, nullptr);
    // WinGetMinPosition reads these two words back from each minimised window to see which cells
    // are taken.
    WinSetWindowUShort(frame, QWS_XMINIMIZE, static_cast<USHORT>(place.x));
    WinSetWindowUShort(frame, QWS_YMINIMIZE, static_cast<USHORT>(place.y));
  }
  data->changingState = true;
  MRESULT handled = WinSendMsg(frame, WM_MINMAXFRAME, MPFROMP(swp), MPVOID);
  // The handler may have destroyed the frame, so the state is looked up again instead of using the
  // pointer from before the message.
  if ((data = StateOf<FrameData>(frame)) != nullptr) data->changingState = false;
  // A handler that answered TRUE has put the frame where it belongs already.
  if (LONGFROMMR(handled)) swp->fl &= ~(kStateFlags | SWP_MOVE | SWP_SIZE);
  SetMinMaxButtonsState(frame);
}

// Answers FALSE in every case, so AdjustFramePos leaves the flags in place and the values written
// here take effect.
MRESULT MinMaxFrameMsg(HWND frame, PSWP swp) {
  if (!swp) return MRFROMLONG(FALSE);
  // SWP_MINIMIZE: the frame keeps its size and place while the desktop shows it minimised.
  if (swp->fl & SWP_MAXIMIZE) {
    // The whole parent, with the border just outside it.
    RECTL area;
    WinQueryWindowRect(WinQueryWindow(frame, QW_PARENT), &area);
    FrameMetrics m = QueryFrameMetrics(frame);
    swp->x = area.xLeft - m.cxBorder;
    swp->y = area.yBottom - m.cyBorder;
    // A parent of 1024 by 768 and a border of 4 give position (-4, -4) and size 1032 by 776.
    swp->cx = area.xRight - area.xLeft + 2 * m.cxBorder;
    swp->cy = area.yTop - area.yBottom + 2 * m.cyBorder;
    // The request may carry SWP_MAXIMIZE alone; without these flags the new place and size would
    // not count.
    swp->fl |= SWP_MOVE | SWP_SIZE;
  }
  // SWP_RESTORE: the window layer puts the frame back where it was before.
  return MRFROMLONG(FALSE);
}

// No button state is stored: Parts reads the frame's style again at the repaint. A frame without
// the control is left alone.
void SetMinMaxButtonsState(HWND frame) {
  if (HWND minmax = WinWindowFromID(frame, FID_MINMAX)) WinInvalidateRect(minmax, nullptr, FALSE);
}

// ---- The minimise/maximise buttons -------------------------------------------------------------------
namespace {

struct MinMaxData {
  // An index into what Parts returns, or -1 while no button is held.
  int pressed = -1;  // the button held with the mouse
  // Whether the pointer is over the held button; it is drawn down, and acts on release, only then.
  bool inside = false;
};

struct ButtonPart {
  USHORT command;  // SC_MINIMIZE, SC_MAXIMIZE or SC_RESTORE
  RECTL rect;
};

// The buttons from left to right, worked out afresh from the styles on each call, so drawing, hit
// testing and the posted command agree. On a minimised frame with both buttons the result is
// SC_RESTORE, SC_MAXIMIZE.
std::vector<ButtonPart> Parts(HWND minmax) {
  ULONG style = WinQueryWindowULong(minmax, QWL_STYLE);
  ULONG frameStyle = WinQueryWindowULong(WinQueryWindow(minmax, QW_PARENT), QWL_STYLE);
  RECTL r;
  WinQueryWindowRect(minmax, &r);
  std::vector<USHORT> commands;
  if (style & FCF_MINBUTTON) commands.push_back((frameStyle & WS_MINIMIZED) ? SC_RESTORE : SC_MINIMIZE);
  if (style & FCF_MAXBUTTON) commands.push_back((frameStyle & WS_MAXIMIZED) ? SC_RESTORE : SC_MAXIMIZE);
  std::vector<ButtonPart> parts;
  // Also keeps the division below from dividing by zero.
  if (commands.empty()) return parts;
  // The last button takes the rounding remainder: a control 41 wide with two buttons is split into
  // 0 to 20 and 20 to 41.
  LONG width = r.xRight / static_cast<LONG>(commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    LONG left = static_cast<LONG>(i) * width;
    parts.push_back(
        {commands[i], RECTL{left, 0, i + 1 == commands.size() ? r.xRight : left + width, r.yTop}});
  }
  return parts;
}

int PartAt(const std::vector<ButtonPart>& parts, MPARAM mp1) {
  // The casts keep the sign. While the mouse is captured the pointer can be left of or below the
  // control, and 0xFFFB must read as -5, not 65531.
  POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
  for (size_t i = 0; i < parts.size(); ++i) {
    const RECTL& r = parts[i].rect;
    // Right and top edges are excluded, so a point on the border between two buttons belongs to
    // the right one only.
    if (p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop) return static_cast<int>(i);
  }
  return -1;
}

void DrawGlyph(HPS hps, USHORT command, const RECTL& r, LONG color) {
  LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
  // A button of 20 by 24 gets a box of 10, placed 5 from its left and 7 from its bottom.
  LONG s = std::max<LONG>(4, std::min(w, h) / 2);  // the glyph's box
  LONG x = r.xLeft + (w - s) / 2, y = r.yBottom + (h - s) / 2;
  auto outline = [&](LONG x0, LONG y0, LONG size) {
    // y grows upwards, so the top edge is the one at y0 + size.
    FillRgb(hps, RECTL{x0, y0 + size - 2, x0 + size, y0 + size}, color);  // a thick top, like a title
    FillRgb(hps, RECTL{x0, y0, x0 + size, y0 + 1}, color);
    FillRgb(hps, RECTL{x0, y0, x0 + 1, y0 + size}, color);
    FillRgb(hps, RECTL{x0 + size - 1, y0, x0 + size, y0 + size}, color);
  };
  switch (command) {
    case SC_MINIMIZE: FillRgb(hps, RECTL{x + s / 3, y + s / 3, x + s - s / 3, y + s - s / 3}, color); break;
    case SC_MAXIMIZE: outline(x, y, s); break;
    default:  // restore: two overlapping windows
      // The rear window is drawn first, up and to the right, then the area of the front one is
      // cleared and outlined over it. With s = 10 both are 7 wide and lie 3 apart.
      outline(x + s / 3, y + s / 3, s - s / 3);
      FillRgb(hps, RECTL{x, y, x + s - s / 3, y + s - s / 3},
              WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
      outline(x, y, s - s / 3);
      break;
  }
}

MRESULT PaintMinMax(HWND minmax) {
  RECTL update;
  HPS hps = WinBeginPaint(minmax, NULLHANDLE, &update);
  UseRgb(hps);
  auto* data = StateOf<MinMaxData>(minmax);
  LONG face = PresColor(minmax, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_BUTTONMIDDLE);
  LONG ink = PresColor(minmax, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT);
  std::vector<ButtonPart> parts = Parts(minmax);
  for (size_t i = 0; i < parts.size(); ++i) {
    RECTL r = parts[i].rect;
    bool down = data && data->pressed == static_cast<int>(i) && data->inside;
    WinDrawBorder(hps, &r, 2, 2, 0, face, DB_INTERIOR | (down ? DB_DEPRESSED : DB_RAISED));
    // One pixel right and one down, so that the glyph sinks with the button.
    if (down) WinOffsetRect(NULLHANDLE, &r, 1, -1);
    DrawGlyph(hps, parts[i].command, r, ink);
  }
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

MRESULT MinMaxButtonDown(HWND minmax, MPARAM mp1, MPARAM mp2) {
  WinDefWindowProc(minmax, WM_BUTTON1DOWN, mp1, mp2);  // activates the frame, keeps the focus
  auto* data = StateOf<MinMaxData>(minmax);
  // Looked up after the default processing, which can change the frame's state and with it the
  // buttons.
  int part = PartAt(Parts(minmax), mp1);
  if (!data || part < 0) return MRFROMLONG(TRUE);
  data->pressed = part;
  data->inside = true;
  // Brings the moves and the release here even when the pointer leaves the control; otherwise a
  // button could stay pressed.
  WinSetCapture(HWND_DESKTOP, minmax);
  WinInvalidateRect(minmax, nullptr, FALSE);
  return MRFROMLONG(TRUE);
}

MRESULT MinMaxMouseMove(HWND minmax, MPARAM mp1, MPARAM mp2) {
  auto* data = StateOf<MinMaxData>(minmax);
  if (data && data->pressed >= 0) {
    bool inside = PartAt(Parts(minmax), mp1) == data->pressed;
    // Repaints only when the pointer crosses the button's edge, not on every move.
    if (inside != data->inside) {
      data->inside = inside;
      WinInvalidateRect(minmax, nullptr, FALSE);
    }
  }
  return WinDefWindowProc(minmax, WM_MOUSEMOVE, mp1, mp2);
}

// Sliding off the button before letting go cancels the press: the command is posted only if the
// release falls on the button that was pressed.
MRESULT MinMaxButtonUp(HWND minmax, MPARAM mp1) {
  auto* data = StateOf<MinMaxData>(minmax);
  if (!data || data->pressed < 0) return MRFROMLONG(TRUE);
  std::vector<ButtonPart> parts = Parts(minmax);
  int part = data->pressed;
  bool chosen = PartAt(parts, mp1) == part && part < static_cast<int>(parts.size());
  data->pressed = -1;
  data->inside = false;
  // Another window may have taken the capture meanwhile, and then it keeps it.
  if (WinQueryCapture(HWND_DESKTOP) == minmax) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  WinInvalidateRect(minmax, nullptr, FALSE);
  if (chosen) {
    // Posted, so the frame changes state only after this handler has finished with the control.
    WinPostMsg(WinQueryWindow(minmax, QW_PARENT), WM_SYSCOMMAND, MPFROMSHORT(parts[part].command),
               MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
  }
  return MRFROMLONG(TRUE);
}

}  // namespace

MRESULT EXPENTRY MinMaxWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: AttachState(hwnd, std::make_unique<MinMaxData>()); return MRFROMLONG(FALSE);
    case WM_DESTROY: ReleaseState<MinMaxData>(hwnd); return MRFROMLONG(0);
    case WM_PAINT: return PaintMinMax(hwnd);
    case WM_BUTTON1DOWN:
    // The second press of a quick pair arrives as a double click and must press the button like
    // the first.
    case WM_BUTTON1DBLCLK: return MinMaxButtonDown(hwnd, mp1, mp2);
    case WM_MOUSEMOVE: return MinMaxMouseMove(hwnd, mp1, mp2);
    case WM_BUTTON1UP: return MinMaxButtonUp(hwnd, mp1);
    case WM_PRESPARAMCHANGED: WinInvalidateRect(hwnd, nullptr, FALSE); return MRFROMLONG(0);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::win

using namespace pm::win;

// Cells are numbered from the bottom left, row by row. `fl` is only added to, so the caller must
// have set it beforehand.
BOOL WinGetMinPosition(HWND hwnd, PSWP pswp, PPOINTL pptl) {
  pthread_testcancel();
  if (!pswp || !WinIsWindow(NULLHANDLE, hwnd)) return FALSE;
  SIZEL cell = MinimizedCell();
  RECTL desktop;
  WinQueryWindowRect(HWND_DESKTOP, &desktop);
  // At least one, since the index arithmetic below divides by it even on a desktop narrower than a
  // cell.
  LONG perRow = std::max<LONG>(1, desktop.xRight / cell.cx);
  // Cells taken by the other minimised top-level windows.
  std::vector<bool> taken;
  for (HWND w = WinQueryWindow(HWND_DESKTOP, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
    // The window itself is passed over, so its own earlier cell counts as free.
    if (w == hwnd || !(WinQueryWindowULong(w, QWL_STYLE) & WS_MINIMIZED)) continue;
    LONG x = static_cast<SHORT>(WinQueryWindowUShort(w, QWS_XMINIMIZE));
    LONG y = static_cast<SHORT>(WinQueryWindowUShort(w, QWS_YMINIMIZE));
    // A place off the grid or at negative coordinates blocks no cell.
    if (x < 0 || y < 0 || x % cell.cx || y % cell.cy) continue;
    // With cells of 64 by 52 and 16 per row, the place (128, 52) is cell 1 * 16 + 2 = 18.
    size_t index = static_cast<size_t>((y / cell.cy) * perRow + x / cell.cx);
    if (taken.size() <= index) taken.resize(index + 1);
    taken[index] = true;
  }
  // The free cell nearest to the point asked for, else the first free one.
  size_t best = 0;
  LONG bestDistance = -1;
  // One cell more than `taken` holds, so a free one exists even when the desktop is full; it may
  // then lie above the desktop's top.
  size_t cells = std::max<size_t>(taken.size() + 1, perRow * std::max<LONG>(1, desktop.yTop / cell.cy));
  for (size_t index = 0; index < cells; ++index) {
    if (index < taken.size() && taken[index]) continue;
    if (!pptl) {
      best = index;
      break;
    }
    LONG cx = static_cast<LONG>(index % perRow) * cell.cx + cell.cx / 2;
    LONG cy = static_cast<LONG>(index / perRow) * cell.cy + cell.cy / 2;
    LONG distance = std::abs(cx - pptl->x) + std::abs(cy - pptl->y);
    // A negative distance means no candidate yet. On a tie the lower cell number stays.
    if (bestDistance < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  pswp->x = static_cast<LONG>(best % perRow) * cell.cx;
  pswp->y = static_cast<LONG>(best / perRow) * cell.cy;
  pswp->cx = cell.cx;
  pswp->cy = cell.cy;
  pswp->fl |= SWP_MOVE | SWP_SIZE;
  return TRUE;
}
