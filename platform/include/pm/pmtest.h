// Test-only services of the headless driver: virtual time, injected input,
// the driver's own clipboard and alarm log, and the windows' images.
#pragma once

#include <pm/pmdef.h>

// Removes the shared state of this process's desktop session (run at the end of a test process).
void PmTestRemoveSession();

// Virtual time: once taken, the platform clock stands still until advanced.
void PmTestTakeClock();
void PmTestAdvanceClock(ULONG milliseconds);
ULONG PmTestClockNow();

// Processes everything pending for the calling thread's queue (sent and posted messages,
// driver input, paints, due timers) without waiting; returns the number of messages handled.
// WM_QUIT is left in the queue.
ULONG PmTestPumpMessages();

// Input, delivered exactly as the X11 driver delivers it. Key presses use the WM_CHAR
// flags and values: character (a code point, 0 for none), virtual key (0 for none),
// scan code and the KC_SHIFT / KC_CTRL / KC_ALT state. PmTestKey sends the press and
// the release; PmTestType sends one press and release per character of a UTF-8 text.
void PmTestKeyDown(ULONG character, ULONG virtualKey, ULONG scanCode, ULONG shiftState, BOOL repeat);
void PmTestKeyUp(ULONG character, ULONG virtualKey, ULONG scanCode, ULONG shiftState);
void PmTestKey(ULONG virtualKey, ULONG shiftState);
void PmTestType(PCSZ utf8);
// A key pressed or released while another program has the keyboard: it reaches this process only
// when a window of it holds the key (WinGrabGlobalKey), else it counts as passed on to that program.
// Arguments as for PmTestKeyDown.
void PmTestKeyElsewhere(ULONG character, ULONG virtualKey, ULONG scanCode, ULONG shiftState, BOOL up,
                        BOOL repeat);
ULONG PmTestPassedOnKeyCount();
// Whether this process holds the key (WM_CHAR's mp2, and its KC_SHIFT, KC_CTRL, KC_ALT) globally.
BOOL PmTestHoldsGlobalKey(ULONG keyCode, ULONG shiftState);
// Another program of the display holds the key (holds), or lets go of it: while it holds it, this
// process cannot (WinGrabGlobalKey answers FALSE).
void PmTestOtherProgramHoldsKey(ULONG keyCode, ULONG shiftState, BOOL holds);
// Mouse in desktop coordinates; button 1, 2 or 3.
void PmTestMouseMove(LONG x, LONG y);
void PmTestMouseButton(ULONG button, BOOL down, LONG x, LONG y);
void PmTestClick(ULONG button, LONG x, LONG y);
// The same with KC_SHIFT / KC_CTRL / KC_ALT held.
void PmTestMouseButtonWithKeys(ULONG button, BOOL down, LONG x, LONG y, ULONG shiftState);
// A presentation parameter dropped at (x, y) by a palette of another program of the session, as the
// driver hands it over: this program's hit test finds the window that takes it.
void PmTestOtherProgramDrops(LONG x, LONG y, ULONG id, ULONG cbValue, PVOID pValue);
// Turns the mouse wheel at (x, y): steps upwards (negative: downwards) and, for a wheel that tilts,
// steps to the right (negative: to the left).
void PmTestWheel(LONG x, LONG y, LONG stepsUp, LONG stepsRight);

// What a window manager does to a top-level window on its own: places it (desktop coordinates),
// minimises or restores it, or gives the input focus to another program.
void PmTestDesktopPlaces(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy);
// The same place given by a window manager, which may hold the window at a size outside its limits.
void PmTestWindowManagerPlaces(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy);
void PmTestDesktopMinimizes(HWND hwnd, BOOL minimize);
void PmTestDesktopFocusLeaves(HWND hwnd);
// The display goes for good, as when the desktop session ends.
void PmTestLoseDisplay();

// The headless driver's clipboard and screen.
void PmTestSetClipboardText(PCSZ utf8);  // nullptr empties it
BOOL PmTestQueryClipboardText(PCHAR buffer, ULONG cbBuffer);
// How many bytes of its text the clipboard handed to the last query of it.
ULONG PmTestClipboardBytesRead();
// The PRIMARY selection as other programs see it: what the user selected last.
void PmTestSetPrimaryText(PCSZ utf8);  // nullptr: nobody holds it
BOOL PmTestQueryPrimaryText(PCHAR buffer, ULONG cbBuffer);
void PmTestSetScreenSize(LONG cx, LONG cy);

// The alarm log: every WinAlarm, in order.
ULONG PmTestAlarmCount();
ULONG PmTestAlarmAt(ULONG index);
void PmTestClearAlarms();

// The current pointer shape as last set (an SPTR_* value for system pointers, else the handle).
HPOINTER PmTestCurrentPointer();

// Makes the next back buffer of a top-level window fail to be made, as when memory runs out.
void PmTestFailNextImage();

// Images: a pixel of a window in its own coordinates as 0xRRGGBB, and a window's
// top-level image (or of hwnd's area alone when clipToWindow) written as PNG.
ULONG PmTestPixel(HWND hwnd, LONG x, LONG y);
BOOL PmTestWritePNG(HWND hwnd, PCSZ path, BOOL clipToWindow);

// Control program
// Makes the next DosAllocMem or DosAllocSharedMem fail with ERROR_NOT_ENOUGH_MEMORY.
void PmTestFailNextAllocation();

// Workplace objects: the frame of the open object of class pszClassName in this session, if this
// process shows it; NULLHANDLE otherwise.
HWND PmTestObjectWindow(PCSZ pszClassName);
