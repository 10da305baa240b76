// The events of the window layer's changes, as assistive technology expects them: made on the
// thread that changed the window, from what the window shows now and what it showed when last told.
#include "access/access.h"
#include "access/bus.h"
#include "access/message.h"
#include "access/methods.h"
#include "access/objects.h"
#include "common/utf8.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace pm::access {
namespace {

// Turns one change of a window into the signals that describe it. Deliver finds the window's node
// and picks a helper by the kind of change; where the signal depends on what was told before, the
// helper compares the present state with the shared Memory and updates it. Emit then builds each
// message and hands it to the bus thread through Send. Windows on several threads share Memory, so
// it is used under its mutex, which the helpers release before they emit. Emit uses Lib, so
// changes may be delivered only once the bus is listening.
constexpr char kObjectEvents[] = "org.a11y.atspi.Event.Object";
constexpr char kWindowEvents[] = "org.a11y.atspi.Event.Window";
constexpr char kFocusEvents[] = "org.a11y.atspi.Event.Focus";

// What was told last of each window, to tell what changed since.
struct Memory {
  // Guards the three fields below.
  std::mutex mutex;
  // A window without an entry counts as having had an empty text, so its first change is told as
  // an insertion of everything.
  std::unordered_map<HWND, std::u32string> texts;
  std::unordered_map<HWND, Selection> selections;
  // May be an item inside a window, not just a window: SelectionMoved puts the chosen menu item
  // here.
  std::optional<Node> focused;
};

Memory& M() {
  static Memory* memory = new Memory;  // never destroyed: windows may change during exit
  return *memory;
}

// The data of an event: a number, a text or an object.
struct Data {
  // Tells which one of the members below Emit reads; the others keep their defaults.
  enum class Type { Number, Text, Object } type = Type::Number;
  int number = 0;
  std::string text;
  Node object;
};

// The body has the signature "siiva{sv}": detail, two numbers, the data in a variant and a
// dictionary that is left empty but must be there.
void Emit(Node source, const char* interface, const char* member, const char* detail, int detail1, int detail2,
          const Data& data = {}) {
  const DBusLibrary& d = Lib();
  DBusMessage* signal = d.dbus_message_new_signal(PathOf(source).c_str(), interface, member);
  if (!signal) return;
  Writer w(d, signal);
  w.Str(detail).Int(detail1).Int(detail2);
  switch (data.type) {
    case Data::Type::Number: w.Open(DBUS_TYPE_VARIANT, "i").Int(data.number).Close(); break;
    case Data::Type::Text: w.Open(DBUS_TYPE_VARIANT, "s").Str(data.text).Close(); break;
    case Data::Type::Object:
      w.Open(DBUS_TYPE_VARIANT, "(so)");
      WriteRef(w, data.object);
      w.Close();
      break;
  }
  w.Open(DBUS_TYPE_ARRAY, "{sv}").Close();
  // Send takes over the message, so it must not be used or released here afterwards.
  Send(signal);
}

void StateChanged(Node node, const char* state, bool on) {
  Emit(node, kObjectEvents, "StateChanged", state, on ? 1 : 0, 0);
}

Data Object(Node node) { return Data{Data::Type::Object, 0, "", node}; }
Data Text(std::string text) { return Data{Data::Type::Text, 0, std::move(text), {}}; }

// Gives -1 when the parent does not list the child at this moment.
int IndexIn(Node parent, Node child) {
  std::vector<Node> children = ChildrenOf(parent);
  auto it = std::find(children.begin(), children.end(), child);
  return it == children.end() ? -1 : static_cast<int>(it - children.begin());
}

void ChildrenChanged(Node child, bool added) {
  Node parent = ParentOf(child);
  Emit(parent, kObjectEvents, "ChildrenChanged", added ? "add" : "remove", IndexIn(parent, child), 0, Object(child));
}

// The kinds for which a change of text is also announced as a change of the accessible name.
bool NamedByText(Kind k) {
  return k == Kind::Frame || k == Kind::Dialog || k == Kind::PushButton || k == Kind::CheckBox ||
         k == Kind::RadioButton || k == Kind::Label || k == Kind::GroupBox;
}

// A change of text as the part that went and the part that came, between what the two texts share
// at the start and at the end.
void TextChanged(Node node) {
  std::u32string now = TextOf(node), before;
  {
    std::lock_guard<std::mutex> lock(M().mutex);
    std::u32string& told = M().texts[node.hwnd];
    // Setting the same text again tells nothing, not even for a live region.
    if (told == now) return;
    before.swap(told);
    told = now;
  }
  // A live region's text is told whole: what is said of it is what it now reads.
  bool whole = IsLive(node);
  // From "cat" to "cart" head becomes 2 and tail 1, so nothing went and "r" came at 2. For a live
  // region both stay 0: "cat" is deleted and "cart" inserted at 0.
  size_t head = 0;
  while (!whole && head < before.size() && head < now.size() && before[head] == now[head]) ++head;
  size_t tail = 0;
  // Taking head off both sizes keeps the two shared parts from overlapping. From "aa" to "aaa"
  // head is 2 and tail must stay 0; a tail of 2 would make 3 - 2 - 2 wrap around below.
  while (!whole && tail < before.size() - head && tail < now.size() - head &&
         before[before.size() - 1 - tail] == now[now.size() - 1 - tail]) {
    ++tail;
  }
  std::u32string gone = before.substr(head, before.size() - head - tail);
  std::u32string came = now.substr(head, now.size() - head - tail);
  int at = static_cast<int>(head);
  // The deletion goes first, so the insertion's offset fits the text that is left after it.
  // Offsets and lengths count code points, not the bytes of the encoded text.
  if (!gone.empty()) {
    Emit(node, kObjectEvents, "TextChanged", "delete", at, static_cast<int>(gone.size()), Text(utf8::Encode(gone)));
  }
  if (!came.empty()) {
    Emit(node, kObjectEvents, "TextChanged", "insert", at, static_cast<int>(came.size()), Text(utf8::Encode(came)));
  }
}

void CaretMoved(Node node) {
  Selection now = SelectionOf(node), before;
  {
    std::lock_guard<std::mutex> lock(M().mutex);
    auto it = M().selections.find(node.hwnd);
    if (it != M().selections.end()) before = it->second;
    M().selections[node.hwnd] = now;
  }
  if (now.caret != before.caret) Emit(node, kObjectEvents, "TextCaretMoved", "", now.caret, 0);
  if (now.first != before.first || now.after != before.after) {
    Emit(node, kObjectEvents, "TextSelectionChanged", "", 0, 0);
  }
}

std::optional<Node> SelectedChild(Node node) {
  std::vector<Node> selected = SelectedChildren(node);
  if (selected.empty()) return std::nullopt;
  return selected.front();
}

// An empty node means that the focus went to nothing: the old holder is told and the memory
// cleared.
void FocusMoved(std::optional<Node> node) {
  std::optional<Node> before;
  {
    std::lock_guard<std::mutex> lock(M().mutex);
    before = M().focused;
    M().focused = node;
  }
  if (before && before != node) StateChanged(*before, "focused", false);
  if (!node) return;
  StateChanged(*node, "focused", true);
  Emit(*node, kFocusEvents, "Focus", "", 0, 0);
  Kind kind = KindOf(*node);
  if (kind == Kind::List || kind == Kind::Notebook) {
    if (std::optional<Node> item = SelectedChild(*node)) {
      Emit(*node, kObjectEvents, "ActiveDescendantChanged", "", 0, 0, Object(*item));
    }
  }
}

// In a menu the selected item also becomes the remembered focus, so the next move takes "focused"
// off that item. Elsewhere the active descendant is told only while the control has the focus.
void SelectionMoved(Node node) {
  Emit(node, kObjectEvents, "SelectionChanged", "", 0, 0);
  std::optional<Node> item = SelectedChild(node);
  if (!item) return;
  StateChanged(*item, "selected", true);
  bool menu = KindOf(node) == Kind::Menu || KindOf(node) == Kind::PopupMenu || KindOf(node) == Kind::MenuBar;
  if (menu || (StatesOf(node) & StateBit(state::kFocused))) {
    Emit(node, kObjectEvents, "ActiveDescendantChanged", "", 0, 0, Object(*item));
    if (menu) {
      FocusMoved(item);
    }
  }
}

void Showing(Node node, bool shown) {
  StateChanged(node, "visible", shown);
  StateChanged(node, "showing", shown);
  if (!IsTopLevel(node)) return;
  ChildrenChanged(node, shown);
  Emit(node, kWindowEvents, shown ? "Create" : "Destroy", "", 0, 0, Text(NameOf(node)));
}

// Without this, a later window with the same handle would be compared with the texts of the old
// one.
void Forget(HWND hwnd) {
  std::lock_guard<std::mutex> lock(M().mutex);
  M().texts.erase(hwnd);
  M().selections.erase(hwnd);
  if (M().focused && M().focused->hwnd == hwnd) M().focused.reset();
}

}  // namespace

void Deliver(HWND hwnd, Change change) {
  std::optional<Node> node = NodeFor(hwnd);
  // Comes before the test for a missing node, because losing the focus to nothing must be told
  // too.
  if (change == Change::Focus) return FocusMoved(node);
  if (!node) return;
  Kind kind = KindOf(*node);
  switch (change) {
    case Change::Created:
      if (HasText(kind)) {
        std::lock_guard<std::mutex> lock(M().mutex);
        // Remembers the starting text, so that the first change is told as a difference from it.
        M().texts[node->hwnd] = TextOf(*node);
      }
      // A top-level window is added to its parent's children when it is shown, in Showing, not
      // here.
      if (!IsTopLevel(*node)) ChildrenChanged(*node, true);
      break;
    case Change::Destroyed:
      if (IsTopLevel(*node)) {
        // One that is already hidden had its removal told by the Hidden change.
        if (StatesOf(*node) & StateBit(state::kShowing)) Showing(*node, false);
      } else {
        ChildrenChanged(*node, false);
      }
      StateChanged(*node, "defunct", true);
      Forget(node->hwnd);
      break;
    case Change::Shown: Showing(*node, true); break;
    case Change::Hidden: Showing(*node, false); break;
    case Change::Enabled:
    case Change::Disabled:
      StateChanged(*node, "enabled", change == Change::Enabled);
      StateChanged(*node, "sensitive", change == Change::Enabled);
      break;
    case Change::Text:
      if (HasText(kind)) TextChanged(*node);
      if (NamedByText(kind)) {
        Emit(*node, kObjectEvents, "PropertyChange", "accessible-name", 0, 0, Text(NameOf(*node)));
      }
      break;
    case Change::Caret:
      if (HasText(kind)) CaretMoved(*node);
      break;
    case Change::Activated:
    case Change::Deactivated:
      Emit(*node, kWindowEvents, change == Change::Activated ? "Activate" : "Deactivate", "", 0, 0,
           Text(NameOf(*node)));
      StateChanged(*node, "active", change == Change::Activated);
      break;
    case Change::Checked:
      StateChanged(*node, "checked", StatesOf(*node) & StateBit(state::kChecked));
      break;
    case Change::Value:
      Emit(*node, kObjectEvents, "PropertyChange", "accessible-value", 0, 0);
      break;
    case Change::Selection: SelectionMoved(*node); break;
    case Change::Focus: break;
  }
}

}  // namespace pm::access
