// Menu mode input: the keys and the mouse while menus are open, and clicks that open a title-bar
// button or an action bar.
#include "pmwin/helprequest.h"
#include "pmwin/menu/menu.h"

#include <algorithm>

namespace pm::win::menu {
namespace {

// ---- Keyboard -------------------------------------------------------------------------------------------

size_t FirstPopupLevel(HWND root) {
  // In a popup session the root is itself the first popup, so the answer is 0. Under a bar or
  // title button the root is level 0 and popups start at 1.
  Session* s = SessionOf(root);
  return s && s->popup ? 0 : 1;
}

// Moves along an action bar, opening the next item's submenu when one was open.
void StepBar(HWND root, int step) {
  // Must be read before the levels are closed, as afterwards only the root is left and the open
  // state would be lost.
  bool wasOpen = Levels(root).size() > 1;
  CloseLevelsAfter(root, 0);
  auto next = NextSelectable(root, SelectedItem(root), step);
  if (!next) return;
  if (wasOpen) {
    OpenSubmenu(root, root, *next, true);
  } else {
    SelectItem(root, next);
  }
}

void Escape(HWND root) {
  // A title button and its first popup close together, because the button alone offers nothing to
  // move through. Otherwise Escape goes back one level: with three levels open, level 1 becomes
  // the innermost.
  std::vector<HWND> levels = Levels(root);
  bool closeAll = levels.size() <= 1 || (IsTitleButton(root) && levels.size() == 2);
  if (closeAll) {
    EndSession(root);
  } else {
    CloseLevelsAfter(root, levels.size() - 2);
  }
}

// F1 asks for the help of the item highlighted in the innermost open menu that has one.
void ItemHelp(HWND root) {
  std::vector<HWND> levels = Levels(root);
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    std::optional<size_t> selected = SelectedItem(*it);
    if (!selected) continue;
    if (std::optional<Item> item = ItemCopy(*it, *selected)) {
      RequestHelp(HelpRequest{HelpRequest::Context::Menu, root, item->id});
    }
    return;
  }
}

// Item mnemonics are stored in lower case, so folding A to Z here makes the match ignore case for
// those letters. Character 0 is refused because it would match every item that has no mnemonic.
// Where two items share one, the first wins. The function returns right after Activate and touches
// neither `m` nor `item` again.
bool Mnemonic(HWND root, HWND menu, ULONG character) {
  Menu* m = MenuOf(menu);
  if (!m || character == 0) return false;
  ULONG key = character >= 'A' && character <= 'Z' ? character + ('a' - 'A') : character;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& item = m->items[i];
    if (IsSelectable(item) && !(item.style & MIS_BITMAP) && SplitItemText(item.text).mnemonic == key) {
      SelectItem(menu, i);
      Activate(root, menu, i, false, false);
      return true;
    }
  }
  return false;
}

void VerticalKey(HWND root, HWND menu, USHORT vkey) {
  std::vector<HWND> levels = Levels(root);
  auto selected = SelectedItem(menu);
  switch (vkey) {
    case VK_UP: SelectItem(menu, NextSelectable(menu, selected, -1)); break;
    case VK_DOWN: SelectItem(menu, NextSelectable(menu, selected, 1)); break;
    // Home and End search from no selection, forward for the first selectable item and backward
    // for the last.
    case VK_HOME: SelectItem(menu, NextSelectable(menu, {}, 1)); break;
    case VK_END: SelectItem(menu, NextSelectable(menu, {}, -1)); break;
    // Right opens the item's submenu if it has one. Otherwise, under an action bar, it moves on to
    // the next bar item and opens that one's menu.
    case VK_RIGHT: {
      auto item = selected ? ItemCopy(menu, *selected) : std::nullopt;
      if (item && item->submenu) {
        OpenSubmenu(root, menu, *selected, true);
      } else if (IsBar(root)) {
        StepBar(root, 1);
      }
      break;
    }
    case VK_LEFT:
      // Left closes the innermost popup only if another popup lies beneath it. With a bar and two
      // popups, 2 > 1 closes one; with a bar and one popup, 1 > 1 fails and the bar steps left
      // instead.
      if (levels.size() - 1 > FirstPopupLevel(root)) {
        CloseLevelsAfter(root, levels.size() - 2);
      } else if (IsBar(root)) {
        StepBar(root, -1);
      }
      break;
    case VK_ENTER:
    case VK_NEWLINE:
      if (selected) Activate(root, menu, *selected, false, false);
      break;
    default: break;
  }
}

// Keys while only the bar or the title button is open.
void TopKey(HWND root, USHORT vkey) {
  auto selected = SelectedItem(root);
  switch (vkey) {
    case VK_LEFT:
      if (IsBar(root)) StepBar(root, -1);
      break;
    case VK_RIGHT:
      if (IsBar(root)) StepBar(root, 1);
      break;
    case VK_DOWN:
    case VK_ENTER:
    case VK_NEWLINE: {
      // With nothing selected the first item is used, which is the one a title button stands for.
      // Down only opens submenus, while Enter also activates an item that has none.
      size_t index = selected ? *selected : 0;
      auto item = ItemCopy(root, index);
      if (item && item->submenu) {
        OpenSubmenu(root, root, index, true);
      } else if (item && vkey != VK_DOWN) {
        Activate(root, root, index, false, false);
      }
      break;
    }
    default: break;
  }
}

// ---- Mouse ----------------------------------------------------------------------------------------------

struct Hit {
  // An index into Levels(root), valid only until levels are opened or closed. `item` is empty when
  // the point is on the menu but on no item, such as its border.
  size_t level;
  std::optional<size_t> item;
  bool onArrow = false;
};

std::optional<Hit> HitSession(HWND root, POINTL desktop) {
  std::vector<HWND> levels = Levels(root);
  // Searched from the innermost level outward, since a submenu may overlap the menu it came from
  // and must win there.
  for (size_t k = levels.size(); k-- > 0;) {
    RECTL r = WindowOnDesktop(levels[k]);
    if (!WinIsWindowVisible(levels[k]) || desktop.x < r.xLeft || desktop.x >= r.xRight ||
        desktop.y < r.yBottom || desktop.y >= r.yTop) {
      continue;
    }
    Hit hit{k, std::nullopt, false};
    hit.item = HitItem(levels[k], POINTL{desktop.x - r.xLeft, desktop.y - r.yBottom}, &hit.onArrow);
    return hit;
  }
  return std::nullopt;
}

bool ButtonAllowed(HWND root, ULONG button) {
  Session* s = SessionOf(root);
  if (!s || !s->popup) return button == 1;
  ULONG allowed = s->popupFlags & (PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_MOUSEBUTTON3);
  if (!allowed) allowed = PU_MOUSEBUTTON1;
  // Indexed by button number. Entry 0 allows nothing, and the test against 3 comes first to keep
  // the index within the table.
  static constexpr ULONG kFlag[] = {0, PU_MOUSEBUTTON1, PU_MOUSEBUTTON2, PU_MOUSEBUTTON3};
  return button <= 3 && (allowed & kFlag[button]);
}

void Hover(HWND root, const Hit& hit) {
  std::vector<HWND> levels = Levels(root);
  HWND menu = levels[hit.level];
  if (!hit.item || (hit.level == 0 && IsTitleButton(root))) return;
  auto item = ItemCopy(menu, *hit.item);
  if (!item) return;
  // The pointer is on the item whose submenu is already open, so that submenu stays and only
  // deeper ones close. Closing and reopening it would lose it on every mouse move.
  if (levels.size() > hit.level + 1 && levels[hit.level + 1] == item->submenu) {
    SelectItem(menu, hit.item);
    CloseLevelsAfter(root, hit.level + 1);
    return;
  }
  // Taken before the levels close. Hovering along a bar opens menus only if one was open already;
  // otherwise it just moves the selection.
  bool barWasOpen = hit.level == 0 && IsBar(root) && levels.size() > 1;
  CloseLevelsAfter(root, hit.level);
  if (!IsSelectable(*item)) return;
  // A conditional cascade never opens by hovering. ButtonDown opens it when its arrow is pressed.
  bool opens =
      item->submenu && !IsConditional(item->submenu) && (hit.level > 0 || !IsBar(root) || barWasOpen);
  if (opens) {
    OpenSubmenu(root, menu, *hit.item, false);
  } else {
    SelectItem(menu, hit.item);
  }
}

void ButtonDown(HWND root, const std::optional<Hit>& hit, ULONG button) {
  if (!hit) {
    EndSession(root);  // a click outside the menus closes them and goes no further
    return;
  }
  if (!ButtonAllowed(root, button)) return;
  // Remembers that the press belongs to this session. ButtonUp ignores a release without it, such
  // as that of a press made before the session began.
  if (Session* s = SessionOf(root)) s->buttonHeld = true;
  HWND menu = Levels(root)[hit->level];
  if (hit->level == 0 && IsTitleButton(root)) {
    EndSession(root);  // the button closes what it opened
    return;
  }
  if (!hit->item) return;
  auto item = ItemCopy(menu, *hit->item);
  if (item && item->submenu && (!IsConditional(item->submenu) || hit->onArrow)) {
    OpenSubmenu(root, menu, *hit->item, false);
  } else {
    CloseLevelsAfter(root, hit->level);
    SelectItem(menu, hit->item);
  }
}

void ButtonUp(HWND root, const std::optional<Hit>& hit, ULONG button) {
  Session* s = SessionOf(root);
  if (!s || !ButtonAllowed(root, button)) return;
  bool held = s->buttonHeld;
  // Cleared before Activate, which may end the session. A release outside every item, or on the
  // title button itself, leaves the menus open, so both click-then-click and press-drag-release
  // work.
  s->buttonHeld = false;
  if (!held || !hit || !hit->item || (hit->level == 0 && IsTitleButton(root))) return;
  Activate(root, Levels(root)[hit->level], *hit->item, true, hit->onArrow);
}

// A click on a title-bar button or an action bar that is not yet in menu mode.
void StartFromClick(HWND hwnd, POINTL local) {
  if (IsVertical(hwnd)) return;
  StartSession(hwnd, false, 0);
  // The press that starts menu mode counts as held, so the user can drag to an item and let go
  // there to choose it.
  if (Session* s = SessionOf(hwnd)) s->buttonHeld = true;
  if (IsTitleButton(hwnd)) {
    OpenSubmenu(hwnd, hwnd, 0, false);
    return;
  }
  bool onArrow = false;
  auto index = HitItem(hwnd, local, &onArrow);
  auto item = index ? ItemCopy(hwnd, *index) : std::nullopt;
  if (item && item->submenu) {
    OpenSubmenu(hwnd, hwnd, *index, false);
  } else if (index) {
    SelectItem(hwnd, index);
  }
}

}  // namespace

// Returns false only when there is no session, and the caller may then treat the key as usual.
// Keys go to the innermost open menu. Space is handled as a character even when it comes as a
// virtual key, and an unmatched character sounds the alarm, while one typed with Ctrl is swallowed
// silently.
bool SessionChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  HWND root = RootOf(hwnd);
  Session* s = SessionOf(root);
  if (!s) return false;
  USHORT flags = SHORT1FROMMP(mp1);
  USHORT character = SHORT1FROMMP(mp2), vkey = SHORT2FROMMP(mp2);
  if (flags & KC_KEYUP) return true;
  bool virtualKey = flags & KC_VIRTUALKEY;
  // A popup opened without PU_KEYBOARD reacts to Escape alone, but the other keys are still
  // swallowed.
  if (s->popup && !(s->popupFlags & PU_KEYBOARD) && !(virtualKey && vkey == VK_ESC)) return true;
  HWND menu = s->levels.back();
  if (virtualKey && vkey == VK_ESC) {
    Escape(root);
  } else if (virtualKey && vkey == VK_F1) {
    ItemHelp(root);
  } else if (virtualKey && vkey != VK_SPACE) {
    if (IsVertical(menu)) {
      VerticalKey(root, menu, vkey);
    } else {
      TopKey(root, vkey);
    }
  } else if ((flags & KC_CHAR) && !(flags & KC_CTRL) && !Mnemonic(root, menu, character)) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
  }
  return true;  // in menu mode every key is the menu's
}

void SessionMouse(HWND hwnd, ULONG msg, MPARAM mp1) {
  // The cast to SHORT keeps the sign: a point 5 pixels left of the window would otherwise read as
  // 65531.
  POINTL local{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
  HWND root = RootOf(hwnd);
  bool down = msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN ||
              msg == WM_BUTTON1DBLCLK || msg == WM_BUTTON2DBLCLK || msg == WM_BUTTON3DBLCLK;
  // Each button has three consecutive messages, down, up and double click. Button 2 down is 3 past
  // WM_BUTTON1DOWN, and 3 / 3 + 1 gives 2.
  ULONG button = msg == WM_MOUSEMOVE ? 0 : (msg - WM_BUTTON1DOWN) / 3 + 1;
  if (!root) {
    if (down && button == 1) StartFromClick(hwnd, local);
    return;
  }
  // The message may reach any of the open menus, so the point is mapped to the desktop, where all
  // levels can be compared with it.
  POINTL desktop = local;
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &desktop, 1);
  std::optional<Hit> hit = HitSession(root, desktop);
  if (msg == WM_MOUSEMOVE) {
    if (hit) Hover(root, *hit);
  } else if (down) {
    ButtonDown(root, hit, button);
  } else {
    ButtonUp(root, hit, button);
  }
}

}  // namespace pm::win::menu
