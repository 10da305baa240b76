// What every standard control shares: its state on a window word, and the window procedure and
// private class name that the class table in standard_classes.cpp registers.
#pragma once

#include <pm/pmframe.h>
#include <pm/pmwin.h>

#include <memory>

namespace pm::win {

// ---- Control state on a window word ------------------------------------------------------------
// A standard control keeps its state behind a pointer after the first 8 bytes of window data, so
// that QWL_USER stays free for the program and for superclasses built with WinQueryClassInfo. The
// state is attached at WM_CREATE and released at WM_DESTROY.
inline constexpr LONG kStateWord = 8;
inline constexpr ULONG kControlWindowData = kStateWord + sizeof(void*);

template <class T>
T* StateOf(HWND hwnd) {
  return static_cast<T*>(WinQueryWindowPtr(hwnd, kStateWord));
}

// The window owns the state from here on; the answer is the state, to fill in.
template <class T>
T* AttachState(HWND hwnd, std::unique_ptr<T> state) {
  WinSetWindowPtr(hwnd, kStateWord, state.get());
  return state.release();
}

// Takes the state off the window; it is freed with the answer, at once when that is not kept.
template <class T>
std::unique_ptr<T> ReleaseState(HWND hwnd) {
  std::unique_ptr<T> state(StateOf<T>(hwnd));
  WinSetWindowPtr(hwnd, kStateWord, nullptr);
  return state;
}

// ---- The standard classes ----------------------------------------------------------------------
// Classes of the platform's own that programs do not name.
inline constexpr const char* kMinMaxClass = "#FrameMinMax";
inline constexpr const char* kTrackEdgeClass = "#TrackEdge";
inline constexpr const char* kTrackInputClass = "#TrackInput";
// Top-level dialogs are frames shown as dialogs: a class with the frame's procedure registered
// under this name stands in for WC_FRAME in dialog templates.
inline constexpr const char* kDialogFrameClass = "#DialogFrame";
inline constexpr const char* kMessageBoxBodyClass = "#MsgBoxBody";

// Each in the file of its control, in frame/, controls/<control>/, menu/ or dialog/ (the message box).
MRESULT EXPENTRY FrameWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);           // frame.cpp
MRESULT EXPENTRY TitleBarWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);        // titlebar.cpp
MRESULT EXPENTRY MinMaxWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);          // frame_minmax.cpp
MRESULT EXPENTRY TrackEdgeWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);       // track.cpp
MRESULT EXPENTRY ButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);          // button.cpp
MRESULT EXPENTRY StaticWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);          // static.cpp
bool StaticLetsMouseThrough(ULONG style);  // a group box lets clicks reach the controls it frames
MRESULT EXPENTRY EntryFieldWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);      // entryfield.cpp
MRESULT EXPENTRY MessageBoxBodyWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);  // msgbox.cpp
MRESULT EXPENTRY SpinButtonWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);      // spinbutton.cpp
MRESULT EXPENTRY SliderWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);          // slider.cpp
USHORT SliderIncrements(HWND hwnd);  // the primary scale's, which assistive technology reads as the range
MRESULT EXPENTRY NotebookWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);        // notebook.cpp
MRESULT EXPENTRY ScrollBarWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);       // scrollbar.cpp
MRESULT EXPENTRY ListBoxWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);         // listbox.cpp
namespace menu {
MRESULT EXPENTRY MenuWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);  // menu.cpp
}  // namespace menu

}  // namespace pm::win
