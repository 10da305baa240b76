// The interfaces of the objects: Accessible, Application, Component, Text, EditableText, Action,
// Value and Selection, and their properties. Each call is answered on the thread that owns the
// window it asks about, which reads the window as its own messages do.
#include "access/methods.h"

#include "access/bus.h"
#include "access/message.h"
#include "access/objects.h"
#include "access/text_units.h"
#include "common/utf8.h"
#include "pmwin/win.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace pm::access {
namespace {

// Answers the method calls made on the accessible objects. Answer turns the path into a node and
// the interface and member into a row of kMethods, then runs that row's handler on the thread
// owning the window, or directly for the application. A handler takes its arguments from
// Request::args in the order of the method's signature and writes its result through
// Request::Reply, which leaves the message in Request::reply for Answer to return. InterfacesOf
// decides what a node offers, and both method calls and property reads are checked against it.
constexpr char kAccessible[] = "org.a11y.atspi.Accessible";
constexpr char kApplication[] = "org.a11y.atspi.Application";
constexpr char kComponent[] = "org.a11y.atspi.Component";
constexpr char kText[] = "org.a11y.atspi.Text";
constexpr char kEditableText[] = "org.a11y.atspi.EditableText";
constexpr char kAction[] = "org.a11y.atspi.Action";
constexpr char kValue[] = "org.a11y.atspi.Value";
constexpr char kSelection[] = "org.a11y.atspi.Selection";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kNullPath[] = "/org/a11y/atspi/null";
constexpr char kCachePath[] = "/org/a11y/atspi/cache";

// These numbers and the layers below go out on the bus as they are, so they must stay those of the
// AT-SPI protocol.
constexpr uint32_t kRelationLabelFor = 1, kRelationLabelledBy = 2;
constexpr uint32_t kLayerWidget = 3, kLayerWindow = 7;

struct Request {
  // Borrowed from the caller of Answer; nothing here releases it.
  DBusMessage* call;
  Node node;
  Kind kind;
  Reader args;
  // Stays null until a handler replies or fails; Answer then passes it on to its caller, who owns
  // it.
  DBusMessage* reply = nullptr;

  // To be called once for each request: a second call would overwrite the first message without
  // releasing it. The arguments can still be read afterwards, since they belong to the call.
  Writer Reply() {
    reply = Lib().dbus_message_new_method_return(call);
    return Writer(Lib(), reply);
  }
};

using Handler = void (*)(Request&);

int Clamp(int offset, const std::u32string& text) {
  return std::clamp(offset, 0, static_cast<int>(text.size()));
}

// A negative end means the end of the text, and other offsets are brought into range. With
// "hello", 1 and -1 give "ello", while 4 and 2 give an empty string.
std::string Slice(const std::u32string& text, int first, int after) {
  if (after < 0) after = static_cast<int>(text.size());
  first = Clamp(first, text);
  after = Clamp(after, text);
  return first < after ? utf8::Encode(text.substr(first, after - first)) : "";
}

// The list depends on the kind and, for EditableText, on the node's present state. GetInterfaces
// sends it and Implements checks calls against it, so a new interface has to be added here before
// its methods can be reached.
std::vector<const char*> InterfacesOf(Node node, Kind kind) {
  std::vector<const char*> list{kAccessible};
  if (kind == Kind::Application) {
    list.push_back(kApplication);
    return list;
  }
  list.push_back(kComponent);
  if (HasText(kind)) list.push_back(kText);
  if (IsEditable(node)) list.push_back(kEditableText);
  if (ActionCount(kind) > 0) list.push_back(kAction);
  if (HasValue(kind)) list.push_back(kValue);
  if (HasSelection(kind)) list.push_back(kSelection);
  return list;
}

bool Implements(Request& r, const char* interface) {
  for (const char* i : InterfacesOf(r.node, r.kind)) {
    if (strcmp(i, interface) == 0) return true;
  }
  // The properties interface is accepted on every node, although GetInterfaces does not list it.
  return strcmp(interface, kProperties) == 0;
}

// ---- Accessible -----------------------------------------------------------------------------------

void GetChildAtIndex(Request& r) {
  int index = r.args.Int();
  std::vector<Node> children = ChildrenOf(r.node);
  Writer w = r.Reply();
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (index >= 0 && static_cast<size_t>(index) < children.size()) {
    WriteRef(w, children[index]);
  } else {
    // The reply must carry a reference in any case; the null path says that there is no such
    // child.
    w.Ref(OwnName(), kNullPath);
  }
}

void GetChildren(Request& r) {
  Writer w = r.Reply();
  w.Open(DBUS_TYPE_ARRAY, "(so)");
  for (Node child : ChildrenOf(r.node)) WriteRef(w, child);
  w.Close();
}

// Answers -1 for the application and for a node that its parent does not list at this moment.
void GetIndexInParent(Request& r) {
  int index = -1;
  if (!r.node.IsApplication()) {
    std::vector<Node> siblings = ChildrenOf(ParentOf(r.node));
    auto it = std::find(siblings.begin(), siblings.end(), r.node);
    if (it != siblings.end()) index = static_cast<int>(it - siblings.begin());
  }
  r.Reply().Int(index);
}

// Writes one "(ua(so))" entry with a single target; the caller has the outer array open.
void WriteRelation(Writer& w, uint32_t type, Node target) {
  w.Open(DBUS_TYPE_STRUCT).UInt(type).Open(DBUS_TYPE_ARRAY, "(so)");
  WriteRef(w, target);
  w.Close().Close();
}

void GetRelationSet(Request& r) {
  Writer w = r.Reply();
  w.Open(DBUS_TYPE_ARRAY, "(ua(so))");
  // The two lookups are the two ends of one link: a control names its label here, and a label
  // names its control in the next line. A node with neither sends an empty array.
  if (std::optional<Node> label = LabelOf(r.node)) WriteRelation(w, kRelationLabelledBy, *label);
  if (std::optional<Node> control = LabelledBy(r.node)) WriteRelation(w, kRelationLabelFor, *control);
  w.Close();
}

void GetRole(Request& r) { r.Reply().UInt(RoleOf(r.kind)); }
void GetRoleName(Request& r) { r.Reply().Str(RoleNameOf(r.kind)); }

// The 64-bit set travels as two 32-bit numbers, the low half first: bit 33 of the set goes out as
// bit 1 of the second number.
void GetState(Request& r) {
  uint64_t states = StatesOf(r.node);
  r.Reply()
      .Open(DBUS_TYPE_ARRAY, "u")
      .UInt(static_cast<uint32_t>(states))
      .UInt(static_cast<uint32_t>(states >> 32))
      .Close();
}

void GetAttributes(Request& r) {
  Writer w = r.Reply();
  w.Open(DBUS_TYPE_ARRAY, "{ss}");
  // "atomic" agrees with the text events, which tell a live region's text whole and not as a
  // difference.
  if (IsLive(r.node)) {
    w.Open(DBUS_TYPE_DICT_ENTRY).Str("live").Str("polite").Close();
    w.Open(DBUS_TYPE_DICT_ENTRY).Str("container-live").Str("polite").Close();
    w.Open(DBUS_TYPE_DICT_ENTRY).Str("atomic").Str("true").Close();
  }
  w.Close();
}

void GetApplication(Request& r) {
  Writer w = r.Reply();
  // A default Node stands for the application.
  WriteRef(w, Node{});
}

void GetInterfaces(Request& r) {
  Writer w = r.Reply();
  w.Open(DBUS_TYPE_ARRAY, "s");
  for (const char* i : InterfacesOf(r.node, r.kind)) w.Str(i);
  w.Close();
}

// ---- Application ----------------------------------------------------------------------------------

void GetLocale(Request& r) { r.Reply().Str(""); }

// ---- Component ------------------------------------------------------------------------------------

void GetExtents(Request& r) {
  // Coordinate type 1 is AT-SPI's window coordinates. Any other value passes false, as does a
  // missing argument, which reads as 0.
  Extents e = ExtentsOf(r.node, r.args.UInt() == 1);
  r.Reply().Open(DBUS_TYPE_STRUCT).Int(e.x).Int(e.y).Int(e.width).Int(e.height).Close();
}

void GetPosition(Request& r) {
  Extents e = ExtentsOf(r.node, r.args.UInt() == 1);
  r.Reply().Int(e.x).Int(e.y);
}

void GetSize(Request& r) {
  Extents e = ExtentsOf(r.node, false);
  r.Reply().Int(e.width).Int(e.height);
}

void Contains(Request& r) {
  // Declarators are evaluated from left to right, so x is read before y. As arguments of one
  // function call the two reads would have no fixed order.
  int x = r.args.Int(), y = r.args.Int();
  Extents e = ExtentsOf(r.node, r.args.UInt() == 1);
  // The right and bottom edges lie outside: with x 10 and width 20, the points 10 to 29 are in.
  r.Reply().Bool(x >= e.x && y >= e.y && x < e.x + e.width && y < e.y + e.height);
}

// Tries the direct children only and takes the first that holds the point, in the order of
// ChildrenOf. It does not look inside that child.
void GetAccessibleAtPoint(Request& r) {
  int x = r.args.Int(), y = r.args.Int();
  bool window = r.args.UInt() == 1;
  Writer w = r.Reply();
  std::vector<Node> children = ChildrenOf(r.node);
  for (Node child : children) {
    Extents e = ExtentsOf(child, window);
    if (x >= e.x && y >= e.y && x < e.x + e.width && y < e.y + e.height) {
      WriteRef(w, child);
      return;
    }
  }
  w.Ref(OwnName(), kNullPath);
}

void GetLayer(Request& r) {
  // Only a window that is itself a child of the application gets the window layer; an item within
  // a window has an index of 0 or more and counts as a widget.
  r.Reply().UInt(r.node.item < 0 && ParentOf(r.node).IsApplication() ? kLayerWindow : kLayerWidget);
}

void GetMDIZOrder(Request& r) { r.Reply().Short(0); }
void GrabFocusCall(Request& r) { r.Reply().Bool(GrabFocus(r.node)); }
void GetAlpha(Request& r) { r.Reply().Double(1.0); }

// ---- Text -----------------------------------------------------------------------------------------

void GetText(Request& r) {
  int first = r.args.Int(), after = r.args.Int();
  r.Reply().Str(Slice(TextOf(r.node), first, after));
}

void SetCaretOffset(Request& r) {
  int offset = r.args.Int();
  // The caret is set as an empty selection that starts and ends at the offset.
  r.Reply().Bool(Select(r.node, offset, offset));
}

// Sends the text together with the span it was cut from, so that the client can go on from either
// end.
void ReplySpan(Request& r, const std::u32string& text, Span span) {
  r.Reply().Str(Slice(text, span.first, span.after)).Int(span.first).Int(span.after);
}

// The side is a template argument so that each of the three variants is a plain function, which is
// what Handler and the table can hold.
template <Where where>
void GetTextNearOffset(Request& r) {
  int offset = r.args.Int();
  uint32_t boundary = r.args.UInt();
  std::u32string text = TextOf(r.node);
  ReplySpan(r, text, BoundaryUnit(text, offset, boundary, where));
}

void GetStringAtOffset(Request& r) {
  int offset = r.args.Int();
  uint32_t granularity = r.args.UInt();
  std::u32string text = TextOf(r.node);
  ReplySpan(r, text, GranuleAt(text, offset, granularity));
}

void GetCharacterAtOffset(Request& r) {
  int offset = r.args.Int();
  std::u32string text = TextOf(r.node);
  // An offset outside the text gives 0, also the one just behind the last character.
  r.Reply().Int(offset >= 0 && static_cast<size_t>(offset) < text.size() ? static_cast<int32_t>(text[offset]) : 0);
}

void EmptyAttributes(Request& r) { r.Reply().Open(DBUS_TYPE_ARRAY, "{ss}").Close(); }

// Reports the whole text as one run without attributes, whatever offset was asked: for 12
// characters an empty dictionary, 0 and 12.
void GetAttributesAt(Request& r) {
  int length = static_cast<int>(TextOf(r.node).size());
  r.Reply().Open(DBUS_TYPE_ARRAY, "{ss}").Close().Int(0).Int(length);
}

void GetAttributeValue(Request& r) { r.Reply().Str(""); }

void GetCharacterExtents(Request& r) {
  // Read only to get past the offset to the coordinate type behind it.
  r.args.Int();
  Extents e = ExtentsOf(r.node, r.args.UInt() == 1);
  // The answer is the control's own left edge with no width and its full height, the same for each
  // offset.
  r.Reply().Int(e.x).Int(e.y).Int(0).Int(e.height);
}

void GetRangeExtents(Request& r) {
  r.args.Int();
  r.args.Int();
  Extents e = ExtentsOf(r.node, r.args.UInt() == 1);
  r.Reply().Int(e.x).Int(e.y).Int(e.width).Int(e.height);
}

void GetOffsetAtPoint(Request& r) { r.Reply().Int(-1); }

void GetNSelections(Request& r) {
  Selection s = SelectionOf(r.node);
  // A selection whose ends are equal is just a caret and counts as none, so the answer is 0 or 1.
  r.Reply().Int(s.first != s.after ? 1 : 0);
}

void GetSelection(Request& r) {
  Selection s = SelectionOf(r.node);
  // Only selection 0 can exist; for another index, or with nothing selected, both ends are sent as
  // 0.
  bool any = r.args.Int() == 0 && s.first != s.after;
  r.Reply().Int(any ? s.first : 0).Int(any ? s.after : 0);
}

void AddSelection(Request& r) {
  int first = r.args.Int(), after = r.args.Int();
  // A control has a single selection, so adding one sets it.
  r.Reply().Bool(Select(r.node, first, after));
}

void RemoveSelection(Request& r) {
  Selection s = SelectionOf(r.node);
  // Collapses the selection onto the caret, which therefore stays where it is. With an index other
  // than 0 nothing is touched.
  r.Reply().Bool(r.args.Int() == 0 && Select(r.node, s.caret, s.caret));
}

void SetSelection(Request& r) {
  int index = r.args.Int(), first = r.args.Int(), after = r.args.Int();
  r.Reply().Bool(index == 0 && Select(r.node, first, after));
}

void GetBoundedRanges(Request& r) { r.Reply().Open(DBUS_TYPE_ARRAY, "(iisv)").Close(); }

// ---- EditableText ---------------------------------------------------------------------------------

std::string Edited(const std::u32string& text, int first, int after, const std::string& insert) {
  first = Clamp(first, text);
  // An end before the start is moved up to it, so nothing is removed then. With "hello", 1, 3 and
  // "X" the result is "hXlo". A negative end removes nothing, unlike in Slice, where it means the
  // end of the text.
  after = std::max(first, Clamp(after, text));
  return utf8::Encode(text.substr(0, first)) + insert + utf8::Encode(text.substr(after));
}

void SetTextContents(Request& r) { r.Reply().Bool(SetText(r.node, r.args.Str())); }

void InsertText(Request& r) {
  int at = r.args.Int();
  std::string insert = r.args.Str();
  std::u32string text = TextOf(r.node);
  // Equal ends make this a pure insertion. The edit is made on a copy and the whole text set
  // again, so the answer is whatever SetText reports.
  r.Reply().Bool(SetText(r.node, Edited(text, at, at, insert)));
}

void DeleteText(Request& r) {
  int first = r.args.Int(), after = r.args.Int();
  r.Reply().Bool(SetText(r.node, Edited(TextOf(r.node), first, after, "")));
}

void CutText(Request& r) {
  int first = r.args.Int(), after = r.args.Int();
  r.Reply().Bool(EditThroughClipboard(r.node, ClipboardEdit::Cut, first, after));
}

void CopyText(Request& r) {
  int first = r.args.Int(), after = r.args.Int();
  EditThroughClipboard(r.node, ClipboardEdit::Copy, first, after);
  // This method has no result: the client gets an empty reply whether or not the copy succeeded.
  r.Reply();
}

void PasteText(Request& r) {
  int at = r.args.Int();
  // An empty range at the offset makes the paste insert there without replacing anything.
  r.Reply().Bool(EditThroughClipboard(r.node, ClipboardEdit::Paste, at, at));
}

// ---- Action ---------------------------------------------------------------------------------------

void GetActionName(Request& r) { r.Reply().Str(ActionName(r.kind, r.args.Int())); }
void GetActionDescription(Request& r) { r.Reply().Str(""); }
// Only action 0 has a key binding; for other indexes the string is empty.
void GetKeyBinding(Request& r) { r.Reply().Str(r.args.Int() == 0 ? KeyBindingOf(r.node) : ""); }

void GetActions(Request& r) {
  Writer w = r.Reply();
  w.Open(DBUS_TYPE_ARRAY, "(sss)");
  for (int i = 0; i < ActionCount(r.kind); ++i) {
    w.Open(DBUS_TYPE_STRUCT).Str(ActionName(r.kind, i)).Str("").Str(KeyBindingOf(r.node)).Close();
  }
  w.Close();
}

void DoActionCall(Request& r) {
  int index = r.args.Int();
  bool known = index >= 0 && index < ActionCount(r.kind);
  // Answered before the action runs, so true means that the action exists, not that it has
  // succeeded.
  r.Reply().Bool(known);
  if (!known) return;
  // An action may open a dialog whose modal loop lasts until the user closes it: it is done by a
  // thread of its own, so that the bus thread goes on answering about the dialog meanwhile.
  Node node = r.node;
  // Captures copies, because the request is gone once Answer returns. The new thread only carries
  // the call; DoAction itself runs on the window's own thread.
  std::thread([node, index] { win::RunOnOwner(node.hwnd, [&] { DoAction(node, index); }); }).detach();
}

// ---- Selection ------------------------------------------------------------------------------------

void GetSelectedChild(Request& r) {
  int index = r.args.Int();
  std::vector<Node> selected = SelectedChildren(r.node);
  Writer w = r.Reply();
  if (index >= 0 && static_cast<size_t>(index) < selected.size()) {
    WriteRef(w, selected[index]);
  } else {
    w.Ref(OwnName(), kNullPath);
  }
}

void SelectChildCall(Request& r) { r.Reply().Bool(SelectChild(r.node, r.args.Int())); }

void IsChildSelected(Request& r) {
  int index = r.args.Int();
  std::vector<Node> selected = SelectedChildren(r.node);
  // The index is turned into the item's node in the same window, so the comparison is by identity
  // and not by place in the list of selected items.
  r.Reply().Bool(std::find(selected.begin(), selected.end(), Node{r.node.hwnd, index}) != selected.end());
}

// Stands in the table for the ways of deselecting and for selecting all: the client is told false
// rather than getting an error.
void Refuse(Request& r) { r.Reply().Bool(false); }

// ---- Properties -----------------------------------------------------------------------------------

// Writes the value of one property inside a variant; false when the interface has no such property.
bool WriteProperty(Request& r, Writer& w, const std::string& interface, const std::string& name) {
  // Opens the variant and returns the writer, so that a chain can add the value and close it
  // again. The signature has to match the value that follows. In the returns below, the comma
  // operator drops the writer and yields true.
  auto variant = [&](const char* signature) -> Writer& { return w.Open(DBUS_TYPE_VARIANT, signature); };
  if (interface == kAccessible) {
    if (name == "Name") return variant("s").Str(NameOf(r.node)).Close(), true;
    if (name == "Description") return variant("s").Str(DescriptionOf(r.node)).Close(), true;
    if (name == "Parent") {
      variant("(so)");
      // The application has no parent among the nodes here; it names the root of the accessibility
      // registry instead.
      if (r.node.IsApplication()) {
        w.Ref("org.a11y.atspi.Registry", kRootPath);
      } else {
        WriteRef(w, ParentOf(r.node));
      }
      return w.Close(), true;
    }
    if (name == "ChildCount") return variant("i").Int(static_cast<int>(ChildrenOf(r.node).size())).Close(), true;
    if (name == "Locale") return variant("s").Str("").Close(), true;
    if (name == "AccessibleId") return variant("s").Str("").Close(), true;
    if (name == "HelpText") return variant("s").Str("").Close(), true;
    return false;
  }
  if (interface == kApplication) {
    if (name == "ToolkitName") return variant("s").Str("PM").Close(), true;
    if (name == "Version") return variant("s").Str("1.0").Close(), true;
    if (name == "AtspiVersion") return variant("s").Str("2.1").Close(), true;
    if (name == "Id") return variant("i").Int(0).Close(), true;
    return false;
  }
  if (interface == kText) {
    if (name == "CharacterCount") return variant("i").Int(static_cast<int>(TextOf(r.node).size())).Close(), true;
    if (name == "CaretOffset") return variant("i").Int(SelectionOf(r.node).caret).Close(), true;
    return false;
  }
  if (interface == kAction) {
    if (name == "NActions") return variant("i").Int(ActionCount(r.kind)).Close(), true;
    return false;
  }
  if (interface == kValue) {
    // A node that gives no value is answered with the defaults of Value.
    Value v = ValueOf(r.node).value_or(Value{});
    if (name == "MinimumValue") return variant("d").Double(v.minimum).Close(), true;
    if (name == "MaximumValue") return variant("d").Double(v.maximum).Close(), true;
    if (name == "MinimumIncrement") return variant("d").Double(v.step).Close(), true;
    if (name == "CurrentValue") return variant("d").Double(v.current).Close(), true;
    if (name == "Text") return variant("s").Str(v.text).Close(), true;
    return false;
  }
  if (interface == kSelection) {
    if (name == "NSelectedChildren") {
      return variant("i").Int(static_cast<int>(SelectedChildren(r.node).size())).Close(), true;
    }
    return false;
  }
  return false;
}

// The first column is the interface, the rest its properties for GetAll; nullptr ends a row that
// is not full. Each name must be one that WriteProperty knows for that interface, or GetAll would
// write a dictionary entry with a key and no value.
constexpr const char* kPropertyNames[][6] = {
    {kAccessible, "Name", "Description", "Parent", "ChildCount", "Locale"},
    {kApplication, "ToolkitName", "Version", "AtspiVersion", "Id", nullptr},
    {kText, "CharacterCount", "CaretOffset", nullptr},
    {kAction, "NActions", nullptr},
    {kValue, "MinimumValue", "MaximumValue", "MinimumIncrement", "CurrentValue", "Text"},
    {kSelection, "NSelectedChildren", nullptr},
};

// Replaces the reply without releasing an earlier one, so a handler that has already called Reply
// must release that message first.
void Error(Request& r, const char* name, const char* text) {
  r.reply = Lib().dbus_message_new_error(r.call, name, text);
}

void PropertiesGet(Request& r) {
  std::string interface = r.args.Str(), name = r.args.Str();
  if (!Implements(r, interface.c_str())) return Error(r, DBUS_ERROR_UNKNOWN_INTERFACE, interface.c_str());
  Writer w = r.Reply();
  if (!WriteProperty(r, w, interface, name)) {
    // The reply was begun before the name was known to be good, so it is dropped for the error.
    // WriteProperty opens nothing before it returns false, so no container is left open in it.
    Lib().dbus_message_unref(r.reply);
    Error(r, DBUS_ERROR_UNKNOWN_PROPERTY, name.c_str());
  }
}

void PropertiesGetAll(Request& r) {
  std::string interface = r.args.Str();
  Writer w = r.Reply();
  w.Open(DBUS_TYPE_ARRAY, "{sv}");
  // An interface that the node does not offer gives an empty dictionary here, where Get answers
  // with an error.
  if (Implements(r, interface.c_str())) {
    for (const auto& row : kPropertyNames) {
      if (interface != row[0]) continue;
      for (int i = 1; i < 6 && row[i]; ++i) {
        w.Open(DBUS_TYPE_DICT_ENTRY).Str(row[i]);
        WriteProperty(r, w, interface, row[i]);
        w.Close();
      }
    }
  }
  w.Close();
}

void PropertiesSet(Request& r) {
  std::string interface = r.args.Str(), name = r.args.Str();
  double value = r.args.VariantNumber();
  // A client numbers the application with Id; nothing here depends on it.
  if (interface == kValue && name == "CurrentValue") SetValue(r.node, value);
  // Each call gets an empty reply, also one that names a property which cannot be set and so
  // changes nothing.
  r.Reply();
}

struct Method {
  const char* interface;
  const char* member;
  Handler handler;
};

// A row is found by interface and member together, as GetAttributes exists under both Accessible
// and Text. Value has no rows of its own: it is read and set through the properties interface at
// the end. A handler must read its arguments just as the member's signature orders them.
constexpr Method kMethods[] = {
    {kAccessible, "GetChildAtIndex", GetChildAtIndex},
    {kAccessible, "GetChildren", GetChildren},
    {kAccessible, "GetIndexInParent", GetIndexInParent},
    {kAccessible, "GetRelationSet", GetRelationSet},
    {kAccessible, "GetRole", GetRole},
    {kAccessible, "GetRoleName", GetRoleName},
    {kAccessible, "GetLocalizedRoleName", GetRoleName},
    {kAccessible, "GetState", GetState},
    {kAccessible, "GetAttributes", GetAttributes},
    {kAccessible, "GetApplication", GetApplication},
    {kAccessible, "GetInterfaces", GetInterfaces},
    {kApplication, "GetLocale", GetLocale},
    {kComponent, "GetExtents", GetExtents},
    {kComponent, "GetPosition", GetPosition},
    {kComponent, "GetSize", GetSize},
    {kComponent, "Contains", Contains},
    {kComponent, "GetAccessibleAtPoint", GetAccessibleAtPoint},
    {kComponent, "GetLayer", GetLayer},
    {kComponent, "GetMDIZOrder", GetMDIZOrder},
    {kComponent, "GrabFocus", GrabFocusCall},
    {kComponent, "GetAlpha", GetAlpha},
    {kText, "GetText", GetText},
    {kText, "SetCaretOffset", SetCaretOffset},
    {kText, "GetTextAtOffset", GetTextNearOffset<Where::At>},
    {kText, "GetTextBeforeOffset", GetTextNearOffset<Where::Before>},
    {kText, "GetTextAfterOffset", GetTextNearOffset<Where::After>},
    {kText, "GetStringAtOffset", GetStringAtOffset},
    {kText, "GetCharacterAtOffset", GetCharacterAtOffset},
    {kText, "GetAttributeValue", GetAttributeValue},
    {kText, "GetAttributes", GetAttributesAt},
    {kText, "GetAttributeRun", GetAttributesAt},
    {kText, "GetDefaultAttributes", EmptyAttributes},
    {kText, "GetDefaultAttributeSet", EmptyAttributes},
    {kText, "GetCharacterExtents", GetCharacterExtents},
    {kText, "GetRangeExtents", GetRangeExtents},
    {kText, "GetOffsetAtPoint", GetOffsetAtPoint},
    {kText, "GetNSelections", GetNSelections},
    {kText, "GetSelection", GetSelection},
    {kText, "AddSelection", AddSelection},
    {kText, "RemoveSelection", RemoveSelection},
    {kText, "SetSelection", SetSelection},
    {kText, "GetBoundedRanges", GetBoundedRanges},
    {kEditableText, "SetTextContents", SetTextContents},
    {kEditableText, "InsertText", InsertText},
    {kEditableText, "DeleteText", DeleteText},
    {kEditableText, "CutText", CutText},
    {kEditableText, "CopyText", CopyText},
    {kEditableText, "PasteText", PasteText},
    {kAction, "GetName", GetActionName},
    {kAction, "GetLocalizedName", GetActionName},
    {kAction, "GetDescription", GetActionDescription},
    {kAction, "GetKeyBinding", GetKeyBinding},
    {kAction, "GetActions", GetActions},
    {kAction, "DoAction", DoActionCall},
    {kSelection, "GetSelectedChild", GetSelectedChild},
    {kSelection, "SelectChild", SelectChildCall},
    {kSelection, "IsChildSelected", IsChildSelected},
    {kSelection, "DeselectSelectedChild", Refuse},
    {kSelection, "DeselectChild", Refuse},
    {kSelection, "SelectAll", Refuse},
    {kSelection, "ClearSelection", Refuse},
    {kProperties, "Get", PropertiesGet},
    {kProperties, "GetAll", PropertiesGetAll},
    {kProperties, "Set", PropertiesSet},
};

const Method* MethodFor(const char* interface, const char* member) {
  // A bus call may leave out its interface; such a call finds no method here, whatever its member.
  if (!interface || !member) return nullptr;
  for (const Method& m : kMethods) {
    if (strcmp(m.interface, interface) == 0 && strcmp(m.member, member) == 0) return &m;
  }
  return nullptr;
}

}  // namespace

void WriteRef(Writer& w, Node node) { w.Ref(OwnName(), PathOf(node)); }

// Returns a new message, a reply or an error, that belongs to the caller. An unknown object is
// reported before an unknown method when both apply.
DBusMessage* Answer(DBusMessage* call) {
  const DBusLibrary& d = Lib();
  // A client asks for a copy of the whole tree to keep; it is given none and asks object by object.
  const char* path = d.dbus_message_get_path(call);
  if (path && strcmp(path, kCachePath) == 0) {
    DBusMessage* reply = d.dbus_message_new_method_return(call);
    Writer(d, reply).Open(DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)").Close();
    return reply;
  }
  std::optional<Node> node = NodeAt(path);
  const char* interface = d.dbus_message_get_interface(call);
  const Method* method = MethodFor(interface, d.dbus_message_get_member(call));
  if (!node) return d.dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_OBJECT, "no such object");
  if (!method) return d.dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "no such method");
  // Hidden is only a starting value: the real kind is read inside answer, on the thread that owns
  // the window.
  Request r{call, *node, Kind::Hidden, Reader(d, call)};
  // Works on r by reference, and r.reply is read right after the call, so RunOnOwner must not
  // return before answer has finished.
  auto answer = [&] {
    r.kind = KindOf(r.node);
    // Leaves without a reply, which the test at the end turns into the "gone" error.
    if (r.kind == Kind::Hidden) return;
    // The interface cannot be null here, since MethodFor would have found no method for it.
    if (!Implements(r, interface)) return Error(r, DBUS_ERROR_UNKNOWN_INTERFACE, interface);
    method->handler(r);
  };
  if (node->IsApplication()) {
    // The application has no window and so no owning thread; its calls are answered on the calling
    // thread.
    answer();
  } else if (!win::RunOnOwner(node->hwnd, answer)) {
    // The window's thread could not be asked, so the node is treated like one that has gone. A
    // reply that is already there would still be returned.
    r.kind = Kind::Hidden;
  }
  if (r.kind == Kind::Hidden && !r.reply) return d.dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_OBJECT, "gone");
  return r.reply;
}

}  // namespace pm::access
