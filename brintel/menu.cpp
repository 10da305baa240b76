// Conditional cascade menus: an item's submenu opens only from its arrow, and choosing the item
// itself chooses the submenu's checked item.
#include <brintel.h>

#include <optional>

namespace {

// The checked item lowest in the menu, if any is checked.
std::optional<USHORT> LastCheckedItem(HWND menu) {
  SHORT count = SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
  for (SHORT position = count - 1; position >= 0; --position) {
    USHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), MPVOID));
    MRESULT checked = WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_CHECKED));
    if (SHORT1FROMMR(checked) & MIA_CHECKED) return id;
  }
  return std::nullopt;
}

}  // namespace

BOOL SetConditionalMenu(HWND hwndMenu, USHORT idItem) {
  MENUITEM item{};
  if (!WinSendMsg(hwndMenu, MM_QUERYITEM, MPFROM2SHORT(idItem, TRUE), MPFROMP(&item))) return FALSE;
  HWND submenu = item.hwndSubMenu;
  if (!submenu) return FALSE;
  WinSetWindowULong(submenu, QWL_STYLE, WinQueryWindowULong(submenu, QWL_STYLE) | MS_CONDITIONALCASCADE);
  if (auto id = LastCheckedItem(submenu)) WinSendMsg(submenu, MM_SETDEFAULTITEMID, MPFROMSHORT(*id), MPVOID);
  return TRUE;
}
