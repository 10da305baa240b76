// The X11 driver's selections: the CLIPBOARD in UTF-8, served to other programs while we own it
// and converted from theirs otherwise, with XFixes telling when its owner changes; and PRIMARY, the
// text the user selected last.
#include "display/x11/x11_driver.h"

#include "common/utf8.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

namespace pm::display {
namespace {

// How long another program gets to hand over its selection, the whole of a text sent in pieces
// included: the window does not answer meanwhile.
constexpr std::chrono::milliseconds kTransferTimeout{2000};
// A larger clipboard text is refused rather than held in memory.
constexpr size_t kMaxTransferBytes = 64u << 20;
// A transfer in pieces that is given up on (the caller takes no more, or the owner took too long)
// leaves its property to the owner, which waits for us to delete it and then gives up on its own. The
// transfers after it land in the next of a few properties, so that nothing such an owner still sends
// is taken for theirs.
constexpr unsigned kTransferProperties = 4;

// How many 32-bit units of a property to read for `maxBytes` bytes.
long UnitsFor(size_t maxBytes) {
  return maxBytes >= static_cast<size_t>(LONG_MAX / 4) ? LONG_MAX / 4 : static_cast<long>((maxBytes + 3) / 4);
}

std::string Latin1ToUtf8(const unsigned char* data, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i) utf8::Append(&out, data[i]);
  return out;
}

// Characters beyond Latin-1 become '?': STRING cannot carry them.
std::string Utf8ToLatin1(const std::string& text) {
  std::string out;
  for (char32_t c : utf8::Decode(text)) out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  return out;
}

// Text up to its first NUL: some programs send one along.
std::string TextOf(const std::vector<unsigned char>& data) {
  auto end = std::find(data.begin(), data.end(), 0);
  return std::string(data.begin(), end);
}

}  // namespace

Time X11Driver::ServerTime() {
  // Appending nothing to a property still notifies its window, with the server's time.
  XChangeProperty(display_, helper_, atoms_.transfer, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent ev;
  if (!WaitForEvent(PropertyNotify, helper_, atoms_.transfer, &ev,
                    std::chrono::steady_clock::now() + kTransferTimeout)) {
    return lastTime_;
  }
  NoteTime(ev.xproperty.time);
  return ev.xproperty.time;
}

bool X11Driver::TakeClipboard() {
  // Taking the selection needs a time later than the present owner's: the time of our last input
  // event may be older when the program copies on its own.
  clipboardTime_ = ServerTime();
  XSetSelectionOwner(display_, atoms_.clipboard, helper_, clipboardTime_);
  ownClipboard_ = XGetSelectionOwner(display_, atoms_.clipboard) == helper_;
  return ownClipboard_;
}

bool X11Driver::SetClipboardText(const std::string& utf8) {
  Locked lock(this);
  if (lost_) return false;
  clipboardText_ = utf8;
  hasClipboardText_ = TakeClipboard();
  return hasClipboardText_;
}

void X11Driver::EmptyClipboard() {
  Locked lock(this);
  if (lost_) return;
  // Emptying takes the selection with nothing on it, so that other programs' text is gone too.
  TakeClipboard();
  clipboardText_.clear();
  hasClipboardText_ = false;
}

bool X11Driver::ClipboardHasText() {
  Locked lock(this);
  if (lost_) return false;
  ReadEvents();  // owner changes that arrived meanwhile
  if (ownClipboard_) return hasClipboardText_;
  // With XFixes the answer stays known until the owner changes; without it, until the owner window does.
  ::Window owner = lastOwner_;
  if (xfixesEventBase_ < 0 || otherText_ == OtherText::Unknown)
    owner = XGetSelectionOwner(display_, atoms_.clipboard);
  if (owner == helper_) return false;  // our own window, with nothing of ours on it
  if (owner != lastOwner_ || otherText_ == OtherText::Unknown) {
    lastOwner_ = owner;
    otherText_ = owner != None && OwnerOffersText() ? OtherText::Yes : OtherText::No;
  }
  return otherText_ == OtherText::Yes;
}

bool X11Driver::QueryClipboardText(std::string* utf8, size_t maxBytes) {
  Locked lock(this);
  if (lost_) return false;
  ReadEvents();
  if (ownClipboard_) {
    if (hasClipboardText_) *utf8 = clipboardText_.substr(0, maxBytes);
    return hasClipboardText_;
  }
  return ReadSelectionText(atoms_.clipboard, utf8, maxBytes);
}

bool X11Driver::ReadSelectionText(Atom selection, std::string* utf8, size_t maxBytes) {
  ::Window owner = XGetSelectionOwner(display_, selection);
  if (owner == None || owner == helper_) return false;
  std::vector<unsigned char> data;
  Atom type = None;
  Deadline deadline = std::chrono::steady_clock::now() + kTransferTimeout;
  for (Atom target : {atoms_.utf8String, atoms_.textPlainUtf8}) {
    if (Convert(selection, target, &data, &type, deadline, maxBytes)) {
      *utf8 = TextOf(data);
      return true;
    }
  }
  if (Convert(selection, atoms_.string, &data, &type, deadline, maxBytes)) {
    std::string latin1 = TextOf(data);
    *utf8 = Latin1ToUtf8(reinterpret_cast<const unsigned char*>(latin1.data()), latin1.size());
    if (utf8->size() > maxBytes) utf8->resize(maxBytes);
    return true;
  }
  return false;
}

void X11Driver::HandOverClipboard() {
  Locked lock(this);
  if (lost_ || !ownClipboard_ || !hasClipboardText_) return;
  if (XGetSelectionOwner(display_, atoms_.clipboardManager) == None) return;
  // The manager asks for the targets named here while we wait; it answers once it has them.
  Atom saved[] = {atoms_.utf8String, atoms_.textPlainUtf8, atoms_.string};
  XChangeProperty(display_, helper_, atoms_.transfer, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(saved), 3);
  XConvertSelection(display_, atoms_.clipboardManager, atoms_.saveTargets, atoms_.transfer, helper_, lastTime_);
  XEvent ev;
  WaitForEvent(SelectionNotify, helper_, None, &ev, std::chrono::steady_clock::now() + kTransferTimeout);
}

bool X11Driver::SetPrimaryText(const std::string& utf8) {
  Locked lock(this);
  if (lost_) return false;
  primaryText_ = utf8;
  // The selection is the user's act: it takes the time of the input that made it.
  primaryTime_ = lastTime_;
  XSetSelectionOwner(display_, XA_PRIMARY, helper_, primaryTime_);
  ownPrimary_ = XGetSelectionOwner(display_, XA_PRIMARY) == helper_;
  XFlush(display_);
  return ownPrimary_;
}

bool X11Driver::QueryPrimaryText(std::string* utf8) {
  Locked lock(this);
  if (lost_) return false;
  ReadEvents();
  if (ownPrimary_) {
    *utf8 = primaryText_;
    return true;
  }
  return ReadSelectionText(XA_PRIMARY, utf8, SIZE_MAX);
}

bool X11Driver::OwnerOffersText() {
  std::vector<unsigned char> data;
  Atom type = None;
  if (!Convert(atoms_.clipboard, atoms_.targets, &data, &type, std::chrono::steady_clock::now() + kTransferTimeout,
               SIZE_MAX) ||
      type != XA_ATOM)
    return false;
  // Format-32 data comes as an array of longs.
  size_t count = data.size() / sizeof(long);
  const auto* targets = reinterpret_cast<const long*>(data.data());
  for (size_t i = 0; i < count; ++i) {
    Atom t = static_cast<Atom>(targets[i]);
    if (t == atoms_.utf8String || t == atoms_.string || t == atoms_.text || t == atoms_.textPlainUtf8 ||
        t == atoms_.textPlain) {
      return true;
    }
  }
  return false;
}

bool X11Driver::WaitForEvent(int type, ::Window window, Atom property, XEvent* out, Deadline deadline) {
  for (;;) {
    // What arrives meanwhile is handled as usual: input is queued, requests for our selection served.
    while (XPending(display_) > 0) {
      XNextEvent(display_, out);
      if (out->type == type && out->xany.window == window &&
          (type != PropertyNotify ||
           (out->xproperty.atom == property && out->xproperty.state == PropertyNewValue))) {
        return true;
      }
      Dispatch(*out);
    }
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || lost_.load()) return false;
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
}

Atom X11Driver::Incoming() {
  unsigned which = transfersLeft_ % kTransferProperties;
  if (which == 0) return atoms_.transfer;
  return XInternAtom(display_, ("PM_SELECTION_" + std::to_string(which)).c_str(), False);
}

void X11Driver::LeaveTransfer() {
  ++transfersLeft_;
}

bool X11Driver::Convert(Atom selection, Atom target, std::vector<unsigned char>* data, Atom* type,
                        Deadline deadline, size_t maxBytes) {
  data->clear();
  const Atom property = Incoming();
  XDeleteProperty(display_, helper_, property);
  XConvertSelection(display_, selection, target, property, helper_, lastTime_);
  XEvent ev;
  // SelectionNotify goes to the requestor window; its xany.window is the requestor.
  if (!WaitForEvent(SelectionNotify, helper_, None, &ev, deadline) || ev.xselection.property == None)
    return false;
  Atom actualType;
  int format;
  unsigned long items, after;
  unsigned char* bytes = nullptr;
  if (XGetWindowProperty(display_, helper_, property, 0, UnitsFor(maxBytes), False, AnyPropertyType,
                         &actualType, &format, &items, &after, &bytes) != Success) {
    return false;
  }
  *type = actualType;
  // Deleting the property is the requestor's part: for a text in pieces it asks for the first.
  XDeleteProperty(display_, helper_, property);
  if (actualType == atoms_.incr) {
    XFree(bytes);
    *type = target;
    return ReadIncrementally(data, deadline, maxBytes, property);
  }
  size_t unit = format == 32 ? sizeof(long) : format / 8;
  if (bytes) data->assign(bytes, bytes + std::min(items * unit, maxBytes));
  XFree(bytes);
  return actualType != None;
}

bool X11Driver::ReadIncrementally(std::vector<unsigned char>* data, Deadline deadline, size_t maxBytes,
                                  Atom property) {
  // The owner sends the text in pieces: each lands in the property as a new value once we have
  // deleted the last; an empty piece ends the text. Once we hold what the caller takes, the owner is
  // not asked for the next.
  XFlush(display_);
  for (;;) {
    XEvent ev;
    unsigned char* bytes = nullptr;
    Atom actualType;
    int format;
    unsigned long items, after;
    if (!WaitForEvent(PropertyNotify, helper_, property, &ev, deadline) ||
        XGetWindowProperty(display_, helper_, property, 0, LONG_MAX / 4, False, AnyPropertyType, &actualType,
                           &format, &items, &after, &bytes) != Success) {
      LeaveTransfer();
      return false;
    }
    size_t size = items * (format == 32 ? sizeof(long) : format / 8);
    if (bytes && size) data->insert(data->end(), bytes, bytes + std::min(size, maxBytes - data->size()));
    XFree(bytes);
    if (size > 0 && data->size() >= maxBytes) {
      LeaveTransfer();
      return true;
    }
    XDeleteProperty(display_, helper_, property);
    if (size == 0) return true;
    if (data->size() > kMaxTransferBytes) {
      LeaveTransfer();
      return false;
    }
  }
}

// One target of a request for a selection we own, written to `property` of the requestor; false when
// it cannot be served.
bool X11Driver::ServeTarget(Atom selection, Atom target, ::Window requestor, Atom property) {
  const std::string* text = ServedText(selection);
  if (target == atoms_.targets) {
    std::vector<Atom> targets{atoms_.targets, atoms_.timestamp, atoms_.multiple};
    if (text) targets.insert(targets.end(), {atoms_.utf8String, atoms_.textPlainUtf8, atoms_.string, atoms_.text});
    XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(targets.data()), static_cast<int>(targets.size()));
    return true;
  }
  if (target == atoms_.timestamp) {
    long taken = static_cast<long>(selection == XA_PRIMARY ? primaryTime_ : clipboardTime_);
    XChangeProperty(display_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&taken), 1);
    return true;
  }
  // A text too large for one request is refused rather than sent in pieces.
  long maxRequest =
      XExtendedMaxRequestSize(display_) ? XExtendedMaxRequestSize(display_) : XMaxRequestSize(display_);
  size_t limit = static_cast<size_t>(maxRequest) * 4 - 1024;
  if (!text || text->size() > limit) return false;
  std::string bytes;
  Atom type = None;
  if (target == atoms_.utf8String || target == atoms_.textPlainUtf8 || target == atoms_.text) {
    bytes = *text;
    type = target == atoms_.text ? atoms_.utf8String : target;
  } else if (target == atoms_.string) {
    bytes = Utf8ToLatin1(*text);
    type = XA_STRING;
  }
  if (type == None) return false;
  XChangeProperty(display_, requestor, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  return true;
}

// MULTIPLE names pairs of a target and a property on the requestor; a pair that cannot be served has
// its property replaced by None.
bool X11Driver::ServeMultiple(Atom selection, ::Window requestor, Atom property) {
  std::vector<long> pairs = LongProperty(requestor, property, atoms_.atomPair, 1024);
  if (pairs.empty() || pairs.size() % 2 != 0) return false;
  for (size_t i = 0; i < pairs.size(); i += 2) {
    auto target = static_cast<Atom>(pairs[i]), into = static_cast<Atom>(pairs[i + 1]);
    if (into == None || target == atoms_.multiple || !ServeTarget(selection, target, requestor, into))
      pairs[i + 1] = None;
  }
  XChangeProperty(display_, requestor, property, atoms_.atomPair, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
  return true;
}

void X11Driver::OnSelectionRequest(const XSelectionRequestEvent& ev) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.requestor = ev.requestor;
  reply.selection = ev.selection;
  reply.target = ev.target;
  reply.time = ev.time;
  reply.property = None;
  Atom property = ev.property == None ? ev.target : ev.property;  // as obsolete clients ask
  bool owned = ServedText(ev.selection) || (ev.selection == atoms_.clipboard && ownClipboard_);
  if (ev.owner == helper_ && owned) {
    bool served = ev.target == atoms_.multiple ? ev.property != None && ServeMultiple(ev.selection, ev.requestor, property)
                                               : ServeTarget(ev.selection, ev.target, ev.requestor, property);
    if (served) reply.property = property;
  }
  XSendEvent(display_, ev.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(display_);
}

const std::string* X11Driver::ServedText(Atom selection) {
  if (selection == atoms_.clipboard && ownClipboard_ && hasClipboardText_) return &clipboardText_;
  if (selection == XA_PRIMARY && ownPrimary_) return &primaryText_;
  return nullptr;
}

void X11Driver::OnSelectionClear(const XSelectionClearEvent& ev) {
  if (ev.window != helper_) return;
  if (ev.selection == XA_PRIMARY) {
    ownPrimary_ = false;
    primaryText_.clear();
    return;
  }
  if (ev.selection != atoms_.clipboard) return;
  ownClipboard_ = false;
  hasClipboardText_ = false;
  clipboardText_.clear();
  otherText_ = OtherText::Unknown;
}

void X11Driver::OnSelectionOwnerChanged() {
  // Our own taking of the selection is noticed here too; it changes nothing we do not know.
  otherText_ = OtherText::Unknown;
}

}  // namespace pm::display
