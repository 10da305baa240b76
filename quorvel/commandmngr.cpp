// The command dispatcher: every WM_COMMAND of the client, acted on by its source and id.
#include "calcthread.h"
#include "clipboard.h"
#include "formulas.h"
#include "globals.h"
#include "interaction.h"
#include "productinfo.h"
#include "quorvel.h"
#include "settings.h"
#include "settingswindow.h"

#include <optional>

namespace {

// The start record's length: its fields up to the object buffer count, those not set being zero.
constexpr USHORT kStartDataLength = 60;

// The record as it was when the notebook was opened, to tell which values the notebook changed.
std::optional<SETTINGS> settingsSnapshot;

// Another copy of this program: an independent process with this one's environment, which numbers
// itself.
void StartAnotherCopy() {
  STARTDATA start{};
  start.Length = kStartDataLength;
  start.Related = SSF_RELATED_INDEPENDENT;
  start.FgBg = SSF_FGBG_FORE;
  start.TraceOpt = SSF_TRACEOPT_NONE;
  start.PgmName = "quorvel.exe";
  start.InheritOpt = SSF_INHERTOPT_PARENT;
  start.SessionType = SSF_TYPE_PM;
  ULONG session = 0;
  PID pid = 0;
  DosStartSession(&start, &session, &pid);
}

// The shell's palette of that class, opened or brought to the front; a failure is not reported.
void OpenPalette(PCSZ className, PCSZ title) {
  WinCreateObject(className, title, "OPEN=DEFAULT", "<WP_NOWHERE>", CO_UPDATEIFEXISTS);
}

// Only a frame that its resume key can bring back is minimised: without one, nothing would.
void CopyAndMinimize(HWND client) {
  CopyResult(client);
  if (ReadSetting(settings.autoMinimize) && QueryHook(FrameOf(client), nullptr)) {
    WinSetWindowPos(FrameOf(client), HWND_BOTTOM, 0, 0, 0, 0, SWP_MINIMIZE | SWP_DEACTIVATE | SWP_ZORDER);
  }
}

// Removes the fonts and colours dropped on the windows; the fields keep their own fonts.
void RestoreDefaults(HWND client) {
  for (ULONG id : {ID_INFIELD, ID_OUTFIELD}) {
    HWND field = WinWindowFromID(client, id);
    WinRemovePresParam(field, PP_FOREGROUNDCOLOR);
    WinRemovePresParam(field, PP_BACKGROUNDCOLOR);
  }
  WinRemovePresParam(client, PP_BACKGROUNDCOLOR);
  WinRemovePresParam(client, PP_FONTNAMESIZE);
  WinRemovePresParam(hwndDIL, PP_FONTNAMESIZE);
}

// The thread is not waited for: the client is idle again at once, whatever the thread had reached.
// What it said last may still be on its way to the information line, so the line learns of the stop
// by a posted message, which comes after everything the thread sent.
void StopCalculation(HWND client) {
  BOOL running = fBusy;
  if (running) DosKillThread(tidEvaluation);
  WinSendMsg(client, UM_DONE, 0, 0);
  if (running) WinPostMsg(client, UM_STOPPED, 0, 0);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(client, ID_INFIELD));
}

void OpenSettings(HWND client) {
  settingsSnapshot = settings;
  SettingsWindow(FrameOf(client));
}

// The history is lost only when its sizes changed. With automatic minimising on, the user chooses the
// resume key every time (a key chosen or removed is this copy's own from then on); with it off, the
// frame's key goes.
void ApplySettings(HWND client) {
  if (settingsSnapshot && (settingsSnapshot->bufferElements != settings.bufferElements ||
                           settingsSnapshot->maxChars != settings.maxChars)) {
    DestroyFormulasBuffer();
    InitFormulasBuffer();
    WinSendMsg(WinWindowFromID(client, ID_INFIELD), EM_SETTEXTLIMIT, MPFROMLONG(settings.maxChars), 0);
  }
  SWP swp{};
  WinQueryWindowPos(client, &swp);
  WinSendMsg(client, WM_SIZE, MPFROM2SHORT(swp.cx, swp.cy), MPFROM2SHORT(swp.cx, swp.cy));
  WinShowWindow(WinWindowFromID(client, ID_INFIELDBUTTON), settings.clipboardButtons);
  WinShowWindow(WinWindowFromID(client, ID_OUTFIELDBUTTON), settings.clipboardButtons);
  WinShowWindow(hwndDIL, settings.dynamicInfoLine);
  if (ReadSetting(settings.autoMinimize)) {
    if (GetHook(FrameOf(client), &settings.resumeKey)) fOwnResumeKey = TRUE;
  } else {
    UninstallHook(FrameOf(client));
  }
  settingsSnapshot.reset();
}

void OnMenuCommand(HWND client, USHORT id) {
  switch (id) {
    case IDM_PROGRAM: StartAnotherCopy(); break;
    case IDM_SETTINGS: OpenSettings(client); break;
    case IDM_HELPINDEX: SendHelpMessage(HM_HELP_INDEX); break;
    case IDM_GENERALHELP: DisplayHelpPanel(IDH_GENERAL); break;
    case IDM_USINGHELP: SendHelpMessage(HM_DISPLAY_HELP); break;
    case IDM_KEYSHELP: SendHelpMessage(HM_KEYS_HELP); break;
    case IDM_PRODUCTINFO: ShowProductInfo(client); break;
    case IDM_COPYRESULT: CopyAndMinimize(client); break;
    case IDM_PASTESOURCE: PasteSource(client); break;
    case IDM_FONTS: OpenPalette("WPFontPalette", "Font Palette"); break;
    case IDM_COLORS: OpenPalette("WPColorPalette", "Color Palette"); break;
    case IDM_RESTOREDEFAULTS: RestoreDefaults(client); break;
  }
}

void OnPushButton(HWND client, USHORT id) {
  switch (id) {
    case ID_INFIELDBUTTON: PasteSource(client); break;
    case ID_OUTFIELDBUTTON: CopyAndMinimize(client); break;
  }
}

void OnAccelerator(HWND client, USHORT id) {
  switch (id) {
    case IDK_STOP: StopCalculation(client); break;
    case IDK_APPLY: ApplySettings(client); break;
  }
}

}  // namespace

void CommandMngr(HWND hwnd, ULONG, MPARAM mp1, MPARAM mp2) {
  USHORT id = SHORT1FROMMP(mp1);
  switch (SHORT1FROMMP(mp2)) {
    case CMDSRC_MENU: OnMenuCommand(hwnd, id); break;
    case CMDSRC_PUSHBUTTON: OnPushButton(hwnd, id); break;
    case CMDSRC_ACCELERATOR: OnAccelerator(hwnd, id); break;
  }
}
