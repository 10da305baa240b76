// The X11 driver's surfaces: creating top-level windows with the events they select and the hints
// they carry, placing, sizing, showing, minimising and naming them.
#include "display/x11/x11_driver.h"
#include "display/x11/x11_icon.h"

#include "common/utf8.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

namespace pm::display {
namespace {

constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask | FocusChangeMask |
                            StructureNotifyMask | PropertyChangeMask;

struct MotifHints {
  unsigned long flags, functions, decorations;
  long inputMode;
  unsigned long status;
};
constexpr unsigned long kMotifDecorationsFlag = 2;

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
  PutIcon(s);
  Atom protocols[] = {atoms_.wmDeleteWindow, atoms_.netWmPing};
  XSetWMProtocols(display_, xid, protocols, 2);
  // The frame draws its own title bar and borders.
  MotifHints motif{kMotifDecorationsFlag, 0, 0, 0, 0};
  XChangeProperty(display_, xid, atoms_.motifWmHints, atoms_.motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&motif), 5);
  // A frame that belongs to another window of ours (a settings notebook) is that window's dialog: task
  // bars list it under its owner, not as a task of its own.
  Surface* ownerSurface = kind == SurfaceKind::Popup ? nullptr : Find(owner);
  Atom type = kind == SurfaceKind::Popup               ? atoms_.netWmWindowTypePopupMenu
              : kind == SurfaceKind::Dialog || ownerSurface ? atoms_.netWmWindowTypeDialog
                                                       : atoms_.netWmWindowTypeNormal;
  XChangeProperty(display_, xid, atoms_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  if (ownerSurface) XSetTransientForHint(display_, xid, ownerSurface->xid);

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

void X11Driver::Map(Surface& s) {
  SetHints(s, false);
  StampUserTime(s);
  XMapWindow(display_, s.xid);
  if (s.kind == SurfaceKind::Popup) XRaiseWindow(display_, s.xid);
  // The first window painted and shown ends the launcher's busy pointer.
  if (s.kind != SurfaceKind::Popup) EndStartupNotification(s);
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
  s->icon = x11::IconSizes(argb, width, height);
  // The first icon is the program's: its windows without one of their own (dialogs, the help window)
  // show it in task bars rather than a stranger's.
  if (programIcon_.empty()) {
    programIcon_ = s->icon;
    for (auto& [hwnd, other] : surfaces_) {
      if (&other != s) PutIcon(other);
    }
  }
  PutIcon(*s);
  XFlush(display_);
}

void X11Driver::PutIcon(const Surface& s) {
  if (s.kind == SurfaceKind::Popup) return;
  const std::vector<long>& icon = s.icon.empty() ? programIcon_ : s.icon;
  if (icon.empty()) {
    XDeleteProperty(display_, s.xid, atoms_.netWmIcon);
    return;
  }
  // Format-32 property data is passed as longs, whatever their size.
  XChangeProperty(display_, s.xid, atoms_.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
}

}  // namespace pm::display
