// X errors of the X11 driver: noted by one process-wide handler, and waited for where they matter.
#pragma once

#include <X11/Xlib.h>

namespace pm::display::x11 {

// Installs the handler that notes errors instead of ending the process: the driver's requests can
// fail harmlessly (a selection requestor or a window manager's frame gone in the meantime).
void InstallErrorHandler();

// Xlib ends the process when the connection breaks (the server died, the session ended). Instead,
// `lost(display, data)` is called once, on whichever thread noticed it, and later requests on the display do
// nothing. `lost` must not wait for a lock: the thread that noticed may hold any of them.
void WatchConnection(Display* display, XIOErrorExitHandler lost, void* data);

// Catches the errors of the requests made while it lives. Passed() waits for the server's answers.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  bool Passed();

 private:
  Display* display_;
  unsigned long firstSerial_;
};

}  // namespace pm::display::x11
