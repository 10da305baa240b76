// Requests for windows of other processes of the desktop session (remote.cpp).
#pragma once

#include <pm/pmdef.h>

namespace pm::win {

// Lets this process take requests for its windows from the other processes of its user; once per
// process (a forked copy starts its own).
void ListenForRemoteRequests();

// Window handles first to first + count - 1 were handed to this process: a window among them that
// is not found has been destroyed, and no other process owns it.
void NoteOwnHandles(HWND first, ULONG count);

// Asks the process that owns hwnd (a window of another process of this desktop session) to
// WinSetWindowPos it. False for a handle that no other process can own (one of this process's, or
// one not handed out yet) and when no process of the session could be asked; the owner's answer is not
// waited for.
bool ForwardSetWindowPos(HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);

}  // namespace pm::win
