// Start-up and shutdown of the program: the instance title, the frame and client, the switch entry,
// the window position, and the release of everything in a fixed order.
#include "startup.h"

#include "globals.h"
#include "instance.h"
#include "quorvel.h"
#include "resumekey.h"
#include "settings.h"

namespace {

constexpr PCSZ kWindowPosKey = "WindowPos";
constexpr ULONG kFrameFlags =
    FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_NOBYTEALIGN | FCF_ICON | FCF_ACCELTABLE;
constexpr LONG kDefaultWidth = 300, kDefaultHeight = 100;
// The frame record's cb: its four fields packed as the record was first laid out.
constexpr USHORT kFrameDataBytes = 10;

void SetSystemPointer(LONG pointer) {
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, pointer, TRUE));
}

void CreateWindows(Quorvel& app, const std::string& className) {
  FRAMECDATA fcd{kFrameDataBytes, kFrameFlags, NULLHANDLE, ID_RESOURCE};
  app.frame = WinCreateWindow(HWND_DESKTOP, WC_BRINTEL, app.title.c_str(), WS_SYNCPAINT | WS_ANIMATE, 100,
                              100, 0, 0, HWND_DESKTOP, HWND_TOP, 0, &fcd, nullptr);
  app.client = WinCreateWindow(app.frame, className.c_str(), nullptr, WS_CLIPCHILDREN, 0, 0, 0, 0, app.frame,
                               HWND_TOP, FID_CLIENT, nullptr, nullptr);
  WinSetWindowPtr(app.client, QWL_USER, &settings);
}

// Only the first instance reopens where it was stored; the others take the stored size (or the
// default one) at the place the shell suggests for a new window. A window closed minimised or
// maximised opens normal, at the place it would have been restored to: minimised, it would show
// nowhere on a desktop without icons, and the layout below is made for a normal frame.
void PlaceFrame(const Quorvel& app, const std::string& appName) {
  BOOL restored = WinRestoreWindowPos(appName.c_str(), kWindowPosKey, app.frame);
  if (restored && (WinQueryWindowULong(app.frame, QWL_STYLE) & (WS_MINIMIZED | WS_MAXIMIZED))) {
    WinSetWindowPos(app.frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
  }
  if (!restored) {
    WinSetWindowPos(app.frame, NULLHANDLE, 0, 0, PmScaleToDisplay(kDefaultWidth), PmScaleToDisplay(kDefaultHeight),
                    SWP_SIZE);
  }
  if (!restored || app.instance > 1) {
    SWP suggested{};
    WinQueryTaskSizePos(app.hab, 0, &suggested);
    WinSetWindowPos(app.frame, NULLHANDLE, suggested.x, suggested.y, 0, 0, SWP_MOVE);
  }
}

// Each field fits its height to its font and has the client lay out around it; output field first.
void FitFieldsToFonts(const Quorvel& app) {
  for (ULONG id : {ID_OUTFIELD, ID_INFIELD}) {
    WinSendMsg(WinWindowFromID(app.client, id), WM_PRESPARAMCHANGED, MPFROMLONG(PP_FONTNAMESIZE), 0);
  }
}

}  // namespace

BOOL StartQuorvel(Quorvel& app) {
  SetSystemPointer(SPTR_WAIT);
  RegisterQuorvelResources();
  app.hab = WinInitialize(0);
  app.hmq = app.hab ? WinCreateMsgQueue(app.hab, 0) : NULLHANDLE;
  if (!app.hmq) return FALSE;
  std::string appName = LoadProgramString(app.hab, IDS_APPNAME);
  std::string className = LoadProgramString(app.hab, IDS_CLIENTCLASS);
  WinRegisterClass(app.hab, className.c_str(), ClientWindowProc, CS_SIZEREDRAW, 4);

  app.title = appName;
  CreateWindows(app, className);
  InstanceTitle instance = AddInstanceSwitchEntry(app.frame, appName);
  app.title = instance.title;
  app.instance = instance.instance;
  instanceNumber = app.instance;
  LoadOwnResumeKey(app.hab);
  WinSetWindowText(app.frame, app.title.c_str());
  InitHelp(app.frame);
  PlaceFrame(app, appName);
  FitFieldsToFonts(app);
  KeepTitleBarOnScreen(app.frame);

  WinSetWindowPos(app.frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  // From here on the frame keeps its height while the user sizes it: the fields' fonts set it.
  WinSendMsg(app.frame, BM_SLOT, MPFROMSHORT(FSLOT_FIXEDHEIGHT), MPFROMLONG(1));
  WinShowWindow(hwndDIL, settings.dynamicInfoLine);
  if (settings.autoMinimize) InstallResumeKeyQuietly(app.frame);
  SetSystemPointer(SPTR_ARROW);
  return TRUE;
}

void RunMessageLoop(Quorvel& app) {
  QMSG qmsg;
  while (WinGetMsg(app.hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(app.hab, &qmsg);
}

void EndQuorvel(Quorvel& app) {
  WinShowWindow(hwndDIL, FALSE);
  WinShowWindow(app.frame, FALSE);
  WinStoreWindowPos(LoadProgramString(app.hab, IDS_APPNAME).c_str(), kWindowPosKey, app.frame);
  DestroyHelp();
  WinDestroyMsgQueue(app.hmq);
  WinDestroyWindow(app.frame);
  WinTerminate(app.hab);
  for (PCSZ library : {"brintel.dll", "exp.dll"}) {
    HMODULE module = NULLHANDLE;
    if (DosQueryModuleHandle(library, &module) == NO_ERROR) DosFreeModule(module);
  }
}
