// The standard control classes, registered once per process from one table.
//
// A new control goes here in three steps:
//   1. its folder, say controls/slider/, holds its window procedure SliderWindowProc in slider.cpp:
//      a switch of one-line cases calling small handlers, its state a struct attached at WM_CREATE
//      and released at WM_DESTROY through control.h (AttachState, StateOf, ReleaseState), as
//      controls/button/button.cpp does;
//   2. control.h declares SliderWindowProc; a class name programs use goes in <pm/pmframe.h>
//      (WC_SLIDER), a private one in control.h;
//   3. one row below: {WC_SLIDER, SliderWindowProc, CS_PUBLIC, kControlWindowData}.
// Rows are registered in order, so a class comes after the classes it is built on.
#include "pmwin/control.h"

#include <pm/pmframe.h>
#include <pm/pmnotebook.h>
#include <pm/pmslider.h>
#include <pm/pmspin.h>

#include "pmwin/win.h"

#include <atomic>

namespace pm::win {
namespace {

struct StandardClass {
  const char* name;
  PFNWP proc;
  ULONG style;
  ULONG windowData;
  display::SurfaceKind surfaceKind = display::SurfaceKind::Frame;  // how its top-level windows show
  MouseThrough mouseThrough = nullptr;
};

const StandardClass kStandardClasses[] = {
    {WC_FRAME, FrameWindowProc, CS_FRAME | CS_PUBLIC, kControlWindowData},
    {WC_TITLEBAR, TitleBarWindowProc, CS_PUBLIC, kControlWindowData},
    {kMinMaxClass, MinMaxWindowProc, 0, kControlWindowData},
    {kTrackEdgeClass, TrackEdgeWindowProc, 0, 0, display::SurfaceKind::Popup},
    {kTrackInputClass, WinDefWindowProc, 0, 0},
    {WC_BUTTON, ButtonWindowProc, CS_PUBLIC, kControlWindowData},
    {WC_STATIC, StaticWindowProc, CS_PUBLIC, kControlWindowData, display::SurfaceKind::Frame, StaticLetsMouseThrough},
    {WC_MENU, menu::MenuWindowProc, CS_SAVEBITS, kControlWindowData, display::SurfaceKind::Popup},
    {WC_ENTRYFIELD, EntryFieldWindowProc, CS_SIZEREDRAW, kControlWindowData},
    {kDialogFrameClass, FrameWindowProc, CS_FRAME | CS_PUBLIC, kControlWindowData,
     display::SurfaceKind::Dialog},
    {kMessageBoxBodyClass, MessageBoxBodyWindowProc, CS_SIZEREDRAW, 0},
    {WC_SPINBUTTON, SpinButtonWindowProc, CS_SIZEREDRAW | CS_PUBLIC, kControlWindowData},
    {WC_SLIDER, SliderWindowProc, CS_SIZEREDRAW | CS_PUBLIC, kControlWindowData},
    {WC_NOTEBOOK, NotebookWindowProc, CS_SIZEREDRAW | CS_PUBLIC, kControlWindowData},
    {WC_SCROLLBAR, ScrollBarWindowProc, CS_SIZEREDRAW | CS_PUBLIC, kControlWindowData},
    {WC_LISTBOX, ListBoxWindowProc, CS_SIZEREDRAW | CS_PUBLIC, kControlWindowData},
};

}  // namespace

// On the first use of any class: a library's initialisation may superclass the standard classes
// before the program has called WinInitialize.
void RegisterStandardClasses() {
  static std::atomic<bool> done{false};
  static std::mutex mutex;
  thread_local bool registering = false;  // the registrations below come back through here
  if (done.load(std::memory_order_acquire) || registering) return;
  std::lock_guard<std::mutex> lock(mutex);
  if (done.load(std::memory_order_relaxed)) return;
  registering = true;
  for (const StandardClass& c : kStandardClasses) {
    WinRegisterClass(NULLHANDLE, c.name, c.proc, c.style, c.windowData);
    if (c.surfaceKind != display::SurfaceKind::Frame) SetClassSurfaceKind(c.name, c.surfaceKind);
    if (c.mouseThrough) SetClassMouseThrough(c.name, c.mouseThrough);
  }
  registering = false;
  done.store(true, std::memory_order_release);
}

}  // namespace pm::win
