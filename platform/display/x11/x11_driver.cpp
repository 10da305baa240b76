// The X11 driver's connection and surfaces: creating, placing, showing and presenting top-level
// windows, the pointer shapes and the bell.
#include "display/x11/x11_driver.h"

#include <pm/pmframe.h>

#include "common/utf8.h"
#include "display/x11/x11_resolution.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <langinfo.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace pm::display {
namespace {

constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask | FocusChangeMask |
                            StructureNotifyMask | PropertyChangeMask;

// The pitch of the bell for WA_WARNING, WA_NOTE and WA_ERROR.
constexpr int kBellPitch[] = {880, 1320, 330};
constexpr int kBellMillis = 120;

struct MotifHints {
  unsigned long flags, functions, decorations;
  long inputMode;
  unsigned long status;
};
constexpr unsigned long kMotifDecorationsFlag = 2;

// The built-in input method: dead keys and Compose sequences, and text in UTF-8. It takes its
// Compose table from the character type of the locale in force when it opens: the user's when that
// is UTF-8, else C.UTF-8, so that what is composed is never limited to the characters of a legacy
// character set. The process's own locale is left as it was.
XIM OpenInputMethod(Display* display) {
  std::string previous = setlocale(LC_CTYPE, nullptr);
  const char* user = setlocale(LC_CTYPE, "");
  if (!user || strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
  XSetLocaleModifiers("@im=none");
  XIM method = XOpenIM(display, nullptr, nullptr, nullptr);
  setlocale(LC_CTYPE, previous.c_str());
  return method;
}

// The cursor font shapes of the system pointers.
unsigned CursorShapeOf(LONG systemPointer) {
  switch (systemPointer) {
    case SPTR_TEXT: return XC_xterm;
    case SPTR_WAIT: return XC_watch;
    case SPTR_SIZE:
    case SPTR_MOVE: return XC_fleur;
    case SPTR_SIZENWSE: return XC_bottom_right_corner;
    case SPTR_SIZENESW: return XC_bottom_left_corner;
    case SPTR_SIZEWE: return XC_sb_h_double_arrow;
    case SPTR_SIZENS: return XC_sb_v_double_arrow;
    case SPTR_ILLEGAL: return XC_circle;
    default: return XC_left_ptr;
  }
}

// WM_NAME is ICCCM text: Latin-1 as STRING when the title fits in it, else UTF8_STRING.
bool ToLatin1(const std::string& text, std::string* latin1) {
  latin1->clear();
  for (char32_t c : utf8::Decode(text)) {
    if (c > 0xFF) return false;
    latin1->push_back(static_cast<char>(c));
  }
  return true;
}

std::string ProgramName() {
  const char* name = program_invocation_short_name;
  return name && *name ? name : "pm";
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

bool X11Driver::WindowManagerRuns() {
  return XGetSelectionOwner(display_, atoms_.wmScreenSelection) != None;
}

void X11Driver::SetHints(const Surface& s, bool iconic) {
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = iconic ? IconicState : NormalState;
  XSetWMHints(display_, s.xid, &hints);
}

bool X11Driver::CreateSurface(HWND window, SurfaceKind kind, HWND owner, const RECTL& rect) {
  Locked lock(this);
  if (lost_) return false;
  if (Find(window)) return true;
  XRectangle r = ToX(rect);
  XSetWindowAttributes a{};
  a.background_pixmap = None;  // no clearing by the server: the image is put over it at once
  a.border_pixel = 0;
  a.colormap = colormap_;
  a.event_mask = kEventMask;
  a.override_redirect = kind == SurfaceKind::Popup;
  a.save_under = kind == SurfaceKind::Popup;
  a.cursor = cursor_;
  unsigned long mask =
      CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask | CWOverrideRedirect | CWSaveUnder;
  if (cursor_) mask |= CWCursor;
  ::Window xid =
      XCreateWindow(display_, root_, r.x, r.y, r.width, r.height, 0, depth_, InputOutput, visual_, mask, &a);
  if (!xid) return false;

  Surface& s = surfaces_[window];
  s.hwnd = window;
  s.xid = xid;
  s.kind = kind;
  s.rect = rect;
  byXid_[xid] = window;

  XWMHints wm{};
  wm.flags = InputHint | StateHint;
  wm.input = True;
  wm.initial_state = NormalState;
  std::string name = ProgramName(), className = name;
  className[0] = static_cast<char>(toupper(static_cast<unsigned char>(className[0])));
  XClassHint classHint{name.data(), className.data()};
  XSetWMProperties(display_, xid, nullptr, nullptr, nullptr, 0, nullptr, &wm, &classHint);
  SetNormalHints(s);

  long pid = getpid();
  XChangeProperty(display_, xid, atoms_.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  MarkPlatformWindow(s);
  Atom protocols[] = {atoms_.wmDeleteWindow, atoms_.netWmPing};
  XSetWMProtocols(display_, xid, protocols, 2);
  // The frame draws its own title bar and borders.
  MotifHints motif{kMotifDecorationsFlag, 0, 0, 0, 0};
  XChangeProperty(display_, xid, atoms_.motifWmHints, atoms_.motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&motif), 5);
  Atom type = kind == SurfaceKind::Popup    ? atoms_.netWmWindowTypePopupMenu
              : kind == SurfaceKind::Dialog ? atoms_.netWmWindowTypeDialog
                                            : atoms_.netWmWindowTypeNormal;
  XChangeProperty(display_, xid, atoms_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  if (Surface* ownerSurface = Find(owner); ownerSurface && kind != SurfaceKind::Popup) {
    XSetTransientForHint(display_, xid, ownerSurface->xid);
  }

  CreateInputContext(s);
  s.backbuffer = std::make_unique<x11::Backbuffer>(display_, visual_, depth_, sharedMemory_);
  s.backbuffer->Resize(r.width, r.height);
  XFlush(display_);
  return true;
}

void X11Driver::DestroySurface(HWND window) {
  Locked lock(this);
  if (lost_) return;
  Surface* s = Find(window);
  if (!s) return;
  if (captured_ == window) {
    XUngrabPointer(display_, CurrentTime);
    captured_ = NULLHANDLE;
  }
  if (focusWanted_ == window) focusWanted_ = NULLHANDLE;
  if (s->inputContext) XDestroyIC(s->inputContext);
  s->backbuffer.reset();
  XDestroyWindow(display_, s->xid);
  byXid_.erase(s->xid);
  surfaces_.erase(window);
  XFlush(display_);
}

void X11Driver::SetSurfaceRect(HWND window, const RECTL& rect) {
  Locked lock(this);
  if (lost_) return;
  Surface* s = Find(window);
  if (!s) return;
  s->rect = rect;
  XRectangle r = ToX(rect);
  s->backbuffer->Resize(r.width, r.height);
  // A place that the server reported (the window manager's) needs no request; a minimised window
  // keeps its normal place on the server until it is restored.
  if (s->minimized || memcmp(&rect, &s->serverRect, sizeof rect) == 0) return;
  PlaceOnServer(*s);
  XFlush(display_);
}

void X11Driver::PlaceOnServer(Surface& s) {
  XRectangle r = ToX(s.rect);
  SetNormalHints(s);
  // Asked again and again without an answer (a window manager that changes what it is asked), only
  // the latest places are still looked for.
  constexpr size_t kAskedKept = 8;
  if (s.asked.size() == kAskedKept) s.asked.pop_front();
  s.asked.push_back(s.rect);
  XMoveResizeWindow(display_, s.xid, r.x, r.y, r.width, r.height);
}

void X11Driver::SetNormalHints(const Surface& s) {
  // Where the program puts its windows is where they go: the frame places itself.
  XRectangle r = ToX(s.rect);
  XSizeHints size{};
  size.flags = USPosition | PPosition | USSize | PSize | PMinSize | PWinGravity;
  size.x = r.x;
  size.y = r.y;
  size.width = r.width;
  size.height = r.height;
  size.min_width = static_cast<int>(std::max<LONG>(s.minSize.cx, 1));
  size.min_height = static_cast<int>(std::max<LONG>(s.minSize.cy, 1));
  if (s.maxSize.cx > 0 && s.maxSize.cy > 0) {
    size.flags |= PMaxSize;
    size.max_width = static_cast<int>(std::max<LONG>(s.maxSize.cx, size.min_width));
    size.max_height = static_cast<int>(std::max<LONG>(s.maxSize.cy, size.min_height));
  }
  size.win_gravity = StaticGravity;  // undecorated: the window's own corner is its place
  XSetWMNormalHints(display_, s.xid, &size);
}

void X11Driver::SetSurfaceSizeLimits(HWND window, SIZEL minimum, SIZEL maximum) {
  Locked lock(this);
  if (lost_) return;
  Surface* s = Find(window);
  if (!s || s->kind == SurfaceKind::Popup) return;
  if (s->minSize.cx == minimum.cx && s->minSize.cy == minimum.cy && s->maxSize.cx == maximum.cx &&
      s->maxSize.cy == maximum.cy) {
    return;
  }
  s->minSize = minimum;
  s->maxSize = maximum;
  SetNormalHints(*s);
  XFlush(display_);
}

std::vector<long> X11Driver::LongProperty(::Window xid, Atom property, Atom type, long most) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(display_, xid, property, 0, most, False, type, &actualType, &format, &count, &after,
                         &data) == Success &&
      data) {
    // Xlib hands 32-bit items over as longs.
    if (actualType == type && format == 32) {
      const long* items = reinterpret_cast<const long*>(data);
      values.assign(items, items + count);
    }
    XFree(data);
  }
  return values;
}

bool X11Driver::WindowManagerSupports(Atom hint) {
  std::vector<long> atoms = LongProperty(root_, atoms_.netSupported, XA_ATOM, 4096);
  return std::find(atoms.begin(), atoms.end(), static_cast<long>(hint)) != atoms.end();
}

bool X11Driver::BeginSurfaceTrack(HWND window, ULONG edges, POINTL anchor) {
  Locked lock(this);
  if (lost_) return false;
  Surface* s = Find(window);
  if (!s || !s->mapped || s->kind == SurfaceKind::Popup) return false;
  if (!WindowManagerRuns() || !WindowManagerSupports(atoms_.netWmMoveResize)) return false;
  // The directions of the hint, by the edges that follow the pointer.
  long direction;
  switch (edges) {
    case TF_MOVE: direction = 8; break;
    case TF_LEFT | TF_TOP: direction = 0; break;
    case TF_TOP: direction = 1; break;
    case TF_RIGHT | TF_TOP: direction = 2; break;
    case TF_RIGHT: direction = 3; break;
    case TF_RIGHT | TF_BOTTOM: direction = 4; break;
    case TF_BOTTOM: direction = 5; break;
    case TF_LEFT | TF_BOTTOM: direction = 6; break;
    case TF_LEFT: direction = 7; break;
    default: return false;
  }
  // The window manager grabs the pointer itself: the press's own grab (and any capture) must go.
  XUngrabPointer(display_, CurrentTime);
  captured_ = NULLHANDLE;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = s->xid;
  ev.xclient.message_type = atoms_.netWmMoveResize;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = anchor.x;
  ev.xclient.data.l[1] = DisplayHeight(display_, screen_) - 1 - anchor.y;
  ev.xclient.data.l[2] = direction;
  ev.xclient.data.l[3] = Button1;
  ev.xclient.data.l[4] = 1;  // from an application
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(display_);
  return true;
}

void X11Driver::Map(Surface& s) {
  SetHints(s, false);
  XMapWindow(display_, s.xid);
  if (s.kind == SurfaceKind::Popup) XRaiseWindow(display_, s.xid);
}

void X11Driver::Unmap(Surface& s) {
  // Withdrawn, so that a window manager forgets the window rather than keeping it as an icon.
  XWithdrawWindow(display_, s.xid, screen_);
}

void X11Driver::ShowSurface(HWND window, bool show) {
  Locked lock(this);
  if (lost_) return;
  Surface* s = Find(window);
  if (!s || s->visible == show) return;
  s->visible = show;
  s->mapWhenPainted = false;
  if (!show) {
    Unmap(*s);
  } else if (!s->minimized) {
    s->mapWhenPainted = true;
  } else if (WindowManagerRuns()) {
    SetHints(*s, true);
    XMapWindow(display_, s->xid);
  }
  XFlush(display_);
}

void X11Driver::RaiseSurface(HWND window) {
  Locked lock(this);
  if (lost_) return;
  if (Surface* s = Find(window)) XRaiseWindow(display_, s->xid);
  XFlush(display_);
}

void X11Driver::MinimizeSurface(HWND window, bool minimize) {
  Locked lock(this);
  if (lost_) return;
  Surface* s = Find(window);
  if (!s || s->minimized == minimize) return;
  s->minimized = minimize;
  s->stateAsked = s->visible && WindowManagerRuns();
  s->mapWhenPainted = false;
  if (!minimize && memcmp(&s->rect, &s->serverRect, sizeof s->rect) != 0) PlaceOnServer(*s);
  if (!s->visible) return;
  if (!minimize) {
    Map(*s);
  } else if (WindowManagerRuns()) {
    XIconifyWindow(display_, s->xid, screen_);
  } else {
    // Without a window manager nobody keeps icons: the window is hidden until it is restored.
    XUnmapWindow(display_, s->xid);
  }
  XFlush(display_);
}

void X11Driver::ApplyFocusWanted(Surface& s) {
  if (focusWanted_ != s.hwnd || !s.mapped) return;
  focusWanted_ = NULLHANDLE;
  XSetInputFocus(display_, s.xid, RevertToParent, CurrentTime);
}

void X11Driver::FocusSurface(HWND window) {
  Locked lock(this);
  if (lost_) return;
  Surface* s = Find(window);
  if (!s || s->kind == SurfaceKind::Popup) return;
  // A window manager is asked to activate the window, so that it also raises it and its taskbar
  // shows it; the focus is set directly as well, which is all there is without one.
  if (WindowManagerRuns()) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = s->xid;
    ev.xclient.message_type = atoms_.netActiveWindow;
    ev.xclient.format = 32;
    // A window that another program of the session asked for (its Window List, say) is activated as
    // a pager's request: the user chose it there, whatever this program's own last input was.
    ev.xclient.data.l[0] = activationAsked_ == window ? 2 : 1;
    activationAsked_ = NULLHANDLE;
    ev.xclient.data.l[1] = static_cast<long>(lastTime_);
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  }
  focusWanted_ = window;
  ApplyFocusWanted(*s);
  XFlush(display_);
}

void X11Driver::CaptureSurface(HWND window) {
  Locked lock(this);
  if (lost_) return;
  captured_ = window;
  Surface* s = Find(window);
  if (!s || !s->mapped) {
    XUngrabPointer(display_, CurrentTime);
  } else {
    XGrabPointer(display_, s->xid, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  }
  XFlush(display_);
}

void X11Driver::SetSurfaceTitle(HWND window, const std::string& utf8) {
  Locked lock(this);
  if (lost_) return;
  Surface* s = Find(window);
  if (!s) return;
  auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  int length = static_cast<int>(utf8.size());
  XChangeProperty(display_, s->xid, atoms_.netWmName, atoms_.utf8String, 8, PropModeReplace, bytes, length);
  std::string latin1;
  if (ToLatin1(utf8, &latin1)) {
    auto* latinBytes = reinterpret_cast<const unsigned char*>(latin1.data());
    int latinLength = static_cast<int>(latin1.size());
    XChangeProperty(display_, s->xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace, latinBytes, latinLength);
    XChangeProperty(display_, s->xid, XA_WM_ICON_NAME, XA_STRING, 8, PropModeReplace, latinBytes,
                    latinLength);
  } else {
    XChangeProperty(display_, s->xid, XA_WM_NAME, atoms_.utf8String, 8, PropModeReplace, bytes, length);
    XChangeProperty(display_, s->xid, XA_WM_ICON_NAME, atoms_.utf8String, 8, PropModeReplace, bytes, length);
  }
  XFlush(display_);
}

void X11Driver::SetSurfaceIcon(HWND window, const uint32_t* argb, LONG width, LONG height) {
  Locked lock(this);
  if (lost_) return;
  Surface* s = Find(window);
  if (!s) return;
  if (!argb || width <= 0 || height <= 0) {
    XDeleteProperty(display_, s->xid, atoms_.netWmIcon);
    return;
  }
  // Format-32 property data is passed as longs, whatever their size.
  std::vector<long> data;
  data.reserve(2 + static_cast<size_t>(width) * height);
  data.push_back(width);
  data.push_back(height);
  for (LONG i = 0; i < width * height; ++i) data.push_back(static_cast<long>(argb[i]));
  XChangeProperty(display_, s->xid, atoms_.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
  XFlush(display_);
}

void X11Driver::Present(HWND window, cairo_surface_t* image, const RECTL& rect) {
  Locked lock(this);
  if (lost_) return;
  Surface* s = Find(window);
  if (!s || !image) return;
  int height = cairo_image_surface_get_height(image);
  XRectangle r;
  LONG top = std::max<LONG>(height - rect.yTop, 0), left = std::max<LONG>(rect.xLeft, 0);
  LONG bottom = std::min<LONG>(height - rect.yBottom, height);
  LONG right = std::min<LONG>(rect.xRight, cairo_image_surface_get_width(image));
  if (right <= left || bottom <= top) return;
  r.x = static_cast<short>(left);
  r.y = static_cast<short>(top);
  r.width = static_cast<unsigned short>(right - left);
  r.height = static_cast<unsigned short>(bottom - top);
  s->backbuffer->CopyFrom(image, r);
  // The window layer presents once every window of the thread has painted: the image is complete.
  if (s->mapWhenPainted) {
    s->mapWhenPainted = false;
    Map(*s);
    XFlush(display_);
  }
  // Many small rectangles are sent as their union: one put costs more than a few extra pixels.
  constexpr size_t kMaxRectangles = 8;
  if (s->dirty.size() >= kMaxRectangles) {
    XRectangle u = s->dirty.front();
    for (const XRectangle& d : s->dirty) {
      int x1 = std::max(u.x + u.width, d.x + d.width), y1 = std::max(u.y + u.height, d.y + d.height);
      u.x = std::min(u.x, d.x);
      u.y = std::min(u.y, d.y);
      u.width = static_cast<unsigned short>(x1 - u.x);
      u.height = static_cast<unsigned short>(y1 - u.y);
    }
    s->dirty.assign(1, u);
  }
  s->dirty.push_back(r);
}

void X11Driver::PutDirty(Surface& s) {
  // Also while the window seems unmapped: the server may have mapped it already, and the Expose
  // that came with mapping may have been answered before this part was painted.
  for (const XRectangle& r : s.dirty) s.backbuffer->Put(s.xid, gc_, r);
  s.dirty.clear();
}

void X11Driver::Flush() {
  Locked lock(this);
  if (lost_) return;
  for (auto& [hwnd, s] : surfaces_) {
    if (!s.dirty.empty()) PutDirty(s);
  }
  // A system pointer is made once the pointer has come over a window: making the first one loads the
  // cursor library and looks for the user's cursor theme, which a program used by keyboard never needs.
  if (pendingSystemPointer_ && pointerArrived_) {
    ::Cursor& cached = systemCursors_[pendingSystemPointer_];
    cached = XCreateFontCursor(display_, CursorShapeOf(pendingSystemPointer_));
    pendingSystemPointer_ = 0;
    UsePointer(cached, false);
  }
  XFlush(display_);
}

// Opening the input method reads the locale's whole Compose table: several hundred kilobytes and
// longer than the rest of the driver's start. Plain keys type without it, so it opens at the first
// key that needs it (a dead key, Compose, a character that only it can name) and keeps the program
// that is never given such a key small.
void X11Driver::StartInputMethod() {
  if (inputMethodStarted_) return;
  inputMethodStarted_ = true;
  inputMethod_ = OpenInputMethod(display_);
  for (auto& [hwnd, s] : surfaces_) CreateInputContext(s);
}

void X11Driver::CreateInputContext(Surface& s) {
  // Menus take keys, never composed text: they do without an input context of their own.
  if (!inputMethod_ || s.inputContext || s.kind == SurfaceKind::Popup) return;
  s.inputContext = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                             s.xid, XNFocusWindow, s.xid, nullptr);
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

void X11Driver::SetPointer(LONG systemPointer, const uint32_t* argb, LONG width, LONG height, LONG hotX,
                           LONG hotY) {
  Locked lock(this);
  if (lost_) return;
  ::Cursor cursor = 0;
  bool owned = false;
  if (argb && width > 0 && height > 0) {
    // A two-colour cursor: opaque dark pixels black, opaque light ones white, the rest transparent.
    int rowBytes = (width + 7) / 8;
    std::vector<char> source(static_cast<size_t>(rowBytes) * height), mask(source.size());
    for (LONG y = 0; y < height; ++y) {
      for (LONG x = 0; x < width; ++x) {
        uint32_t p = argb[y * width + x];
        unsigned luminance = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
        char bit = static_cast<char>(1 << (x % 8));
        if ((p >> 24) >= 0x80) mask[y * rowBytes + x / 8] |= bit;
        if (luminance < 0x80) source[y * rowBytes + x / 8] |= bit;
      }
    }
    Pixmap sourceMap = XCreateBitmapFromData(display_, root_, source.data(), width, height);
    Pixmap maskMap = XCreateBitmapFromData(display_, root_, mask.data(), width, height);
    XColor black{}, white{};
    white.red = white.green = white.blue = 0xFFFF;
    cursor = XCreatePixmapCursor(display_, sourceMap, maskMap, &black, &white, static_cast<unsigned>(hotX),
                                 static_cast<unsigned>(hotY));
    XFreePixmap(display_, sourceMap);
    XFreePixmap(display_, maskMap);
    owned = true;
  } else {
    ::Cursor cached = systemCursors_[systemPointer];
    if (!cached) {
      pendingSystemPointer_ = systemPointer;
      return;
    }
    cursor = cached;
  }
  pendingSystemPointer_ = 0;
  UsePointer(cursor, owned);
  XFlush(display_);
}

void X11Driver::UsePointer(::Cursor cursor, bool owned) {
  for (auto& [hwnd, s] : surfaces_) XDefineCursor(display_, s.xid, cursor);
  if (cursorOwned_ && cursor_) XFreeCursor(display_, cursor_);
  cursor_ = cursor;
  cursorOwned_ = owned;
}

POINTL X11Driver::PointerPosition() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pointer_;
}

}  // namespace pm::display
