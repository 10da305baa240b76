// The launcher's startup notification as a starting program takes part in it: the identifier the
// launcher hands over and the message that ends the notification.
#pragma once

#include <X11/X.h>

#include <string>

namespace pm::display::x11 {

// The time of the user's action that started the program, as launchers put it at the end of the
// identifier ("..._TIME<time>"); CurrentTime when it names none.
Time StartupTime(const std::string& id);

// The message that ends the notification of `id`: the identifier quoted where it must be, and the
// terminating NUL included, as it is sent in pieces.
std::string StartupRemoveMessage(const std::string& id);

}  // namespace pm::display::x11
