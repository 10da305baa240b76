// Stored window positions with presentation parameters, and the suggested place of a new task.
#include "win_fixture.h"

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Stores a frame's position and presentation parameters in the profile and restores them into
// newly built windows. The tests share one entry, "App" / "WindowPos", which SetUp wipes by
// deleting the whole application, so each starts without a stored position. Most follow one path:
// place a frame, store it, build another frame with different values, restore into that and query
// it, so matching numbers can come from nowhere but the entry. The parameterised suite runs this
// path for places beyond the screen, and the last test asks for suggested positions as the task
// list grows.
class WindowPosTest : public WinTest {
 protected:
  void SetUp() override {
    profile = "/tmp/pm-windowpos-" + std::to_string(getpid()) + ".sqlite";
    setenv("PM_PROFILE", profile.c_str(), 1);
    WinTest::SetUp();
    // The platform keeps its profile open while the process lives: an earlier test's entries go.
    PrfWriteProfileData(HINI_USERPROFILE, "App", nullptr, nullptr, 0);
  }
  void TearDown() override {
    WinTest::TearDown();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((profile + suffix).c_str());
  }
  std::string profile;
};

TEST_F(WindowPosTest, RestoreWithoutAnEntryFailsAndChangesNothing) {
  HWND frame = TopLevel(10, 20, 300, 100);
  EXPECT_FALSE(WinRestoreWindowPos("App", "WindowPos", frame));
  SWP swp;
  // The frame must still be where it was created: a failed restore moves nothing.
  WinQueryWindowPos(frame, &swp);
  EXPECT_EQ(swp.x, 10);
  EXPECT_EQ(swp.cx, 300);
}

TEST_F(WindowPosTest, RoundTripKeepsPlaceSizeAndFontsAndColoursByWindowId) {
  HWND frame = TopLevel(40, 50, 352, 120);
  HWND client = Child(frame, 0x8008, 0, 0, 352, 100);
  HWND field = Child(client, 1, 8, 8, 100, 20);
  ULONG red = 0xFF0000;
  const char font[] = "12.Courier";
  WinSetPresParam(client, PP_BACKGROUNDCOLOR, sizeof red, &red);
  WinSetPresParam(field, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
  ULONG handle = 42;
  WinSetPresParam(field, PP_USER, sizeof handle, &handle);  // not a font or colour: not stored
  ASSERT_TRUE(WinStoreWindowPos("App", "WindowPos", frame));
  WinDestroyWindow(frame);

  HWND again = TopLevel(0, 0, 10, 10);
  // The new windows repeat the ids 0x8008 and 1 at the same depth; their handles differ, so the
  // ids are what ties the stored parameters to them.
  HWND client2 = Child(again, 0x8008, 0, 0, 10, 10);
  HWND field2 = Child(client2, 1, 0, 0, 10, 10);
  Spy::Get().records.clear();
  ASSERT_TRUE(WinRestoreWindowPos("App", "WindowPos", again));
  SWP swp;
  WinQueryWindowPos(again, &swp);
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{40, 50, 352, 120}));
  ULONG colour = 0;
  // The return value is the number of bytes found, four for a colour. Without inheritance it
  // proves that the client itself was given the colour.
  EXPECT_EQ(WinQueryPresParam(client2, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof colour, &colour, QPF_NOINHERIT),
            4u);
  EXPECT_EQ(colour, red);
  char buffer[32] = {};
  WinQueryPresParam(field2, PP_FONTNAMESIZE, 0, nullptr, sizeof buffer, buffer, QPF_NOINHERIT);
  EXPECT_STREQ(buffer, font);
  // Zero bytes found: PP_USER was set on the old field but did not travel through the entry.
  EXPECT_EQ(WinQueryPresParam(field2, PP_USER, 0, nullptr, sizeof handle, &handle, QPF_NOINHERIT), 0u);
  int fontChanges = 0;
  for (const SpyRecord& r : Spy::Get().records) {
    if (r.hwnd == field2 && r.msg == WM_PRESPARAMCHANGED && LONGFROMMP(r.mp1) == PP_FONTNAMESIZE)
      ++fontChanges;
  }
  EXPECT_EQ(fontChanges, 1);  // the field is told, so that it can size itself from the font
}

TEST_F(WindowPosTest, MinimisedFrameIsStoredWithItsRestorePlace) {
  HWND frame = TopLevel(40, 50, 200, 100);
  // Minimised while at (40, 50) with 200 x 100, the place that has to come back in the end.
  WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
  WinSetWindowPos(frame, NULLHANDLE, 5, 5, 40, 40, SWP_MOVE | SWP_SIZE);  // the minimised place
  ASSERT_TRUE(WinStoreWindowPos("App", "WindowPos", frame));
  HWND again = TopLevel(0, 0, 10, 10);
  ASSERT_TRUE(WinRestoreWindowPos("App", "WindowPos", again));
  EXPECT_TRUE(WinQueryWindowULong(again, QWL_STYLE) & WS_MINIMIZED);
  // The frame comes back minimised, so its normal place shows once it is restored; it must be the
  // old one and not the 40 x 40 at (5, 5).
  WinSetWindowPos(again, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
  SWP swp;
  WinQueryWindowPos(again, &swp);
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{40, 50, 200, 100}));
}

TEST_F(WindowPosTest, DamagedEntryIsRefused) {
  HWND frame = TopLevel(40, 50, 200, 100);
  const char junk[] = "not a window position";
  // An entry does exist here, so the refusal has to come from its contents, and the frame must
  // keep its place.
  PrfWriteProfileData(HINI_USERPROFILE, "App", "WindowPos", const_cast<char*>(junk), sizeof junk);
  EXPECT_FALSE(WinRestoreWindowPos("App", "WindowPos", frame));
  SWP swp;
  WinQueryWindowPos(frame, &swp);
  EXPECT_EQ(swp.x, 40);
}

// The headless screen is 1024 x 768: a place stored beyond it is brought whole onto it.
struct OffScreenCase {
  // Also the suffix of the test's name, for which googletest needs unique names of letters, digits
  // or underscores.
  const char* name;
  LONG x, y, cx, cy;      // where the frame was stored
  LONG ex, ey, ecx, ecy;  // where it opens again
};

// googletest finds this by the argument's type and shows the name instead of the raw bytes of the
// struct.
void PrintTo(const OffScreenCase& c, std::ostream* out) {
  *out << c.name;
}

class OffScreenPosition : public WindowPosTest, public testing::WithParamInterface<OffScreenCase> {};

TEST_P(OffScreenPosition, OpensOnTheScreen) {
  const OffScreenCase& c = GetParam();
  HWND frame = TopLevel(40, 50, 200, 100);
  WinSetWindowPos(frame, NULLHANDLE, c.x, c.y, c.cx, c.cy, SWP_MOVE | SWP_SIZE);
  ASSERT_TRUE(WinStoreWindowPos("App", "WindowPos", frame));
  WinDestroyWindow(frame);
  HWND again = TopLevel(0, 0, 10, 10);
  ASSERT_TRUE(WinRestoreWindowPos("App", "WindowPos", again));
  SWP swp;
  WinQueryWindowPos(again, &swp);
  EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{c.ex, c.ey, c.ecx, c.ecy}));
}

// A frame too far right or up is moved back by its own size: x = 1024 - 300 = 724, y = 768 - 100 =
// 668. Negative coordinates become 0, and a frame of 3000 x 2000 is cut to the screen's 1024 x 768
// at the origin.
INSTANTIATE_TEST_SUITE_P(
    WindowPos, OffScreenPosition,
    testing::Values(OffScreenCase{"OnTheScreenStays", 100, 200, 300, 100, 100, 200, 300, 100},
                    OffScreenCase{"RightOfTheScreen", 2000, 50, 300, 100, 724, 50, 300, 100},
                    OffScreenCase{"FarRight", 30000, 50, 300, 100, 724, 50, 300, 100},
                    OffScreenCase{"LeftAndBelow", -500, -400, 300, 100, 0, 0, 300, 100},
                    OffScreenCase{"AboveTheScreen", 10, 760, 300, 100, 10, 668, 300, 100},
                    OffScreenCase{"LargerThanTheScreen", 10, 10, 3000, 2000, 0, 0, 1024, 768}),
    [](const testing::TestParamInfo<OffScreenCase>& info) { return info.param.name; });

TEST_F(WindowPosTest, NewTaskWindowsAreStaggered) {
  SWP first, second;
  // Asked before the test adds its windows to the task list; the second answer comes after two
  // entries have joined it.
  ASSERT_TRUE(WinQueryTaskSizePos(hab, 0, &first));
  HWND frame = TopLevel(0, 0, 10, 10);
  SWCNTRL entry{};
  entry.hwnd = frame;
  entry.uchVisibility = SWL_VISIBLE;
  WinQueryWindowProcess(frame, &entry.idProcess, nullptr);
  strcpy(entry.szSwtitle, "one");
  ASSERT_NE(WinAddSwitchEntry(&entry), NULLHANDLE);
  HWND frame2 = TopLevel(0, 0, 10, 10);
  // The rest of the entry, its title included, is used again; the window is what makes it another
  // task.
  entry.hwnd = frame2;
  ASSERT_NE(WinAddSwitchEntry(&entry), NULLHANDLE);
  ASSERT_TRUE(WinQueryTaskSizePos(hab, 0, &second));
  EXPECT_NE(first.x, second.x);
  EXPECT_NE(first.y, second.y);
  // The stagger must not push the window below the bottom edge. The step itself is left open; it
  // has to differ from the first place in both directions.
  EXPECT_GE(second.y, 0);
}

}  // namespace
