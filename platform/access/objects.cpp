// What each window and item is to assistive technology: kinds from classes and styles, names,
// states, children, text, values and actions, all read through the windows' own messages.
#include "access/objects.h"

#include <pm/pmaccess.h>
#include <pm/pmframe.h>
#include <pm/pmentry.h>
#include <pm/pmlist.h>
#include <pm/pmmenu.h>
#include <pm/pmnotebook.h>
#include <pm/pmscroll.h>
#include <pm/pmslider.h>
#include <pm/pmspin.h>

#include "access/access.h"
#include "common/utf8.h"
#include "helpmgr/viewer.h"
#include "pmwin/control.h"
#include "pmwin/win.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pm::access {
namespace {

// PathOf puts this prefix before the window's handle and NodeAt strips it again, so both
// directions depend on the same string.
constexpr char kPathPrefix[] = "/org/a11y/atspi/accessible/";

// The buffer starts zeroed, so a query that writes nothing gives an empty name.
std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  WinQueryClassName(hwnd, sizeof name, name);
  return name;
}

ULONG StyleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

// The length a window tells is only where to begin: a class may not count its text as it keeps it.
std::string WindowText(HWND hwnd) {
  // Room for the told length and its terminator, but at least 256 bytes; a negative length counts
  // as 0. A told length of 300 starts with 301 bytes.
  size_t size = std::max<size_t>(static_cast<size_t>(std::max<LONG>(WinQueryWindowTextLength(hwnd), 0)) + 1, 256);
  for (;;) {
    std::string text(size, '\0');
    LONG got = WinQueryWindowText(hwnd, static_cast<LONG>(size), text.data());
    text.resize(static_cast<size_t>(std::max<LONG>(got, 0)));
    // Text that fills the buffer up to its terminator may have been cut short, so it is asked for
    // again with twice the room: 255 characters in 256 bytes lead to a second try with 512. From
    // 65536 bytes on, what came is returned as it is, which ends the loop.
    if (text.size() + 1 < size || size >= 65536) return text;
    size *= 2;
  }
}

// What the user reads of a control's text: without the mnemonic's tilde, before the accelerator's tab.
std::string Readable(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
    // A tilde is dropped when another character follows it. Of two in a row the first stays and
    // the second goes, so "~Open" reads "Open" and "A~~B" reads "A~B". A tilde at the very end is
    // kept.
    if (text[i] == '~' && i + 1 < text.size() && text[i + 1] != '~') continue;
    out += text[i];
  }
  return out;
}

// The character after the tilde, the key that chooses the control with Alt or in its menu.
std::string MnemonicOf(const std::string& text) {
  size_t tilde = text.find('~');
  if (tilde == std::string::npos || tilde + 1 >= text.size()) return "";
  // The character may take several bytes in UTF-8, so its end is asked of utf8::OffsetOf instead
  // of cutting after one byte.
  return utf8::LowerAscii(text.substr(tilde + 1, utf8::OffsetOf(text.substr(tilde + 1), 1)));
}

// Takes what Readable leaves out: "~Open\tCtrl+O" gives "Ctrl+O" here and "Open" there. Text
// without a tab gives an empty string.
std::string AcceleratorOf(const std::string& text) {
  size_t tab = text.find('\t');
  return tab == std::string::npos ? "" : text.substr(tab + 1);
}

bool IsDesktopChild(HWND hwnd) { return WinQueryWindow(hwnd, QW_PARENT) == HWND_DESKTOP; }

// ---- Menus ----------------------------------------------------------------------------------------

bool IsMenuKind(Kind k) { return k == Kind::Menu || k == Kind::PopupMenu || k == Kind::MenuBar; }

// The item begins zeroed and stays so when the query fails. Code that tests style or attribute
// bits then finds none set, but an id of 0 means nothing unless valid is true.
struct MenuItem {
  MENUITEM item{};
  std::string text;
  bool valid = false;
};

// Nodes count menu items by position while the menu's item messages go by id, so the position is
// turned into an id first and everything else is asked with that.
MenuItem MenuItemAt(HWND menu, int position) {
  MenuItem m;
  auto id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), 0));
  // FALSE keeps the search to this menu; an item of a submenu with the same id must not answer.
  if (!WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&m.item))) return m;
  m.valid = true;
  LONG length = LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMTEXTLENGTH, MPFROMSHORT(id), 0));
  std::string text(static_cast<size_t>(std::max<LONG>(length, 0)) + 1, '\0');
  WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, text.size()), MPFROMP(text.data()));
  // Going through c_str() ends the string at the first null, which drops the terminator and any
  // bytes the menu did not fill.
  m.text = text.c_str();
  return m;
}

// Expects the kind of the window itself. A SubMenu is an item, so it counts 0 here; ChildrenOf
// passes the submenu's own window and that window's kind instead.
int ItemCount(HWND hwnd, Kind kind) {
  switch (kind) {
    case Kind::Menu:
    case Kind::PopupMenu:
    case Kind::MenuBar: return LONGFROMMR(WinSendMsg(hwnd, MM_QUERYITEMCOUNT, 0, 0));
    case Kind::List: return LONGFROMMR(WinSendMsg(hwnd, LM_QUERYITEMCOUNT, 0, 0));
    case Kind::Notebook: return LONGFROMMR(WinSendMsg(hwnd, BKM_QUERYPAGECOUNT, 0, 0));
    default: return 0;
  }
}

// ---- Notebooks ------------------------------------------------------------------------------------

std::vector<ULONG> PagesOf(HWND notebook) {
  std::vector<ULONG> pages;
  ULONG page = LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_FIRST, 0)));
  // A page id of 0 ends the walk. The limit of 1000 pages ends it too if the notebook keeps
  // answering with further ids.
  while (page && pages.size() < 1000) {
    pages.push_back(page);
    page = LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEID, MPFROMLONG(page), MPFROM2SHORT(BKA_NEXT, 0)));
  }
  return pages;
}

// Gives 0, which PagesOf never lists as a page, when the index is out of range. The pages are
// walked anew on each call, so an index follows the notebook as it is now.
ULONG PageAt(HWND notebook, int index) {
  std::vector<ULONG> pages = PagesOf(notebook);
  return index >= 0 && static_cast<size_t>(index) < pages.size() ? pages[index] : 0;
}

int TopPageIndex(HWND notebook) {
  ULONG top = LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEID, 0, MPFROM2SHORT(BKA_TOP, 0)));
  std::vector<ULONG> pages = PagesOf(notebook);
  auto it = std::find(pages.begin(), pages.end(), top);
  // With -1 no tab compares equal in ItemStates, since item numbers start at 0.
  return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

std::string TabText(HWND notebook, ULONG page) {
  char text[256] = {};
  BOOKTEXT book{text, sizeof text};
  WinSendMsg(notebook, BKM_QUERYTABTEXT, MPFROMLONG(page), MPFROMP(&book));
  return text;
}

// The notebook whose page the window is, with the page's index; -1 when it is none.
int PageIndexOf(HWND hwnd, HWND* notebook) {
  *notebook = WinQueryWindow(hwnd, QW_PARENT);
  // The parent has been written to *notebook by now even if it is no notebook, so callers must
  // look at the returned index before they use it.
  if (ClassOf(*notebook) != WC_NOTEBOOK) return -1;
  std::vector<ULONG> pages = PagesOf(*notebook);
  for (size_t i = 0; i < pages.size(); ++i) {
    // A page's window is a child of the notebook, but nothing in the window tells which page it
    // is, so each page is asked for its window until one matches.
    if (HWND(LONGFROMMR(WinSendMsg(*notebook, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(pages[i]), 0))) == hwnd) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// ---- Windows --------------------------------------------------------------------------------------

Kind DeclaredKind(unsigned role) {
  // ACCROLE_NONE takes the window out of the tree. A role without a case here still becomes a
  // panel, so the window and its children stay reachable.
  switch (role) {
    case ACCROLE_NONE: return Kind::Hidden;
    case ACCROLE_FRAME: return Kind::Frame;
    case ACCROLE_PANEL: return Kind::Panel;
    case ACCROLE_LABEL: return Kind::Label;
    case ACCROLE_PUSHBUTTON: return Kind::PushButton;
    case ACCROLE_STATUSBAR: return Kind::StatusBar;
    case ACCROLE_DOCUMENT: return Kind::Document;
    default: return Kind::Panel;
  }
}

// The primary style is one value within the style word and must be masked out before comparing.
// The automatic variants differ in who flips the check, not in what the user meets, so they share
// a kind.
Kind ButtonKind(ULONG style) {
  switch (style & BS_PRIMARYSTYLES) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return Kind::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return Kind::RadioButton;
    default: return Kind::PushButton;
  }
}

// The low five bits hold the type; the other style bits would spoil the comparison. Types not
// listed here are hidden.
Kind StaticKind(ULONG style) {
  switch (style & 0x1F) {
    case SS_TEXT: return Kind::Label;
    case SS_GROUPBOX: return Kind::GroupBox;
    case SS_ICON:
    case SS_BITMAP:
    case SS_SYSICON: return Kind::Image;
    default: return Kind::Hidden;
  }
}

Kind MenuKind(HWND hwnd) {
  // This test comes before the one for the parent, so an action bar is a menu bar wherever it
  // hangs. Other menus are popups when they are children of the desktop and plain menus otherwise.
  if (StyleOf(hwnd) & (MS_ACTIONBAR | MS_TITLEBUTTON)) return Kind::MenuBar;
  return IsDesktopChild(hwnd) ? Kind::PopupMenu : Kind::Menu;
}

// Judges the window by itself and does not look at its ancestors' kinds; Exposed does that. Use
// KindOf for a node that came from outside.
Kind WindowKind(HWND hwnd) {
  // A handle can come from a path that was kept after its window was destroyed, so it is checked
  // before anything is asked of it.
  if (!WinIsWindow(NULLHANDLE, hwnd)) return Kind::Hidden;
  std::string cls = ClassOf(hwnd);
  // What was declared for a class wins over all the tests below, even for a system class.
  // ACCROLE_DEFAULT leaves the decision to them.
  if (Declared d = DeclaredFor(cls); d.role != ACCROLE_DEFAULT) return DeclaredKind(d.role);
  if (cls == WC_FRAME) return Kind::Frame;
  if (cls == win::kDialogFrameClass) return Kind::Dialog;
  if (cls == WC_BUTTON) return ButtonKind(StyleOf(hwnd));
  if (cls == WC_STATIC) return StaticKind(StyleOf(hwnd));
  if (cls == WC_ENTRYFIELD) {
    // The spin button's own field is the spin button to the user.
    return ClassOf(WinQueryWindow(hwnd, QW_PARENT)) == WC_SPINBUTTON ? Kind::Hidden : Kind::Entry;
  }
  if (cls == WC_LISTBOX) return Kind::List;
  if (cls == WC_SPINBUTTON) return Kind::SpinButton;
  if (cls == WC_SLIDER) return Kind::Slider;
  if (cls == WC_SCROLLBAR) {
    // A list's own scroll bars are part of the list; one with any other parent is an object of its
    // own.
    return ClassOf(WinQueryWindow(hwnd, QW_PARENT)) == WC_LISTBOX ? Kind::Hidden : Kind::ScrollBar;
  }
  if (cls == WC_NOTEBOOK) return Kind::Notebook;
  if (cls == WC_MENU) return MenuKind(hwnd);
  if (cls == win::kMessageBoxBodyClass) return Kind::Label;
  if (cls == help::kTextViewClass) return Kind::Document;
  if (cls == WC_TITLEBAR || cls == win::kMinMaxClass || cls == win::kTrackEdgeClass ||
      cls == win::kTrackInputClass) {
    return Kind::Hidden;
  }
  // A class that is not known becomes a panel instead of being hidden, because hiding it would
  // hide all the controls inside it as well.
  return Kind::Panel;
}

Kind ItemKind(HWND hwnd, int item) {
  Kind parent = WindowKind(hwnd);
  if (IsMenuKind(parent)) {
    MenuItem m = MenuItemAt(hwnd, item);
    if (!m.valid) return Kind::Hidden;
    // The order decides for items with several marks: a checked item that opens a submenu is a
    // SubMenu. An item is a CheckMenuItem while its check is set and a MenuItem while it is not,
    // so the kind can change during the item's life.
    if (m.item.afStyle & MIS_SEPARATOR) return Kind::Separator;
    if (m.item.afStyle & MIS_SUBMENU) return Kind::SubMenu;
    if (m.item.afAttribute & MIA_CHECKED) return Kind::CheckMenuItem;
    return Kind::MenuItem;
  }
  if (parent == Kind::List) return Kind::ListItem;
  if (parent == Kind::Notebook) return Kind::PageTab;
  return Kind::Hidden;
}

// One hidden ancestor hides everything below it, so the whole chain up to the desktop is asked.
bool Exposed(HWND hwnd) {
  for (HWND w = hwnd; w && w != HWND_DESKTOP; w = WinQueryWindow(w, QW_PARENT)) {
    if (WindowKind(w) == Kind::Hidden) return false;
  }
  return WinIsWindow(NULLHANDLE, hwnd);
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  // This walk follows the stacking order, which changes when a window is raised. The sort below
  // keeps child indexes steady, and LabelOf and LabelledBy depend on its order to find neighbours.
  for (HWND c = WinQueryWindow(parent, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) children.push_back(c);
  // Handles grow as windows are made: the order of making is the order a dialog reads in.
  std::sort(children.begin(), children.end());
  return children;
}

bool Focusable(Kind k) {
  switch (k) {
    case Kind::PushButton:
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::Entry:
    case Kind::List:
    case Kind::SpinButton:
    case Kind::Slider:
    case Kind::Notebook:
    case Kind::Document: return true;
    default: return false;
  }
}

// The window that has the focus when the user is at this one: a spin button's field.
bool HasFocus(HWND hwnd) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  // A hidden child with the focus passes it to its direct parent, one level up and no further.
  return focus && (focus == hwnd || (WindowKind(focus) == Kind::Hidden && WinQueryWindow(focus, QW_PARENT) == hwnd));
}

// NULLHANDLE when the spin button has no entry field among its children; the result must be tested
// before use.
HWND SpinField(HWND spin) {
  for (HWND c : ChildWindows(spin)) {
    if (ClassOf(c) == WC_ENTRYFIELD) return c;
  }
  return NULLHANDLE;
}

// The window whose text a node's Text interface shows.
HWND TextWindow(Node node) {
  return KindOf(node) == Kind::SpinButton ? SpinField(node.hwnd) : node.hwnd;
}

using namespace state;
constexpr uint64_t Bit(int n) { return StateBit(n); }

uint64_t WindowStates(HWND hwnd, Kind kind) {
  uint64_t s = 0;
  ULONG style = StyleOf(hwnd);
  if (WinIsWindowEnabled(hwnd)) s |= Bit(kEnabled) | Bit(kSensitive);
  // WS_VISIBLE is the window's own wish, while WinIsWindowVisible also needs every ancestor to be
  // visible. A control in a hidden dialog is therefore visible but not showing.
  if (style & WS_VISIBLE) s |= Bit(kVisible);
  if (WinIsWindowVisible(hwnd)) s |= Bit(kShowing);
  if (Focusable(kind)) s |= Bit(kFocusable);
  if (HasFocus(hwnd)) s |= Bit(kFocused);
  switch (kind) {
    case Kind::Frame:
    case Kind::Dialog:
      if (WinQueryActiveWindow(HWND_DESKTOP) == hwnd) s |= Bit(kActive);
      if (style & WS_MINIMIZED) s |= Bit(kIconified);
      break;
    case Kind::CheckBox:
    case Kind::RadioButton: {
      s |= Bit(kCheckable);
      // The answer is 0 for unchecked, 1 for checked and 2 for the third state of a three-state
      // box.
      LONG check = LONGFROMMR(WinSendMsg(hwnd, BM_QUERYCHECK, 0, 0));
      if (check == 1) s |= Bit(kChecked);
      if (check == 2) s |= Bit(kIndeterminate);
      break;
    }
    case Kind::PushButton:
      if (style & BS_DEFAULT) s |= Bit(kIsDefault);
      break;
    case Kind::Entry:
    case Kind::SpinButton: {
      s |= Bit(kSingleLine) | Bit(kSelectableText);
      // Whether a spin button can be typed into is kept in the style of its field, not in its own.
      HWND field = kind == Kind::SpinButton ? SpinField(hwnd) : hwnd;
      bool readOnly = field && (StyleOf(field) & ES_READONLY);
      s |= readOnly ? Bit(kReadOnly) : Bit(kEditable);
      break;
    }
    case Kind::List: s |= Bit(kVertical); break;
    case Kind::Slider:
    // The lowest style bit gives the direction for both classes: set is vertical, clear is
    // horizontal.
    case Kind::ScrollBar: s |= (style & 1) ? Bit(kVertical) : Bit(kHorizontal); break;
    case Kind::StatusBar:
    case Kind::Label: s |= Bit(kSelectableText) | Bit(kReadOnly); break;
    case Kind::Document: s |= Bit(kSelectableText) | Bit(kReadOnly) | Bit(kMultiLine); break;
    default: break;
  }
  return s;
}

uint64_t ItemStates(Node node, Kind kind) {
  uint64_t owner = WindowStates(node.hwnd, WindowKind(node.hwnd));
  // An item has no window to ask, so these four states come from its owner. Focus is left out of
  // the mask, because it belongs to one item at most and is settled below.
  uint64_t s = owner & (Bit(kVisible) | Bit(kShowing) | Bit(kEnabled) | Bit(kSensitive));
  bool ownerFocused = owner & Bit(kFocused);
  switch (kind) {
    case Kind::MenuItem:
    case Kind::CheckMenuItem:
    case Kind::SubMenu: {
      MenuItem m = MenuItemAt(node.hwnd, node.item);
      s |= Bit(kSelectable) | Bit(kFocusable);
      // The owner's states were copied above, so a disabled item in an enabled menu has to lose
      // both bits again.
      if (m.item.afAttribute & MIA_DISABLED) s &= ~(Bit(kEnabled) | Bit(kSensitive));
      if (m.item.afAttribute & MIA_CHECKED) s |= Bit(kCheckable) | Bit(kChecked);
      // The highlighted item has the focus as long as its menu is showing; the menu window itself
      // need not hold the keyboard focus. List items and tabs below do require that of their
      // owner.
      if (m.item.afAttribute & MIA_HILITED) s |= Bit(kSelected) | ((s & Bit(kShowing)) ? Bit(kFocused) : 0);
      if (kind == Kind::SubMenu) s |= Bit(kHasPopup);
      break;
    }
    case Kind::ListItem: {
      s |= Bit(kSelectable) | Bit(kFocusable);
      LONG selected = LONGFROMMR(WinSendMsg(node.hwnd, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0));
      if (selected == node.item) s |= Bit(kSelected) | (ownerFocused ? Bit(kFocused) : 0);
      break;
    }
    case Kind::PageTab:
      s |= Bit(kSelectable) | Bit(kFocusable);
      if (TopPageIndex(node.hwnd) == node.item) s |= Bit(kSelected) | (ownerFocused ? Bit(kFocused) : 0);
      break;
    default: break;
  }
  return s;
}

}  // namespace

// ---- Paths ----------------------------------------------------------------------------------------

std::string PathOf(Node node) {
  if (node.IsApplication()) return kRootPath;
  std::string path = kPathPrefix + std::to_string(node.hwnd);
  // The window 65539 ends its path in "65539" and its third item, number 2, in "65539_2". A
  // negative item stands for the window itself.
  if (node.item >= 0) path += "_" + std::to_string(node.item);
  return path;
}

std::optional<Node> NodeAt(const char* path) {
  // The reverse of PathOf, for paths that come over the bus. It checks the form alone: a path that
  // parses may still name a window that is gone, which KindOf reports as Hidden.
  if (!path) return std::nullopt;
  if (strcmp(path, kRootPath) == 0) return Node{};
  size_t prefix = strlen(kPathPrefix);
  if (strncmp(path, kPathPrefix, prefix) != 0) return std::nullopt;
  const char* p = path + prefix;
  char* end = nullptr;
  // strtoul sets errno on overflow but does not clear it on success, so an old error would
  // otherwise refuse a good path.
  errno = 0;
  unsigned long hwnd = strtoul(p, &end, 10);
  // Refused are a path without digits, a number that overflows, 0, and anything beyond 32 bits,
  // which the cast below could cut down to some other window's handle.
  if (end == p || errno || hwnd == 0 || hwnd > 0xFFFFFFFFul) return std::nullopt;
  Node node{static_cast<HWND>(hwnd), -1};
  if (*end == '_') {
    const char* item = end + 1;
    long index = strtol(item, &end, 10);
    // Item numbers travel in 16-bit halves of message parameters, hence the upper limit. strtol
    // answers an overflow with the largest or smallest long, so this test refuses that too.
    if (end == item || index < 0 || index > 0xFFFF) return std::nullopt;
    node.item = static_cast<int>(index);
  }
  // Nothing may follow the number: "65539_2x" is no path.
  if (*end) return std::nullopt;
  return node;
}

// ---- Kinds ----------------------------------------------------------------------------------------

Kind KindOf(Node node) {
  if (node.IsApplication()) return Kind::Application;
  // Exposed is asked before the node's own kind, so a window inside a hidden one is Hidden too,
  // and so are its items. The other functions rely on this and treat Hidden as having no name,
  // text or action.
  if (!Exposed(node.hwnd)) return Kind::Hidden;
  return node.item < 0 ? WindowKind(node.hwnd) : ItemKind(node.hwnd, node.item);
}

std::optional<Node> NodeFor(HWND hwnd) {
  if (!hwnd || !WinIsWindow(NULLHANDLE, hwnd)) return std::nullopt;
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  // Must come before the Exposed test: the field of a spin button is hidden itself, and focus
  // landing there would otherwise lead to no node at all.
  if (ClassOf(hwnd) == WC_ENTRYFIELD && ClassOf(parent) == WC_SPINBUTTON) hwnd = parent;
  if (!Exposed(hwnd)) return std::nullopt;
  return Node{hwnd, -1};
}

bool IsTopLevel(Node node) { return node.item < 0 && !node.IsApplication() && IsDesktopChild(node.hwnd); }

// These numbers are the role values of AT-SPI and go to its clients, so they cannot be renumbered.
// A new Kind needs its line here and in RoleNameOf, or it is reported as invalid.
uint32_t RoleOf(Kind kind) {
  switch (kind) {
    case Kind::Application: return 75;
    case Kind::Frame: return 23;
    case Kind::Dialog: return 16;
    case Kind::Panel:
    case Kind::GroupBox: return 39;
    case Kind::Label: return 29;
    case Kind::Image: return 27;
    case Kind::PushButton: return 43;
    case Kind::CheckBox: return 7;
    case Kind::RadioButton: return 44;
    case Kind::Entry: return 61;
    case Kind::List: return 31;
    case Kind::SpinButton: return 52;
    case Kind::Slider: return 51;
    case Kind::ScrollBar: return 48;
    case Kind::Notebook: return 38;
    case Kind::MenuBar: return 34;
    case Kind::Menu:
    case Kind::SubMenu: return 33;
    case Kind::PopupMenu: return 41;
    case Kind::StatusBar: return 54;
    case Kind::Document: return 94;
    case Kind::MenuItem: return 35;
    case Kind::CheckMenuItem: return 8;
    case Kind::Separator: return 50;
    case Kind::ListItem: return 32;
    case Kind::PageTab: return 37;
    case Kind::Hidden: return 0;
  }
  return 0;
}

const char* RoleNameOf(Kind kind) {
  switch (kind) {
    case Kind::Application: return "application";
    case Kind::Frame: return "frame";
    case Kind::Dialog: return "dialog";
    case Kind::Panel:
    case Kind::GroupBox: return "panel";
    case Kind::Label: return "label";
    case Kind::Image: return "image";
    case Kind::PushButton: return "push button";
    case Kind::CheckBox: return "check box";
    case Kind::RadioButton: return "radio button";
    case Kind::Entry: return "text";
    case Kind::List: return "list";
    case Kind::SpinButton: return "spin button";
    case Kind::Slider: return "slider";
    case Kind::ScrollBar: return "scroll bar";
    case Kind::Notebook: return "page tab list";
    case Kind::MenuBar: return "menu bar";
    case Kind::Menu:
    case Kind::SubMenu: return "menu";
    case Kind::PopupMenu: return "popup menu";
    case Kind::StatusBar: return "status bar";
    case Kind::Document: return "document text";
    case Kind::MenuItem: return "menu item";
    case Kind::CheckMenuItem: return "check menu item";
    case Kind::Separator: return "separator";
    case Kind::ListItem: return "list item";
    case Kind::PageTab: return "page tab";
    case Kind::Hidden: return "invalid";
  }
  return "invalid";
}

bool HasText(Kind k) {
  return k == Kind::Entry || k == Kind::SpinButton || k == Kind::Label || k == Kind::StatusBar ||
         k == Kind::Document;
}

// SetText and the changing clipboard edits pass through this test. A spin button is judged by its
// field and is not editable without one.
bool IsEditable(Node node) {
  Kind k = KindOf(node);
  if (k != Kind::Entry && k != Kind::SpinButton) return false;
  HWND field = TextWindow(node);
  return field && !(StyleOf(field) & ES_READONLY);
}

bool HasValue(Kind k) { return k == Kind::SpinButton || k == Kind::Slider || k == Kind::ScrollBar; }

bool HasSelection(Kind k) { return k == Kind::List || k == Kind::Notebook || IsMenuKind(k) || k == Kind::SubMenu; }

// No kind has more than one action, so 0 is the one valid index; ActionName and DoAction are
// written on that.
int ActionCount(Kind k) {
  switch (k) {
    case Kind::PushButton:
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::MenuItem:
    case Kind::CheckMenuItem:
    case Kind::SubMenu:
    case Kind::ListItem:
    case Kind::PageTab: return 1;
    default: return 0;
  }
}

// Liveness is declared for a window class, so a single item does not have it.
bool IsLive(Node node) {
  return node.item < 0 && !node.IsApplication() && (DeclaredFor(ClassOf(node.hwnd)).flags & ACCF_LIVE);
}

// ---- Names and the tree ---------------------------------------------------------------------------

std::string NameOf(Node node) {
  Kind kind = KindOf(node);
  switch (kind) {
    case Kind::Application: return program_invocation_short_name;
    case Kind::Frame:
    // A title is taken as it is, since a tilde or tab in it has no special meaning. The control
    // texts below go through Readable.
    case Kind::Dialog: return WindowText(node.hwnd);
    case Kind::PushButton:
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::Label:
    case Kind::GroupBox: return Readable(WindowText(node.hwnd));
    case Kind::MenuItem:
    case Kind::CheckMenuItem:
    case Kind::SubMenu: {
      // A picture's item holds the picture's name, nothing to read.
      MenuItem m = MenuItemAt(node.hwnd, node.item);
      return (m.item.afStyle & MIS_BITMAP) ? "" : Readable(m.text);
    }
    case Kind::ListItem: {
      char text[512] = {};
      WinSendMsg(node.hwnd, LM_QUERYITEMTEXT, MPFROM2SHORT(node.item, sizeof text), MPFROMP(text));
      return text;
    }
    case Kind::PageTab: return Readable(TabText(node.hwnd, PageAt(node.hwnd, node.item)));
    case Kind::Entry:
    case Kind::List:
    case Kind::SpinButton:
    case Kind::Slider:
    case Kind::ScrollBar:
      // The text of these controls is their content, not their name, so the name is borrowed from
      // the label made just before them. Without such a label it stays empty.
      if (std::optional<Node> label = LabelOf(node)) return Readable(WindowText(label->hwnd));
      return "";
    default: return "";
  }
}

std::string DescriptionOf(Node node) {
  return node.item < 0 && !node.IsApplication() ? access::DescriptionOf(node.hwnd) : "";
}

std::vector<Node> TopLevels() {
  std::vector<Node> nodes;
  for (HWND hwnd : ChildWindows(HWND_DESKTOP)) {
    // Invisible windows are left out here, whereas ChildrenOf keeps invisible controls and lets
    // their states tell.
    if (WinIsWindowVisible(hwnd) && WindowKind(hwnd) != Kind::Hidden) nodes.push_back(Node{hwnd, -1});
  }
  return nodes;
}

Node ParentOf(Node node) {
  // The application is its own parent, so a loop that climbs the tree must stop at IsApplication
  // and not wait for an empty node.
  if (node.IsApplication()) return node;
  if (node.item >= 0) return Node{node.hwnd, -1};
  if (IsDesktopChild(node.hwnd)) return Node{};
  HWND notebook;
  // A page's window hangs under its tab, not directly under the notebook. This mirrors the PageTab
  // case in ChildrenOf, and the two must change together.
  if (int page = PageIndexOf(node.hwnd, &notebook); page >= 0) return Node{notebook, page};
  return Node{WinQueryWindow(node.hwnd, QW_PARENT), -1};
}

std::vector<Node> ChildrenOf(Node node) {
  if (node.IsApplication()) return TopLevels();
  Kind kind = KindOf(node);
  std::vector<Node> children;
  // The items of the submenu are given straight away as children of the item that opens it; the
  // submenu's window does not appear between them.
  if (kind == Kind::SubMenu) {
    HWND submenu = MenuItemAt(node.hwnd, node.item).item.hwndSubMenu;
    if (submenu) {
      int count = ItemCount(submenu, WindowKind(submenu));
      for (int i = 0; i < count; ++i) children.push_back(Node{submenu, i});
    }
    return children;
  }
  if (kind == Kind::PageTab) {
    ULONG page = PageAt(node.hwnd, node.item);
    HWND window = HWND(LONGFROMMR(WinSendMsg(node.hwnd, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(page), 0)));
    if (window && WindowKind(window) != Kind::Hidden) children.push_back(Node{window, -1});
    return children;
  }
  // SubMenu and PageTab were handled above because they are items with children. Every other item
  // is a leaf.
  if (node.item >= 0) return children;
  // These controls show their items as children and not their child windows. A notebook's page
  // windows are reached through the tabs instead.
  if (IsMenuKind(kind) || kind == Kind::List || kind == Kind::Notebook) {
    int count = ItemCount(node.hwnd, kind);
    for (int i = 0; i < count; ++i) children.push_back(Node{node.hwnd, i});
    return children;
  }
  for (HWND child : ChildWindows(node.hwnd)) {
    if (WindowKind(child) != Kind::Hidden) children.push_back(Node{child, -1});
  }
  return children;
}

std::optional<Node> LabelOf(Node node) {
  if (node.item >= 0 || node.IsApplication()) return std::nullopt;
  std::vector<HWND> siblings = ChildWindows(WinQueryWindow(node.hwnd, QW_PARENT));
  auto it = std::find(siblings.begin(), siblings.end(), node.hwnd);
  // The first child has no neighbour before it, and without this test the step back below would
  // leave the vector.
  if (it == siblings.begin() || it == siblings.end()) return std::nullopt;
  // Siblings stand in the order they were made: for a label 101 followed by an entry field 102,
  // the field finds 101.
  HWND before = *(it - 1);
  if (WindowKind(before) != Kind::Label) return std::nullopt;
  return Node{before, -1};
}

std::optional<Node> LabelledBy(Node node) {
  if (node.item >= 0 || node.IsApplication() || KindOf(node) != Kind::Label) return std::nullopt;
  std::vector<HWND> siblings = ChildWindows(WinQueryWindow(node.hwnd, QW_PARENT));
  auto it = std::find(siblings.begin(), siblings.end(), node.hwnd);
  if (it == siblings.end() || it + 1 == siblings.end()) return std::nullopt;
  Node next{*(it + 1), -1};
  Kind k = WindowKind(next.hwnd);
  // The other direction of LabelOf, limited to controls that need a label from outside. A text
  // that stands before a push button labels nothing, as the button has its own.
  if (k != Kind::Entry && k != Kind::List && k != Kind::SpinButton && k != Kind::Slider) return std::nullopt;
  return next;
}

uint64_t StatesOf(Node node) {
  Kind kind = KindOf(node);
  if (kind == Kind::Application || kind == Kind::Hidden) return 0;
  return node.item < 0 ? WindowStates(node.hwnd, kind) : ItemStates(node, kind);
}

// ---- Text -----------------------------------------------------------------------------------------

std::u32string TextOf(Node node) {
  Kind kind = KindOf(node);
  if (!HasText(kind)) return U"";
  std::string text = WindowText(TextWindow(node));
  // A label drops its tilde here just as in NameOf, so its text and name agree. Decoding to one
  // unit per character makes offsets count characters, not bytes.
  return utf8::Decode(kind == Kind::Label ? Readable(text) : text);
}

Selection SelectionOf(Node node) {
  Selection s;
  HWND field = TextWindow(node);
  Kind kind = KindOf(node);
  if (kind != Kind::Entry && kind != Kind::SpinButton) return s;
  // The field answers with both ends packed in one result, 16 bits each. With "ell" selected in
  // "Hello", first is 1 and after is 4, and the caret is reported at 4.
  MRESULT sel = WinSendMsg(field, EM_QUERYSEL, 0, 0);
  s.first = SHORT1FROMMR(sel);
  s.after = SHORT2FROMMR(sel);
  s.caret = s.after;
  return s;
}

bool Select(Node node, int first, int after) {
  HWND field = TextWindow(node);
  if (!field || node.item >= 0) return false;
  return WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(first, after), 0) != nullptr;
}

bool SetText(Node node, const std::string& utf8) {
  return IsEditable(node) && WinSetWindowText(TextWindow(node), utf8.c_str());
}

// The field's own clipboard messages work on its selection, so the range is selected first and the
// user's former selection is lost. Pasting replaces the range, or just inserts when first equals
// after. Copying is allowed in a read-only field.
bool EditThroughClipboard(Node node, ClipboardEdit edit, int first, int after) {
  if (edit != ClipboardEdit::Copy && !IsEditable(node)) return false;
  if (!Select(node, first, after)) return false;
  ULONG msg = edit == ClipboardEdit::Cut ? EM_CUT : edit == ClipboardEdit::Copy ? EM_COPY : EM_PASTE;
  return WinSendMsg(TextWindow(node), msg, 0, 0) != nullptr;
}

// ---- Places ---------------------------------------------------------------------------------------

Extents ExtentsOf(Node node, bool relativeToWindow) {
  if (node.IsApplication()) return {};
  RECTL r{};
  WinQueryWindowRect(node.hwnd, &r);
  // Menu items have a rectangle of their own to ask for; items of other controls keep the
  // rectangle of the whole window.
  if (node.item >= 0 && IsMenuKind(WindowKind(node.hwnd))) {
    MenuItem m = MenuItemAt(node.hwnd, node.item);
    WinSendMsg(node.hwnd, MM_QUERYITEMRECT, MPFROM2SHORT(m.item.id, FALSE), MPFROMP(&r));
  }
  // A RECTL is laid out as two points, lower left and upper right, so both corners are mapped in
  // one call.
  WinMapWindowPoints(node.hwnd, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&r), 2);
  LONG screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // Presentation Manager counts y upwards from the bottom of the screen, while the result counts
  // down from the top. On a screen 1080 high, a window from yBottom 200 to yTop 300 gets y = 1080
  // - 300 = 780 and a height of 100.
  Extents e{r.xLeft, screenHeight - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom};
  if (relativeToWindow) {
    HWND top = node.hwnd;
    while (top && !IsDesktopChild(top)) top = WinQueryWindow(top, QW_PARENT);
    // Asked with false, so this calls itself just once. A control at 50,780 in a window at 40,700
    // ends up at 10,80.
    Extents window = ExtentsOf(Node{top, -1}, false);
    e.x -= window.x;
    e.y -= window.y;
  }
  return e;
}

// ---- Values ---------------------------------------------------------------------------------------

std::optional<Value> ValueOf(Node node) {
  Kind kind = KindOf(node);
  Value v;
  switch (kind) {
    case Kind::SpinButton: {
      LONG upper = 0, lower = 0, current = 0;
      WinSendMsg(node.hwnd, SPBM_QUERYLIMITS, MPFROMP(&upper), MPFROMP(&lower));
      // A buffer length of 0 asks for the number itself instead of its text, and SPBQ_DONOTUPDATE
      // keeps the question from changing what the user is typing.
      WinSendMsg(node.hwnd, SPBM_QUERYVALUE, MPFROMP(&current), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
      v.minimum = lower;
      v.maximum = upper;
      v.current = current;
      break;
    }
    case Kind::Slider: {
      v.current = SHORT1FROMMR(
          WinSendMsg(node.hwnd, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), 0));
      // Positions count from 0, so a slider with 11 increments ends at 10. The lower bound of 0
      // covers a slider that reports none.
      v.maximum = std::max(static_cast<int>(win::SliderIncrements(node.hwnd)) - 1, 0);
      break;
    }
    case Kind::ScrollBar: {
      MRESULT range = WinSendMsg(node.hwnd, SBM_QUERYRANGE, 0, 0);
      v.minimum = SHORT1FROMMR(range);
      v.maximum = SHORT2FROMMR(range);
      v.current = SHORT1FROMMR(WinSendMsg(node.hwnd, SBM_QUERYPOS, 0, 0));
      break;
    }
    default: return std::nullopt;
  }
  v.text = std::to_string(static_cast<long>(v.current));
  return v;
}

bool SetValue(Node node, double value) {
  // The fraction is cut off, not rounded: 7.9 sets 7. The range is not tested here; the result is
  // whatever the control answers.
  auto whole = static_cast<LONG>(value);
  switch (KindOf(node)) {
    case Kind::SpinButton: return WinSendMsg(node.hwnd, SPBM_SETCURRENTVALUE, MPFROMLONG(whole), 0) != nullptr;
    case Kind::Slider:
      return WinSendMsg(node.hwnd, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                        MPFROMLONG(whole)) != nullptr;
    case Kind::ScrollBar: return WinSendMsg(node.hwnd, SBM_SETPOS, MPFROMSHORT(whole), 0) != nullptr;
    default: return false;
  }
}

// ---- Actions --------------------------------------------------------------------------------------

std::string ActionName(Kind kind, int index) {
  if (index != 0 || ActionCount(kind) == 0) return "";
  switch (kind) {
    case Kind::CheckBox:
    case Kind::RadioButton: return "toggle";
    case Kind::ListItem:
    case Kind::PageTab: return "select";
    default: return "click";
  }
}

std::string KeyBindingOf(Node node) {
  Kind kind = KindOf(node);
  if (kind == Kind::MenuItem || kind == Kind::CheckMenuItem || kind == Kind::SubMenu) {
    std::string text = MenuItemAt(node.hwnd, node.item).text;
    // AT-SPI expects three parts between semicolons: mnemonic, full key sequence, accelerator. The
    // middle one is left empty, so "~Open\tCtrl+O" gives "o;;Ctrl+O".
    return MnemonicOf(text) + ";;" + AcceleratorOf(text);
  }
  if (kind == Kind::PushButton || kind == Kind::CheckBox || kind == Kind::RadioButton) {
    std::string mnemonic = MnemonicOf(WindowText(node.hwnd));
    return mnemonic.empty() ? "" : "<Alt>" + mnemonic;
  }
  return "";
}

bool DoAction(Node node, int index) {
  Kind kind = KindOf(node);
  if (index != 0 || ActionCount(kind) == 0) return false;
  switch (kind) {
    case Kind::PushButton:
    case Kind::CheckBox:
    // The reply to the click is not looked at; true means that the click was sent.
    case Kind::RadioButton: WinSendMsg(node.hwnd, BM_CLICK, MPFROMSHORT(FALSE), 0); return true;
    case Kind::ListItem:
    // For an item, ParentOf gives the list or notebook that owns it, which is the node SelectChild
    // expects.
    case Kind::PageTab: return SelectChild(ParentOf(node), node.item);
    default: {
      // A menu item is chosen as the keyboard chooses it: selected, and the menu dismissed.
      MenuItem m = MenuItemAt(node.hwnd, node.item);
      // The first FALSE keeps the search to this menu, and the TRUE at the end dismisses it, which
      // makes this a choice and not a mere highlight.
      return m.valid && WinSendMsg(node.hwnd, MM_SELECTITEM, MPFROM2SHORT(m.item.id, FALSE), MPFROM2SHORT(0, TRUE));
    }
  }
}

// Selection is read from the states of each child, so this follows ItemStates and also works for a
// submenu, whose children live in another window.
std::vector<Node> SelectedChildren(Node node) {
  std::vector<Node> selected;
  for (Node child : ChildrenOf(node)) {
    if (StatesOf(child) & Bit(kSelected)) selected.push_back(child);
  }
  return selected;
}

// Menus are refused although HasSelection is true for them: their items are chosen through
// DoAction.
bool SelectChild(Node node, int index) {
  switch (KindOf(node)) {
    case Kind::List: return WinSendMsg(node.hwnd, LM_SELECTITEM, MPFROMSHORT(index), MPFROMLONG(TRUE)) != nullptr;
    case Kind::Notebook: {
      ULONG page = PageAt(node.hwnd, index);
      return page && WinSendMsg(node.hwnd, BKM_TURNTOPAGE, MPFROMLONG(page), 0) != nullptr;
    }
    default: return false;
  }
}

// An item has no window that could take the focus, and neither has the application.
bool GrabFocus(Node node) {
  return node.item < 0 && !node.IsApplication() && WinSetFocus(HWND_DESKTOP, node.hwnd);
}

}  // namespace pm::access
