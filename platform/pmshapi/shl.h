// Shell services' internal interface: what the window layer tells the switch list, and profile reports.
#pragma once

#include <pm/pmdef.h>
#include <pm/pmshapi.h>

#include <vector>

namespace pm::shl {

// A profile that cannot be read or written is reported once per profile and process: on stderr, and
// through this reporter when one is set (the window layer shows it to the user). nullptr removes it.
using ProfileProblemReporter = void (*)(const char* text);
void SetProfileProblemReporter(ProfileProblemReporter reporter);

// The desktop session has ended (a termination signal, or the display gone): the program is to end
// within a moment. Writes that wait for another program's lock give up soon, and problems are said on
// stderr alone, never to the reporter. Safe to call from a signal handler.
void SessionEnds();

// The profile is read and written through SQLite, which is loaded only while the profile is open.
// The profile calls these under its lock: load before opening (false, and the reason, when it cannot
// be loaded), unload once no connection is left.
bool LoadSqlite();
const char* SqliteLoadError();
void UnloadSqlite();

// Closes the profile while nothing waits to be written to it, and unloads SQLite with it; the next use
// opens it again. The window layer calls it when a thread's loop is about to wait.
void ReleaseProfile();

// The window layer calls these so that switch entries follow their windows: a destroyed window's
// entries go, and a changed window text becomes the title of the window's entries.
void WindowDestroyed(HWND hwnd);
void WindowTextChanged(HWND hwnd, const char* text);

// The session's switch entries, in the order they were added.
std::vector<SWENTRY> SwitchEntries();

// Opens the Window List on the calling thread, or brings this process's open one forward, with the
// entry of `caller` chosen; its frame, or NULLHANDLE when it could not be made (windowlist.cpp).
HWND OpenWindowList(HWND caller);

}  // namespace pm::shl
