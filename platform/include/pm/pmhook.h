// Hooks: procedures that see messages before their windows do, for one message queue or for every
// process of the desktop session; and global keys, which reach a window whichever program has the
// keyboard.
#pragma once

#include <pm/pmdef.h>
#include <pm/pmwin.h>

typedef VOID (*PFN)(VOID);

// An input hook: called with each input message (keys, mouse) about to be delivered, fs being
// PM_REMOVE. Answering TRUE consumes the message: no window receives it.
typedef BOOL (*PFNINPUTHOOK)(HAB hab, PQMSG pqmsg, ULONG fs);

#define HK_INPUT 1

// Sets a hook: hmq names the queue whose input it sees, NULLHANDLE every queue of every process of
// the desktop session. A session-wide hook must live in a module (hmod) and be exported by name from
// it: each process that reads input loads that module and calls the procedure itself. The hook set
// last is called first. Setting a hook that is set already changes nothing and succeeds.
BOOL WinSetHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);
// Releases a hook set with the same arguments; FALSE when there was none.
BOOL WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);

// Global keys (an extension of this platform). hwnd's process receives the key, given as WM_CHAR
// gives it (keyCode = mp2: character, virtual key << 16; keyFlags: KC_* with KC_SHIFT, KC_CTRL and
// KC_ALT saying which of them are held), also while another program of the display has the
// keyboard, whatever Caps Lock, Num Lock and Scroll Lock are. It passes the process's input hooks
// addressed to the window of the process that has the keyboard, or to no window (NULLHANDLE) when
// another program has it. The key is this process's alone: a press that no hook consumes goes to
// the focus window when this process has the keyboard, and nowhere when another program has it; the
// display never waits for this process to decide. FALSE when hwnd is not a window of this process,
// when the key cannot be named on this display, or when another program holds the key already (said
// once on stderr). A window holds one key at a time: holding another releases the first.
BOOL WinGrabGlobalKey(HWND hwnd, ULONG keyCode, ULONG keyFlags);
// Lets go of the window's key; FALSE when it held none.
BOOL WinReleaseGlobalKey(HWND hwnd);
