// The X11 driver's part in the desktop's conventions for a program that starts and is used: the
// launcher's startup notification ended once the first window shows, and the time of the user's last
// action given to each window as it shows, by which window managers judge whether it may take the focus.
#include "display/x11/x11_driver.h"
#include "display/x11/x11_startup.h"

#include <X11/Xatom.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace pm::display {
namespace x11 {

Time StartupTime(const std::string& id) {
  size_t at = id.rfind("_TIME");
  if (at == std::string::npos || at + 5 >= id.size()) return CurrentTime;
  const char* digits = id.c_str() + at + 5;
  char* end = nullptr;
  unsigned long long time = strtoull(digits, &end, 10);
  if (*end != '\0' || end == digits) return CurrentTime;
  return static_cast<Time>(time);
}

std::string StartupRemoveMessage(const std::string& id) {
  std::string quoted = "\"";
  for (char c : id) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return std::string("remove: ID=") + quoted + std::string(1, '\0');
}

}  // namespace x11

void X11Driver::TakeStartupId() {
  // Read once and taken out of the environment: copies this program starts are no part of the launch.
  const char* id = getenv("DESKTOP_STARTUP_ID");
  if (!id || !*id) return;
  startupId_ = id;
  unsetenv("DESKTOP_STARTUP_ID");
  userTime_ = x11::StartupTime(startupId_);
}

void X11Driver::EndStartupNotification(const Surface& first) {
  if (startupId_.empty()) return;
  // The window tells the window manager which launch it answers.
  XChangeProperty(display_, first.xid, atoms_.netStartupId, atoms_.utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(startupId_.data()), static_cast<int>(startupId_.size()));
  std::string message = x11::StartupRemoveMessage(startupId_);
  startupId_.clear();
  // The message goes to the root in pieces of 20 bytes: the first typed as the beginning.
  constexpr size_t kPiece = 20;
  for (size_t at = 0; at < message.size(); at += kPiece) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = helper_;
    ev.xclient.message_type = at == 0 ? atoms_.netStartupInfoBegin : atoms_.netStartupInfo;
    ev.xclient.format = 8;
    memcpy(ev.xclient.data.b, message.data() + at, std::min(kPiece, message.size() - at));
    XSendEvent(display_, root_, False, PropertyChangeMask, &ev);
  }
}

void X11Driver::NoteUserTime(Time time) {
  if (time != CurrentTime) userTime_ = time;
}

void X11Driver::StampUserTime(const Surface& s) {
  if (userTime_ == CurrentTime || s.kind == SurfaceKind::Popup) return;
  long time = static_cast<long>(userTime_);
  XChangeProperty(display_, s.xid, atoms_.netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&time), 1);
}

}  // namespace pm::display
