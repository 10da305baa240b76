// Routes the driver's input to windows: keys to the focus window, mouse to the capture window or
// the window under the pointer, with double clicks and the context-menu click made here.
#include "pmwin/win.h"

#include <cstdlib>

namespace pm::win {
namespace {

constexpr ULONG kDoubleClickMillis = 500;
constexpr LONG kDoubleClickDistance = 4;

using display::InputEvent;

// Mouse messages carry the event's own desktop position, which WinQueryMsgPos reports.
void PostTo(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const POINTL* position = nullptr) {
  if (Window* w = Find(hwnd)) PostLocked(w->queue, hwnd, msg, mp1, mp2, position);
}

void RouteKey(const InputEvent& e) {
  HWND target = S().focus;
  if (!target) target = S().active;
  if (!target) return;
  PostTo(target, WM_CHAR, MPFROMSH2CH(e.keyFlags, e.repeat, e.scanCode),
         MPFROM2SHORT(e.character, e.virtualKey));
}

bool EnabledChainLocked(const Window* w) {
  for (; w && w->hwnd != HWND_DESKTOP; w = Find(w->parent)) {
    if (w->style & WS_DISABLED) return false;
  }
  return true;
}

HWND WindowUnderLocked(POINTL p, POINTL* local) {
  Window* w = Find(HWND_DESKTOP);
  while (w) {
    Window* hit = ChildAtLocked(w, p);
    if (!hit) break;
    p.x -= hit->x;
    p.y -= hit->y;
    w = hit;
  }
  *local = p;
  return (w && w->hwnd != HWND_DESKTOP) ? w->hwnd : NULLHANDLE;
}

// The capture window, else the window under the pointer; NULLHANDLE when the input is thrown away.
HWND MouseTargetLocked(POINTL position, POINTL* local) {
  HWND target = S().capture;
  if (target) {
    Window* w = Find(target);
    if (!w) return NULLHANDLE;
    POINTL origin = OriginOnDesktop(w);
    *local = {position.x - origin.x, position.y - origin.y};
    return target;
  }
  target = WindowUnderLocked(position, local);
  // Disabled windows take no mouse input; it is thrown away.
  if (!target || !EnabledChainLocked(Find(target))) return NULLHANDLE;
  return target;
}

// Each step of the wheel is a line of scrolling; a window that does not scroll leaves it to its parent.
void RouteWheel(const InputEvent& e) {
  POINTL local;
  HWND target = MouseTargetLocked(e.position, &local);
  if (!target) return;
  struct Axis {
    ULONG msg;
    LONG steps;
    USHORT forward, backward;
  } axes[] = {{WM_VSCROLL, e.wheel.y, SB_LINEUP, SB_LINEDOWN}, {WM_HSCROLL, e.wheel.x, SB_LINERIGHT, SB_LINELEFT}};
  for (const Axis& axis : axes) {
    USHORT command = axis.steps > 0 ? axis.forward : axis.backward;
    for (LONG i = 0; i < std::labs(axis.steps); ++i) {
      PostTo(target, axis.msg, MPFROM2SHORT(SBID_WHEEL, 0), MPFROM2SHORT(0, command), &e.position);
    }
  }
}

void RouteMouse(const InputEvent& e) {
  State& s = S();
  POINTL local;
  HWND target = MouseTargetLocked(e.position, &local);
  if (!target) return;
  MPARAM mp1 = MPFROM2SHORT(local.x, local.y);
  MPARAM mp2 = MPFROM2SHORT(HT_NORMAL, e.shiftState);
  if (e.type == InputEvent::Type::MouseMove) {
    PostTo(target, WM_MOUSEMOVE, mp1, mp2, &e.position);
    return;
  }
  if (e.button < 1 || e.button > 3) return;
  ULONG base = WM_BUTTON1DOWN + (e.button - 1) * 3;
  if (!e.pressed) {
    PostTo(target, base + 1, mp1, mp2, &e.position);
    if (e.button == 2) PostTo(target, WM_CONTEXTMENU, mp1, MPFROM2SHORT(FALSE, 0), &e.position);
    return;
  }
  clock::Millis now = clock::Now();
  bool doubleClick = s.lastClickButton == e.button && now - s.lastClickTime <= kDoubleClickMillis &&
                     std::labs(e.position.x - s.lastClickPos.x) <= kDoubleClickDistance &&
                     std::labs(e.position.y - s.lastClickPos.y) <= kDoubleClickDistance;
  if (doubleClick) {
    s.lastClickButton = 0;
    PostTo(target, base + 2, mp1, mp2, &e.position);
  } else {
    s.lastClickButton = e.button;
    s.lastClickTime = now;
    s.lastClickPos = e.position;
    PostTo(target, base, mp1, mp2, &e.position);
  }
}

}  // namespace

void PumpDriverInput() {
  display::Driver* driver = display::Current();
  if (!driver) return;
  InputEvent e;
  while (driver->NextEvent(&e)) {
    switch (e.type) {
      case InputEvent::Type::Key: {
        Guard lock(S().mutex);
        RouteKey(e);
        break;
      }
      case InputEvent::Type::MouseMove:
      case InputEvent::Type::MouseButton: {
        Guard lock(S().mutex);
        RouteMouse(e);
        break;
      }
      case InputEvent::Type::Wheel: {
        Guard lock(S().mutex);
        RouteWheel(e);
        break;
      }
      case InputEvent::Type::FocusIn: {
        HWND active;
        {
          Guard lock(S().mutex);
          active = S().active;
        }
        if (e.window && e.window != active) WinSetActiveWindow(HWND_DESKTOP, e.window);
        break;
      }
      case InputEvent::Type::FocusOut: ActivationLeft(e.window); break;
      case InputEvent::Type::Placed: PlacedByDesktop(e.window, e.rect); break;
      case InputEvent::Type::Minimized: MinimizedByDesktop(e.window, true); break;
      case InputEvent::Type::Restored: MinimizedByDesktop(e.window, false); break;
      case InputEvent::Type::Close: {
        Guard lock(S().mutex);
        PostTo(e.window, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        break;
      }
      case InputEvent::Type::DisplayLost: CloseMainWindows(); break;
      case InputEvent::Type::Activate:
        if (WinIsWindow(NULLHANDLE, e.window)) BringToFront(e.window);
        break;
      case InputEvent::Type::Drop: ApplyDroppedPresParam(e.position, e.presParam, e.value); break;
    }
  }
}

}  // namespace pm::win
