// Menu mode: opening and closing the chain of menus, choosing items, the notifications to the
// owner, and popping menus up.
#include "pmwin/menu/menu.h"

#include "access/access.h"

#include <algorithm>

namespace pm::win::menu {
namespace {

// Menu mode is a chain of open menus held in the root menu's Session: levels lists the root first,
// then the open submenus, and each member's sessionRoot names the root. StartSession makes the
// session and takes focus and capture, OpenSubmenu adds levels, CloseLevelsAfter takes them off
// from the deep end, and EndSession undoes the whole. Activate decides whether an item opens its
// submenu or goes to Choose, which posts its command. Notifications are sent synchronously and can
// run code that changes menus, so Menu and Session pointers are looked up again after them.
USHORT WindowId(HWND hwnd) {
  return WinQueryWindowUShort(hwnd, QWS_ID);
}

SIZEL Screen() {
  return SIZEL{WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)};
}

RECTL OnDesktop(HWND hwnd, RECTL r) {
  POINTL corners[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, corners, 2);
  return RECTL{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void Notify(HWND menu, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (HWND target = CommandTarget(menu)) WinSendMsg(target, msg, mp1, mp2);
}

// Where a submenu of size `size` opens from the item `item` (desktop coordinates) of `menu`.
POINTL PlaceSubmenu(HWND menu, const RECTL& item, SIZEL size) {
  // Desktop y grows upwards, so a submenu's top edge is at.y + size.cy. With item.yTop 300 and a
  // height of 80, a vertical menu gives at.y = 222 and a top edge at 302.
  SIZEL screen = Screen();
  RECTL parent = WindowOnDesktop(menu);
  POINTL at;
  if (IsVertical(menu)) {
    // To the right of the menu, the first item level with this one; to the left if no room.
    at = POINTL{parent.xRight - 2, item.yTop + 2 - size.cy};
    // On a screen 640 wide, a menu from 500 to 600 and a submenu 120 wide give 598 + 120 = 718, so
    // x becomes 500 - 120 + 2 = 382, overlapping the menu's left edge by 2.
    if (at.x + size.cx > screen.cx) at.x = parent.xLeft - size.cx + 2;
  } else {
    // Below the bar or the button; above it if no room.
    at = POINTL{IsTitleButton(menu) ? parent.xLeft : item.xLeft, parent.yBottom - size.cy};
    if (at.y < 0) at.y = parent.yTop;
  }
  // The inner max keeps the upper bound from going below 0, which std::clamp does not allow. A
  // submenu larger than the screen therefore starts at 0.
  at.x = std::clamp<LONG>(at.x, 0, std::max<LONG>(0, screen.cx - size.cx));
  at.y = std::clamp<LONG>(at.y, 0, std::max<LONG>(0, screen.cy - size.cy));
  return at;
}

// Leaves the levels alone: CloseLevelsAfter has already taken the menu off the list. sessionRoot
// is cleared before WM_MENUEND goes out, so the receiver finds the menu outside any session.
void CloseMenu(HWND menu) {
  if (!MenuOf(menu)) return;
  SelectItem(menu, std::nullopt);
  WinShowWindow(menu, FALSE);
  if (Menu* m = MenuOf(menu)) m->sessionRoot = NULLHANDLE;
  Notify(menu, WM_MENUEND, MPFROMSHORT(WindowId(menu)), MPFROMHWND(menu));
}

// The root is level 0. There is no level when the menu is not in the chain or the root has no
// session.
std::optional<size_t> LevelOf(HWND root, HWND menu) {
  std::vector<HWND> levels = Levels(root);
  auto it = std::find(levels.begin(), levels.end(), menu);
  if (it == levels.end()) return std::nullopt;
  return static_cast<size_t>(it - levels.begin());
}

void Choose(HWND root, HWND menu, size_t index, bool pointer) {
  // A copy, because the item is still needed after WM_MENUSELECT and EndSession, which can change
  // or destroy the menu.
  auto item = ItemCopy(menu, index);
  if (!item || !IsSelectable(*item) || (item->attributes & MIA_DISABLED)) return;
  // MIS_SYSCOMMAND wins when an item has both styles.
  ULONG msg = (item->style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND
              : (item->style & MIS_HELP)     ? WM_HELP
                                             : WM_COMMAND;
  // Looked up before the session ends, since the command is posted only after the menus have
  // closed.
  HWND target = CommandTarget(menu);
  Notify(menu, WM_MENUSELECT, MPFROM2SHORT(item->id, TRUE), MPFROMHWND(menu));
  // The menu closes first, so that the focus is back where it was when the command arrives.
  if (!(item->attributes & MIA_NODISMISS)) EndSession(root);
  if (target)
    WinPostMsg(target, msg, MPFROMSHORT(item->id), MPFROM2SHORT(CMDSRC_MENU, pointer ? TRUE : FALSE));
}

}  // namespace

// ---- Looking things up -----------------------------------------------------------------------------------

Session* SessionOf(HWND root) {
  // Only the root holds a Session; a submenu gives null here, so callers go through RootOf first.
  Menu* m = MenuOf(root);
  return m ? m->session.get() : nullptr;
}

HWND RootOf(HWND hwnd) {
  Menu* m = MenuOf(hwnd);
  return m ? m->sessionRoot : NULLHANDLE;
}

bool IsTitleButton(HWND hwnd) {
  return StyleOf(hwnd) & MS_TITLEBUTTON;
}

// The title button style wins over the action bar style, so a menu is exactly one of title button,
// bar or vertical.
bool IsBar(HWND hwnd) {
  return !IsTitleButton(hwnd) && (StyleOf(hwnd) & MS_ACTIONBAR);
}

bool IsVertical(HWND hwnd) {
  return !(StyleOf(hwnd) & (MS_TITLEBUTTON | MS_ACTIONBAR));
}

// Returns a copy, so a caller can go on reading it while menus close and the real list shrinks.
std::vector<HWND> Levels(HWND root) {
  Session* s = SessionOf(root);
  return s ? s->levels : std::vector<HWND>{};
}

std::optional<Item> ItemCopy(HWND menu, size_t index) {
  Menu* m = MenuOf(menu);
  if (!m || index >= m->items.size()) return std::nullopt;
  return m->items[index];
}

RECTL WindowOnDesktop(HWND hwnd) {
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  return OnDesktop(hwnd, r);
}

std::optional<size_t> NextSelectable(HWND menu, std::optional<size_t> from, int step) {
  Menu* m = MenuOf(menu);
  if (!m || m->items.empty()) return std::nullopt;
  const auto count = static_cast<long>(m->items.size());
  // Without a start, going forward begins at -1 so that item 0 is tried first, and going back
  // begins at count so that the last item is.
  long i = from ? static_cast<long>(*from) : (step > 0 ? -1 : count);
  for (long tried = 0; tried < count; ++tried) {
    // The remainder keeps the sign in C++, hence the added count: from item 0 of 5 with step -1,
    // (-1 + 5) % 5 = 4. With a step of 1 or -1 the start item itself is tried last, so a lone
    // selectable item is found again.
    i = ((i + step) % count + count) % count;
    if (IsSelectable(m->items[i])) return static_cast<size_t>(i);
  }
  return std::nullopt;
}

bool IsConditional(HWND submenu) {
  return submenu && (StyleOf(submenu) & MS_CONDITIONALCASCADE);
}

bool InSession(HWND hwnd) {
  return RootOf(hwnd) != NULLHANDLE;
}

// The selection has no variable of its own; it is the item carrying MIA_HILITED, which SelectItem
// keeps to one at a time.
std::optional<size_t> SelectedItem(HWND hwnd) {
  Menu* m = MenuOf(hwnd);
  if (!m) return std::nullopt;
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (m->items[i].attributes & MIA_HILITED) return i;
  }
  return std::nullopt;
}

// ---- Opening, choosing and closing ----------------------------------------------------------------------

void SelectItem(HWND hwnd, std::optional<size_t> index) {
  std::optional<size_t> old = SelectedItem(hwnd);
  Menu* m = MenuOf(hwnd);
  // Selecting the same item again sends nothing, and an index past the end leaves the old
  // selection in place.
  if (!m || old == index || (index && *index >= m->items.size())) return;
  if (old) {
    m->items[*old].attributes &= ~MIA_HILITED;
    InvalidateItem(hwnd, *old);
  }
  // Clearing the selection ends here, without WM_MENUSELECT.
  if (!index) return;
  m = MenuOf(hwnd);
  m->items[*index].attributes |= MIA_HILITED;
  USHORT id = m->items[*index].id;
  InvalidateItem(hwnd, *index);
  access::Tell(hwnd, access::Change::Selection);
  // FALSE in the second half says the item is only highlighted; Choose sends TRUE for one that was
  // chosen.
  Notify(hwnd, WM_MENUSELECT, MPFROM2SHORT(id, FALSE), MPFROMHWND(hwnd));
}

// Closes the levels below `keep` (an index into the levels), deepest first.
void CloseLevelsAfter(HWND root, size_t keep) {
  for (;;) {
    // Fetched anew each round, because CloseMenu sends notifications that may end the session.
    // With levels {A, B, C} and keep 0, C closes first, then B.
    Session* s = SessionOf(root);
    if (!s || s->levels.size() <= keep + 1) return;
    HWND menu = s->levels.back();
    // Taken off the list before it closes, so a nested call from the notification does not close
    // the same menu again.
    s->levels.pop_back();
    CloseMenu(menu);
  }
}

void OpenSubmenu(HWND root, HWND menu, size_t index, bool selectFirst) {
  auto level = LevelOf(root, menu);
  auto item = ItemCopy(menu, index);
  if (!level || !item || !item->submenu || !MenuOf(item->submenu) || (item->attributes & MIA_DISABLED))
    return;
  std::vector<HWND> levels = Levels(root);
  // The submenu is already open right below this menu. It stays as it is, without flicker or a
  // second WM_INITMENU, and at most its first item gets selected.
  if (levels.size() > *level + 1 && levels[*level + 1] == item->submenu) {
    SelectItem(menu, index);
    if (selectFirst && !SelectedItem(item->submenu))
      SelectItem(item->submenu, NextSelectable(item->submenu, {}, 1));
    return;
  }
  CloseLevelsAfter(root, *level);
  SelectItem(menu, index);
  HWND sub = item->submenu;
  // The item's rectangle is needed to place the submenu, so the layout is brought up to date and
  // the item copied again.
  EnsureLayout(menu);
  auto placed = ItemCopy(menu, index);
  if (!placed || !MenuOf(sub)) return;
  SIZEL size = PreferredSize(sub);
  POINTL at = PlaceSubmenu(menu, OnDesktop(menu, placed->rect), size);
  Session* s = SessionOf(root);
  Menu* m = MenuOf(sub);
  // Closing the other levels and selecting the item sent notifications; the session or the submenu
  // may be gone by now.
  if (!s || !m) return;
  // Joins the chain before it is shown, so a focus change to it does not end the session in
  // SessionLostFocus.
  s->levels.push_back(sub);
  m->sessionRoot = root;
  SetNoActivate(sub, true);
  WinSetWindowPos(sub, HWND_TOP, at.x, at.y, size.cx, size.cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  // Sent before the first item is selected, so that changes the receiver makes to the items count
  // in the search.
  WinSendMsg(root, WM_INITMENU, MPFROMSHORT(item->id), MPFROMHWND(sub));
  if (selectFirst) SelectItem(sub, NextSelectable(sub, {}, 1));
}

void Activate(HWND root, HWND menu, size_t index, bool pointer, bool onArrow) {
  auto item = ItemCopy(menu, index);
  if (!item || !IsSelectable(*item) || (item->attributes & MIA_DISABLED)) return;
  if (!item->submenu) {
    Choose(root, menu, index, pointer);
    return;
  }
  // A conditional cascade opens only from its arrow; elsewhere on the item its default item is
  // chosen at once. If the default id is 0 or not found, the submenu opens after all.
  if (IsConditional(item->submenu) && !onArrow) {
    auto defaultId =
        static_cast<USHORT>(SHORT1FROMMR(WinSendMsg(item->submenu, MM_QUERYDEFAULTITEMID, MPVOID, MPVOID)));
    auto target = defaultId ? FindItem(item->submenu, defaultId, false) : std::nullopt;
    if (target) {
      SelectItem(menu, index);
      Choose(root, target->menu, target->index, pointer);
      return;
    }
  }
  // With the keyboard the first item is selected on opening; with the pointer none is.
  OpenSubmenu(root, menu, index, !pointer);
}

void StartSession(HWND root, bool popup, ULONG popupFlags) {
  Menu* m = MenuOf(root);
  // Refuses a menu that is already in a chain, as root or as submenu.
  if (!m || m->sessionRoot) return;
  auto session = std::make_unique<Session>();
  session->levels = {root};
  session->popup = popup;
  session->popupFlags = popupFlags;
  // Must be read before the root takes the focus below; EndSession gives the focus back to this
  // window.
  session->focusBefore = WinQueryFocus(HWND_DESKTOP);
  m->session = std::move(session);
  m->sessionRoot = root;
  // The root takes the keyboard and the mouse for every menu of the chain.
  WinSetFocus(HWND_DESKTOP, root);
  WinSetCapture(HWND_DESKTOP, root);
  WinInvalidateRect(root, nullptr, FALSE);
  WinSendMsg(root, WM_INITMENU, MPFROMSHORT(WindowId(root)), MPFROMHWND(root));
}

void StartMenuMode(HWND hwnd, bool showSubmenu) {
  if (InSession(hwnd)) return;
  // A vertical menu counts as a popup, which EndSession hides; bars and title buttons stay on
  // show.
  StartSession(hwnd, IsVertical(hwnd), 0);
  if (IsTitleButton(hwnd)) {
    OpenSubmenu(hwnd, hwnd, 0, true);
    return;
  }
  auto first = NextSelectable(hwnd, {}, 1);
  if (!first) return;
  auto item = ItemCopy(hwnd, *first);
  if (showSubmenu && item && item->submenu && IsBar(hwnd)) {
    OpenSubmenu(hwnd, hwnd, *first, true);
  } else {
    SelectItem(hwnd, first);
  }
}

void EndSession(HWND root) {
  Session* s = SessionOf(root);
  if (!s || s->ending) return;
  // Closing menus and moving the focus can lead back here or to SessionLostFocus; the flag makes
  // those calls return at once.
  s->ending = true;
  CloseLevelsAfter(root, 0);
  SelectItem(root, std::nullopt);
  s = SessionOf(root);
  if (!s) return;
  // Copied out because the reset below frees the Session. That reset also comes before the focus
  // moves, so the focus change finds no session to end.
  HWND focusBefore = s->focusBefore;
  bool popup = s->popup;
  if (popup) WinShowWindow(root, FALSE);
  if (WinQueryCapture(HWND_DESKTOP) == root) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  if (Menu* m = MenuOf(root)) {
    m->session.reset();
    m->sessionRoot = NULLHANDLE;
  }
  WinInvalidateRect(root, nullptr, FALSE);
  // The focus goes back where it was; if that window is gone, or was a menu that has closed since,
  // to the window the commands go to.
  if (WinQueryFocus(HWND_DESKTOP) == root) {
    bool usable = WinIsWindow(NULLHANDLE, focusBefore) && focusBefore != root && !MenuOf(focusBefore);
    HWND back = usable ? focusBefore : CommandTarget(root);
    WinSetFocus(HWND_DESKTOP, back);
  }
  Notify(root, WM_MENUEND, MPFROMSHORT(WindowId(root)), MPFROMHWND(root));
}

void SessionLostFocus(HWND root, HWND newFocus) {
  Session* s = SessionOf(root);
  if (!s || s->ending) return;
  // Focus moving between menus of the chain is no reason to close; only a window outside it ends
  // the session.
  std::vector<HWND> levels = s->levels;
  if (std::find(levels.begin(), levels.end(), newFocus) == levels.end()) EndSession(root);
}

void ForgetMenu(HWND hwnd) {
  HWND root = RootOf(hwnd);
  if (!root) return;
  if (root != hwnd) {
    // A menu other than the root has level 1 or more, so the subtraction cannot wrap. Level 2
    // gives keep 1, which closes level 2 and everything deeper.
    if (auto level = LevelOf(root, hwnd)) CloseLevelsAfter(root, *level - 1);
    return;
  }
  Session* s = SessionOf(root);
  // For the root itself the session is dropped without restoring the focus or sending WM_MENUEND
  // for it. The flag keeps EndSession from running while the submenus close.
  if (s) s->ending = true;
  CloseLevelsAfter(root, 0);
  if (WinQueryCapture(HWND_DESKTOP) == root) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  if (Menu* m = MenuOf(root)) {
    m->session.reset();
    m->sessionRoot = NULLHANDLE;
  }
}

MRESULT SelectItemMessage(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT id = SHORT1FROMMP(mp1);
  if (id == static_cast<USHORT>(MIT_NONE)) {
    SelectItem(hwnd, std::nullopt);
    return MRFROMLONG(TRUE);
  }
  auto ref = FindItem(hwnd, id, SHORT2FROMMP(mp1));
  if (!ref) return MRFROMLONG(FALSE);
  // The item found may belong to another menu than hwnd, so everything from here on uses
  // ref->menu.
  SelectItem(ref->menu, ref->index);
  HWND root = RootOf(ref->menu);
  if (SHORT2FROMMP(mp2) && root) Activate(root, ref->menu, ref->index, false, false);
  // Outside menu mode a dismissing selection chooses the item all the same: its command goes out.
  if (SHORT2FROMMP(mp2) && !root) {
    Choose(ref->menu, ref->menu, ref->index, false);
    SelectItem(ref->menu, std::nullopt);
  }
  return MRFROMLONG(TRUE);
}

BOOL PopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs) {
  if (!MenuOf(hwndMenu)) return FALSE;
  // StartSession refuses a menu that still has a session, so the old one ends first.
  if (HWND root = RootOf(hwndMenu)) EndSession(root);
  POINTL at{x, y};
  if (hwndParent && hwndParent != HWND_DESKTOP) WinMapWindowPoints(hwndParent, HWND_DESKTOP, &at, 1);
  if (WinQueryWindow(hwndMenu, QW_PARENT) != HWND_DESKTOP) WinSetParent(hwndMenu, HWND_DESKTOP, FALSE);
  WinSetOwner(hwndMenu, hwndOwner);
  // A popup always shows its items one under the other.
  WinSetWindowBits(hwndMenu, QWL_STYLE, 0, MS_ACTIONBAR | MS_TITLEBUTTON);
  InvalidateLayout(hwndMenu);
  SIZEL size = PreferredSize(hwndMenu);
  auto item = idItem >= 0 ? FindItem(hwndMenu, static_cast<USHORT>(idItem), false) : std::nullopt;
  if ((fs & PU_POSITIONONITEM) && item) {
    const RECTL& r = MenuOf(hwndMenu)->items[item->index].rect;
    // Shifts the popup so that the item's centre lies on the given point: with an item from 20 to
    // 40 and y = 300, the menu's bottom goes to 270.
    at.x -= (r.xLeft + r.xRight) / 2;
    at.y -= (r.yBottom + r.yTop) / 2;
  }
  SIZEL screen = Screen();
  if (fs & PU_HCONSTRAIN) at.x = std::clamp<LONG>(at.x, 0, std::max<LONG>(0, screen.cx - size.cx));
  if (fs & PU_VCONSTRAIN) at.y = std::clamp<LONG>(at.y, 0, std::max<LONG>(0, screen.cy - size.cy));
  SetNoActivate(hwndMenu, true);
  WinSetWindowPos(hwndMenu, HWND_TOP, at.x, at.y, size.cx, size.cy,
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  StartSession(hwndMenu, true, fs);
  // StartSession has sent WM_INITMENU, and the session may already be over.
  if (Session* s = SessionOf(hwndMenu))
    s->buttonHeld = (fs & (PU_MOUSEBUTTON1DOWN | PU_MOUSEBUTTON2DOWN)) != 0;
  if ((fs & PU_SELECTITEM) && item) SelectItem(hwndMenu, item->index);
  return TRUE;
}

}  // namespace pm::win::menu
