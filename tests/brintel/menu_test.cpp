// Conditional cascades on a menu of the calculator's shape: items 100 and 103 with checked defaults.
#include <pm/pmmenu.h>
#include <pm/pmres.h>

#include <utility>
#include <vector>

#include "brintel_fixture.h"
#include "menu_item.h"

namespace brinteltest {
namespace {

// Checks how SetConditionalMenu turns a submenu into a conditional cascade and which item it makes
// the default. The fixture loads a fresh menu for each test from one shared resource table, so a
// style or default set by one test is not seen by the next. The tests then read the submenu's
// style bits and its default item before or after the call, through helpers that look the submenu
// up by the id of its parent item.
constexpr ULONG kMenuId = 10;

using testsupport::MenuItem;

ResMenuItem Separator() {
  ResMenuItem item;
  item.id = 0xFFFF;
  item.style = MIS_SEPARATOR;
  return item;
}

// The calculator's items, and a submenu whose items at positions 1 and 4 are both checked.
const PmResources& MenuResources() {
  // Built on first use and never deleted, so the address handed to PmRegisterResources stays valid
  // for all the tests.
  static const PmResources* resources = [] {
    auto* r = new PmResources;
    r->menus = {ResMenu{
        kMenuId,
        {MenuItem("~Open", 100, 0, {MenuItem("~Program", 101, MIA_CHECKED)}), MenuItem("~Settings", 102),
         MenuItem("~Help", 103, 0,
                  {MenuItem("Help ~index", 104), MenuItem("~General help", 105, MIA_CHECKED),
                   MenuItem("~Using help", 106), MenuItem("~Keys help", 107), Separator(),
                   MenuItem("~Product information", 108)}),
         MenuItem("~Views", 120, 0,
                  {MenuItem("One", 121), MenuItem("Two", 122, MIA_CHECKED), MenuItem("Three", 123),
                   MenuItem("Four", 124), MenuItem("Five", 125, MIA_CHECKED)}),
         MenuItem("~Plain", 130, 0, {MenuItem("Alpha", 131), MenuItem("Beta", 132)})}}};
    return r;
  }();
  return *resources;
}

class ConditionalMenuTest : public BrintelTest {
 protected:
  void SetUp() override {
    BrintelTest::SetUp();
    HMODULE hmod = PmRegisterResources("brinteltest", &MenuResources(), &MenuResources());
    ASSERT_NE(hmod, NULLHANDLE);
    menu = WinLoadMenu(HWND_DESKTOP, hmod, kMenuId);
    ASSERT_NE(menu, NULLHANDLE);
  }
  HWND Submenu(USHORT id) {
    MENUITEM item{};
    // TRUE makes the menu search its submenus as well; the zeroed item leaves a null handle if
    // nothing is found.
    WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&item));
    return item.hwndSubMenu;
  }
  bool Conditional(USHORT id) { return WinQueryWindowULong(Submenu(id), QWL_STYLE) & MS_CONDITIONALCASCADE; }
  USHORT DefaultOf(USHORT id) {
    return SHORT1FROMMR(WinSendMsg(Submenu(id), MM_QUERYDEFAULTITEMID, MPVOID, MPVOID));
  }
  HWND menu = NULLHANDLE;
};

TEST_F(ConditionalMenuTest, CheckedItemBecomesTheDefaultOfTheConditionalCascade) {
  struct Case {
    USHORT item, expectedDefault;
  };
  // Submenu 120 has both 122 and 125 checked, and the expected 125 shows that the last checked
  // item wins.
  for (Case c : {Case{103, 105}, Case{100, 101}, Case{120, 125}}) {
    ULONG styleBefore = WinQueryWindowULong(Submenu(c.item), QWL_STYLE);
    EXPECT_TRUE(SetConditionalMenu(menu, c.item)) << c.item;
    // Comparing with the old style plus one bit also catches any other style bit that the call
    // changed.
    EXPECT_EQ(WinQueryWindowULong(Submenu(c.item), QWL_STYLE), styleBefore | MS_CONDITIONALCASCADE) << c.item;
    EXPECT_EQ(DefaultOf(c.item), c.expectedDefault) << c.item;
  }
}

TEST_F(ConditionalMenuTest, SecondCallChangesNothingFurther) {
  ASSERT_TRUE(SetConditionalMenu(menu, 103));
  ULONG style = WinQueryWindowULong(Submenu(103), QWL_STYLE);
  EXPECT_TRUE(SetConditionalMenu(menu, 103));
  EXPECT_EQ(WinQueryWindowULong(Submenu(103), QWL_STYLE), style);
  EXPECT_EQ(DefaultOf(103), 105);
}

TEST_F(ConditionalMenuTest, SubmenuWithoutCheckedItemIsConditionalWithoutDefault) {
  EXPECT_TRUE(SetConditionalMenu(menu, 130));
  EXPECT_TRUE(Conditional(130));
  EXPECT_EQ(DefaultOf(130), 0);
}

TEST_F(ConditionalMenuTest, MissingItemOrItemWithoutSubmenuIsRefusedUnchanged) {
  EXPECT_FALSE(SetConditionalMenu(menu, 102));
  EXPECT_FALSE(SetConditionalMenu(menu, 999));
  EXPECT_FALSE(SetConditionalMenu(menu, 105));  // an item inside a submenu, itself without one
  // The refused calls must leave the submenus of the other items alone too.
  for (USHORT id : {100, 103, 120, 130}) {
    EXPECT_FALSE(Conditional(id)) << id;
    EXPECT_EQ(DefaultOf(id), 0) << id;
  }
}

}  // namespace
}  // namespace brinteltest
