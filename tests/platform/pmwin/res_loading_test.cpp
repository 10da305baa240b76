// Resources found by module name and by NULLHANDLE from the calling module: strings, messages,
// pointers, pixel art, menus and accelerator tables.
#include <pm/doscalls.h>

#include <cstring>

#include "menu_fixture.h"

namespace {

using menutest::MenuTest;

// A second module's resources, registered without an address: it can only be named.
const PmResources& LibraryResources() {
  // Built on first use and kept for the life of the process, because registration is given its
  // address and a test compares that same address with what PmQueryResources answers. It holds
  // just a string and a pointer; the lookups of messages, menus and accelerator tables in it rely
  // on their absence.
  static const PmResources resources = [] {
    PmResources r;
    r.strings = {{1, "Library string"}};
    // Id 11 also exists in the calling module, which lets a test tell the two modules' pointers
    // apart.
    r.pointers = {{11, 0, 0, {"FF", "FF"}}};
    return r;
  }();
  return resources;
}

// Registers the second module before each test. When several tests run in one process the same
// name is registered again, and that too must yield a handle.
class ResourceTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    ASSERT_NE(PmRegisterResources("reslib", &LibraryResources(), nullptr), NULLHANDLE);
  }

  // The buffer is filled with 'x' first, so the returned length matches strlen only if the
  // terminator was written exactly there. cchMax counts the terminator and must not exceed the 100
  // bytes of the buffer.
  static std::string LoadString(HMODULE module, ULONG id, LONG cchMax = 100) {
    char buffer[100];
    memset(buffer, 'x', sizeof buffer);
    LONG n = WinLoadString(NULLHANDLE, module, id, cchMax, buffer);
    EXPECT_EQ(n, static_cast<LONG>(strlen(buffer)));
    return buffer;
  }
};

TEST_F(ResourceTest, NullHandleMeansTheCallersModuleAndNamesFindOthers) {
  EXPECT_EQ(LoadString(NULLHANDLE, 1), "Quorvel test");
  EXPECT_EQ(PmQueryResources(NULLHANDLE), &menutest::Resources());

  HMODULE own = NULLHANDLE, library = NULLHANDLE;
  ASSERT_EQ(DosQueryModuleHandle("menutest", &own), NO_ERROR);
  // Registered as "reslib": the lookup ignores case and a .DLL ending.
  ASSERT_EQ(DosQueryModuleHandle("RESLIB.DLL", &library), NO_ERROR);
  EXPECT_NE(own, library);
  EXPECT_EQ(LoadString(own, 1), "Quorvel test");
  EXPECT_EQ(LoadString(library, 1), "Library string");
  EXPECT_EQ(PmQueryResources(library), &LibraryResources());

  char buffer[64];
  EXPECT_GT(WinLoadMessage(NULLHANDLE, NULLHANDLE, 1, sizeof buffer, buffer), 0);
  EXPECT_STREQ(buffer, "Input Field - type here your expression");
  // The buffer still holds the message loaded above, so the empty string checked next shows that a
  // failed load clears it.
  EXPECT_EQ(WinLoadMessage(NULLHANDLE, library, 1, sizeof buffer, buffer), 0);  // the library has no messages
  EXPECT_STREQ(buffer, "");
}

// The limit includes the terminator. With 4 there are 3 bytes for text, and the third would be
// half of ü, so the text stops at "Gr". With 5 the whole ü fits, and with 1 there is room for the
// terminator only.
TEST_F(ResourceTest, StringsAreCutWithoutSplittingACharacter) {
  // "Grüße": G r ü(2 bytes) ß(2 bytes) e.
  EXPECT_EQ(LoadString(NULLHANDLE, 2, 4), "Gr");
  EXPECT_EQ(LoadString(NULLHANDLE, 2, 5), "Gr\xC3\xBC");
  EXPECT_EQ(LoadString(NULLHANDLE, 2, 1), "");
  EXPECT_EQ(LoadString(NULLHANDLE, 99), "");  // no such string
  EXPECT_EQ(LoadString(0x7777, 1), "");       // no such module
}

TEST_F(ResourceTest, PointersAreLoadedOncePerModule) {
  HPOINTER pointer = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 11);
  ASSERT_NE(pointer, NULLHANDLE);
  EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 11), pointer);  // loaded once, shared
  HMODULE library = NULLHANDLE;
  ASSERT_EQ(DosQueryModuleHandle("reslib", &library), NO_ERROR);
  HPOINTER other = WinLoadPointer(HWND_DESKTOP, library, 11);
  EXPECT_NE(other, NULLHANDLE);
  // The same id in another module is a different pointer, so sharing goes by module and id
  // together.
  EXPECT_NE(other, pointer);
  EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 12), NULLHANDLE);
  // Destroying a loaded pointer reports success but leaves it usable, as setting and querying it
  // afterwards show; other holders of the shared handle depend on that.
  EXPECT_TRUE(WinDestroyPointer(pointer));
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, pointer));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), pointer);
}

TEST_F(ResourceTest, PixelArtShowsItsColoursAndLetsTheBackgroundThrough) {
  HWND frame = TopLevel(100, 100, 100, 100);
  HWND button = WinLoadMenu(frame, NULLHANDLE, menutest::kPictureMenuId);
  ASSERT_NE(button, NULLHANDLE);
  WinSetWindowBits(button, QWL_STYLE, MS_TITLEBUTTON, MS_TITLEBUTTON);
  // The 20 x 20 size fixes the pixels checked below: a 2 x 2 picture leaves (20 - 2) / 2 = 9 on
  // each side, so it covers columns and rows 9 and 10, with y counted from the bottom.
  WinSetWindowPos(button, HWND_TOP, 0, 0, 20, 20, SWP_MOVE | SWP_SIZE);
  PmTestPumpMessages();
  // Bitmap 101 is "C9" over "A.", centred: its top row is y = 10.
  EXPECT_EQ(PmTestPixel(button, 9, 10), 0xFF0000u);
  EXPECT_EQ(PmTestPixel(button, 10, 10), 0x0000FFu);
  EXPECT_EQ(PmTestPixel(button, 9, 9), 0x00FF00u);
  EXPECT_EQ(PmTestPixel(button, 10, 9), PmTestPixel(button, 5, 5));  // transparent: the button's face
  // (5, 5) lies well outside the picture, so it shows the plain face that the transparent pixel is
  // compared with.
  EXPECT_EQ(PmTestPixel(button, 5, 5),
            static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0)));
}

TEST_F(ResourceTest, MenusAndAcceleratorTablesLoadFromTheCallersModuleOnly) {
  HWND menu = WinLoadMenu(HWND_DESKTOP, NULLHANDLE, menutest::kMenuId);
  ASSERT_NE(menu, NULLHANDLE);
  EXPECT_EQ(WinQueryWindowUShort(menu, QWS_ID), FID_MENU);
  EXPECT_FALSE(WinIsWindowVisible(menu));  // a desktop menu waits to be popped up
  EXPECT_NE(WinLoadAccelTable(hab, NULLHANDLE, 10), NULLHANDLE);

  HMODULE library = NULLHANDLE;
  ASSERT_EQ(DosQueryModuleHandle("reslib", &library), NO_ERROR);
  // Both ids exist in the calling module, so these failures show that a named module is searched
  // alone, with no falling back to the caller.
  EXPECT_EQ(WinLoadMenu(HWND_DESKTOP, library, menutest::kMenuId), NULLHANDLE);
  EXPECT_EQ(WinLoadAccelTable(hab, library, 10), NULLHANDLE);
  EXPECT_EQ(WinLoadMenu(HWND_DESKTOP, NULLHANDLE, 12), NULLHANDLE);
}

}  // namespace
