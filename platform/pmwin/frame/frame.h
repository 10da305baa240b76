// Internals of the frame window, its controls, tracking, buttons and statics: what their files share.
#pragma once

#include <pm/pmframe.h>
#include <pm/pmgpi.h>

#include "pmwin/control.h"

#include <optional>
#include <string>

namespace pm::win {

// ---- Frame -----------------------------------------------------------------------------------------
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

// Minimising, maximising and restoring (frame_minmax.cpp).
MRESULT MinMaxFrameMsg(HWND frame, PSWP swp);
void AdjustFramePos(HWND frame, PSWP swp);  // WM_ADJUSTWINDOWPOS: asks WM_MINMAXFRAME on state changes
void SetMinMaxButtonsState(HWND frame);     // the buttons follow the frame's state

// ---- Tracking ----------------------------------------------------------------------------------------
// Where the mouse was pressed (desktop coordinates), and on which window, when a control starts
// tracking with it; the next WinTrackRect of the thread measures pointer movement from there and holds
// the pointer on that window's top-level window.
void SetTrackAnchor(HWND window, POINTL desktopPoint);
void ClearTrackAnchor();
// True while WinTrackRect runs on this thread: keys belong to it, not to accelerators.
bool TrackingInProgress();

// Default WM_QUERYTRACKINFO and WM_TRACKFRAME of a frame.
MRESULT QueryTrackInfoMsg(HWND frame, ULONG fs, PTRACKINFO ti);
MRESULT TrackFrameMsg(HWND frame, ULONG fs);

}  // namespace pm::win
