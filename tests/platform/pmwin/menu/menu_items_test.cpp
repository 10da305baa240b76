// The menu's items: what a template builds, finding items through submenus, their attributes,
// texts, default items, and inserting and deleting.
#include <cstring>

#include "menu_fixture.h"

namespace {

using menutest::kSeparatorId;
using menutest::MakeConditional;
using menutest::MenuTest;

using MenuItemsTest = MenuTest;

TEST_F(MenuItemsTest, TemplateBuildsOneMenuWindowPerSubmenu) {
  HWND owner = TopLevel(100, 100, 300, 200);
  HWND menu = WinLoadMenu(owner, NULLHANDLE, menutest::kMenuId);
  ASSERT_NE(menu, NULLHANDLE);
  EXPECT_EQ(WinQueryWindow(menu, QW_PARENT), owner);
  EXPECT_EQ(WinQueryWindow(menu, QW_OWNER), owner);
  EXPECT_TRUE(WinQueryWindowULong(menu, QWL_STYLE) & MS_ACTIONBAR);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID)), 1);

  MENUITEM top{};
  ASSERT_TRUE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&top)));
  EXPECT_EQ(top.iPosition, 0);
  EXPECT_EQ(top.afStyle, MIS_BITMAP | MIS_SUBMENU);
  EXPECT_NE(top.hItem, 0u);  // bitmap 100 of the module
  HWND sub = top.hwndSubMenu;
  ASSERT_NE(sub, NULLHANDLE);
  // A submenu is a hidden top-level menu owned by the menu above it.
  EXPECT_EQ(WinQueryWindow(sub, QW_PARENT), HWND_DESKTOP);
  EXPECT_EQ(WinQueryWindow(sub, QW_OWNER), menu);
  EXPECT_FALSE(WinIsWindowVisible(sub));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sub, MM_QUERYITEMCOUNT, MPVOID, MPVOID)), 10);

  const USHORT expectedIds[] = {100, 102,          103,        kSeparatorId, 110,
                                109, kSeparatorId, SC_SYSMENU, kSeparatorId, SC_CLOSE};
  for (SHORT i = 0; i < 10; ++i) {
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sub, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), MPVOID)), expectedIds[i])
        << i;
  }
  EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(sub, MM_ITEMIDFROMPOSITION, MPFROMSHORT(10), MPVOID))),
            MIT_ERROR);

  // The same id at two levels: the search of the top level alone finds the top item.
  MENUITEM window{};
  ASSERT_TRUE(WinSendMsg(sub, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&window)));
  EXPECT_EQ(window.iPosition, 7);
  EXPECT_EQ(WinQueryWindow(window.hwndSubMenu, QW_OWNER), sub);

  // Destroying the menu destroys its submenus.
  WinDestroyWindow(menu);
  EXPECT_FALSE(WinIsWindow(hab, sub));
  EXPECT_FALSE(WinIsWindow(hab, window.hwndSubMenu));
}

TEST_F(MenuItemsTest, AttributesAreSetAndReadThroughSubmenusOnlyWhenAsked) {
  HWND menu = WinLoadMenu(HWND_DESKTOP, NULLHANDLE, menutest::kMenuId);
  auto query = [&](USHORT id, BOOL deep, USHORT mask) {
    return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, deep), MPFROMSHORT(mask)));
  };
  auto set = [&](USHORT id, BOOL deep, USHORT mask, USHORT data) {
    return WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, deep), MPFROM2SHORT(mask, data)) != nullptr;
  };
  EXPECT_EQ(query(101, TRUE, MIA_CHECKED), MIA_CHECKED);  // two levels down
  EXPECT_EQ(query(101, TRUE, MIA_DISABLED), 0);
  EXPECT_EQ(query(104, TRUE, MIA_CHECKED), 0);

  EXPECT_TRUE(set(110, TRUE, MIA_DISABLED, MIA_DISABLED));
  EXPECT_EQ(query(110, TRUE, MIA_DISABLED | MIA_CHECKED), MIA_DISABLED);
  EXPECT_EQ(query(110, TRUE, MIA_CHECKED), 0);
  // Only the masked bits change.
  EXPECT_TRUE(set(110, TRUE, MIA_CHECKED, MIA_CHECKED | MIA_DISABLED));
  EXPECT_TRUE(set(110, TRUE, MIA_DISABLED, 0));
  EXPECT_EQ(query(110, TRUE, 0xFFFF), MIA_CHECKED);

  // This level alone does not hold item 110.
  EXPECT_FALSE(set(110, FALSE, MIA_DISABLED, MIA_DISABLED));
  EXPECT_EQ(query(110, FALSE, 0xFFFF), 0);
  EXPECT_EQ(query(110, TRUE, MIA_DISABLED), 0);
  EXPECT_FALSE(set(999, TRUE, MIA_DISABLED, MIA_DISABLED));

  // A disabled item is not valid to choose; a separator never is.
  set(105, TRUE, MIA_DISABLED, MIA_DISABLED);
  EXPECT_FALSE(WinSendMsg(menu, MM_ISITEMVALID, MPFROM2SHORT(105, TRUE), MPVOID));
  EXPECT_TRUE(WinSendMsg(menu, MM_ISITEMVALID, MPFROM2SHORT(104, TRUE), MPVOID));
  EXPECT_FALSE(WinSendMsg(menu, MM_ISITEMVALID, MPFROM2SHORT(kSeparatorId, TRUE), MPVOID));
}

TEST_F(MenuItemsTest, CheckedItemsBecomeDefaultsOfConditionalCascades) {
  HWND menu = WinLoadMenu(HWND_DESKTOP, NULLHANDLE, menutest::kMenuId);
  HWND help = Submenu(menu, 103, TRUE);
  HWND open = Submenu(menu, 100, TRUE);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(help, MM_QUERYDEFAULTITEMID, MPVOID, MPVOID)), 0);  // none yet
  EXPECT_TRUE(MakeConditional(menu, 103));
  EXPECT_TRUE(MakeConditional(menu, 100));
  EXPECT_TRUE(WinQueryWindowULong(help, QWL_STYLE) & MS_CONDITIONALCASCADE);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(help, MM_QUERYDEFAULTITEMID, MPVOID, MPVOID)), 105);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(open, MM_QUERYDEFAULTITEMID, MPVOID, MPVOID)), 101);
  EXPECT_FALSE(MakeConditional(menu, 102));  // no submenu
  EXPECT_FALSE(MakeConditional(menu, 999));

  // With two checked items the lower one wins.
  WinSendMsg(help, MM_SETITEMATTR, MPFROM2SHORT(108, FALSE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
  EXPECT_TRUE(MakeConditional(menu, 103));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(help, MM_QUERYDEFAULTITEMID, MPVOID, MPVOID)), 108);
  // A default must be an item of the menu itself.
  EXPECT_FALSE(WinSendMsg(help, MM_SETDEFAULTITEMID, MPFROMSHORT(101), MPVOID));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(help, MM_QUERYDEFAULTITEMID, MPVOID, MPVOID)), 108);
}

TEST_F(MenuItemsTest, TextsInsertionAndDeletion) {
  HWND menu = LoadContextMenu();
  char text[64];
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(110, sizeof text), MPFROMP(text))),
            23);
  EXPECT_STREQ(text, "~Paste source\tShift+Ins");
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(110, 7), MPFROMP(text))), 6);
  EXPECT_STREQ(text, "~Paste");
  EXPECT_TRUE(WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(104), MPFROMP("~Contents")));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMTEXTLENGTH, MPFROMSHORT(104), MPVOID)), 9);

  MENUITEM item{1, MIS_TEXT, 0, 200, NULLHANDLE, 0};
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP("~New"))), 1);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(1), MPVOID)), 200);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(102, FALSE), MPVOID)), 2);
  item.iPosition = MIT_END;
  item.id = 201;
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&item), MPFROMP("Last"))), 11);

  HWND help = Submenu(menu, 103, FALSE);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_DELETEITEM, MPFROM2SHORT(103, FALSE), MPVOID)), 11);
  EXPECT_FALSE(WinIsWindow(hab, help));  // deleting an item destroys its submenu
  EXPECT_EQ(static_cast<SHORT>(
                SHORT1FROMMR(WinSendMsg(menu, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(103, TRUE), MPVOID))),
            MIT_NONE);
  // Removing keeps the submenu for another use.
  HWND open = Submenu(menu, 100, FALSE);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_REMOVEITEM, MPFROM2SHORT(100, FALSE), MPVOID)), 10);
  EXPECT_TRUE(WinIsWindow(hab, open));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(open, MM_QUERYITEMCOUNT, MPVOID, MPVOID)), 1);
}

}  // namespace
