// The menu's items: building them from templates, finding them (also in submenus) and the MM_*
// messages that query and change them.
#include "common/utf8.h"
#include "pmwin/menu/menu.h"
#include "pmwin/resources.h"

#include <cstdlib>

namespace pm::win::menu {
namespace {

constexpr int kMaxDepth = 16;  // submenus nest no deeper than this; guards against cycles

ULONG LowerCase(ULONG c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// All items of this menu are checked before any submenu, so an id used twice is found in the upper
// menu first. Submenus are then searched in item order, each one completely before the next.
std::optional<ItemRef> FindItemAt(HWND menu, USHORT id, bool includeSubmenus, int depth) {
  Menu* m = MenuOf(menu);
  if (!m || depth > kMaxDepth) return std::nullopt;
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (m->items[i].id == id) return ItemRef{menu, i};
  }
  if (!includeSubmenus) return std::nullopt;
  std::vector<HWND> submenus;
  for (const Item& item : m->items) {
    if (item.submenu) submenus.push_back(item.submenu);
  }
  for (HWND sub : submenus) {
    if (auto found = FindItemAt(sub, id, true, depth + 1)) return found;
  }
  return std::nullopt;
}

// Expects a ref fresh from FindItem, as neither menu nor index is checked. The reference must not
// be kept across a change to the item list, which may move the items in memory.
Item& ItemAt(const ItemRef& ref) {
  return MenuOf(ref.menu)->items[ref.index];
}

// Pass true for `layout` when the change can affect an item's size or place. Otherwise repainting
// is enough.
void Changed(HWND menu, bool layout) {
  if (layout) InvalidateLayout(menu);
  WinInvalidateRect(menu, nullptr, FALSE);
}

// A submenu window hangs off its item: a hidden top-level menu owned by the menu above it.
void AdoptSubmenu(HWND menu, HWND submenu) {
  // A null handle or a window that is not a menu is left alone. The owner set below is the link
  // CommandTarget climbs to find the window that gets the commands.
  if (!submenu || !MenuOf(submenu)) return;
  if (WinQueryWindow(submenu, QW_PARENT) != HWND_DESKTOP) WinSetParent(submenu, HWND_DESKTOP, FALSE);
  WinSetOwner(submenu, menu);
  WinShowWindow(submenu, FALSE);
}

// Bitmap items name their image as "#" and a decimal number: "#120" loads bitmap 120. Any other
// text gives no handle.
HBITMAP BitmapFromText(const std::string& text, HMODULE module) {
  if (text.size() < 2 || text[0] != '#') return NULLHANDLE;
  return LoadBitmapHandle(module, static_cast<ULONG>(strtoul(text.c_str() + 1, nullptr, 10)));
}

// Only the low 16 bits of the style, which belong to the window class, are taken over. Window bits
// such as WS_VISIBLE are dropped, so the submenu starts hidden. Filling it calls back here for
// each nested menu.
HWND CreateSubmenu(HWND menu, const ResMenuItem& source, HMODULE module) {
  HWND sub = WinCreateWindow(HWND_DESKTOP, WC_MENU, "", source.submenuStyle & 0xFFFF, 0, 0, 0, 0, menu,
                             HWND_BOTTOM, source.id, nullptr, nullptr);
  if (sub) FillFromTemplate(sub, source.submenu, module);
  return sub;
}

// ---- Message handlers ---------------------------------------------------------------------------------

MRESULT QueryItem(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  // The position returned counts within the menu that holds the item, which may be a submenu of
  // hwnd.
  auto* out = static_cast<PMENUITEM>(PVOIDFROMMP(mp2));
  auto ref = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
  if (!ref || !out) return MRFROMLONG(FALSE);
  const Item& item = ItemAt(*ref);
  *out = MENUITEM{
      static_cast<SHORT>(ref->index), item.style, item.attributes, item.id, item.submenu, item.handle};
  return MRFROMLONG(TRUE);
}

// The item is found by the id in the structure. Position, id and text stay as they are; iPosition
// is not read.
MRESULT SetItem(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  const auto* in = static_cast<const MENUITEM*>(PVOIDFROMMP(mp2));
  if (!in) return MRFROMLONG(FALSE);
  auto ref = FindItem(hwnd, in->id, SHORT2FROMMP(mp1));
  if (!ref) return MRFROMLONG(FALSE);
  Item& item = ItemAt(*ref);
  item.style = in->afStyle;
  // The highlight stands for the selection, which only SelectItem may change, so the bit is
  // dropped from the caller's attributes.
  item.attributes = in->afAttribute & ~MIA_HILITED;
  item.handle = in->hItem;
  item.submenu = in->hwndSubMenu;
  HWND menu = ref->menu;
  AdoptSubmenu(menu, in->hwndSubMenu);
  Changed(menu, true);
  return MRFROMLONG(TRUE);
}

MRESULT InsertItem(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  const auto* in = static_cast<const MENUITEM*>(PVOIDFROMMP(mp1));
  Menu* m = MenuOf(hwnd);
  if (!in || !m) return MRFROMSHORT(MIT_ERROR);
  Item item;
  item.text = mp2 ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
  item.id = in->id;
  item.style = in->afStyle;
  item.attributes = in->afAttribute & ~MIA_HILITED;
  item.submenu = in->hwndSubMenu;
  item.handle = in->hItem;
  // Uses the module remembered by FillFromTemplate, so a bitmap item inserted later finds its
  // image in the same place as those of the template.
  if ((item.style & MIS_BITMAP) && !item.handle) item.handle = BitmapFromText(item.text, m->module);
  // A negative position or one past the end appends. With three items, -1 and 7 both give 3, while
  // 1 puts the new item before the second.
  size_t position = in->iPosition < 0 || static_cast<size_t>(in->iPosition) > m->items.size()
                        ? m->items.size()
                        : static_cast<size_t>(in->iPosition);
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
  // The handle is read from the caller's structure because `item` has been moved into the list.
  AdoptSubmenu(hwnd, in->hwndSubMenu);
  Changed(hwnd, true);
  return MRFROMSHORT(position);
}

// The item leaves the list before its submenu is destroyed, so window procedures run by that no
// longer find an item pointing to it. An open submenu is first taken out of the session. The
// result is the number of items left in the menu that held the item, counted before those calls.
MRESULT RemoveItem(HWND hwnd, MPARAM mp1, bool destroySubmenu) {
  auto ref = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
  if (!ref) return MRFROMSHORT(MIT_ERROR);
  HWND menu = ref->menu;
  Menu* m = MenuOf(menu);
  HWND submenu = m->items[ref->index].submenu;
  m->items.erase(m->items.begin() + static_cast<std::ptrdiff_t>(ref->index));
  size_t left = m->items.size();
  if (submenu && InSession(submenu)) ForgetMenu(submenu);
  if (destroySubmenu && submenu) WinDestroyWindow(submenu);
  Changed(menu, true);
  return MRFROMSHORT(left);
}

MRESULT ItemCount(HWND hwnd) {
  Menu* m = MenuOf(hwnd);
  return MRFROMSHORT(m ? m->items.size() : 0);
}

MRESULT IdFromPosition(HWND hwnd, MPARAM mp1) {
  Menu* m = MenuOf(hwnd);
  // Read as signed, so 0xFFFF becomes -1 and is refused along with positions past the end.
  auto position = static_cast<SHORT>(SHORT1FROMMP(mp1));
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return MRFROMSHORT(MIT_ERROR);
  return MRFROMSHORT(m->items[position].id);
}

MRESULT PositionFromId(HWND hwnd, MPARAM mp1) {
  auto ref = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
  return MRFROMSHORT(ref ? static_cast<SHORT>(ref->index) : MIT_NONE);
}

MRESULT QueryItemAttr(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  auto ref = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
  // An unknown id gives 0, the same as an item with none of the asked bits set.
  if (!ref) return MRFROMSHORT(0);
  return MRFROMSHORT(ItemAt(*ref).attributes & SHORT1FROMMP(mp2));
}

MRESULT SetItemAttr(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  auto ref = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
  if (!ref) return MRFROMLONG(FALSE);
  USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
  Item& item = ItemAt(*ref);
  // Bits in the mask take their value from data and the others stay, with the highlight left out
  // of both sides. Ignoring the highlight, old 0101 with mask 0011 and data 0010 gives 0100 | 0010
  // = 0110.
  item.attributes =
      static_cast<USHORT>((item.attributes & ~(mask & ~MIA_HILITED)) | (data & mask & ~MIA_HILITED));
  HWND menu = ref->menu;
  size_t index = ref->index;
  // The highlight is the selection, of which a menu has one at most.
  if (mask & MIA_HILITED) {
    // An empty selection never equals an index. SelectItem is called only when the state really
    // changes, and clearing the bit on an item that isn't selected leaves another item's selection
    // alone.
    bool hilited = SelectedItem(menu) == index;
    if ((data & MIA_HILITED) && !hilited) SelectItem(menu, index);
    if (!(data & MIA_HILITED) && hilited) SelectItem(menu, std::nullopt);
  }
  InvalidateItem(menu, index);
  return MRFROMLONG(TRUE);
}

MRESULT IsItemValid(HWND hwnd, MPARAM mp1) {
  auto ref = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
  if (!ref) return MRFROMLONG(FALSE);
  const Item& item = ItemAt(*ref);
  // A disabled item can still be selected and highlighted, so IsSelectable alone doesn't make it
  // valid.
  return MRFROMLONG(IsSelectable(item) && !(item.attributes & MIA_DISABLED));
}

MRESULT QueryItemText(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  // Submenus are always searched here, because the high word of mp1 holds the buffer size and has
  // no room for that choice.
  auto ref = FindItem(hwnd, SHORT1FROMMP(mp1), TRUE);
  auto* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
  SHORT cchMax = static_cast<SHORT>(SHORT2FROMMP(mp1));
  if (!ref || !buffer || cchMax <= 0) return MRFROMSHORT(0);
  return MRFROMSHORT(utf8::CopyPrefix(ItemAt(*ref).text, buffer, static_cast<size_t>(cchMax)));
}

MRESULT QueryItemTextLength(HWND hwnd, MPARAM mp1) {
  auto ref = FindItem(hwnd, SHORT1FROMMP(mp1), TRUE);
  // Counts the bytes of the raw text, with its tildes, tab and shortcut but without a terminating
  // zero. A caller must add one to size its buffer.
  return MRFROMSHORT(ref ? ItemAt(*ref).text.size() : 0);
}

MRESULT SetItemText(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  auto ref = FindItem(hwnd, SHORT1FROMMP(mp1), TRUE);
  if (!ref) return MRFROMLONG(FALSE);
  // A null pointer clears the text. The item's width depends on it, so the layout is made anew.
  ItemAt(*ref).text = mp2 ? static_cast<const char*>(PVOIDFROMMP(mp2)) : "";
  Changed(ref->menu, true);
  return MRFROMLONG(TRUE);
}

MRESULT SetItemHandle(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  auto ref = FindItem(hwnd, SHORT1FROMMP(mp1), TRUE);
  if (!ref) return MRFROMLONG(FALSE);
  ItemAt(*ref).handle = LONGFROMMP(mp2);
  Changed(ref->menu, true);
  return MRFROMLONG(TRUE);
}

MRESULT QueryItemRect(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  auto* out = static_cast<PRECTL>(PVOIDFROMMP(mp2));
  auto ref = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
  if (!ref || !out) return MRFROMLONG(FALSE);
  // Rectangles may be stale after a change, so the layout is brought up to date before one is
  // copied. They are in the coordinates of the menu that holds the item.
  EnsureLayout(ref->menu);
  *out = ItemAt(*ref).rect;
  return MRFROMLONG(TRUE);
}

// Follows the chain of selected items downward, if asked to include submenus, and answers with the
// deepest one. A chain longer than kMaxDepth allows, as in a cycle, ends with MIT_NONE.
MRESULT QuerySelItemId(HWND hwnd, MPARAM mp1) {
  HWND menu = hwnd;
  for (int depth = 0; depth <= kMaxDepth; ++depth) {
    auto selected = SelectedItem(menu);
    Menu* m = MenuOf(menu);
    if (!selected || !m) return MRFROMSHORT(MIT_NONE);
    const Item& item = m->items[*selected];
    // With submenus included, the selection of an open submenu below counts.
    if (!SHORT2FROMMP(mp1) || !item.submenu || !SelectedItem(item.submenu)) return MRFROMSHORT(item.id);
    menu = item.submenu;
  }
  return MRFROMSHORT(MIT_NONE);
}

MRESULT SetDefaultItemId(HWND hwnd, MPARAM mp1) {
  Menu* m = MenuOf(hwnd);
  USHORT id = SHORT1FROMMP(mp1);
  if (!m) return MRFROMLONG(FALSE);
  // Id 0 clears the default. Any other must belong to an item of this very menu, not of a submenu.
  if (id != 0 && !FindItem(hwnd, id, false)) return MRFROMLONG(FALSE);
  m->defaultId = id;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return MRFROMLONG(TRUE);
}

MRESULT QueryDefaultItemId(HWND hwnd) {
  Menu* m = MenuOf(hwnd);
  return MRFROMSHORT(m ? m->defaultId : 0);
}

}  // namespace

std::optional<ItemRef> FindItem(HWND menu, USHORT id, bool includeSubmenus) {
  return FindItemAt(menu, id, includeSubmenus, 0);
}

// "~Open\tCtrl+O" gives the label "~Open", the shortcut "Ctrl+O", the shown text "Open" and the
// mnemonic 'o'. Only the first tab splits; without one the whole text is the label.
ItemText SplitItemText(const std::string& text) {
  ItemText out;
  size_t tab = text.find('\t');
  out.label = text.substr(0, tab);
  if (tab != std::string::npos) out.shortcut = text.substr(tab + 1);
  for (size_t i = 0; i < out.label.size();) {
    if (out.label[i] == '~') {
      if (i + 1 < out.label.size() && out.label[i + 1] == '~') {
        out.shown += '~';  // "~~" shows one tilde
        i += 2;
        continue;
      }
      // A single tilde is never shown. The first one with a character after it sets the mnemonic;
      // later ones are just dropped, and the next pass copies the character behind them.
      ++i;
      if (i < out.label.size() && out.mnemonic == 0) {
        // Decoded as UTF-8 so that a mnemonic of several bytes is compared as one code and copied
        // whole.
        utf8::Char c = utf8::DecodeFirst(std::string_view(out.label).substr(i));
        out.mnemonic = LowerCase(c.code);
        out.shown += out.label.substr(i, c.length);
        i += c.length;
      }
      continue;
    }
    out.shown += out.label[i++];
  }
  return out;
}

bool IsSelectable(const Item& item) {
  return !(item.style & (MIS_SEPARATOR | MIS_STATIC | MIS_BREAKSEPARATOR));
}

// Climbs from owner to owner until it meets a window that is not a menu. It gives NULLHANDLE if
// the chain ends at the desktop, the object window or no owner, or if it is too long.
HWND CommandTarget(HWND menu) {
  HWND current = menu;
  for (int depth = 0; depth <= kMaxDepth; ++depth) {
    HWND owner = WinQueryWindow(current, QW_OWNER);
    if (!owner || owner == HWND_DESKTOP || owner == HWND_OBJECT) return NULLHANDLE;
    if (!MenuOf(owner)) return owner;
    current = owner;
  }
  return NULLHANDLE;
}

// An empty result means the message is not one of these, and is distinct from a handled message
// that returns 0.
std::optional<MRESULT> ItemMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case MM_QUERYITEM: return QueryItem(hwnd, mp1, mp2);
    case MM_SETITEM: return SetItem(hwnd, mp1, mp2);
    case MM_INSERTITEM: return InsertItem(hwnd, mp1, mp2);
    // Deleting also destroys the item's submenu window. Removing leaves that window alive for the
    // caller.
    case MM_DELETEITEM: return RemoveItem(hwnd, mp1, true);
    case MM_REMOVEITEM: return RemoveItem(hwnd, mp1, false);
    case MM_QUERYITEMCOUNT: return ItemCount(hwnd);
    case MM_ITEMIDFROMPOSITION: return IdFromPosition(hwnd, mp1);
    case MM_ITEMPOSITIONFROMID: return PositionFromId(hwnd, mp1);
    case MM_QUERYITEMATTR: return QueryItemAttr(hwnd, mp1, mp2);
    case MM_SETITEMATTR: return SetItemAttr(hwnd, mp1, mp2);
    case MM_ISITEMVALID: return IsItemValid(hwnd, mp1);
    case MM_QUERYITEMTEXT: return QueryItemText(hwnd, mp1, mp2);
    case MM_QUERYITEMTEXTLENGTH: return QueryItemTextLength(hwnd, mp1);
    case MM_SETITEMTEXT: return SetItemText(hwnd, mp1, mp2);
    case MM_SETITEMHANDLE: return SetItemHandle(hwnd, mp1, mp2);
    case MM_QUERYITEMRECT: return QueryItemRect(hwnd, mp1, mp2);
    case MM_QUERYSELITEMID: return QuerySelItemId(hwnd, mp1);
    case MM_SETDEFAULTITEMID: return SetDefaultItemId(hwnd, mp1);
    case MM_QUERYDEFAULTITEMID: return QueryDefaultItemId(hwnd);
    default: return std::nullopt;
  }
}

void FillFromTemplate(HWND hwnd, const std::vector<ResMenuItem>& items, HMODULE module) {
  // Kept for items inserted later, whose bitmaps are looked up by number in this module.
  if (Menu* m = MenuOf(hwnd)) m->module = module;
  for (const ResMenuItem& source : items) {
    Item item;
    item.text = source.text;
    item.id = static_cast<USHORT>(source.id);
    item.style = static_cast<USHORT>(source.style);
    item.attributes = static_cast<USHORT>(source.attributes & ~MIA_HILITED);
    if (item.style & MIS_BITMAP) item.handle = BitmapFromText(item.text, module);
    // An item with submenu entries gets MIS_SUBMENU even if its template lacks the bit. One with
    // the bit but no entries gets an empty submenu, to be filled later through messages.
    if (!source.submenu.empty() || (item.style & MIS_SUBMENU)) {
      item.style |= MIS_SUBMENU;
      item.submenu = CreateSubmenu(hwnd, source, module);
    }
    Menu* m = MenuOf(hwnd);  // creating a submenu ran window procedures
    if (!m) return;
    m->items.push_back(std::move(item));
  }
  Changed(hwnd, true);
}

void DestroySubmenus(HWND hwnd) {
  Menu* m = MenuOf(hwnd);
  if (!m) return;
  // The handles are gathered first, as destroying a window runs window procedures and the item
  // list must not be walked meanwhile.
  std::vector<HWND> submenus;
  for (const Item& item : m->items) {
    if (item.submenu) submenus.push_back(item.submenu);
  }
  for (HWND sub : submenus) WinDestroyWindow(sub);
}

}  // namespace pm::win::menu

using namespace pm::win;

HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu) {
  pthread_testcancel();
  // The return address has to be taken in this function itself, where it points into the code that
  // called WinLoadMenu. Taken in a helper, it would point back here.
  HMODULE module = ResolveModule(hmod, __builtin_return_address(0));
  const PmResources* res = ResourcesOf(module);
  if (!res) return NULLHANDLE;
  auto found =
      std::find_if(res->menus.begin(), res->menus.end(), [&](const ResMenu& m) { return m.id == idMenu; });
  if (found == res->menus.end()) return NULLHANDLE;
  HWND parent = hwndFrame ? hwndFrame : HWND_DESKTOP;
  // A menu of the desktop waits hidden until it is popped up; a frame's shows with its frame.
  ULONG style = MS_ACTIONBAR | (parent == HWND_DESKTOP ? 0 : WS_VISIBLE);
  // The parent is also the owner, so for a frame's menu CommandTarget finds the frame. The window
  // is made empty and filled afterwards, because the items need an existing menu to own their
  // submenus.
  HWND hwnd =
      WinCreateWindow(parent, WC_MENU, "", style, 0, 0, 0, 0, parent, HWND_TOP, FID_MENU, nullptr, nullptr);
  if (hwnd) menu::FillFromTemplate(hwnd, found->items, module);
  return hwnd;
}
