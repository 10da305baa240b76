// Resources found by module name and by NULLHANDLE from the calling module: strings, messages,
// pointers as pixels, menus and accelerator tables.
#include <pm/doscalls.h>

#include <cstring>

#include "menu_fixture.h"
#include "pmwin/win.h"

namespace {

using menutest::MenuTest;

// A second module's resources, registered without an address: it can only be named.
const PmResources& LibraryResources() {
  static const PmResources resources = [] {
    PmResources r;
    r.strings = {{1, "Library string"}};
    r.pointers = {{11, 0, 0, {"FF", "FF"}}};
    return r;
  }();
  return resources;
}

class ResourceTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    ASSERT_NE(PmRegisterResources("reslib", &LibraryResources(), nullptr), NULLHANDLE);
  }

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
  ASSERT_EQ(DosQueryModuleHandle("RESLIB.DLL", &library), NO_ERROR);
  EXPECT_NE(own, library);
  EXPECT_EQ(LoadString(own, 1), "Quorvel test");
  EXPECT_EQ(LoadString(library, 1), "Library string");
  EXPECT_EQ(PmQueryResources(library), &LibraryResources());

  char buffer[64];
  EXPECT_GT(WinLoadMessage(NULLHANDLE, NULLHANDLE, 1, sizeof buffer, buffer), 0);
  EXPECT_STREQ(buffer, "Input Field - type here your expression");
  EXPECT_EQ(WinLoadMessage(NULLHANDLE, library, 1, sizeof buffer, buffer), 0);  // the library has no messages
  EXPECT_STREQ(buffer, "");
}

TEST_F(ResourceTest, StringsAreCutWithoutSplittingACharacter) {
  // "Grüße": G r ü(2 bytes) ß(2 bytes) e.
  EXPECT_EQ(LoadString(NULLHANDLE, 2, 4), "Gr");
  EXPECT_EQ(LoadString(NULLHANDLE, 2, 5), "Gr\xC3\xBC");
  EXPECT_EQ(LoadString(NULLHANDLE, 2, 1), "");
  EXPECT_EQ(LoadString(NULLHANDLE, 99), "");  // no such string
  EXPECT_EQ(LoadString(0x7777, 1), "");       // no such module
}

TEST_F(ResourceTest, PointersBecomeArgbImagesWithTheHotSpotFromTheTop) {
  HPOINTER pointer = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 11);
  ASSERT_NE(pointer, NULLHANDLE);
  EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 11), pointer);  // loaded once, shared
  const pm::win::PointerImage* image = pm::win::FindPointerImage(pointer);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(image->height, 4);
  // Rows run from the top: "0F..", "9C..", "....", "...E".
  EXPECT_EQ(image->argb[0], 0xFF000000u);
  EXPECT_EQ(image->argb[1], 0xFFFFFFFFu);
  EXPECT_EQ(image->argb[2], 0u);  // transparent
  EXPECT_EQ(image->argb[4], 0xFF0000FFu);
  EXPECT_EQ(image->argb[5], 0xFFFF0000u);
  EXPECT_EQ(image->argb[15], 0xFFFFFF00u);
  // Hot spot (1, 2) from the lower-left corner is column 1 of the second row from the top.
  EXPECT_EQ(image->hotX, 1);
  EXPECT_EQ(image->hotY, 1);

  HMODULE library = NULLHANDLE;
  ASSERT_EQ(DosQueryModuleHandle("reslib", &library), NO_ERROR);
  HPOINTER other = WinLoadPointer(HWND_DESKTOP, library, 11);
  EXPECT_NE(other, NULLHANDLE);
  EXPECT_NE(other, pointer);
  EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 12), NULLHANDLE);
}

TEST_F(ResourceTest, MenusAndAcceleratorTablesLoadFromTheCallersModuleOnly) {
  HWND menu = WinLoadMenu(HWND_DESKTOP, NULLHANDLE, menutest::kMenuId);
  ASSERT_NE(menu, NULLHANDLE);
  EXPECT_EQ(WinQueryWindowUShort(menu, QWS_ID), FID_MENU);
  EXPECT_FALSE(WinIsWindowVisible(menu));  // a desktop menu waits to be popped up
  EXPECT_NE(WinLoadAccelTable(hab, NULLHANDLE, 10), NULLHANDLE);

  HMODULE library = NULLHANDLE;
  ASSERT_EQ(DosQueryModuleHandle("reslib", &library), NO_ERROR);
  EXPECT_EQ(WinLoadMenu(HWND_DESKTOP, library, menutest::kMenuId), NULLHANDLE);
  EXPECT_EQ(WinLoadAccelTable(hab, library, 10), NULLHANDLE);
  EXPECT_EQ(WinLoadMenu(HWND_DESKTOP, NULLHANDLE, 11), NULLHANDLE);
}

}  // namespace
