// Internals of the frame window, its controls, tracking, buttons and statics: what their files share.
#pragma once

#include <pm/pmframe.h>
#include <pm/pmgpi.h>

#include <optional>
#include <string>

namespace pm::win {

// Registers WC_FRAME, WC_TITLEBAR, WC_BUTTON, WC_STATIC and the frame's private control classes.
void RegisterFrameClasses(HAB hab);

// ---- Control state on a window word ------------------------------------------------------------
// The standard controls keep their state behind a pointer after the first 8 bytes of window data,
// so that QWL_USER stays free for the program and for superclasses built with WinQueryClassInfo.
inline constexpr LONG kStateWord = 8;
inline constexpr ULONG kControlWindowData = 8 + sizeof(void*);

template <class T>
T* StateOf(HWND hwnd) {
  return static_cast<T*>(WinQueryWindowPtr(hwnd, kStateWord));
}

// ---- Frame -----------------------------------------------------------------------------------------
// Private classes of the frame's controls.
inline constexpr const char* kMinMaxClass = "#FrameMinMax";
inline constexpr const char* kTrackEdgeClass = "#TrackEdge";
inline constexpr const char* kTrackInputClass = "#TrackInput";

// A frame's own state.
struct FrameData {
  ULONG flags = 0;  // FCF_* it was created with
  HMODULE hmodResources = NULLHANDLE;
  ULONG idResources = 0;
  HACCEL accel = NULLHANDLE;
  bool ownsAccel = false;  // loaded for FCF_ACCELTABLE, destroyed with the frame
  HPOINTER icon = NULLHANDLE;
  HWND lastFocus = NULLHANDLE;  // the window inside that had the focus last, given it back on activation
  bool changingState = false;   // inside WM_MINMAXFRAME: the nested WinSetWindowPos is not asked again
};

// Each control's file registers its class.
void RegisterTitleBarClass(HAB hab);
void RegisterMinMaxClass(HAB hab);
void RegisterTrackClasses(HAB hab);
void RegisterButtonClass(HAB hab);
void RegisterStaticClass(HAB hab);

// Sizes of the frame's parts, from the system values.
struct FrameMetrics {
  LONG cxBorder = 0, cyBorder = 0;  // by FS_SIZEBORDER, FS_DLGBORDER or FS_BORDER
  LONG cyTitle = 0;                 // the title-bar row
  LONG cxMinMaxButton = 0;
  LONG cyMenu = 0;
};
FrameMetrics QueryFrameMetrics(HWND frame);

// Where formatting puts each frame control and the client, in frame coordinates.
struct FrameLayout {
  struct Item {
    HWND hwnd;
    RECTL rect;
  };
  Item items[8];
  int count = 0;
  RECTL client{};  // also computed when there is no client window
  LONG insetLeft = 0, insetBottom = 0, insetRight = 0, insetTop = 0;
};
FrameLayout ComputeFrameLayout(HWND frame, LONG cx, LONG cy);

// WM_FORMATFRAME, WM_QUERYFRAMECTLCOUNT, WM_CALCFRAMERECT and WM_UPDATEFRAME, and formatting the
// frame after a size change (asks the frame how many controls it has and lets it fill the array).
MRESULT FormatFrameMsg(HWND frame, PSWP swp, PRECTL clientOut);
MRESULT QueryFrameCtlCountMsg(HWND frame);
MRESULT CalcFrameRectMsg(HWND frame, PRECTL rect, bool frameToClient);
void FormatFrame(HWND frame);

// Resources of the frame (frame_resources.cpp): icon, accelerator table, menus, and opening them.
void LoadFrameResources(HWND frame, FrameData* data);
void ReleaseFrameResources(FrameData* data);
bool TranslateFrameAccel(HWND frame, FrameData* data, PQMSG qmsg);  // the frame's own table
void OpenFrameMenu(HWND frame, ULONG id);                           // FID_SYSMENU or FID_MENU
void SetFrameIcon(HWND frame, FrameData* data, HPOINTER icon);
HMODULE ResolveResourceModule(HMODULE hmod, const void* caller);  // NULLHANDLE: the caller's module
HPOINTER LoadProgramPointer(ULONG id);                            // a pointer of the program's resources

// Minimising, maximising and restoring (frame_minmax.cpp).
MRESULT MinMaxFrameMsg(HWND frame, PSWP swp);
void AdjustFramePos(HWND frame, PSWP swp);  // WM_ADJUSTWINDOWPOS: asks WM_MINMAXFRAME on state changes
void SetMinMaxButtonsState(HWND frame);     // the buttons follow the frame's state

// ---- Tracking ----------------------------------------------------------------------------------------
// Where the mouse was pressed (desktop coordinates) when a control starts tracking with it; the next
// WinTrackRect of the thread measures pointer movement from there.
void SetTrackAnchor(POINTL desktopPoint);
void ClearTrackAnchor();
// True while WinTrackRect runs on this thread: keys belong to it, not to accelerators.
bool TrackingInProgress();

// Default WM_QUERYTRACKINFO and WM_TRACKFRAME of a frame.
MRESULT QueryTrackInfoMsg(HWND frame, ULONG fs, PTRACKINFO ti);
MRESULT TrackFrameMsg(HWND frame, ULONG fs);

// ---- The look -------------------------------------------------------------------------------------
// A colour from the window's presentation parameters (the RGB one, then the index one), inherited,
// else the system colour; as 0xRRGGBB.
LONG PresColor(HWND hwnd, ULONG ppRgb, ULONG ppIndex, LONG sysclrDefault);
// Switches a presentation space to RGB colours (every colour below is 0xRRGGBB or a SYSCLR_*).
void UseRgb(HPS hps);
// Draws a pointer's image with its lower-left corner at (x, y); halftone leaves every other pixel out.
bool DrawPointer(HPS hps, HPOINTER hptr, LONG x, LONG y, bool halftone);
bool PointerSize(HPOINTER hptr, SIZEL* size);
// A dotted rectangle inside `rect`, the keyboard focus indication.
void DrawFocusRect(HPS hps, const RECTL& rect, LONG color);
void FillRgb(HPS hps, const RECTL& rect, LONG rgb);
// The height of a line of text in the space's font.
LONG LineHeight(HPS hps);
// The window's text, and whether its mnemonic (the character after '~') is `character`, ignoring case.
std::string WindowText(HWND hwnd);
bool MatchesMnemonic(HWND hwnd, ULONG character);

}  // namespace pm::win
