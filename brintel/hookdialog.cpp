// Choosing the resume key: GetHook runs dialog 1000, whose procedure captures the key held for three
// seconds into the caller's record, then installs or removes the frame's key as the user chose. While
// it runs, no resume key of any process acts.
#include <brintel.h>

#include <optional>

#include "hookdialog.h"
#include "keytable.h"
#include "shared.h"

namespace brintel {
namespace {

constexpr ULONG ID_HOLDTIMER = 1001;
constexpr ULONG kHoldMillis = 3000;
constexpr char kDialogFont[] = "10.System Proportional";  // 23 bytes with its NUL

// The dialog's creation parameters; they live on GetHook's stack while the dialog runs, and the
// dialog keeps their address in its user word.
struct GetHookParams {
  HWND hwndFrame;
  PHOOKKEY pCaptureKey;
};

using Result = std::optional<MRESULT>;  // a value: handled; nullopt: on to the default procedure

void SilenceKeys(bool silent) {
  SharedData* data = Shared();
  SharedLock lock(data);
  if (lock) Silence(*data, silent, ThisProcess());
}

bool FrameHasKey(HWND frame) {
  SharedData* data = Shared();
  SharedLock lock(data);
  return lock && HasKey(*data, frame);
}

const GetHookParams* ParamsOf(HWND dialog) {
  return static_cast<const GetHookParams*>(WinQueryWindowPtr(dialog, QWL_USER));
}

void StopHoldTimer(HWND dialog) {
  WinStopTimer(WinQueryAnchorBlock(dialog), dialog, ID_HOLDTIMER);
}

// Placed where the shell puts a new task's window, on top, shown and active.
Result OnInitDlg(HWND dialog, MPARAM mp1, MPARAM mp2) {
  const auto* params = static_cast<const GetHookParams*>(PVOIDFROMMP(mp2));
  WinSetWindowPtr(dialog, QWL_USER, const_cast<GetHookParams*>(params));
  if (!params || !FrameHasKey(params->hwndFrame)) WinEnableWindow(WinWindowFromID(dialog, DID_UNINSTALL), FALSE);
  WinEnableWindow(WinWindowFromID(dialog, DID_INSTALL), FALSE);
  WinSetPresParam(dialog, PP_FONTNAMESIZE, sizeof kDialogFont, const_cast<char*>(kDialogFont));
  SWP task{};
  WinQueryTaskSizePos(WinQueryAnchorBlock(dialog), 0, &task);
  WinSetWindowPos(dialog, HWND_TOP, task.x, task.y, 0, 0, SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
  return WinDefDlgProc(dialog, WM_INITDLG, mp1, MPVOID);
}

// A fresh press (neither an auto-repeat nor a release) becomes the key being chosen and starts the
// hold again; a release ends the hold. The keys keep their usual effect in the dialog.
Result OnChar(HWND dialog, MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1);
  const GetHookParams* params = ParamsOf(dialog);
  if (!(flags & (KC_PREVDOWN | KC_KEYUP))) {
    WinStartTimer(WinQueryAnchorBlock(dialog), dialog, ID_HOLDTIMER, kHoldMillis);
    if (params && params->pCaptureKey) {
      params->pCaptureKey->keyFlags = static_cast<UCHAR>(flags & 0xFF);
      params->pCaptureKey->keyCode = LONGFROMMP(mp2);
    }
  }
  if (flags & KC_KEYUP) StopHoldTimer(dialog);
  return std::nullopt;
}

Result OnTimer(HWND dialog) {
  StopHoldTimer(dialog);
  WinEnableWindow(WinWindowFromID(dialog, DID_INSTALL), TRUE);
  WinAlarm(HWND_DESKTOP, WA_ERROR);
  return std::nullopt;
}

// A button ends the dialog with its id. Any other command (Esc, the close of the window) leaves things
// as they were: its DID_CANCEL would otherwise read as "~Uninstall", which shares its value.
Result OnCommand(HWND dialog, MPARAM mp1, MPARAM mp2) {
  StopHoldTimer(dialog);
  bool fromButton = SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON;
  WinDismissDlg(dialog, fromButton ? SHORT1FROMMP(mp1) : DID_ASBEFORE);
  return MRFROMLONG(0);
}

Result Dispatch(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: return OnInitDlg(dialog, mp1, mp2);
    case WM_CHAR: return OnChar(dialog, mp1, mp2);
    case WM_TIMER: return OnTimer(dialog);
    case WM_COMMAND: return OnCommand(dialog, mp1, mp2);
    default: return std::nullopt;
  }
}

}  // namespace
}  // namespace brintel

using namespace brintel;

MRESULT EXPENTRY GetHookWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Result handled = Dispatch(hwnd, msg, mp1, mp2)) return *handled;
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

ULONG GetHook(HWND hwndFrame, PHOOKKEY pKey) {
  SilenceKeys(true);
  HMODULE module = NULLHANDLE;
  DosQueryModuleHandle("brintel", &module);
  GetHookParams params{hwndFrame, pKey};
  ULONG result = WinDlgBox(HWND_DESKTOP, hwndFrame, GetHookWindowProc, module, IDD_GETHOOK, &params);
  ULONG answer = result;
  if (result == DID_INSTALL) answer = InstallHook(hwndFrame, pKey);
  if (result == DID_UNINSTALL) answer = UninstallHook(hwndFrame);
  SilenceKeys(false);
  return answer;
}
