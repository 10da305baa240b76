// The X11 driver's error handler and error traps.
#include "display/x11/x11_errors.h"

#include <atomic>
#include <cstdio>

namespace pm::display::x11 {
namespace {

std::atomic<unsigned long> gTrapSerial{0};
std::atomic<bool> gTrapActive{false};
std::atomic<bool> gTrapFailed{false};

int OnXError(Display*, XErrorEvent* error) {
  // Errors arrive late, so one from a request sent before the trap opened can turn up while it is
  // active; its lower serial keeps it from failing the trap.
  if (gTrapActive.load() && error->serial >= gTrapSerial.load()) gTrapFailed.store(true);
  return 0;
}

int OnConnectionBroken(Display*) {
  fprintf(stderr, "pm: the connection to the X display was lost\n");
  return 0;
}

}  // namespace

void InstallErrorHandler() {
  XSetErrorHandler(OnXError);
}

void WatchConnection(Display* display, XIOErrorExitHandler lost, void* data) {
  XSetIOErrorHandler(OnConnectionBroken);
  XSetIOErrorExitHandler(display, lost, data);
}

// The serial and the cleared flag are stored before the trap becomes active, so the handler never
// compares against an earlier trap's serial. This state is process-wide and holds one trap at a
// time.
ErrorTrap::ErrorTrap(Display* display) : display_(display), firstSerial_(NextRequest(display)) {
  gTrapSerial.store(firstSerial_);
  gTrapFailed.store(false);
  gTrapActive.store(true);
}

ErrorTrap::~ErrorTrap() {
  gTrapActive.store(false);
}

bool ErrorTrap::Passed() {
  // The round trip brings in the errors of all earlier requests before the flag is read.
  XSync(display_, False);
  return !gTrapFailed.load();
}

}  // namespace pm::display::x11
