// The client's control notifications: a change of the expression clears a shown result; a field out
// of memory ends the program.
#include "calcthread.h"
#include "globals.h"
#include "quorvel.h"

namespace {

void OnExpressionChanged(HWND client) {
  if (!resultshowed.exchange(FALSE)) return;
  WinSetWindowText(WinWindowFromID(client, ID_OUTFIELD), SZ_NULL);
  WinSetWindowText(hwndDIL, SZ_READY);
}

void OnOutOfMemory(HWND client) {
  WinMessageBox(HWND_DESKTOP, client, "Out of Memory !", "ERROR", 0, MB_OK | MB_ERROR);
  WinSendMsg(client, WM_CLOSE, 0, 0);
}

}  // namespace

void ControlMngr(HWND hwnd, ULONG, MPARAM mp1, MPARAM) {
  if (SHORT1FROMMP(mp1) != ID_INFIELD) return;
  switch (SHORT2FROMMP(mp1)) {
    case EN_CHANGE: OnExpressionChanged(hwnd); break;
    case EN_MEMERROR: OnOutOfMemory(hwnd); break;
  }
}
