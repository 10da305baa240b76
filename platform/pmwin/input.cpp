// Routes the driver's input to windows: keys to the focus window, mouse to the capture window or
// the window under the pointer, with double clicks and the context-menu click made here. Every input
// message passes the input hooks before it is posted.
#include "pmwin/global_keys.h"
#include "pmwin/hooks.h"
#include "pmwin/win.h"

#include <cstdlib>
#include <vector>

namespace pm::win {
namespace {

constexpr ULONG kDoubleClickMillis = 500;
constexpr LONG kDoubleClickDistance = 4;

using display::InputEvent;

// The hooks run with the anchor block and queue of the window that the message is for.
bool QueueOf(HWND hwnd, HAB* hab, HMQ* hmq) {
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w || !w->queue) return false;
  *hab = w->queue->hab;
  *hmq = w->queue->hmq;
  return true;
}

bool PassesHooks(QMSG* m) {
  HAB hab;
  HMQ hmq;
  return QueueOf(m->hwnd, &hab, &hmq) && !InputHooksConsume(hab, hmq, m);
}

// The messages that one event makes, gathered under the lock and posted after the hooks saw them
// without it. Mouse messages carry the event's own desktop position, which WinQueryMsgPos reports.
class InputBatch {
 public:
  void Add(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const POINTL* position = nullptr) {
    QMSG m{hwnd, msg, mp1, mp2, 0, {0, 0}, 0};
    if (position) {
      m.ptl = *position;
    } else if (display::Driver* d = display::Current()) {
      m.ptl = d->PointerPosition();
    }
    messages_.push_back(m);
  }
  void Deliver() {
    for (QMSG& m : messages_) {
      if (!PassesHooks(&m)) continue;
      Guard lock(S().mutex);
      if (Window* w = Find(m.hwnd)) PostLocked(w->queue, m.hwnd, m.msg, m.mp1, m.mp2, &m.ptl);
    }
    messages_.clear();
  }

 private:
  std::vector<QMSG> messages_;
};

HWND KeyTargetLocked() {
  return S().focus ? S().focus : S().active;
}

void RouteKey(const InputEvent& e, InputBatch& batch) {
  if (HWND target = KeyTargetLocked()) {
    batch.Add(target, WM_CHAR, MPFROMSH2CH(e.keyFlags, e.repeat, e.scanCode),
              MPFROM2SHORT(e.character, e.virtualKey));
  }
}

// A global key goes to the focus window when this process has the keyboard, else to no window: the
// hooks of the holder's queue see it either way. What they leave goes on to the focus window here; the
// program that has the keyboard never sees it.
void RouteGlobalKey(const InputEvent& e) {
  QMSG m{NULLHANDLE, WM_CHAR, MPFROMSH2CH(e.keyFlags, e.repeat, e.scanCode),
         MPFROM2SHORT(e.character, e.virtualKey), static_cast<ULONG>(clock::Now()), {0, 0}, 0};
  HWND holder = GlobalKeyHolder(LONGFROMMP(m.mp2));
  {
    Guard lock(S().mutex);
    if (e.window) m.hwnd = KeyTargetLocked();
  }
  HAB hab;
  HMQ hmq;
  bool known = QueueOf(m.hwnd ? m.hwnd : holder, &hab, &hmq);
  bool consumed = known && InputHooksConsume(hab, hmq, &m);
  if (!consumed && m.hwnd) {
    Guard lock(S().mutex);
    if (Window* w = Find(m.hwnd)) PostLocked(w->queue, m.hwnd, m.msg, m.mp1, m.mp2);
  }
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
    Window* hit = ChildUnderMouseLocked(w, p);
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
void RouteWheel(const InputEvent& e, InputBatch& batch) {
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
      batch.Add(target, axis.msg, MPFROM2SHORT(SBID_WHEEL, 0), MPFROM2SHORT(0, command), &e.position);
    }
  }
}

void RouteMouse(const InputEvent& e, InputBatch& batch) {
  State& s = S();
  POINTL local;
  HWND target = MouseTargetLocked(e.position, &local);
  if (!target) return;
  MPARAM mp1 = MPFROM2SHORT(local.x, local.y);
  MPARAM mp2 = MPFROM2SHORT(HT_NORMAL, e.shiftState);
  if (e.type == InputEvent::Type::MouseMove) {
    batch.Add(target, WM_MOUSEMOVE, mp1, mp2, &e.position);
    return;
  }
  if (e.button < 1 || e.button > 3) return;
  ULONG base = WM_BUTTON1DOWN + (e.button - 1) * 3;
  if (!e.pressed) {
    batch.Add(target, base + 1, mp1, mp2, &e.position);
    if (e.button == 2) batch.Add(target, WM_CONTEXTMENU, mp1, MPFROM2SHORT(FALSE, 0), &e.position);
    return;
  }
  clock::Millis now = clock::Now();
  bool doubleClick = s.lastClickButton == e.button && now - s.lastClickTime <= kDoubleClickMillis &&
                     std::labs(e.position.x - s.lastClickPos.x) <= kDoubleClickDistance &&
                     std::labs(e.position.y - s.lastClickPos.y) <= kDoubleClickDistance;
  if (doubleClick) {
    s.lastClickButton = 0;
    batch.Add(target, base + 2, mp1, mp2, &e.position);
  } else {
    s.lastClickButton = e.button;
    s.lastClickTime = now;
    s.lastClickPos = e.position;
    batch.Add(target, base, mp1, mp2, &e.position);
  }
}

}  // namespace

void PumpDriverInput() {
  display::Driver* driver = display::Current();
  if (!driver) return;
  InputEvent e;
  InputBatch batch;
  while (driver->NextEvent(&e)) {
    switch (e.type) {
      case InputEvent::Type::Key:
        if (e.global) {
          RouteGlobalKey(e);
          break;
        }
        {
          Guard lock(S().mutex);
          RouteKey(e, batch);
        }
        batch.Deliver();
        break;
      case InputEvent::Type::MouseMove:
      case InputEvent::Type::MouseButton: {
        {
          Guard lock(S().mutex);
          RouteMouse(e, batch);
        }
        batch.Deliver();
        break;
      }
      case InputEvent::Type::Wheel: {
        {
          Guard lock(S().mutex);
          RouteWheel(e, batch);
        }
        batch.Deliver();
        break;
      }
      case InputEvent::Type::FocusIn: {
        HWND active;
        {
          Guard lock(S().mutex);
          active = S().active;
        }
        if (e.window && e.window != active) ActivatedByDisplay(e.window);
        break;
      }
      case InputEvent::Type::FocusOut: ActivationLeft(e.window); break;
      case InputEvent::Type::Placed: PlacedByDesktop(e.window, e.rect, e.byWindowManager); break;
      case InputEvent::Type::Minimized: MinimizedByDesktop(e.window, true); break;
      case InputEvent::Type::Restored: MinimizedByDesktop(e.window, false); break;
      case InputEvent::Type::Close: {
        Guard lock(S().mutex);
        if (Window* w = Find(e.window)) {
          PostLocked(w->queue, e.window, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        }
        break;
      }
      case InputEvent::Type::DisplayLost: CloseOnDisplayLost(); break;
      case InputEvent::Type::Activate:
        if (WinIsWindow(NULLHANDLE, e.window)) SwitchToWindow(e.window);
        break;
      case InputEvent::Type::Drop:
        if (IsDroppable(e.presParam, e.value)) ApplyDroppedPresParam(e.position, e.presParam, e.value);
        break;
    }
  }
}

}  // namespace pm::win
