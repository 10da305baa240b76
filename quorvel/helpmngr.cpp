// The menus' subclass: the opening menu becomes the help manager's active window, and the keys-help
// question is answered with the keys panel.
#include "quorvel.h"

namespace {

// Both menus are windows of the menu class and had this one procedure before they were subclassed.
PFNWP pfnOldMenuProc = nullptr;

constexpr ULONG kKeysHelpPanel = 5000;

}  // namespace

MRESULT EXPENTRY SysMenuWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case UM_SETOLDPROC: pfnOldMenuProc = PFNWP(PVOIDFROMMP(mp1)); return MRFROMLONG(TRUE);
    case HM_QUERY_KEYS_HELP: return MRFROMLONG(kKeysHelpPanel);
  }
  return CallOldProc(pfnOldMenuProc, hwnd, msg, mp1, mp2);
}
