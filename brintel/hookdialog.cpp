// Choosing the resume key: GetHook runs dialog 1000, whose procedure takes a key held for three seconds
// as the one to install, and installs or removes the frame's key as the user chose. The dialog works
// on keys of its own: the caller's record changes only when its frame's key did. While it runs, no
// resume key of any process acts.
#include <brintel.h>

#include <optional>
#include <string>

#include "hookdialog.h"
#include "keychoice.h"
#include "keytable.h"
#include "shared.h"

namespace brintel {
namespace {

constexpr ULONG ID_HOLDTIMER = 1001;
constexpr ULONG kHoldMillis = 3000;
constexpr char kDialogFont[] = "10.System Proportional";  // 23 bytes with its NUL
constexpr char kKeyNamePrefix[] = "Resume key: ";
constexpr HOOKKEY kNoKey{0, 0};

// The dialog's state; it lives on GetHook's stack while the dialog runs, and the dialog keeps its
// address in its user word.
struct KeyChoice {
  HWND hwndFrame;
  PHOOKKEY pCallerKey;   // written only when the frame's key changed
  HOOKKEY present = {};  // the frame's key when the dialog opened
  HOOKKEY held = {};     // the key being held for its three seconds, or none
  HOOKKEY ready = {};    // the key whose hold made "~Install" usable, or none
  ULONG answer = 0;      // GetHook's result
};

using Result = std::optional<MRESULT>;  // a value: handled; nullopt: on to the default procedure

bool IsEmpty(const HOOKKEY& key) {
  return key.keyCode == 0 && key.keyFlags == 0;
}

void SilenceKeys(bool silent) {
  SharedData* data = Shared();
  SharedLock lock(data);
  if (lock) Silence(*data, silent, ThisProcess());
}

KeyChoice* ChoiceOf(HWND dialog) {
  return static_cast<KeyChoice*>(WinQueryWindowPtr(dialog, QWL_USER));
}

void StopHoldTimer(HWND dialog) {
  WinStopTimer(WinQueryAnchorBlock(dialog), dialog, ID_HOLDTIMER);
}

void ShowKey(HWND dialog, const HOOKKEY& key) {
  std::string text = kKeyNamePrefix + KeyName(key);
  WinSetWindowText(WinWindowFromID(dialog, DID_KEYNAME), text.c_str());
}

// The key that "~Install" would install, else the frame's own.
void ShowChosenKey(HWND dialog, const KeyChoice& choice) {
  ShowKey(dialog, IsEmpty(choice.ready) ? choice.present : choice.ready);
}

// Alt with a button's letter presses the button, so it can never be chosen.
bool IsMnemonic(HWND dialog, USHORT flags, ULONG keyCode) {
  const USHORT character = static_cast<USHORT>(keyCode & 0xFFFF);
  if (!(flags & KC_ALT) || (flags & KC_CTRL) || character == 0) return false;
  for (ULONG id : {DID_ASBEFORE, DID_INSTALL, DID_UNINSTALL}) {
    if (WinSendMsg(WinWindowFromID(dialog, id), WM_MATCHMNEMONIC, MPFROMSHORT(character), MPVOID))
      return true;
  }
  return false;
}

void Finish(HWND dialog, KeyChoice& choice, ULONG result, ULONG answer) {
  choice.answer = answer;
  WinDismissDlg(dialog, result);
}

// Placed where the shell puts a new task's window, on top, shown and active.
Result OnInitDlg(HWND dialog, MPARAM mp1, MPARAM mp2) {
  auto* choice = static_cast<KeyChoice*>(PVOIDFROMMP(mp2));
  WinSetWindowPtr(dialog, QWL_USER, choice);
  if (!choice || !QueryHook(choice->hwndFrame, &choice->present)) {
    WinEnableWindow(WinWindowFromID(dialog, DID_UNINSTALL), FALSE);
  }
  WinEnableWindow(WinWindowFromID(dialog, DID_INSTALL), FALSE);
  WinSetPresParam(dialog, PP_FONTNAMESIZE, sizeof kDialogFont, const_cast<char*>(kDialogFont));
  ShowKey(dialog, choice ? choice->present : kNoKey);
  SWP task{};
  WinQueryTaskSizePos(WinQueryAnchorBlock(dialog), 0, &task);
  WinSetWindowPos(dialog, HWND_TOP, task.x, task.y, 0, 0, SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
  return WinDefDlgProc(dialog, WM_INITDLG, mp1, MPVOID);
}

// A fresh press of a key that may become the resume key is named and starts its hold (again); the
// dialog keeps it and its auto-repeats to itself. Every other key keeps its usual effect in the
// dialog and changes nothing. A release ends the hold.
Result OnChar(HWND dialog, MPARAM mp1, MPARAM mp2) {
  KeyChoice* choice = ChoiceOf(dialog);
  if (!choice) return std::nullopt;
  const USHORT flags = SHORT1FROMMP(mp1);
  const ULONG keyCode = LONGFROMMP(mp2);
  if (flags & KC_KEYUP) {
    if (IsEmpty(choice->held)) return std::nullopt;
    StopHoldTimer(dialog);
    choice->held = kNoKey;
    ShowChosenKey(dialog, *choice);
    return std::nullopt;
  }
  if (flags & KC_PREVDOWN) {
    bool heldRepeat = !IsEmpty(choice->held) && choice->held.keyCode == keyCode;
    return heldRepeat ? Result(MRFROMLONG(TRUE)) : std::nullopt;
  }
  if (!MayBeResumeKey(flags, keyCode) || IsMnemonic(dialog, flags, keyCode)) return std::nullopt;
  choice->held = HOOKKEY{keyCode, static_cast<UCHAR>(flags & 0xFF)};
  WinStartTimer(WinQueryAnchorBlock(dialog), dialog, ID_HOLDTIMER, kHoldMillis);
  ShowKey(dialog, choice->held);
  return MRFROMLONG(TRUE);
}

Result OnTimer(HWND dialog) {
  StopHoldTimer(dialog);
  KeyChoice* choice = ChoiceOf(dialog);
  if (!choice || IsEmpty(choice->held)) return std::nullopt;
  choice->ready = choice->held;
  WinEnableWindow(WinWindowFromID(dialog, DID_INSTALL), TRUE);
  WinAlarm(HWND_DESKTOP, WA_ERROR);
  return std::nullopt;
}

// A refused key has been told in a warning box; the dialog stays open for another choice, and has the
// keyboard again.
void Install(HWND dialog, KeyChoice& choice) {
  if (IsEmpty(choice.ready)) return;
  HOOKKEY key = choice.ready;
  if (!InstallHook(choice.hwndFrame, &key)) {
    WinSetActiveWindow(HWND_DESKTOP, dialog);
    return;
  }
  if (choice.pCallerKey) *choice.pCallerKey = key;
  Finish(dialog, choice, DID_INSTALL, TRUE);
}

void Uninstall(HWND dialog, KeyChoice& choice) {
  BOOL removed = UninstallHook(choice.hwndFrame);
  if (removed && choice.pCallerKey) *choice.pCallerKey = kNoKey;
  Finish(dialog, choice, DID_UNINSTALL, removed);
}

// Any command that is no button's (Esc, the close of the window) leaves things as they were: its
// DID_CANCEL would otherwise read as "~Uninstall", which shares its value.
Result OnCommand(HWND dialog, MPARAM mp1, MPARAM mp2) {
  StopHoldTimer(dialog);
  KeyChoice* choice = ChoiceOf(dialog);
  if (!choice) {
    WinDismissDlg(dialog, DID_ASBEFORE);
    return MRFROMLONG(0);
  }
  choice->held = kNoKey;
  const bool fromButton = SHORT1FROMMP(mp2) == CMDSRC_PUSHBUTTON;
  switch (fromButton ? SHORT1FROMMP(mp1) : DID_ASBEFORE) {
    case DID_INSTALL: Install(dialog, *choice); break;
    case DID_UNINSTALL: Uninstall(dialog, *choice); break;
    default: Finish(dialog, *choice, DID_ASBEFORE, 0); break;
  }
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
  KeyChoice choice{hwndFrame, pKey};
  WinDlgBox(HWND_DESKTOP, hwndFrame, GetHookWindowProc, module, IDD_GETHOOK, &choice);
  SilenceKeys(false);
  return choice.answer;
}
