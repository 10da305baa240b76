// The end of the desktop session for this process: a termination signal (logout, kill) or the loss of
// the display closes the program's main windows as the window list's Close does, so that it leaves
// the way the user would have it leave, and soon: the profile is told that the session has ended.
#include "pmshapi/shl.h"
#include "pmwin/win.h"

#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace pm::win {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

constexpr int kDisplayLostStatus = 1;

std::atomic<bool> gDisplayLost{false};
std::atomic<int> gSignalled{0};   // the first termination signal received
std::atomic<bool> gTaken{false};  // its close has been asked for
int gSignalFd = -1;               // written by the handler, so that a waiting loop wakes

void OnTerminationSignal(int signal) {
  // A second signal while the program closes ends it at once, as the signal would without us.
  if (gSignalled.exchange(signal) != 0) {
    ::signal(signal, SIG_DFL);
    raise(signal);
    return;
  }
  shl::SessionEnds();
  uint64_t one = 1;
  (void)!write(gSignalFd, &one, sizeof one);
}

// A main window: a top-level frame that no other window owns (dialogs, menus and owned frames go
// with their owners).
bool IsMainWindowLocked(const Window* w) {
  return w && !w->destroying && (w->owner == NULLHANDLE || w->owner == HWND_DESKTOP) && w->cls &&
         w->cls->surfaceKind == display::SurfaceKind::Frame;
}

}  // namespace

void CatchTerminationSignals() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    gSignalFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    for (int signal : kTerminationSignals) {
      struct sigaction old {};
      // A signal the program handles itself, or that its starter told it to ignore, stays so.
      if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO))
        continue;
      struct sigaction action {};
      action.sa_handler = OnTerminationSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      sigaction(signal, &action, nullptr);
    }
  });
}

int TerminationSignalFd() {
  return gSignalFd;
}

void CloseMainWindows() {
  Guard lock(S().mutex);
  Window* desktop = Find(HWND_DESKTOP);
  std::vector<Queue*> owners;
  bool closing = false;
  for (HWND child : desktop ? desktop->children : std::vector<HWND>{}) {
    Window* w = Find(child);
    if (!w || !w->queue) continue;
    owners.push_back(w->queue);
    if (!IsMainWindowLocked(w)) continue;
    PostLocked(w->queue, child, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
    closing = true;
  }
  // Without a main window to close, the loops that own windows end.
  if (closing) return;
  if (owners.empty()) owners.push_back(CurrentQueue());
  for (Queue* q : owners) {
    if (q && !q->quitPosted) PostLocked(q, NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
  }
}

void CloseOnDisplayLost() {
  gDisplayLost.store(true);
  shl::SessionEnds();
  CloseMainWindows();
}

void EndMainAnchorBlock() {
  if (gettid() != getpid()) return;
  if (!gDisplayLost.load()) {
    if (display::Driver* driver = display::Current()) driver->HandOverClipboard();
    return;
  }
  // exit() runs what the process registered for its end (profile writes still pending among them).
  exit(kDisplayLostStatus);
}

void CloseOnTerminationSignal() {
  if (gSignalled.load() == 0 || gTaken.exchange(true)) return;
  uint64_t drained;
  while (read(gSignalFd, &drained, sizeof drained) > 0) {
  }
  CloseMainWindows();
}

}  // namespace pm::win
