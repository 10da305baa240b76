// The X11 driver's connection: opening it, the atoms and the wake-up descriptor, the lock around
// Xlib, finding surfaces, the input method and the bell.
#include "display/x11/x11_driver.h"

#include "display/x11/x11_keys.h"
#include "display/x11/x11_resolution.h"

#include <X11/XKBlib.h>
#include <X11/extensions/Xfixes.h>
#include <langinfo.h>
#include <pthread.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace pm::display {
namespace {

// The pitch of the bell for WA_WARNING, WA_NOTE and WA_ERROR.
constexpr int kBellPitch[] = {880, 1320, 330};
constexpr int kBellMillis = 120;

// The input method server that the desktop names in XMODIFIERS (an ibus or fcitx user's), else the
// built-in input method: dead keys and Compose sequences. Text comes in UTF-8 either way. The built-in
// one takes its Compose table from the character type of the locale in force when it opens: the
// user's when that is UTF-8, else C.UTF-8, so that what is composed is never limited to the
// characters of a legacy character set. The process's own locale is left as it was.
XIM OpenInputMethod(Display* display, bool server) {
  std::string previous = setlocale(LC_CTYPE, nullptr);
  const char* user = setlocale(LC_CTYPE, "");
  if (!user || strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
  // An empty modifier list reads XMODIFIERS.
  XIM method = XSetLocaleModifiers(server ? "" : "@im=none") ? XOpenIM(display, nullptr, nullptr, nullptr) : nullptr;
  setlocale(LC_CTYPE, previous.c_str());
  return method;
}

// The style of the input contexts: the server's own window shows the text being composed (the
// root-window style), or nothing shows it.
XIMStyle PreeditStyle(XIM method) {
  XIMStyles* styles = nullptr;
  XIMStyle chosen = XIMPreeditNothing | XIMStatusNothing;
  if (XGetIMValues(method, XNQueryInputStyle, &styles, nullptr) != nullptr || !styles) return chosen;
  bool root = false, none = false;
  for (unsigned short i = 0; i < styles->count_styles; ++i) {
    root = root || styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing);
    none = none || styles->supported_styles[i] == (XIMPreeditNone | XIMStatusNone);
  }
  XFree(styles);
  return root || !none ? chosen : (XIMPreeditNone | XIMStatusNone);
}

// A write to a server that has gone raises SIGPIPE, whose default ends the process before Xlib can
// report the broken connection and the program leave as it should (storing what it keeps): it is
// ignored, unless the program has a disposition of its own for it.
void IgnoreBrokenConnections() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0) return;
  if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
}

}  // namespace

Driver* CreateX11Driver() {
  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    const char* name = XDisplayName(nullptr);
    fprintf(stderr, "cannot open display %s\n", name && *name ? name : "(DISPLAY is not set)");
    return nullptr;
  }
  IgnoreBrokenConnections();
  return new X11Driver(display);
}

X11Driver::X11Driver(Display* display) : display_(display) {
  x11::InstallErrorHandler();
  x11::WatchConnection(display_, OnConnectionLost, this);
  screen_ = DefaultScreen(display_);
  root_ = RootWindow(display_, screen_);
  visual_ = DefaultVisual(display_, screen_);
  depth_ = DefaultDepth(display_, screen_);
  colormap_ = DefaultColormap(display_, screen_);
  gc_ = XCreateGC(display_, root_, 0, nullptr);

  std::string wmSelection = "WM_S" + std::to_string(screen_);
  const char* names[] = {"CLIPBOARD",
                         "TARGETS",
                         "UTF8_STRING",
                         "STRING",
                         "TEXT",
                         "text/plain;charset=utf-8",
                         "text/plain",
                         "INCR",
                         "PM_SELECTION",
                         "WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "_NET_WM_NAME",
                         "_NET_WM_ICON",
                         "_NET_WM_PID",
                         "_NET_WM_PING",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_WINDOW_TYPE_DIALOG",
                         "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                         "_NET_ACTIVE_WINDOW",
                         "_MOTIF_WM_HINTS",
                         "_NET_SUPPORTED",
                         "_NET_WM_MOVERESIZE",
                         "WM_STATE",
                         wmSelection.c_str(),
                         "_NET_SUPPORTING_WM_CHECK",
                         "_NET_WM_USER_TIME",
                         "TIMESTAMP",
                         "MULTIPLE",
                         "ATOM_PAIR",
                         "SAVE_TARGETS",
                         "CLIPBOARD_MANAGER",
                         "_NET_STARTUP_INFO",
                         "_NET_STARTUP_INFO_BEGIN",
                         "_NET_STARTUP_ID",
                         "_PM_WINDOW",
                         "_PM_DROP",
                         "_PM_ACTIVATE"};
  constexpr int kCount = sizeof names / sizeof names[0];
  static_assert(sizeof(x11::Atoms) == kCount * sizeof(Atom), "one name per atom, in the struct's order");
  Atom atoms[kCount];
  XInternAtoms(display_, const_cast<char**>(names), kCount, False, atoms);
  memcpy(&atoms_, atoms, sizeof atoms);

  helper_ = XCreateSimpleWindow(display_, root_, -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(display_, helper_, PropertyChangeMask);
  int eventBase, errorBase;
  if (XFixesQueryExtension(display_, &eventBase, &errorBase)) {
    xfixesEventBase_ = eventBase;
    XFixesSelectSelectionInput(display_, helper_, atoms_.clipboard,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  }
  sharedMemory_ = x11::SharedMemoryWorks(display_);
  TakeStartupId();
  // A server named by the desktop composes every key, also plain ones: it is opened at once. Opening
  // one costs a few requests; the built-in method's Compose table waits for a key that needs it.
  inputMethodServer_ = !x11::InputMethodServer(getenv("XMODIFIERS")).empty();
  if (inputMethodServer_) {
    StartInputMethod();
    // Named but not running: the built-in method, when a key needs it.
    if (!inputMethod_) inputMethodServer_ = inputMethodStarted_ = false;
  }
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(display_, True, &detectable);
  // Read once: the fonts made at one resolution are kept for the program's life.
  resolution_ = x11::ScreenResolution(XResourceManagerString(display_), DisplayHeight(display_, screen_),
                                      DisplayHeightMM(display_, screen_));

  ::Window rootReturn, child;
  int rootX = 0, rootY = 0, x, y;
  unsigned mask;
  if (XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask)) {
    pointer_ = {rootX, DisplayHeight(display_, screen_) - 1 - rootY};
  }

  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epollFd_ = epoll_create1(EPOLL_CLOEXEC);
  for (int fd : {ConnectionNumber(display_), wakeFd_}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
  }
  XFlush(display_);
}

X11Driver::~X11Driver() {
  for (auto& [hwnd, s] : surfaces_) {
    if (s.inputContext) XDestroyIC(s.inputContext);
    s.backbuffer.reset();
    XDestroyWindow(display_, s.xid);
  }
  if (inputMethod_) XCloseIM(inputMethod_);
  XFreeGC(display_, gc_);
  XCloseDisplay(display_);
  close(epollFd_);
  close(wakeFd_);
}

X11Driver::Locked::Locked(X11Driver* driver) : driver_(driver) {
  // A thread killed inside an Xlib call would leave Xlib's own lock taken: driver calls run to their
  // end (each wait in them is bounded) and the thread is cancelled at its next platform call.
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancelState_);
  lock_ = std::unique_lock<std::mutex>(driver->mutex_);
}

X11Driver::Locked::~Locked() {
  if (!driver_->pending_.empty() ||
      (!driver_->lost_.load() && XEventsQueued(driver_->display_, QueuedAlready) > 0)) {
    uint64_t one = 1;
    (void)!write(driver_->wakeFd_, &one, sizeof one);
  }
  lock_.unlock();
  pthread_setcancelstate(cancelState_, nullptr);
}

X11Driver::Surface* X11Driver::Find(HWND hwnd) {
  auto it = surfaces_.find(hwnd);
  return it == surfaces_.end() ? nullptr : &it->second;
}

X11Driver::Surface* X11Driver::FindX(::Window xid) {
  auto it = byXid_.find(xid);
  return it == byXid_.end() ? nullptr : Find(it->second);
}

XRectangle X11Driver::ToX(const RECTL& r) const {
  LONG screenHeight = DisplayHeight(display_, screen_);
  XRectangle x;
  x.x = static_cast<short>(r.xLeft);
  x.y = static_cast<short>(screenHeight - r.yTop);
  x.width = static_cast<unsigned short>(std::max<LONG>(r.xRight - r.xLeft, 1));
  x.height = static_cast<unsigned short>(std::max<LONG>(r.yTop - r.yBottom, 1));
  return x;
}

SIZEL X11Driver::ScreenSize() {
  Locked lock(this);
  return {DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
}

int X11Driver::Resolution() {
  return resolution_;
}

// Opening the input method reads the locale's whole Compose table: several hundred kilobytes and
// longer than the rest of the driver's start. Plain keys type without it, so it opens at the first
// key that needs it (a dead key, Compose, a character that only it can name) and keeps the program
// that is never given such a key small.
void X11Driver::StartInputMethod() {
  if (inputMethodStarted_) return;
  inputMethodStarted_ = true;
  inputMethod_ = OpenInputMethod(display_, inputMethodServer_);
  if (inputMethod_) inputStyle_ = PreeditStyle(inputMethod_);
  for (auto& [hwnd, s] : surfaces_) CreateInputContext(s);
}

void X11Driver::CreateInputContext(Surface& s) {
  // Menus take keys, never composed text: they do without an input context of their own.
  if (!inputMethod_ || s.inputContext || s.kind == SurfaceKind::Popup) return;
  s.inputContext =
      XCreateIC(inputMethod_, XNInputStyle, inputStyle_, XNClientWindow, s.xid, XNFocusWindow, s.xid, nullptr);
  if (s.inputContext && s.focused) XSetICFocus(s.inputContext);
}

void X11Driver::Alarm(ULONG kind) {
  Locked lock(this);
  if (lost_) return;
  if (kind > WA_ERROR) return;
  // The pitch is a setting of the whole server: ring with ours, then put the user's back.
  XKeyboardState saved;
  XGetKeyboardControl(display_, &saved);
  XKeyboardControl control{};
  control.bell_pitch = kBellPitch[kind];
  control.bell_duration = kBellMillis;
  XChangeKeyboardControl(display_, KBBellPitch | KBBellDuration, &control);
  XBell(display_, 0);
  control.bell_pitch = saved.bell_pitch;
  control.bell_duration = saved.bell_duration;
  XChangeKeyboardControl(display_, KBBellPitch | KBBellDuration, &control);
  XFlush(display_);
}

}  // namespace pm::display
