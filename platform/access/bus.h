// The connection to the desktop's accessibility bus, served by a thread of its own: it answers the
// questions of assistive technology about the windows (on the windows' own threads) and sends the
// events that the window layer's changes make.
#pragma once

#include "access/dbus_library.h"

#include <string>

namespace pm::access {

// Starts the thread that looks whether the session's accessibility is on and, when it is,
// connects and sets `listening`.
void StartBus();

// Valid once `listening` is set.
const DBusLibrary& Lib();
// This program's name on the accessibility bus.
const std::string& OwnName();

// Hands a signal made on any thread to the bus thread, which sends it and releases it.
void Send(DBusMessage* signal);

}  // namespace pm::access
