// Frame formatting: where the border, the title-bar row, the menu and the client go, and the
// conversion between frame and client rectangles that follows the same arithmetic.
#include "pmwin/frame/frame.h"

#include "pmwin/win.h"

#include <algorithm>
#include <vector>

namespace pm::win {
namespace {

bool HasChild(HWND frame, ULONG id) {
  return WinWindowFromID(frame, id) != NULLHANDLE;
}

LONG MinMaxButtonCount(HWND minmax) {
  ULONG style = WinQueryWindowULong(minmax, QWL_STYLE);
  return ((style & FCF_MINBUTTON) ? 1 : 0) + ((style & FCF_MAXBUTTON) ? 1 : 0);
}

}  // namespace

FrameMetrics QueryFrameMetrics(HWND frame) {
  FrameMetrics m;
  ULONG style = WinQueryWindowULong(frame, QWL_STYLE);
  if (style & FS_SIZEBORDER) {
    m.cxBorder = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    m.cyBorder = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
  } else if (style & FS_DLGBORDER) {
    m.cxBorder = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
    m.cyBorder = WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME);
  } else if (style & FS_BORDER) {
    m.cxBorder = WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER);
    m.cyBorder = WinQuerySysValue(HWND_DESKTOP, SV_CYBORDER);
  }
  m.cyTitle = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  m.cxMinMaxButton = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
  m.cyMenu = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
  return m;
}

// The title-bar row holds, from the left, the system menu (a square), the title bar and the
// minimise/maximise buttons; the menu bar lies under it; the client takes the rest inside the border.
FrameLayout ComputeFrameLayout(HWND frame, LONG cx, LONG cy) {
  FrameLayout layout;
  FrameMetrics m = QueryFrameMetrics(frame);
  HWND sysMenu = WinWindowFromID(frame, FID_SYSMENU);
  HWND titleBar = WinWindowFromID(frame, FID_TITLEBAR);
  HWND minMax = WinWindowFromID(frame, FID_MINMAX);
  HWND menu = WinWindowFromID(frame, FID_MENU);
  RECTL inside{m.cxBorder, m.cyBorder, cx - m.cxBorder, cy - m.cyBorder};
  LONG top = inside.yTop;
  auto add = [&](HWND hwnd, const RECTL& r) {
    layout.items[layout.count++] = FrameLayout::Item{
        hwnd, RECTL{r.xLeft, r.yBottom, std::max(r.xLeft, r.xRight), std::max(r.yBottom, r.yTop)}};
  };
  if (sysMenu || titleBar || minMax) {
    RECTL row{inside.xLeft, top - m.cyTitle, inside.xRight, top};
    if (sysMenu) {
      add(sysMenu, RECTL{row.xLeft, row.yBottom, row.xLeft + m.cyTitle, row.yTop});
      row.xLeft += m.cyTitle;
    }
    if (minMax) {
      LONG width = MinMaxButtonCount(minMax) * m.cxMinMaxButton;
      add(minMax, RECTL{row.xRight - width, row.yBottom, row.xRight, row.yTop});
      row.xRight -= width;
    }
    if (titleBar) add(titleBar, row);
    top -= m.cyTitle;
  }
  if (menu) {
    add(menu, RECTL{inside.xLeft, top - m.cyMenu, inside.xRight, top});
    top -= m.cyMenu;
  }
  layout.client = RECTL{inside.xLeft, inside.yBottom, inside.xRight, top};
  layout.insetLeft = m.cxBorder;
  layout.insetRight = m.cxBorder;
  layout.insetBottom = m.cyBorder;
  layout.insetTop = cy - top;
  return layout;
}

MRESULT FormatFrameMsg(HWND frame, PSWP swp, PRECTL clientOut) {
  RECTL rect;
  WinQueryWindowRect(frame, &rect);
  FrameLayout layout = ComputeFrameLayout(frame, rect.xRight, rect.yTop);
  if (clientOut) *clientOut = layout.client;
  if (!swp) return MRFROMSHORT(0);
  USHORT n = 0;
  auto put = [&](HWND hwnd, const RECTL& r) {
    swp[n] = SWP{SWP_SIZE | SWP_MOVE,
                 r.yTop - r.yBottom,
                 r.xRight - r.xLeft,
                 r.yBottom,
                 r.xLeft,
                 NULLHANDLE,
                 hwnd,
                 0,
                 0};
    ++n;
  };
  for (int i = 0; i < layout.count; ++i) put(layout.items[i].hwnd, layout.items[i].rect);
  const RECTL& c = layout.client;
  if (HWND client = WinWindowFromID(frame, FID_CLIENT)) {
    put(client, RECTL{c.xLeft, c.yBottom, std::max(c.xLeft, c.xRight), std::max(c.yBottom, c.yTop)});
    // A client is often created without WS_VISIBLE: the frame shows it where it places it.
    swp[n - 1].fl |= SWP_SHOW;
  }
  return MRFROMSHORT(n);
}

MRESULT QueryFrameCtlCountMsg(HWND frame) {
  USHORT count = 0;
  for (ULONG id :
       {FID_SYSMENU, FID_TITLEBAR, FID_MINMAX, FID_MENU, FID_VERTSCROLL, FID_HORZSCROLL, FID_CLIENT}) {
    if (HasChild(frame, id)) ++count;
  }
  return MRFROMSHORT(count);
}

MRESULT CalcFrameRectMsg(HWND frame, PRECTL rect, bool frameToClient) {
  if (!rect) return MRFROMLONG(FALSE);
  // The insets do not depend on the frame's size, so both directions use the same four numbers.
  FrameLayout layout = ComputeFrameLayout(frame, 0, 0);
  LONG sign = frameToClient ? 1 : -1;
  rect->xLeft += sign * layout.insetLeft;
  rect->yBottom += sign * layout.insetBottom;
  rect->xRight -= sign * layout.insetRight;
  rect->yTop -= sign * layout.insetTop;
  return MRFROMLONG(TRUE);
}

void FormatFrame(HWND frame) {
  // A subclass may add controls of its own: the array is as long as the frame says it needs.
  ULONG count = SHORT1FROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, MPVOID, MPVOID));
  std::vector<SWP> swps(count + 1);
  RECTL client{};
  ULONG n = SHORT1FROMMR(WinSendMsg(frame, WM_FORMATFRAME, MPFROMP(swps.data()), MPFROMP(&client)));
  n = std::min<ULONG>(n, static_cast<ULONG>(swps.size()));
  // The client goes last: its WM_SIZE may resize the frame, and the formatting that this starts
  // must not be followed by places computed for the old size.
  HWND clientWindow = WinWindowFromID(frame, FID_CLIENT);
  auto end = swps.begin() + n;
  std::stable_partition(swps.begin(), end, [&](const SWP& swp) { return swp.hwnd != clientWindow; });
  WinSetMultWindowPos(WinQueryAnchorBlock(frame), swps.data(), n);
}

}  // namespace pm::win

using namespace pm::win;

BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient) {
  pthread_testcancel();
  if (!prcl || !WinIsWindow(NULLHANDLE, hwndFrame)) return FALSE;
  return LONGFROMMR(
      WinSendMsg(hwndFrame, WM_CALCFRAMERECT, MPFROMP(prcl), MPFROMLONG(fClient ? TRUE : FALSE)));
}
