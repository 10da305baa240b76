// The windows as assistive technology sees them: each exposed window, and each item of a menu, list
// box or notebook, is one object with a role, a name, states and the interfaces of its kind.
// Everything here except the paths runs on the thread that owns the window.
#pragma once

#include <pm/pmwin.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pm::access {

inline constexpr char kRootPath[] = "/org/a11y/atspi/accessible/root";

// A window (item -1), an item of a window, or the application itself (hwnd NULLHANDLE).
struct Node {
  HWND hwnd = NULLHANDLE;
  int item = -1;
  bool operator==(const Node&) const = default;
  bool IsApplication() const { return hwnd == NULLHANDLE; }
};

std::string PathOf(Node node);
std::optional<Node> NodeAt(const char* path);

enum class Kind {
  Hidden,  // not shown to assistive technology, nor anything inside it
  Application,
  Frame,
  Dialog,
  Panel,
  Label,
  GroupBox,
  Image,
  PushButton,
  CheckBox,
  RadioButton,
  Entry,
  List,
  SpinButton,
  Slider,
  ScrollBar,
  Notebook,
  MenuBar,
  Menu,
  PopupMenu,
  StatusBar,
  Document,
  // Items of windows.
  MenuItem,
  CheckMenuItem,
  SubMenu,
  Separator,
  ListItem,
  PageTab,
};

Kind KindOf(Node node);
// The object that stands for a window: itself, or for a spin button's own field the spin button;
// none for a window that is not shown to assistive technology.
std::optional<Node> NodeFor(HWND hwnd);
bool IsTopLevel(Node node);
uint32_t RoleOf(Kind kind);
const char* RoleNameOf(Kind kind);
bool HasText(Kind kind);      // the Text interface
bool IsEditable(Node node);   // the EditableText interface
bool HasValue(Kind kind);     // the Value interface
bool HasSelection(Kind kind); // the Selection interface
int ActionCount(Kind kind);   // the Action interface when not 0
bool IsLive(Node node);       // text changes are told politely, as they happen

std::string NameOf(Node node);
std::string DescriptionOf(Node node);
Node ParentOf(Node node);
std::vector<Node> ChildrenOf(Node node);
// The top-level windows of the program on show.
std::vector<Node> TopLevels();
// The window's label: the static text just before it among its siblings, in a dialog's order.
std::optional<Node> LabelOf(Node node);
std::optional<Node> LabelledBy(Node node);  // the reverse: the control that a label names

// States as the bus numbers them, as bits of the first 64.
namespace state {
constexpr int kActive = 1, kChecked = 4, kEditable = 7, kEnabled = 8, kFocusable = 11, kFocused = 12,
              kHorizontal = 14, kIconified = 15, kMultiLine = 17, kSelectable = 22, kSelected = 23, kSensitive = 24, kShowing = 25,
              kSingleLine = 26, kVertical = 29, kVisible = 30, kIndeterminate = 32, kSelectableText = 38,
              kIsDefault = 39, kCheckable = 41, kHasPopup = 42, kReadOnly = 43;
}
constexpr uint64_t StateBit(int state) { return uint64_t{1} << state; }
uint64_t StatesOf(Node node);

// The Text interface: contents, caret and selection, in characters.
std::u32string TextOf(Node node);
struct Selection {
  int caret = 0;
  int first = 0, after = 0;
};
Selection SelectionOf(Node node);
bool Select(Node node, int first, int after);
bool SetText(Node node, const std::string& utf8);
// The clipboard's edits of a range (Cut, Copy) or at an offset (Paste), as the field's own keys.
enum class ClipboardEdit { Cut, Copy, Paste };
bool EditThroughClipboard(Node node, ClipboardEdit edit, int first, int after);

// Extents on the screen: x and y from the top-left corner, y downwards.
struct Extents {
  int x = 0, y = 0, width = 0, height = 0;
};
Extents ExtentsOf(Node node, bool relativeToWindow);

struct Value {
  double minimum = 0, maximum = 0, current = 0, step = 1;
  std::string text;
};
std::optional<Value> ValueOf(Node node);
bool SetValue(Node node, double value);

// Actions by index: names and the keys that do the same.
std::string ActionName(Kind kind, int index);
std::string KeyBindingOf(Node node);
bool DoAction(Node node, int index);

// The Selection interface over a node's children.
std::vector<Node> SelectedChildren(Node node);
bool SelectChild(Node node, int index);
bool GrabFocus(Node node);

}  // namespace pm::access
