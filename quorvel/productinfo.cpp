// The product-information dialog, shown near the calculator's frame.
#include "productinfo.h"

#include <exp.h>

#include "globals.h"
#include "quorvel.h"

namespace {

constexpr char kVersion[] = "1.00";
constexpr LONG kBelowFrameTop = 35;

HWND LoadProductInfo(HWND client) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, client, WinDefDlgProc, NULLHANDLE, IDD_PRODUCTINFO, nullptr);
  WinSetDlgItemText(dialog, IDC_PI_VERSION, kVersion);
  WinSetDlgItemText(dialog, IDC_PI_EXPVERSION, ExpVer());
  return dialog;
}

}  // namespace

POINTL PlaceProductInfo(const SWP& frame, LONG cxDialog, LONG cyDialog, LONG cxScreen, LONG cyScreen) {
  LONG x = frame.x + (frame.cx - cxDialog) / 2;
  if (x < 0) x = 0;
  if (x > cxScreen - cxDialog - 1) x = cxScreen - cxDialog - 1;
  // Window coordinates grow upwards from the lower left corner, so y + cy is the frame's top edge:
  // a frame at y 200, 300 high, with a dialog 120 high gives 500 - 120 - 35 = 345.
  LONG y = frame.y + frame.cy - cyDialog - kBelowFrameTop;
  if (y < 0) y = 0;
  if (y > cyScreen - cyDialog - 1) y = cyScreen - cyDialog - 1;
  return {x, y};
}

void ShowProductInfo(HWND client) {
  // The handle stays valid after the dialog is dismissed, because the default procedure only hides
  // it; the version texts are therefore set once.
  if (!hwndProductInfo) hwndProductInfo = LoadProductInfo(client);
  SWP frame{}, dialog{};
  WinQueryWindowPos(FrameOf(client), &frame);
  WinQueryWindowPos(hwndProductInfo, &dialog);
  POINTL at = PlaceProductInfo(frame, dialog.cx, dialog.cy, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
                               WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
  // Without SWP_SIZE the two zeros are ignored and the dialog keeps its size.
  WinSetWindowPos(hwndProductInfo, HWND_TOP, at.x, at.y, 0, 0, SWP_MOVE | SWP_ZORDER | SWP_SHOW);
}
