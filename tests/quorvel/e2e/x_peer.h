// Another X program as the tests need one beside the calculator: one that asks for the clipboard by
// targets of its own choosing, the desktop's clipboard manager that keeps the text at the
// calculator's end, and a launcher that hears the end of its startup notification.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class XPeer {
 public:
  explicit XPeer(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display_, window_, PropertyChangeMask);
  }
  ~XPeer() {
    if (display_) XCloseDisplay(display_);
  }
  XPeer(const XPeer&) = delete;
  XPeer& operator=(const XPeer&) = delete;

  bool Connected() const { return display_ != nullptr; }
  Atom Intern(const char* name) { return XInternAtom(display_, name, False); }

  // The CLIPBOARD converted to `target` into `property`: the reply's property (None: refused).
  Atom Convert(Atom target, Atom property) {
    XConvertSelection(display_, Intern("CLIPBOARD"), target, property, window_, Now());
    XEvent ev;
    if (!WaitFor(SelectionNotify, &ev)) return None;
    return ev.xselection.property;
  }

  // A property of ours: its type and items (bytes, or longs for 32-bit items).
  std::pair<Atom, std::vector<long>> Property(Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(display_, window_, property, 0, LONG_MAX / 4, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success && data) {
      for (unsigned long i = 0; i < count; ++i) {
        items.push_back(format == 32 ? reinterpret_cast<long*>(data)[i] : data[i]);
      }
      XFree(data);
    }
    return {type, items};
  }

  std::string Text(Atom property) {
    std::string text;
    for (long c : Property(property).second) text.push_back(static_cast<char>(c));
    return text;
  }

  void SetPairs(Atom property, std::vector<long> pairs) {
    XChangeProperty(display_, window_, property, Intern("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
  }

  // Listens to the startup notification messages that programs send to the root window.
  void ListenToStartupMessages() {
    XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
    XFlush(display_);
  }

  // The next whole startup notification message; empty when none came.
  std::string NextStartupMessage() {
    Atom begin = Intern("_NET_STARTUP_INFO_BEGIN"), more = Intern("_NET_STARTUP_INFO");
    std::string message;
    XEvent ev;
    while (WaitFor(ClientMessage, &ev)) {
      if (ev.xclient.message_type != begin && ev.xclient.message_type != more) continue;
      if (ev.xclient.message_type == begin) message.clear();
      for (char c : ev.xclient.data.b) {
        if (c == '\0') return message;
        message.push_back(c);
      }
    }
    return "";
  }

  // A 32-bit property of another program's window.
  std::vector<long> WindowProperty(Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(display_, window, Intern(name), 0, 64, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success && data) {
      if (format == 32) items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
      XFree(data);
    }
    return items;
  }

  // Becomes the clipboard manager.
  bool ManageClipboard() {
    Atom manager = Intern("CLIPBOARD_MANAGER");
    XSetSelectionOwner(display_, manager, window_, Now());
    return XGetSelectionOwner(display_, manager) == window_;
  }

  // As a clipboard manager: waits for the owner's SAVE_TARGETS, takes the clipboard's text as UTF-8
  // and tells the owner it has it. nullopt when no request came.
  std::optional<std::string> KeepTheClipboardWhenAsked() {
    XEvent ev;
    if (!WaitFor(SelectionRequest, &ev) || ev.xselectionrequest.target != Intern("SAVE_TARGETS")) return std::nullopt;
    XSelectionRequestEvent request = ev.xselectionrequest;
    Atom kept = Intern("PEER_KEPT");
    std::string text;
    if (Convert(Intern("UTF8_STRING"), kept) != None) text = Text(kept);
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.property = request.property;
    reply.time = request.time;
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
    return text;
  }

 private:
  // The server's time, from a change of a property of ours.
  Time Now() {
    Atom stamp = Intern("PEER_STAMP");
    XChangeProperty(display_, window_, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent ev;
    while (WaitFor(PropertyNotify, &ev)) {
      if (ev.xproperty.atom == stamp) return ev.xproperty.time;
    }
    return CurrentTime;
  }

  bool WaitFor(int type, XEvent* ev) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    XFlush(display_);
    for (;;) {
      while (XPending(display_) > 0) {
        XNextEvent(display_, ev);
        if (ev->type == type) return true;
      }
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left.count()));
    }
  }

  Display* display_ = nullptr;
  Window window_ = 0;
};

}  // namespace e2e
