// The X11 driver's cooperation with a window manager: whether one runs and what it supports, moving
// and sizing by its own tracking, and activation through it.
#include "display/x11/x11_driver.h"

#include <pm/pmframe.h>

#include <X11/Xatom.h>

#include <algorithm>

namespace pm::display {

// An ICCCM manager owns the screen's selection; an EWMH one (fluxbox owns no selection) names a
// window of its own on the root, which names itself in turn: a name left by a manager that has gone
// points to a window that no longer exists or names nothing.
bool X11Driver::WindowManagerRuns() {
  if (XGetSelectionOwner(display_, atoms_.wmScreenSelection) != None) return true;
  std::vector<long> check = LongProperty(root_, atoms_.netSupportingWmCheck, XA_WINDOW, 1);
  if (check.empty() || check[0] == 0) return false;
  auto window = static_cast<::Window>(check[0]);
  std::vector<long> itself = LongProperty(window, atoms_.netSupportingWmCheck, XA_WINDOW, 1);
  return !itself.empty() && static_cast<::Window>(itself[0]) == window;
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

}  // namespace pm::display
