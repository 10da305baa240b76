// Start-up: the instance title against the task list, the program's own task entry, where the
// window opens and what it keeps from one run to the next, and the height lock.
#include <unistd.h>

#include <cstring>
#include <vector>

#include "instance.h"
#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

// ---- The instance title --------------------------------------------------------------------------------

TEST(ChooseInstanceTitleTest, FirstTitleThatNoVisibleEntryCarries) {
  struct Case {
    const char* name;
    std::vector<TaskEntry> tasks;
    const char* title;
    LONG instance;
  };
  const Case cases[] = {
      {"no entries", {}, "Quorvel", 1},
      {"one running", {{"Quorvel", true}}, "Quorvel [2]", 2},
      {"two running", {{"Quorvel", true}, {"Quorvel [2]", true}}, "Quorvel [3]", 3},
      {"gap at 2", {{"Quorvel", true}, {"Quorvel [3]", true}}, "Quorvel [2]", 2},
      {"only the second", {{"Quorvel [2]", true}}, "Quorvel", 1},
      {"invisible entry", {{"Quorvel", false}}, "Quorvel", 1},
      {"invisible numbered", {{"Quorvel", true}, {"Quorvel [2]", false}}, "Quorvel [2]", 2},
      {"letter case", {{"quorvel", true}, {"QUORVEL", true}}, "Quorvel", 1},
      {"trailing blank", {{"Quorvel ", true}}, "Quorvel", 1},
      {"longer title", {{"Quorvel [2] - copy", true}, {"Quorvel", true}}, "Quorvel [2]", 2},
      {"other programs", {{"Editor", true}, {"Quorvel", true}, {"Shell", true}}, "Quorvel [2]", 2},
      {"later entry seen earlier", {{"Quorvel [2]", true}, {"Quorvel", true}}, "Quorvel [3]", 3},
      {"reverse order", {{"Quorvel [3]", true}, {"Quorvel [2]", true}, {"Quorvel", true}}, "Quorvel [4]", 4},
      {"number 10",
       {{"Quorvel", true},
        {"Quorvel [2]", true},
        {"Quorvel [3]", true},
        {"Quorvel [4]", true},
        {"Quorvel [5]", true},
        {"Quorvel [6]", true},
        {"Quorvel [7]", true},
        {"Quorvel [8]", true},
        {"Quorvel [9]", true}},
       "Quorvel [10]",
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstanceTitle t = ChooseInstanceTitle("Quorvel", c.tasks);
    EXPECT_EQ(t.title, c.title);
    EXPECT_EQ(t.instance, c.instance);
  }
}

// ---- The running program --------------------------------------------------------------------------------

class StartupTest : public AppTest {
 protected:
  // Where the shell puts a new task window now.
  SWP Suggested() {
    SWP swp{};
    EXPECT_TRUE(WinQueryTaskSizePos(app.hab, 0, &swp));
    return swp;
  }

  static bool HasWindowPos() {
    ULONG size = 0;
    return PrfQueryProfileSize(HINI_USERPROFILE, "Quorvel", "WindowPos", &size) && size > 0;
  }

  // The state of slot `slot`, read through the exchange that returns it and written back unchanged.
  ULONG Slot(ULONG slot) {
    ULONG old = LONGFROMMR(WinSendMsg(app.frame, BM_SLOT, MPFROMSHORT(slot), MPFROMLONG(0)));
    WinSendMsg(app.frame, BM_SLOT, MPFROMSHORT(slot), MPFROMLONG(old));
    return old;
  }
};

TEST_F(StartupTest, TitleSkipsVisibleEntriesAndOwnEntryCarriesIt) {
  AddTask("Quorvel", SWL_VISIBLE);
  AddTask("Quorvel [3]", SWL_VISIBLE);
  AddTask("Quorvel [2]", SWL_INVISIBLE);
  AddTask("quorvel [2]", SWL_VISIBLE);
  Start();
  EXPECT_EQ(app.title, "Quorvel [2]");
  EXPECT_EQ(app.instance, 2);
  EXPECT_EQ(Text(app.frame), "Quorvel [2]");

  HSWITCH own = WinQuerySwitchHandle(app.frame, 0);
  ASSERT_NE(own, NULLHANDLE);
  SWCNTRL entry{};
  ASSERT_EQ(WinQuerySwitchEntry(own, &entry), 0u);
  EXPECT_STREQ(entry.szSwtitle, "Quorvel [2]");
  EXPECT_EQ(entry.hwnd, app.frame);
  EXPECT_EQ(entry.idProcess, PID(getpid()));
  EXPECT_EQ(entry.uchVisibility, ULONG(SWL_VISIBLE));
  EXPECT_EQ(entry.fbJump, ULONG(SWL_JUMPABLE));
}

TEST_F(StartupTest, FirstStartOpensAtTheSuggestedPlaceWithTheDefaultWidth) {
  ASSERT_FALSE(HasWindowPos());
  Start();
  EXPECT_EQ(app.instance, 1);
  SWP frame = PosOf(app.frame), suggested = Suggested();
  EXPECT_EQ(frame.cx, 300);
  EXPECT_EQ(frame.x, suggested.x);
  // Placed before the information line shows; the line then takes its band below, top edge kept.
  EXPECT_EQ(frame.y, suggested.y - PosOf(hwndDIL).cy);
  EXPECT_TRUE(WinIsWindowVisible(app.frame));
  EXPECT_TRUE(WinIsWindowVisible(hwndDIL));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), app.frame);
}

// The user sizes only the width: the fields' fonts set the height.
TEST_F(StartupTest, HeightIsLockedAndWidthIsFree) {
  Start();
  EXPECT_EQ(Slot(FSLOT_FIXEDHEIGHT), 1u);
  EXPECT_EQ(Slot(FSLOT_FIXEDWIDTH), 0u);
}

// ---- From one run to the next ---------------------------------------------------------------------------

// The first instance reopens exactly where it was closed, information line included, even though
// the line is hidden before the position is stored and shown again only after the restore.
TEST_F(StartupTest, FirstInstanceReopensWhereItWasClosed) {
  Start();
  WinSetWindowPos(app.frame, NULLHANDLE, 200, 150, 360, PosOf(app.frame).cy, SWP_MOVE | SWP_SIZE);
  Pump();
  SWP closed = PosOf(app.frame);
  ASSERT_EQ(closed.cx, 360);
  Close();
  ASSERT_TRUE(HasWindowPos());

  Start();
  EXPECT_EQ(app.instance, 1);
  SWP reopened = PosOf(app.frame);
  EXPECT_EQ(reopened.x, closed.x);
  EXPECT_EQ(reopened.y, closed.y);
  EXPECT_EQ(reopened.cx, closed.cx);
  EXPECT_EQ(reopened.cy, closed.cy);
  EXPECT_EQ(PosOf(Input()).cx, PosOf(app.client).cx - 112);
}

// A window closed minimised or maximised stores the place it would be restored to, and opens normal,
// laid out as usual, with its height locked to the fields'. So does a stored record that holds the
// minimised state itself.
TEST_F(StartupTest, AWindowClosedMinimisedOrMaximisedReopensNormalWhereItWasWithItsUsualHeight) {
  for (ULONG state : {SWP_MINIMIZE, SWP_MAXIMIZE}) {
    SCOPED_TRACE(state == SWP_MINIMIZE ? "minimised" : "maximised");
    Start();
    WinSetWindowPos(app.frame, NULLHANDLE, 200, 150, 360, PosOf(app.frame).cy, SWP_MOVE | SWP_SIZE);
    Pump();
    SWP normal = PosOf(app.frame);
    SWP input = PosOf(Input());
    WinSetWindowPos(app.frame, NULLHANDLE, 0, 0, 0, 0, state);
    Pump();
    Close();

    Start();
    ULONG style = WinQueryWindowULong(app.frame, QWL_STYLE);
    EXPECT_FALSE(style & (WS_MINIMIZED | WS_MAXIMIZED));
    EXPECT_TRUE(style & WS_VISIBLE);
    SWP reopened = PosOf(app.frame);
    EXPECT_EQ(reopened.x, normal.x);
    EXPECT_EQ(reopened.y, normal.y);
    EXPECT_EQ(reopened.cx, normal.cx);
    EXPECT_EQ(reopened.cy, normal.cy);
    EXPECT_EQ(PosOf(Input()).y, input.y) << "the fields are laid out as usual";
    EXPECT_EQ(PosOf(Input()).cy, input.cy);
    Close();
  }
}

TEST_F(StartupTest, SecondInstanceTakesTheStoredWidthAtTheSuggestedPlace) {
  Start();
  WinSetWindowPos(app.frame, NULLHANDLE, 200, 150, 360, PosOf(app.frame).cy, SWP_MOVE | SWP_SIZE);
  Pump();
  Close();

  AddTask("Quorvel", SWL_VISIBLE);
  Start();
  EXPECT_EQ(app.title, "Quorvel [2]");
  SWP frame = PosOf(app.frame), suggested = Suggested();
  EXPECT_EQ(frame.cx, 360);
  EXPECT_EQ(frame.x, suggested.x);
  EXPECT_EQ(frame.y, suggested.y - PosOf(hwndDIL).cy);
  EXPECT_NE(frame.x, 200);
}

// Fonts and colours dropped on the window come back with its position, and the fields fit the
// restored fonts before the window shows.
TEST_F(StartupTest, DroppedFontsAndColoursComeBack) {
  Start();
  const char font[] = "20.Helv";
  ULONG colour = 0x226644;
  WinSetPresParam(Input(), PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
  WinSetPresParam(app.client, PP_BACKGROUNDCOLOR, sizeof colour, &colour);
  Pump();
  LONG inputHeight = PosOf(Input()).cy, frameHeight = PosOf(app.frame).cy;
  Close();

  Start();
  char restored[64] = {};
  WinQueryPresParam(Input(), PP_FONTNAMESIZE, 0, nullptr, sizeof restored, restored, QPF_NOINHERIT);
  EXPECT_STREQ(restored, font);
  EXPECT_EQ(PosOf(Input()).cy, inputHeight);
  EXPECT_EQ(PosOf(app.frame).cy, frameHeight);
  EXPECT_EQ(PosOf(app.client).cy, PosOf(Input()).cy + PosOf(Output()).cy + 24);
  EXPECT_EQ(PmTestPixel(app.client, 3, 3), colour);
}

// A huge font dropped on a field leaves a window that fits the screen with its title bar on it, at
// once and when the window comes back with that font.
TEST_F(StartupTest, AHugeFontKeepsTheWindowOnTheScreen) {
  Start();
  const char font[] = "3000.System";
  WinSetPresParam(Input(), PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
  Pump();
  const LONG cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  for (const char* when : {"dropped", "restored"}) {
    SCOPED_TRACE(when);
    SWP frame = PosOf(app.frame);
    EXPECT_LE(frame.cy, cyScreen);
    EXPECT_GE(frame.y, 0);
    EXPECT_LE(frame.y + frame.cy, cyScreen);
    Close();
    Start();
  }
}

}  // namespace
}  // namespace quorveltest
