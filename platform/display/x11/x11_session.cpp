// Requests between the programs of one desktop session, carried by the X server: each top-level X
// window of a platform program names its PM window in a property, so that another program can find
// it by handle (to ask that it come to the front) or by place (to drop a presentation parameter on
// it). The program that owns the window acts on the request itself, with its own hit test.
#include "display/x11/x11_driver.h"

#include <X11/Xatom.h>

#include <cstring>

namespace pm::display {
namespace {

// A drop as it travels in the target's _PM_DROP property: where in the target's X window, which
// presentation parameter, then the value's bytes.
struct DropHeader {
  int32_t x, y;
  uint32_t presParam;
};

// Window managers put each top-level window into a frame of their own, and some nest further.
constexpr int kMaxDepth = 4;

}  // namespace

void X11Driver::MarkPlatformWindow(const Surface& s) {
  long handle = static_cast<long>(s.hwnd);
  XChangeProperty(display_, s.xid, atoms_.pmWindow, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&handle), 1);
}

HWND X11Driver::PlatformHandleOf(::Window xid) {
  std::vector<long> handle = LongProperty(xid, atoms_.pmWindow, XA_CARDINAL, 1);
  return handle.size() == 1 ? static_cast<HWND>(handle[0]) : NULLHANDLE;
}

// The topmost platform window at a desktop point: the deepest window there that carries a handle.
::Window X11Driver::PlatformWindowAt(POINTL at, HWND* hwnd) {
  int x = at.x, y = DisplayHeight(display_, screen_) - 1 - at.y;
  ::Window current = root_;
  for (int depth = 0; depth <= kMaxDepth; ++depth) {
    int localX, localY;
    ::Window child = None;
    if (!XTranslateCoordinates(display_, root_, current, x, y, &localX, &localY, &child) || child == None) break;
    current = child;
    if ((*hwnd = PlatformHandleOf(current)) != NULLHANDLE) return current;
  }
  *hwnd = NULLHANDLE;
  return None;
}

::Window X11Driver::PlatformWindowOf(HWND hwnd) {
  std::vector<::Window> level{root_};
  for (int depth = 0; depth <= kMaxDepth && !level.empty(); ++depth) {
    std::vector<::Window> next;
    for (::Window parent : level) {
      ::Window rootReturn, parentReturn, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(display_, parent, &rootReturn, &parentReturn, &children, &count)) continue;
      for (unsigned i = 0; i < count; ++i) {
        if (PlatformHandleOf(children[i]) == hwnd) {
          ::Window found = children[i];
          XFree(children);
          return found;
        }
        next.push_back(children[i]);
      }
      if (children) XFree(children);
    }
    level.swap(next);
  }
  return None;
}

DropSite X11Driver::DropSiteAt(POINTL at) {
  Locked lock(this);
  if (lost_) return DropSite::Nothing;
  HWND hwnd;
  ::Window xid = PlatformWindowAt(at, &hwnd);
  if (!xid) return DropSite::Nothing;
  return FindX(xid) ? DropSite::Own : DropSite::Other;
}

bool X11Driver::DropOnOther(POINTL at, ULONG presParam, const std::string& value) {
  Locked lock(this);
  if (lost_) return false;
  HWND hwnd;
  ::Window target = PlatformWindowAt(at, &hwnd);
  if (!target || FindX(target)) return false;
  int localX, localY;
  ::Window child;
  XTranslateCoordinates(display_, root_, target, at.x, DisplayHeight(display_, screen_) - 1 - at.y, &localX,
                        &localY, &child);
  DropHeader header{localX, localY, presParam};
  std::string payload(reinterpret_cast<const char*>(&header), sizeof header);
  payload += value;
  XChangeProperty(display_, target, atoms_.pmDrop, atoms_.pmDrop, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(payload.data()), static_cast<int>(payload.size()));
  SendSessionMessage(target, atoms_.pmDrop);
  return true;
}

// The message carries the time of the user's action here, so that a window manager lets the owner
// take the focus for it. No event mask: it goes to the program that made the window.
void X11Driver::SendSessionMessage(::Window target, Atom type) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = target;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(lastTime_);
  XSendEvent(display_, target, False, NoEventMask, &ev);
  XFlush(display_);
}

bool X11Driver::ActivateOther(HWND window) {
  Locked lock(this);
  if (lost_ || Find(window)) return false;
  ::Window target = PlatformWindowOf(window);
  if (!target) return false;
  SendSessionMessage(target, atoms_.pmActivate);
  return true;
}

bool X11Driver::OnSessionMessage(const XClientMessageEvent& ev) {
  if (ev.message_type != atoms_.pmDrop && ev.message_type != atoms_.pmActivate) return false;
  Surface* s = FindX(ev.window);
  if (!s) return true;
  NoteTime(static_cast<Time>(ev.data.l[0]));
  InputEvent e;
  e.window = s->hwnd;
  if (ev.message_type == atoms_.pmActivate) {
    activationAsked_ = s->hwnd;
    e.type = InputEvent::Type::Activate;
    Queue(e);
    return true;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, s->xid, atoms_.pmDrop, 0, 1 << 16, True, atoms_.pmDrop, &type, &format,
                         &count, &after, &data) != Success ||
      !data) {
    return true;
  }
  if (format == 8 && count >= sizeof(DropHeader)) {
    DropHeader header;
    memcpy(&header, data, sizeof header);
    e.type = InputEvent::Type::Drop;
    e.position = DesktopPoint(s->xid, header.x, header.y, 0, 0);
    e.presParam = header.presParam;
    e.value.assign(reinterpret_cast<const char*>(data) + sizeof header, count - sizeof header);
    Queue(e);
  }
  XFree(data);
  return true;
}

}  // namespace pm::display
