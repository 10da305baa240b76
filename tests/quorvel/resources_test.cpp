// The calculator's resources as the program loads them: texts, accelerator table, menu template,
// pictures and the product-information dialog.
#include <gtest/gtest.h>
#include <pm/pm.h>
#include <pm/pmtest.h>

#include <string>
#include <vector>

#include "queue_fixture.h"
#include "quorvel.h"

namespace {

// Separators report -1 as their id; the tests read ids back as USHORT, where that is 0xFFFF.
constexpr USHORT kSeparatorId = 0xFFFF;

class ResourcesTest : public testsupport::QueueTest {
 protected:
  ResourcesTest() : QueueTest(800, 600) {}

  // The resources are registered after the queue fixture's own set-up and before each test body,
  // so the tests can load them with NULLHANDLE as the module.
  void SetUp() override {
    QueueTest::SetUp();
    RegisterQuorvelResources();
  }

  static std::string Text(HWND hwnd) {
    char text[256] = {};
    WinQueryWindowText(hwnd, sizeof text, text);
    return text;
  }
};

// Compares addresses, not contents: a second registration that built an equal but new set of
// tables would fail. The module found by name must also lead to the same tables as NULLHANDLE.
TEST_F(ResourcesTest, RegisteringAgainKeepsTheSameModuleAndTables) {
  const PmResources* tables = PmQueryResources(NULLHANDLE);
  ASSERT_NE(tables, nullptr);
  RegisterQuorvelResources();
  EXPECT_EQ(PmQueryResources(NULLHANDLE), tables);
  HMODULE module = NULLHANDLE;
  ASSERT_EQ(DosQueryModuleHandle("quorvel", &module), NO_ERROR);
  EXPECT_EQ(PmQueryResources(module), tables);
}

// ---- Texts ---------------------------------------------------------------------------------------

struct TextCase {
  bool message;  // from the message table, else the string table
  ULONG id;
  const char* text;  // "" where there is none
};

// A hint is stored under the id of the control it describes, so changing a control's id moves its
// hint too. The returned length leaves out the terminator: "quorvel.hlp" gives 11, and the missing
// hint gives 0.
TEST_F(ResourcesTest, StringsAndHintsAreExact) {
  const TextCase cases[] = {
      {false, IDS_APPNAME, "Quorvel"},
      {false, IDS_CLIENTCLASS, "Quorvel"},
      {false, IDS_HELPTITLE, "Quorvel - Help Window"},
      {false, IDS_HELPFILE, "quorvel.hlp"},
      {true, ID_INFIELD, "Input Field - type here your expression"},
      {true, ID_INFIELDBUTTON, "Paste from the Clipboard to the Input Field"},
      {true, ID_OUTFIELD, "Output Field - here appears the result"},
      {true, ID_OUTFIELDBUTTON, "Copy from the Output Field to the Clipboard"},
      {true, ID_DIL, ""},  // the information line has no hint of its own
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.message ? "message " : "string ") << c.id);
    // The room the program gives each: a string buffer, and what a hint leaves after its prefix.
    LONG room = c.message ? 249 : CCH_RESSTRING;
    // Prefilled with 'x' so that the empty text expected for ID_DIL has to come from a terminator
    // written by the load, not from a buffer that was zero to begin with.
    std::vector<char> buffer(static_cast<size_t>(room), 'x');
    LONG n = c.message ? WinLoadMessage(hab, NULLHANDLE, c.id, room, buffer.data())
                       : WinLoadString(hab, NULLHANDLE, c.id, room, buffer.data());
    std::string loaded = buffer.data();
    EXPECT_EQ(loaded, c.text);
    EXPECT_EQ(n, static_cast<LONG>(loaded.size()));
  }
}

TEST_F(ResourcesTest, EscIsTheOnlyAccelerator) {
  HACCEL haccel = WinLoadAccelTable(hab, NULLHANDLE, ID_RESOURCE);
  ASSERT_NE(haccel, NULLHANDLE);
  ACCELTABLE table{};
  // ACCELTABLE has room for one entry, which is enough for a table whose count must be 1.
  ASSERT_GE(WinCopyAccelTable(haccel, &table, sizeof table), sizeof table);
  EXPECT_EQ(table.cAccel, 1);
  // An exact match, so a Shift, Ctrl or Alt flag added to the key would fail as well.
  EXPECT_EQ(table.aaccel[0].fs, AF_VIRTUALKEY);
  EXPECT_EQ(table.aaccel[0].key, VK_ESC);
  EXPECT_EQ(table.aaccel[0].cmd, IDK_STOP);
  WinDestroyAccelTable(haccel);
}

// ---- Menu ----------------------------------------------------------------------------------------

class MenuTemplateTest : public ResourcesTest {
 protected:
  // The frame gets a title bar but no menu of its own; it is there to own the menu loaded below. A
  // failed ASSERT in this method keeps the test body from running.
  void SetUp() override {
    ResourcesTest::SetUp();
    FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR, NULLHANDLE, 0};
    frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Quorvel", 0, 100, 100, 300, 100, NULLHANDLE, HWND_TOP, 0,
                            &fcd, nullptr);
    ASSERT_NE(frame, NULLHANDLE);
    top = WinLoadMenu(frame, NULLHANDLE, ID_RESOURCE);
    ASSERT_NE(top, NULLHANDLE);
  }

  // The item `id` of `menu` (searching its submenus too) with its text.
  static MENUITEM Query(HWND menu, USHORT id, std::string* text) {
    // TRUE extends the search to submenus. EXPECT is used because ASSERT needs a function
    // returning void; after a failed query the caller gets the zeroed item.
    MENUITEM item{};
    EXPECT_TRUE(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&item))) << "item " << id;
    char buffer[100] = {};
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof buffer), MPFROMP(buffer));
    *text = buffer;
    return item;
  }

  // Lists one level only, in position order, so comparing the result checks the order and the
  // separators as well as which items exist. Submenus appear as their own id.
  static std::vector<USHORT> Ids(HWND menu) {
    std::vector<USHORT> ids;
    SHORT count = SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr));
    for (SHORT i = 0; i < count; ++i) {
      ids.push_back(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), nullptr)));
    }
    return ids;
  }

  HWND frame = NULLHANDLE;
  HWND top = NULLHANDLE;
};

TEST_F(MenuTemplateTest, OneBitmapItemCarriesTheWholeMenu) {
  std::string text;
  MENUITEM item = Query(top, SC_SYSMENU, &text);
  // A bitmap item's text names its resource as "#" and the number; hItem below is the handle of
  // the bitmap loaded for it.
  EXPECT_EQ(text, "#100");
  EXPECT_EQ(item.afStyle, MIS_BITMAP | MIS_SUBMENU);
  EXPECT_EQ(item.afAttribute, 0);
  EXPECT_NE(item.hItem, 0u) << "bitmap 100 was not found";
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(top, MM_QUERYITEMCOUNT, nullptr, nullptr)), 1);
  ASSERT_NE(item.hwndSubMenu, NULLHANDLE);

  // SC_SYSMENU occurs again here: the window submenu has the same id as the bitmap item that holds
  // this whole list.
  const std::vector<USHORT> expected = {
      IDM_OPEN,       IDM_SETTINGS, IDM_HELP,     kSeparatorId, IDM_PASTESOURCE,
      IDM_COPYRESULT, kSeparatorId, IDM_FONTS,    IDM_COLORS,   IDM_RESTOREDEFAULTS,
      kSeparatorId,   SC_SYSMENU,   kSeparatorId, SC_CLOSE};
  EXPECT_EQ(Ids(item.hwndSubMenu), expected);
}

struct ItemCase {
  USHORT id;
  const char* text;
  USHORT style;
  USHORT attributes;
};

TEST_F(MenuTemplateTest, ItemsHaveTheirTextsStylesAndAttributes) {
  // The search has to start in the submenu: from the top, SC_SYSMENU would mean the bitmap item
  // and not "~Window".
  MENUITEM sysMenu{};
  ASSERT_TRUE(WinSendMsg(top, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&sysMenu)));
  HWND main = sysMenu.hwndSubMenu;
  // Some ids occur more than once below this menu. SC_CLOSE is also in the window submenu with the
  // same text and style, so either match satisfies its row. IDM_PROGRAM and IDM_GENERALHELP are
  // the two checked items, and their style is 0 where the other text items have MIS_TEXT.
  const ItemCase cases[] = {
      {IDM_OPEN, "~Open", MIS_TEXT | MIS_SUBMENU, 0},
      {IDM_PROGRAM, "~Program", 0, MIA_CHECKED},
      {IDM_SETTINGS, "~Settings", MIS_TEXT, 0},
      {IDM_HELP, "~Help", MIS_TEXT | MIS_SUBMENU, 0},
      {IDM_HELPINDEX, "Help ~index", MIS_TEXT, 0},
      {IDM_GENERALHELP, "~General help", 0, MIA_CHECKED},
      {IDM_KEYSHELP, "~Keys help", MIS_TEXT, 0},
      {IDM_PRODUCTINFO, "~Product information", MIS_TEXT, 0},
      {IDM_PASTESOURCE, "~Paste source\tShift+Ins", MIS_TEXT, 0},
      {IDM_COPYRESULT, "Cop~y result\tCtrl+Ins", MIS_TEXT, 0},
      {IDM_COLORS, "Co~lors...", MIS_TEXT, 0},
      {IDM_RESTOREDEFAULTS, "~Restore defaults", MIS_TEXT, 0},
      {SC_SYSMENU, "~Window", MIS_TEXT | MIS_SUBMENU, 0},
      {SC_CLOSE, "~Close\tAlt+F4", MIS_SYSCOMMAND, 0},
      {kSeparatorId, "", MIS_SEPARATOR, MIA_DISABLED},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.id);
    std::string text;
    MENUITEM item = Query(main, c.id, &text);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(item.afStyle, c.style);
    EXPECT_EQ(item.afAttribute, c.attributes);
    // The style bit and the submenu window must agree in both directions: a submenu without
    // MIS_SUBMENU fails just as the bit without a submenu does.
    EXPECT_EQ(item.hwndSubMenu != NULLHANDLE, (c.style & MIS_SUBMENU) != 0);
  }
}

// MIS_SYSCOMMAND makes the menu send WM_SYSCOMMAND instead of WM_COMMAND, so these choices act on
// the frame and are not commands of the program.
TEST_F(MenuTemplateTest, WindowItemsAreSystemCommands) {
  MENUITEM window{};
  ASSERT_TRUE(WinSendMsg(top, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&window)));
  // Goes down one more level with the same id. The submenu handle is read as an argument before
  // the message overwrites the structure, so one MENUITEM serves both queries.
  ASSERT_TRUE(
      WinSendMsg(window.hwndSubMenu, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&window)));
  ASSERT_NE(window.hwndSubMenu, NULLHANDLE);
  const std::vector<USHORT> expected = {SC_RESTORE,   SC_MOVE,  SC_SIZE,      SC_MINIMIZE,
                                        kSeparatorId, SC_CLOSE, kSeparatorId, SC_TASKMANAGER};
  EXPECT_EQ(Ids(window.hwndSubMenu), expected);
  const ItemCase cases[] = {
      {SC_RESTORE, "~Restore\tAlt+F5", MIS_SYSCOMMAND, 0},
      {SC_MOVE, "~Move\tAlt+F7", MIS_SYSCOMMAND, 0},
      {SC_SIZE, "~Size\tAlt+F8", MIS_SYSCOMMAND, 0},
      {SC_MINIMIZE, "Mi~nimize\tAlt+F9", MIS_SYSCOMMAND, 0},
      {SC_CLOSE, "~Close\tAlt+F4", MIS_SYSCOMMAND, 0},
      {SC_TASKMANAGER, "Window lis~t\tCtrl+Esc", MIS_SYSCOMMAND, 0},
  };
  for (const ItemCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.id);
    std::string text;
    MENUITEM item = Query(window.hwndSubMenu, c.id, &text);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(item.afStyle, c.style);
    EXPECT_EQ(item.afAttribute, c.attributes);
  }
}

// ---- Pictures ------------------------------------------------------------------------------------

TEST_F(ResourcesTest, PicturesAreSquaresOfPaletteColours) {
  const PmResources* tables = PmQueryResources(NULLHANDLE);
  ASSERT_NE(tables, nullptr);
  struct PictureCase {
    const std::vector<ResPixelArt>* table;
    ULONG id;
    size_t size;
    bool opaque;  // the system-menu bitmap is a whole square; pointers have transparent edges
  };
  // Ids are separate for each resource type: ID_RESOURCE names a pointer here, and the accelerator
  // table and the menu in the tests above.
  const PictureCase cases[] = {
      {&tables->pointers, ID_RESOURCE, 32, false},
      {&tables->pointers, IDP_COPY, 32, false},
      {&tables->pointers, IDP_PASTE, 32, false},
      {&tables->bitmaps, IDB_SYSMENU, 20, true},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "picture " << c.id);
    const ResPixelArt* art = nullptr;
    for (const ResPixelArt& a : *c.table) {
      if (a.id == c.id) art = &a;
    }
    // Stops here when the id is not in its table, since everything below dereferences the picture.
    ASSERT_NE(art, nullptr);
    ASSERT_EQ(art->rows.size(), c.size);
    // One character stands for one pixel: a hexadecimal digit for a colour, a dot for a
    // transparent pixel. A dot in the system-menu bitmap is therefore an error.
    const std::string allowed = c.opaque ? "0123456789ABCDEF" : "0123456789ABCDEF.";
    for (size_t y = 0; y < art->rows.size(); ++y) {
      // The row count was checked above; with this each picture is square, 32 rows of 32
      // characters for a pointer and 20 of 20 for the bitmap.
      EXPECT_EQ(art->rows[y].size(), c.size) << "row " << y;
      EXPECT_EQ(art->rows[y].find_first_not_of(allowed), std::string::npos) << "row " << y;
    }
    // Bitmaps have no hot spot to check. A pointer's lies at 16,16, the middle of its 32 pixels,
    // and the pointer must also load through the call that programs use.
    if (c.table == &tables->pointers) {
      EXPECT_EQ(art->hotX, 16);
      EXPECT_EQ(art->hotY, 16);
      EXPECT_NE(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, c.id), NULLHANDLE);
    }
  }
}

// ---- Product-information dialog ------------------------------------------------------------------

TEST_F(ResourcesTest, ProductInfoDialogLoadsHiddenWithItsVersionFields) {
  // Loaded without a dialog procedure of the program, so the texts seen below are the template's
  // own. The version fields must start empty and accept text by their ids.
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, NULLHANDLE, IDD_PRODUCTINFO, nullptr);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_FALSE(WinIsWindowVisible(dialog));
  EXPECT_EQ(WinQueryWindowUShort(dialog, QWS_ID), IDD_PRODUCTINFO);
  EXPECT_EQ(Text(dialog), "Product informations");
  for (ULONG id : {IDC_PI_VERSION, IDC_PI_EXPVERSION}) {
    SCOPED_TRACE(testing::Message() << "item " << id);
    HWND field = WinWindowFromID(dialog, id);
    ASSERT_NE(field, NULLHANDLE);
    EXPECT_EQ(Text(field), "");
    EXPECT_TRUE(WinSetDlgItemText(dialog, id, "1.00"));
    EXPECT_EQ(Text(field), "1.00");
  }
  // The only tab stop: the default push button that dismisses the dialog.
  HWND ok = WinEnumDlgItem(dialog, NULLHANDLE, EDI_FIRSTTABITEM);
  ASSERT_NE(ok, NULLHANDLE);
  EXPECT_EQ(Text(ok), "~Ok");
  // The search for the next tab stop wraps round at the end of the dialog, so getting the same
  // button back proves that there is no second one.
  EXPECT_EQ(WinEnumDlgItem(dialog, ok, EDI_NEXTTABITEM), ok);
  WinDestroyWindow(dialog);
}

}  // namespace
