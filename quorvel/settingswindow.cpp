// The settings notebook: a frame with a notebook of three dialog pages whose controls are filled from
// the settings record, stored back only when the notebook is closed, and thrown away with Esc or Undo.
#include "settingswindow.h"

#include <string>
#include <vector>

#include "instance.h"
#include "quorvel.h"
#include "settings.h"

namespace {

// Lets the user edit the settings record through a subclassed notebook control. SettingsWindow
// creates a hidden frame and notebook, then sends a setup message that loads the pages and fills
// them from the record, and only then shows the frame. Closing reads the controls back into the
// record and tells the main client to apply it, while Esc destroys the frame without reading them.
// The handles kept at file level are set during setup and used by the later steps, so setup has to
// run before the others.
constexpr ULONG kSetupMsg = WM_USER;           // mp1 = the notebook's own procedure, mp2 = the main client
constexpr ULONG kFirstFocusMsg = WM_USER + 1;  // posted once the frame is on show
constexpr ULONG kFrameFlags =
    FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_SHELLPOSITION | FCF_NOMOVEWITHOWNER;
constexpr ULONG kNotebookStyle = WS_GROUP | WS_TABSTOP | BKS_SPIRALBIND | BKS_MAJORTABRIGHT | BKS_BACKPAGESBR;
// Sizes at the standard resolution: the notebook grows with the display's resolution as its text does.
constexpr LONG kFrameCx = 352, kFrameCy = 330;
constexpr USHORT kTabCx = 80, kTabCy = 25;
// An array rather than a pointer, so that sizeof gives the length with the terminator, as
// WinSetPresParam wants it.
constexpr char kNotebookFont[] = "10.Helv";

// Valid while the notebook exists; there is one at a time.
PFNWP pfnNotebookProc = nullptr;
HWND hwndMainClient = NULLHANDLE;
// Indexed like kPages: 0 is Defaults, 1 is Memory, 2 is Extra. NumberControl::page and the literal
// indexes below rely on that order.
HWND hwndPages[3] = {};

struct PageSpec {
  ULONG dialog;
  const char* status;
  const char* tab;
};
constexpr PageSpec kPages[] = {
    {IDD_SETTINGS1, "Check default options", "Defaults"},
    {IDD_SETTINGS2, "Set default values", "Memory"},
    {IDD_SETTINGS3, "Set default values", "Extra"},
};

// Which control of which page edits which field.
struct FlagControl {
  ULONG id;
  ULONG SETTINGS::*field;
};
// These all lie on page 0, so the table carries no page number.
constexpr FlagControl kFlags[] = {
    {IDC_SOUND, &SETTINGS::sound},
    {IDC_SELECTALL, &SETTINGS::selectAll},
    {IDC_AUTOMINIMIZE, &SETTINGS::autoMinimize},
    {IDC_CLIPBOARDBUTTONS, &SETTINGS::clipboardButtons},
    {IDC_DYNAMICINFOLINE, &SETTINGS::dynamicInfoLine},
};
struct NumberControl {
  int page;
  ULONG id;
  LONG SETTINGS::*field;
  LONG upper;
};
// The upper limits are the constants NormalizeSettings clamps to, so the spin buttons and a loaded
// record obey the same range.
constexpr NumberControl kNumbers[] = {
    {1, IDC_MAXCHARS, &SETTINGS::maxChars, kMaxCharsLimit},
    {1, IDC_BUFFERELEMENTS, &SETTINGS::bufferElements, kBufferElementsLimit},
    {2, IDC_DECIMALPOINTS, &SETTINGS::decimalPoints, kDecimalPointsLimit},
};

// Start-up puts the address of the global settings into the client's QWL_USER, so writing through
// this pointer changes the settings in force, not a copy.
PSETTINGS RecordOf(HWND client) {
  return static_cast<PSETTINGS>(WinQueryWindowPtr(client, QWL_USER));
}

// ---- Finding the open notebook --------------------------------------------------------------------

// The window whose switch title begins with the whole title, if any.
HWND FindByTitle(HAB hab, const std::string& title) {
  for (const TaskEntry& task : ReadTaskList(hab)) {
    if (task.title.compare(0, title.size(), title) == 0) return task.hwnd;
  }
  return NULLHANDLE;
}

void AddSwitchEntry(HWND frame, const std::string& title) {
  SWCNTRL entry = SwitchEntryOf(frame, title);
  WinAddSwitchEntry(&entry);
}

// ---- Setting up the pages ---------------------------------------------------------------------------

void FillControls(const SETTINGS& s) {
  for (const FlagControl& f : kFlags) {
    WinSendDlgItemMsg(hwndPages[0], f.id, BM_SETCHECK, MPFROMSHORT(s.*f.field), MPVOID);
  }
  for (const NumberControl& n : kNumbers) {
    // Limits go in before the value, because the spin button holds its value against them. The
    // message takes the upper limit first, then the lower one.
    WinSendDlgItemMsg(hwndPages[n.page], n.id, SPBM_SETLIMITS, MPFROMLONG(n.upper), MPFROMLONG(0));
    WinSendDlgItemMsg(hwndPages[n.page], n.id, SPBM_SETCURRENTVALUE, MPFROMLONG(s.*n.field), MPVOID);
  }
  WinSendDlgItemMsg(hwndPages[2], IDC_PRIORITYLEVEL, SLM_SETTICKSIZE, MPFROM2SHORT(SMA_SETALLTICKS, 6),
                    MPVOID);
  // The arm position is given in increments, not pixels, so a priority level of 5 is simply
  // position 5.
  WinSendDlgItemMsg(hwndPages[2], IDC_PRIORITYLEVEL, SLM_SETSLIDERINFO,
                    MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                    MPFROMLONG(static_cast<USHORT>(s.priorityLevel)));
}

void OnSetup(HWND notebook, MPARAM mp1, MPARAM mp2) {
  // Must be set before the first message below: each one passes through SettingsWindowProc, which
  // without this pointer would hand BKM_INSERTPAGE and the rest to WinDefWindowProc.
  pfnNotebookProc = reinterpret_cast<PFNWP>(PVOIDFROMMP(mp1));
  hwndMainClient = HWNDFROMMP(mp2);
  const SETTINGS& record = *RecordOf(hwndMainClient);
  for (size_t i = 0; i < std::size(kPages); ++i) {
    // The notebook is parent and owner of each page, so the pages are destroyed along with it. It
    // is also passed as the dialog's creation data.
    hwndPages[i] =
        WinLoadDlg(notebook, notebook, DialogWindowProc, NULLHANDLE, kPages[i].dialog, MPFROMHWND(notebook));
    InsertPage(notebook, hwndPages[i], const_cast<PSZ>(kPages[i].status), const_cast<PSZ>(kPages[i].tab));
  }
  FillControls(record);
  WinSetPresParam(notebook, PP_FONTNAMESIZE, sizeof kNotebookFont, const_cast<char*>(kNotebookFont));
  WinSendMsg(notebook, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_DIALOGBACKGROUND),
             MPFROMSHORT(BKA_BACKGROUNDPAGECOLORINDEX));
  WinSendMsg(notebook, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_DIALOGBACKGROUND),
             MPFROMSHORT(BKA_BACKGROUNDMAJORCOLORINDEX));
}

void OnFirstFocus(HWND notebook) {
  // Setup does not keep the ids that InsertPage answers, so the first page is asked for here.
  ULONG first = LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
  WinSendMsg(notebook, BKM_TURNTOPAGE, MPFROMLONG(first), MPVOID);
  HWND page = HWND(LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(first), MPVOID)));
  // Group boxes and labels without WS_TABSTOP are skipped: on the Defaults page the focus lands on
  // the Sound check box.
  WinSetFocus(HWND_DESKTOP, WinEnumDlgItem(page, NULLHANDLE, EDI_FIRSTTABITEM));
}

// ---- Leaving ---------------------------------------------------------------------------------------

// Every page is read, also a page never shown. A typed value that is not valid gives way to the spin
// button's last valid one. Each field is written whole, for a calculation that may read it meanwhile.
void StoreControls(SETTINGS& s) {
  for (const FlagControl& f : kFlags) {
    bool checked = SHORT1FROMMR(WinSendDlgItemMsg(hwndPages[0], f.id, BM_QUERYCHECK, MPVOID, MPVOID)) == 1;
    WriteSetting(s.*f.field, ULONG(checked ? 1 : 0));
  }
  for (const NumberControl& n : kNumbers) {
    // Starts as the present setting, so a query that delivers nothing writes the old value back.
    // The buffer length of 0 below asks for the value as a number instead of text.
    LONG value = s.*n.field;
    WinSendDlgItemMsg(hwndPages[n.page], n.id, SPBM_QUERYVALUE, &value, MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
    WriteSetting(s.*n.field, value);
  }
  LONG level = LONGFROMMR(WinSendDlgItemMsg(hwndPages[2], IDC_PRIORITYLEVEL, SLM_QUERYSLIDERINFO,
                                            MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPVOID));
  WriteSetting(s.priorityLevel, level);
}

// The order matters: the record is complete before the client hears IDK_APPLY, and the command is
// sent, not posted, so the client has dealt with it before the windows go.
MRESULT OnClose(HWND notebook) {
  StoreControls(*RecordOf(hwndMainClient));
  WinSendMsg(hwndMainClient, WM_COMMAND, MPFROMSHORT(IDK_APPLY), MPFROM2SHORT(CMDSRC_ACCELERATOR, 0));
  WinDestroyWindow(WinQueryWindow(notebook, QW_PARENT));
  return MRFROMLONG(TRUE);
}

// Key releases are left out, so one press of Esc counts once.
bool IsEsc(MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  return (fs & KC_VIRTUALKEY) && !(fs & KC_KEYUP) && SHORT2FROMMP(mp2) == VK_ESC;
}

// The switch entry goes with the frame, so that the next Settings command opens a new notebook.
void OnDestroy(HWND notebook) {
  HWND frame = WinQueryWindow(notebook, QW_PARENT);
  if (HSWITCH entry = WinQuerySwitchHandle(frame, 0)) WinRemoveSwitchEntry(entry);
  // pfnNotebookProc stays set, since WM_DESTROY itself is still to be passed on to the notebook's
  // own procedure.
  for (HWND& page : hwndPages) page = NULLHANDLE;
}

}  // namespace

HWND SettingsWindow(HWND hwndFrame) {
  HAB hab = WinQueryAnchorBlock(hwndFrame);
  char caption[CCH_RESSTRING] = "";
  WinQueryWindowText(WinWindowFromID(hwndFrame, FID_TITLEBAR), sizeof caption, caption);
  std::string title = std::string(caption) + " - Settings";
  if (HWND open = FindByTitle(hab, title)) {
    WinSetWindowPos(open, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    return NULLHANDLE;
  }
  FRAMECDATA fcd{sizeof(FRAMECDATA), kFrameFlags, NULLHANDLE, 0};
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, title.c_str(), WS_ANIMATE, 0, 0, 0, 0, hwndFrame,
                               HWND_TOP, ID_SETTINGSFRAME, &fcd, nullptr);
  HWND notebook = WinCreateWindow(frame, WC_NOTEBOOK, nullptr, kNotebookStyle, 0, 0, 0, 0, frame, HWND_TOP,
                                  FID_CLIENT, nullptr, nullptr);
  PFNWP own = WinSubclassWindow(notebook, SettingsWindowProc);
  WinSendMsg(notebook, kSetupMsg, MPFROMP(reinterpret_cast<PVOID>(own)),
             MPFROMHWND(WinWindowFromID(hwndFrame, FID_CLIENT)));
  AddSwitchEntry(frame, title);
  WinSetWindowPos(frame, HWND_TOP, 0, 0, PmScaleToDisplay(kFrameCx), PmScaleToDisplay(kFrameCy),
                  SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
  WinPostMsg(notebook, kFirstFocusMsg, MPVOID, MPVOID);
  return frame;
}

// Cases that break go on to the notebook's own procedure; closing and Esc return at once, because
// the window no longer exists by then.
MRESULT EXPENTRY SettingsWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case kSetupMsg: OnSetup(hwnd, mp1, mp2); break;
    case kFirstFocusMsg: OnFirstFocus(hwnd); break;
    case WM_CHAR:
      if (!IsEsc(mp1, mp2)) break;
      WinDestroyWindow(WinQueryWindow(hwnd, QW_PARENT));
      return MRFROMLONG(TRUE);
    case WM_CLOSE: return OnClose(hwnd);
    case WM_DESTROY: OnDestroy(hwnd); break;
  }
  return pfnNotebookProc ? pfnNotebookProc(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

ULONG InsertPage(HWND hwndNotebook, HWND hwndPage, PSZ pszStatusText, PSZ pszTabText) {
  ULONG id = LONGFROMMR(WinSendMsg(hwndNotebook, BKM_INSERTPAGE, MPVOID,
                                   MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, BKA_LAST)));
  if (pszTabText) {
    WinSendMsg(hwndNotebook, BKM_SETDIMENSIONS, MPFROM2SHORT(PmScaleToDisplay(kTabCx), PmScaleToDisplay(kTabCy)),
               MPFROMSHORT(BKA_MAJORTAB));
    WinSendMsg(hwndNotebook, BKM_SETDIMENSIONS, MPFROM2SHORT(0, 0), MPFROMSHORT(BKA_MINORTAB));
    WinSendMsg(hwndNotebook, BKM_SETTABTEXT, MPFROMLONG(id), pszTabText);
  }
  if (pszStatusText) WinSendMsg(hwndNotebook, BKM_SETSTATUSLINETEXT, MPFROMLONG(id), pszStatusText);
  if (hwndPage) WinSendMsg(hwndNotebook, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(hwndPage));
  return id;
}
