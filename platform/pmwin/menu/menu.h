// Internals of the menu window: its item model, layout, drawing and menu mode, which the menu sources
// share.
#pragma once

#include <pm/pmframe.h>
#include <pm/pmmenu.h>
#include <pm/pmres.h>

#include "pmwin/control.h"
#include "pmwin/win.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pm::win::menu {

struct Item {
  std::string text;  // as given: "~Open\tCtrl+O"
  USHORT id = 0;
  USHORT style = 0;
  USHORT attributes = 0;
  HWND submenu = NULLHANDLE;
  ULONG handle = 0;  // the bitmap of a MIS_BITMAP item
  RECTL rect{};      // laid out, in the menu window's coordinates
};

// Menu mode: the chain of menus open from the root, where it began (an action bar, a title-bar
// button or a popped-up menu). The root holds the focus and the mouse capture for the whole chain.
struct Session {
  std::vector<HWND> levels;  // levels[0] is the root; each next one was opened from the previous
  HWND focusBefore = NULLHANDLE;
  bool popup = false;  // started by WinPopupMenu: the root itself is shown, and hidden at the end
  ULONG popupFlags = 0;
  bool buttonHeld = false;  // a mouse button went down in the session and is not yet released
  bool ending = false;
};

struct Menu {
  std::vector<Item> items;
  USHORT defaultId = 0;
  HMODULE module = NULLHANDLE;  // where MIS_BITMAP items find their bitmaps
  bool laidOut = false;
  SIZEL laidOutFor{0, 0};  // the window size the layout was made for
  int laidOutShape = -1;
  SIZEL preferred{0, 0};
  LONG shortcutColumn = 0;           // where shortcut texts start in a vertical menu
  HWND sessionRoot = NULLHANDLE;     // the root of the session this menu is open in
  std::unique_ptr<Session> session;  // on a session's root only
};

// The menu state of a WC_MENU window, null for any other window. Valid until the next call that may
// run a window procedure; look it up again afterwards.
Menu* MenuOf(HWND hwnd);
ULONG StyleOf(HWND hwnd);

// ---- Items (menu_items.cpp) ---------------------------------------------------------------------------
struct ItemRef {
  HWND menu;
  size_t index;
};
std::optional<ItemRef> FindItem(HWND menu, USHORT id, bool includeSubmenus);
// The item text split for showing: the label keeps its "~" for drawing with DT_MNEMONIC.
struct ItemText {
  std::string label;     // before the tab
  std::string shown;     // the label as it shows, without the mnemonic marks
  std::string shortcut;  // after the tab
  ULONG mnemonic = 0;    // lower-case code point after a single "~", 0 for none
};
ItemText SplitItemText(const std::string& text);
bool IsSelectable(const Item& item);  // not a separator nor static
// Where the commands of a menu go: the owner of the topmost menu of its submenu chain.
HWND CommandTarget(HWND menu);
std::optional<MRESULT> ItemMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void FillFromTemplate(HWND hwnd, const std::vector<ResMenuItem>& items, HMODULE module);
void DestroySubmenus(HWND hwnd);

// ---- Layout and drawing (menu_draw.cpp) -------------------------------------------------------------
inline constexpr LONG kArrowWidth = 18;  // the part of a conditional cascade item that opens it
void InvalidateLayout(HWND hwnd);
void EnsureLayout(HWND hwnd);
SIZEL PreferredSize(HWND hwnd);
// The item under a point in window coordinates, and whether it is on a cascade's arrow part.
std::optional<size_t> HitItem(HWND hwnd, POINTL point, bool* onArrow);
void Paint(HWND hwnd);
void InvalidateItem(HWND hwnd, size_t index);

// ---- Menu mode (menu_session.cpp) -------------------------------------------------------------------
Session* SessionOf(HWND root);  // null unless the window is the root of an open session
HWND RootOf(HWND hwnd);         // the root of the session the menu is open in, or NULLHANDLE
bool InSession(HWND hwnd);
bool IsTitleButton(HWND hwnd);
bool IsBar(HWND hwnd);
bool IsVertical(HWND hwnd);
bool IsConditional(HWND submenu);
std::vector<HWND> Levels(HWND root);
std::optional<Item> ItemCopy(HWND menu, size_t index);
RECTL WindowOnDesktop(HWND hwnd);
// The next item that can be selected after `from` (before it with step -1), round the end.
std::optional<size_t> NextSelectable(HWND menu, std::optional<size_t> from, int step);
std::optional<size_t> SelectedItem(HWND hwnd);
void SelectItem(HWND hwnd, std::optional<size_t> index);  // highlights one item (MIA_HILITED)

void StartSession(HWND root, bool popup, ULONG popupFlags);
void StartMenuMode(HWND hwnd, bool showSubmenu);  // MM_STARTMENUMODE: as from the keyboard
void EndSession(HWND root);
void CloseLevelsAfter(HWND root, size_t keep);  // closes the levels below index `keep`
void OpenSubmenu(HWND root, HWND menu, size_t index, bool selectFirst);
// Acts on an item as Enter or a click does: a cascade opens (a conditional one chooses its default
// item unless its arrow was hit), any other item is chosen.
void Activate(HWND root, HWND menu, size_t index, bool pointer, bool onArrow);
void SessionLostFocus(HWND root, HWND newFocus);
void ForgetMenu(HWND hwnd);                                    // a menu of a session is going away
MRESULT SelectItemMessage(HWND hwnd, MPARAM mp1, MPARAM mp2);  // MM_SELECTITEM
BOOL PopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs);

// ---- Menu mode input (menu_input.cpp) ---------------------------------------------------------------
bool SessionChar(HWND hwnd, MPARAM mp1, MPARAM mp2);  // false when not in menu mode
void SessionMouse(HWND hwnd, ULONG msg, MPARAM mp1);

}  // namespace pm::win::menu
