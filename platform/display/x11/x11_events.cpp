// The X11 driver's events: reading the connection, and keys, buttons, motion, focus, close requests
// and exposures turned into the window layer's input events.
#include "display/x11/x11_driver.h"
#include "display/x11/x11_keys.h"

#include "common/utf8.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace pm::display {
namespace {

// Xlib defines FocusIn and FocusOut as macros, which hide the input event types of the same names.
#pragma push_macro("FocusIn")
#pragma push_macro("FocusOut")
#undef FocusIn
#undef FocusOut
constexpr InputEvent::Type kFocusInEvent = InputEvent::Type::FocusIn;
constexpr InputEvent::Type kFocusOutEvent = InputEvent::Type::FocusOut;
#pragma pop_macro("FocusOut")
#pragma pop_macro("FocusIn")

ULONG ShiftState(unsigned state) {
  ULONG flags = 0;
  if (state & ShiftMask) flags |= KC_SHIFT;
  if (state & ControlMask) flags |= KC_CTRL;
  if (state & Mod1Mask) flags |= KC_ALT;
  return flags;
}

// X numbers the buttons left, middle, right; PM numbers them left, right, middle.
ULONG PmButton(unsigned xButton) {
  switch (xButton) {
    case Button1: return 1;
    case Button2: return 3;
    case Button3: return 2;
    default: return 0;  // the wheel and extra buttons
  }
}

// X reports each step of a wheel as a click of buttons 4 to 7: up, down, left, right.
POINTL WheelSteps(unsigned xButton) {
  switch (xButton) {
    case 4: return {0, 1};
    case 5: return {0, -1};
    case 6: return {-1, 0};
    case 7: return {1, 0};
    default: return {0, 0};
  }
}

}  // namespace

void X11Driver::OnConnectionLost(Display* display, void* data) {
  auto* driver = static_cast<X11Driver*>(data);
  // The broken connection stays readable: waiting on it would wake the loop for ever.
  epoll_ctl(driver->epollFd_, EPOLL_CTL_DEL, ConnectionNumber(display), nullptr);
  driver->lost_.store(true);
  uint64_t one = 1;
  (void)!write(driver->wakeFd_, &one, sizeof one);
}

bool X11Driver::NextEvent(InputEvent* event) {
  Locked lock(this);
  uint64_t drained;
  while (read(wakeFd_, &drained, sizeof drained) > 0) {
  }
  ReadEvents();
  if (lost_.load() && !lostReported_) {
    lostReported_ = true;
    InputEvent lostEvent;
    lostEvent.type = InputEvent::Type::DisplayLost;
    Queue(lostEvent);
  }
  if (pending_.empty()) return false;
  *event = pending_.front();
  pending_.pop_front();
  return true;
}

bool X11Driver::EventsPending() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !pending_.empty() || (!lost_.load() && XEventsQueued(display_, QueuedAlready) > 0);
}

void X11Driver::ReadEvents() {
  // Once the connection broke, Xlib may wait for ever for a reader that went away with it.
  while (!lost_.load() && XPending(display_) > 0) {
    XEvent ev;
    XNextEvent(display_, &ev);
    Dispatch(ev);
  }
}

void X11Driver::Queue(const InputEvent& e) {
  pending_.push_back(e);
}

void X11Driver::NoteTime(Time time) {
  if (time != CurrentTime) lastTime_ = time;
}

void X11Driver::Dispatch(XEvent& ev) {
  // The input method keeps the keys of a compose sequence until it has the character. A global key
  // is not for it: its press holds the keyboard until the window layer has seen it.
  bool key = ev.type == KeyPress || ev.type == KeyRelease;
  bool globalKey = key && ev.xkey.window == root_;
  if (ev.type == KeyPress && !globalKey && !inputMethodStarted_ && KeyNeedsInputMethod(ev.xkey))
    StartInputMethod();
  if (!globalKey && XFilterEvent(&ev, None)) return;
  switch (ev.type) {
    case KeyPress:
    case KeyRelease: OnKey(ev.xkey); break;
    case ButtonPress:
    case ButtonRelease: OnButton(ev.xbutton); break;
    case MotionNotify: OnMotion(ev.xmotion); break;
    case EnterNotify: pointerArrived_ = true; break;
    case FocusIn:
    case FocusOut: OnFocus(ev.xfocus); break;
    case Expose: OnExpose(ev.xexpose); break;
    case MapNotify: OnMapState(ev.xmap.window, true); break;
    case UnmapNotify: OnMapState(ev.xunmap.window, false); break;
    case ClientMessage: OnClientMessage(ev.xclient); break;
    case SelectionRequest: OnSelectionRequest(ev.xselectionrequest); break;
    case SelectionClear: OnSelectionClear(ev.xselectionclear); break;
    case PropertyNotify: OnProperty(ev.xproperty); break;
    case ConfigureNotify: OnConfigure(ev.xconfigure); break;
    case ReparentNotify: OnReparent(ev.xreparent); break;
    case MappingNotify: XRefreshKeyboardMapping(&ev.xmapping); break;
    default:
      if (xfixesEventBase_ >= 0 && ev.type == xfixesEventBase_ + XFixesSelectionNotify)
        OnSelectionOwnerChanged();
      break;
  }
}

bool X11Driver::KeyNeedsInputMethod(XKeyEvent& ev) {
  KeySym keysym = NoSymbol;
  char text[16];
  XLookupString(&ev, text, sizeof text, &keysym, nullptr);
  return x11::KeysymNeedsInputMethod(keysym);
}

void X11Driver::OnKey(XKeyEvent& ev) {
  NoteTime(ev.time);
  if (ev.type == KeyPress) NoteUserTime(ev.time);
  x11::KeyFacts key;
  key.keycode = ev.keycode;
  key.state = ev.state;
  key.release = ev.type == KeyRelease;
  // Ctrl and Alt combinations carry the character the key types without Ctrl.
  XKeyEvent plain = ev;
  plain.state &= ~ControlMask;
  char text[256];
  // What an input method commits beyond the first character of its text: typed after the key.
  std::u32string more;
  // A global key (a grab on the root window) comes whichever program has the keyboard.
  const bool global = ev.window == root_;
  if (key.release) {
    // A release whose press this window never saw (pressed elsewhere, or taken by the input method)
    // means nothing here.
    if (!keysDown_.erase(ev.keycode)) return;
    XLookupString(&plain, text, sizeof text, &key.keysym, nullptr);
    auto typed = keyCharacters_.find(ev.keycode);
    key.character = typed != keyCharacters_.end() ? typed->second : x11::CharacterOfKeysym(key.keysym);
  } else {
    // The text an input method server commits comes as a press of no key, and no release follows.
    key.repeat = ev.keycode != 0 && !keysDown_.insert(ev.keycode).second;
    Surface* s = FindX(ev.window);
    int length = 0;
    if (s && s->inputContext) {
      Status status = 0;
      length = Xutf8LookupString(s->inputContext, &plain, text, sizeof text - 1, &key.keysym, &status);
      if (status != XLookupChars && status != XLookupBoth) length = 0;
      if (status == XLookupChars) key.keysym = NoSymbol;
      std::u32string typed = utf8::Decode(std::string_view(text, static_cast<size_t>(length)));
      key.character = typed.empty() ? 0 : typed[0];
      if (typed.size() > 1) more = typed.substr(1);
    } else {
      length = XLookupString(&plain, text, sizeof text, &key.keysym, nullptr);
      key.character = x11::CharacterOfKeysym(key.keysym);
    }
    // Control characters are what the layout says for Enter, Tab or Esc; those keys have virtual
    // keys, and a key that types nothing else types nothing.
    if (key.character < 0x20 || key.character == 0x7F) key.character = 0;
    if ((ev.state & (ControlMask | Mod1Mask)) && !x11::IsLatinLetter(key.character)) {
      if (ULONG latin = LatinLetterOf(ev)) key.character = latin;
    }
    keyCharacters_[ev.keycode] = key.character;
  }
  x11::KeyMessage message = x11::TranslateKey(key);
  InputEvent e;
  e.type = InputEvent::Type::Key;
  e.keyFlags = message.flags;
  e.scanCode = message.scanCode;
  e.character = message.character;
  e.virtualKey = message.virtualKey;
  e.global = global;
  if (global) e.window = KeyboardSurface();
  Queue(e);
  for (char32_t c : more) {
    if (c < 0x20 || c == 0x7F) continue;
    x11::KeyFacts typed;
    typed.character = c;
    x11::KeyMessage m = x11::TranslateKey(typed);
    InputEvent extra = e;
    extra.keyFlags = m.flags;
    extra.scanCode = 0;
    extra.character = m.character;
    extra.virtualKey = 0;
    Queue(extra);
  }
}

// Shortcuts are named by Latin letters: under a layout whose active group has none on the key (Russian,
// Greek), Ctrl and Alt combinations take the letter of the first group that has one, else the letter
// the key bears on a US keyboard.
ULONG X11Driver::LatinLetterOf(const XKeyEvent& ev) {
  bool shifted = ev.state & ShiftMask;
  constexpr int kGroups = 4;
  for (int group = 0; group < kGroups; ++group) {
    KeySym keysym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(ev.keycode), group, shifted ? 1 : 0);
    ULONG character = x11::CharacterOfKeysym(keysym);
    if (x11::IsLatinLetter(character)) return character;
  }
  return x11::LatinLetterOfKeycode(ev.keycode, shifted);
}

POINTL X11Driver::DesktopPoint(::Window xid, int x, int y, int rootX, int rootY) const {
  auto it = byXid_.find(xid);
  if (it != byXid_.end()) {
    // Relative to where the window layer put the window, so that routing matches what it drew.
    const RECTL& r = surfaces_.at(it->second).rect;
    return {r.xLeft + x, r.yTop - 1 - y};
  }
  return {rootX, DisplayHeight(display_, screen_) - 1 - rootY};
}

void X11Driver::OnButton(const XButtonEvent& ev) {
  NoteTime(ev.time);
  if (ev.type == ButtonPress) NoteUserTime(ev.time);
  pointerArrived_ = true;
  InputEvent e;
  e.position = DesktopPoint(ev.window, ev.x, ev.y, ev.x_root, ev.y_root);
  POINTL wheel = WheelSteps(ev.button);
  if (wheel.x || wheel.y) {
    // A step is the press; its release tells nothing more.
    if (ev.type != ButtonPress) return;
    e.type = InputEvent::Type::Wheel;
    e.wheel = wheel;
    e.shiftState = ShiftState(ev.state);
    Queue(e);
    return;
  }
  ULONG button = PmButton(ev.button);
  if (!button) return;
  e.type = InputEvent::Type::MouseButton;
  e.button = button;
  e.pressed = ev.type == ButtonPress;
  e.shiftState = ShiftState(ev.state);
  pointer_ = e.position;
  Queue(e);
}

void X11Driver::OnMotion(const XMotionEvent& ev) {
  NoteTime(ev.time);
  pointerArrived_ = true;
  InputEvent e;
  e.type = InputEvent::Type::MouseMove;
  e.position = DesktopPoint(ev.window, ev.x, ev.y, ev.x_root, ev.y_root);
  e.shiftState = ShiftState(ev.state);
  pointer_ = e.position;
  // Only the latest of a run of moves matters.
  if (!pending_.empty() && pending_.back().type == InputEvent::Type::MouseMove) {
    pending_.back() = e;
  } else {
    Queue(e);
  }
}

void X11Driver::OnFocus(const XFocusChangeEvent& ev) {
  // Grabs (a window manager's key bindings) and the pointer's own focus do not move activation.
  if (ev.mode == NotifyGrab || ev.mode == NotifyUngrab) return;
  if (ev.detail == NotifyPointer || ev.detail == NotifyPointerRoot || ev.detail == NotifyDetailNone ||
      ev.detail == NotifyInferior) {
    return;
  }
  Surface* s = FindX(ev.window);
  if (!s) return;
  // Keys held while the focus moves are released elsewhere.
  keysDown_.clear();
  keyCharacters_.clear();
  InputEvent e;
  e.window = s->hwnd;
  s->focused = ev.type == FocusIn;
  if (ev.type == FocusIn) {
    if (s->inputContext) XSetICFocus(s->inputContext);
    e.type = kFocusInEvent;
  } else {
    if (s->inputContext) XUnsetICFocus(s->inputContext);
    e.type = kFocusOutEvent;
  }
  Queue(e);
}

void X11Driver::OnClientMessage(const XClientMessageEvent& ev) {
  if (OnSessionMessage(ev)) return;
  if (ev.message_type != atoms_.wmProtocols) return;
  Atom protocol = static_cast<Atom>(ev.data.l[0]);
  if (protocol == atoms_.netWmPing) {
    XClientMessageEvent pong = ev;
    pong.window = root_;
    XSendEvent(display_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask,
               reinterpret_cast<XEvent*>(&pong));
    return;
  }
  if (protocol != atoms_.wmDeleteWindow) return;
  NoteTime(static_cast<Time>(ev.data.l[1]));
  if (Surface* s = FindX(ev.window)) {
    InputEvent e;
    e.type = InputEvent::Type::Close;
    e.window = s->hwnd;
    Queue(e);
  }
}

void X11Driver::OnExpose(const XExposeEvent& ev) {
  Surface* s = FindX(ev.window);
  if (!s || !s->backbuffer) return;
  XRectangle r{static_cast<short>(ev.x), static_cast<short>(ev.y), static_cast<unsigned short>(ev.width),
               static_cast<unsigned short>(ev.height)};
  s->backbuffer->Put(s->xid, gc_, r);
}

void X11Driver::OnMapState(::Window xid, bool mapped) {
  Surface* s = FindX(xid);
  if (!s) return;
  s->mapped = mapped;
  // A window manager takes an iconified window off the screen and puts it back when it restores it:
  // that answers a minimise or a restore asked of it, even when WM_STATE has moved on again by the
  // time it is read (iconified and restored at once by another program's request).
  if (s->stateAsked && mapped != s->minimized) s->stateAsked = false;
  if (!mapped) return;
  ApplyFocusWanted(*s);
  if (captured_ == s->hwnd) {
    XGrabPointer(display_, s->xid, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  }
}

void X11Driver::OnConfigure(const XConfigureEvent& ev) {
  Surface* s = FindX(ev.window);
  if (!s || s->kind == SurfaceKind::Popup) return;
  int x = ev.x, y = ev.y;
  // A real event counts from the parent, which is a window manager's frame where one runs; the window
  // manager's own (sent) events count from the root. Where the frame is now is the best there is for
  // a real event from inside it; one sent while the window was still the root's child counts from
  // the root, even if the window manager has taken it into a frame, not yet placed, since.
  if (!ev.send_event && !s->inRoot) {
    ::Window child;
    if (!XTranslateCoordinates(display_, s->xid, root_, 0, 0, &x, &y, &child)) return;
  }
  LONG screenHeight = DisplayHeight(display_, screen_);
  RECTL rect{x, screenHeight - y - ev.height, x + ev.width, screenHeight - y};
  // The answer to a request of ours: the window layer has the place already, or has moved on from it
  // to a place whose answer is still to come.
  auto answered = std::find_if(s->asked.begin(), s->asked.end(),
                               [&](const RECTL& r) { return memcmp(&r, &rect, sizeof rect) == 0; });
  if (answered != s->asked.end()) {
    bool latest = answered + 1 == s->asked.end();
    s->asked.erase(s->asked.begin(), answered + 1);
    if (!latest) return;
  }
  s->serverRect = rect;
  if (s->minimized || memcmp(&rect, &s->rect, sizeof rect) == 0) return;
  InputEvent e;
  e.type = InputEvent::Type::Placed;
  e.window = s->hwnd;
  e.rect = rect;
  e.byWindowManager = ev.send_event || !s->inRoot;
  // Only the latest of a run of places matters.
  if (!pending_.empty() && pending_.back().type == InputEvent::Type::Placed &&
      pending_.back().window == s->hwnd) {
    pending_.back() = e;
  } else {
    Queue(e);
  }
}

void X11Driver::OnReparent(const XReparentEvent& ev) {
  if (Surface* s = FindX(ev.window)) s->inRoot = ev.parent == root_;
}

void X11Driver::OnProperty(const XPropertyEvent& ev) {
  NoteTime(ev.time);
  if (ev.atom != atoms_.wmState) return;
  Surface* s = FindX(ev.window);
  if (!s || !s->visible || ev.state != PropertyNewValue) return;
  std::vector<long> wmState = LongProperty(s->xid, atoms_.wmState, atoms_.wmState, 2);
  long state = wmState.empty() ? WithdrawnState : wmState[0];
  // The window manager iconified or restored the window on its own (a task bar, another program's
  // request): the window layer hears of it, and the surface already is what it will be told.
  bool iconic = state == IconicState;
  if (state != IconicState && state != NormalState) return;
  if (s->stateAsked) {
    s->stateAsked = iconic != s->minimized;
    return;
  }
  if (iconic == s->minimized) return;
  s->minimized = iconic;
  InputEvent e;
  e.type = iconic ? InputEvent::Type::Minimized : InputEvent::Type::Restored;
  e.window = s->hwnd;
  Queue(e);
}

}  // namespace pm::display
