// The title bar (WC_TITLEBAR): shows the frame's text in the active or inactive colours, moves the
// frame when dragged and maximises or restores it on a double click.
#include "pmwin/frame/frame.h"

#include "pmwin/draw.h"

#include "pmwin/win.h"

namespace pm::win {
namespace {

struct TitleBarData {
  // Set by TBM_SETHILITE; it selects the active or the inactive colours in Paint.
  bool hilite = false;
};

// The owner comes first, so a title bar whose parent is some other window still acts on the frame
// that owns it.
HWND FrameOf(HWND titleBar) {
  HWND owner = WinQueryWindow(titleBar, QW_OWNER);
  return owner ? owner : WinQueryWindow(titleBar, QW_PARENT);
}

MRESULT Paint(HWND hwnd) {
  RECTL update;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  UseRgb(hps);
  auto* data = StateOf<TitleBarData>(hwnd);
  // Without state the bar is drawn as inactive.
  bool active = data && data->hilite;
  LONG back = active ? PresColor(hwnd, PP_ACTIVECOLOR, PP_ACTIVECOLORINDEX, SYSCLR_ACTIVETITLE)
                     : PresColor(hwnd, PP_INACTIVECOLOR, PP_INACTIVECOLORINDEX, SYSCLR_INACTIVETITLE);
  LONG fore =
      active ? PresColor(hwnd, PP_ACTIVETEXTFGNDCOLOR, PP_ACTIVETEXTFGNDCOLORINDEX, SYSCLR_ACTIVETITLETEXT)
             : PresColor(hwnd, PP_INACTIVETEXTFGNDCOLOR, PP_INACTIVETEXTFGNDCOLORINDEX,
                         SYSCLR_INACTIVETITLETEXT);
  RECTL rect;
  WinQueryWindowRect(hwnd, &rect);
  WinDrawBorder(hps, &rect, 1, 1, 0, back, DB_RAISED | DB_INTERIOR);
  std::string text = WindowText(hwnd);
  // Leaves room for the border and a small margin: a bar of 200 by 20 has 192 by 18 for its text.
  // One 8 wide or less has none, and the text is skipped.
  RECTL inside{rect.xLeft + 4, rect.yBottom + 1, rect.xRight - 4, rect.yTop - 1};
  if (!RectEmpty(inside)) WinDrawText(hps, -1, text.c_str(), &inside, fore, back, DT_CENTER | DT_VCENTER);
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

MRESULT SetHilite(HWND hwnd, bool hilite) {
  auto* data = StateOf<TitleBarData>(hwnd);
  if (!data) return MRFROMLONG(FALSE);
  // Setting the same state again causes no repaint but still answers TRUE.
  if (data->hilite != hilite) {
    data->hilite = hilite;
    WinInvalidateRect(hwnd, nullptr, FALSE);
  }
  return MRFROMLONG(TRUE);
}

MRESULT QueryHilite(HWND hwnd) {
  auto* data = StateOf<TitleBarData>(hwnd);
  return MRFROMLONG(data && data->hilite);
}

// Runs the whole move: the sent WM_TRACKFRAME returns only when the tracking has ended or was
// refused.
MRESULT StartMove(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  WinDefWindowProc(hwnd, WM_BUTTON1DOWN, mp1, mp2);  // activates the frame
  // Signed 16-bit halves, in the title bar's own coordinates; the tracking needs them on the
  // desktop.
  POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
  // Without an anchor WinTrackRect would start from where the pointer is by now. If it was pressed
  // at x = 100 and has reached 108, those 8 pixels would be missing from the move.
  SetTrackAnchor(FrameOf(hwnd), p);
  WinSendMsg(FrameOf(hwnd), WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), MPVOID);
  // WinTrackRect uses up the anchor itself, but a maximised frame refuses before reaching it. An
  // anchor left behind would mislead the next tracking on this thread, perhaps one from the
  // keyboard.
  ClearTrackAnchor();
  return MRFROMLONG(TRUE);
}

MRESULT ToggleMaximized(HWND hwnd) {
  HWND frame = FrameOf(hwnd);
  HWND minmax = WinWindowFromID(frame, FID_MINMAX);
  // The buttons' control carries the FCF_ flags in its style. A frame without a maximise button
  // ignores the double click.
  if (!minmax || !(WinQueryWindowULong(minmax, QWL_STYLE) & FCF_MAXBUTTON)) return MRFROMLONG(TRUE);
  bool maximized = WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED;
  // Goes the same way as a click on the button, as a posted WM_SYSCOMMAND, with only the source
  // differing.
  WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(maximized ? SC_RESTORE : SC_MAXIMIZE),
             MPFROM2SHORT(CMDSRC_OTHER, TRUE));
  return MRFROMLONG(TRUE);
}

}  // namespace

MRESULT EXPENTRY TitleBarWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: AttachState(hwnd, std::make_unique<TitleBarData>()); return MRFROMLONG(FALSE);
    case WM_DESTROY: ReleaseState<TitleBarData>(hwnd); return MRFROMLONG(0);
    case WM_PAINT: return Paint(hwnd);
    case TBM_SETHILITE: return SetHilite(hwnd, SHORT1FROMMP(mp1) != 0);
    case TBM_QUERYHILITE: return QueryHilite(hwnd);
    case WM_BUTTON1DOWN: return StartMove(hwnd, mp1, mp2);
    case WM_BUTTON1DBLCLK: return ToggleMaximized(hwnd);
    case WM_SETWINDOWPARAMS:
    case WM_PRESPARAMCHANGED: {
      // The default processing comes first, so that the repaint finds the new text or colours; its
      // result is passed on.
      MRESULT result = WinDefWindowProc(hwnd, msg, mp1, mp2);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return result;
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pm::win
