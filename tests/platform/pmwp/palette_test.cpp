// The font and colour palettes: one of each per session, and their samples dropped on windows.
#include "win_fixture.h"

#include "child_process.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Opens the palettes as desktop objects on the headless screen, drags their samples with synthetic
// mouse input and checks which windows take the font or colour. The fixture supplies a profile
// named after the process, a fixed screen size and a clock the test moves. Open yields the object,
// SampleCentre turns a grid index into a desktop point, and Drag plays the press, moves and
// release from there. Outcomes are read twice: as the parameter a window holds itself, and as the
// change messages the spy recorded, so the spy is cleared after the windows are built and before
// the drop.
constexpr const char* kFontClass = "WPFontPalette";
constexpr const char* kColorClass = "WPColorPalette";
// The palettes' grid: samples from the client's top left, this far in and apart.
constexpr LONG kMargin = 8, kGap = 4;

class PaletteTest : public WinTest {
 protected:
  void SetUp() override {
    profile = "/tmp/pm-palette-" + std::to_string(getpid()) + ".sqlite";
    // Set ahead of the base SetUp, so the profile's name is already in the environment when that
    // runs.
    setenv("PM_PROFILE", profile.c_str(), 1);
    PmTestSetScreenSize(1024, 768);
    WinTest::SetUp();
    PmTestTakeClock();
  }
  void TearDown() override {
    for (const char* cls : {kFontClass, kColorClass}) {
      // A palette the test left open goes while the base fixture is still up; a class without a
      // window in this process gives a null handle and is skipped.
      if (HWND frame = PmTestObjectWindow(cls)) WinDestroyWindow(frame);
    }
    WinTest::TearDown();
    // SQLite may leave side files next to the database; unlink on one that does not exist merely
    // fails, and its result is ignored.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((profile + suffix).c_str());
  }

  // With the default flag a second call for an open palette gives back the same object. The pump
  // then lets queued messages run, so the caller can look at the window straight away.
  static HOBJECT Open(const char* cls, const char* title, ULONG flags = CO_UPDATEIFEXISTS) {
    HOBJECT object = WinCreateObject(cls, title, "OPEN=DEFAULT", "<WP_NOWHERE>", flags);
    PmTestPumpMessages();
    return object;
  }

  // The centre of sample `index` on the desktop, for a grid of `columns` cells of `cell` pixels.
  static POINTL SampleCentre(HWND frame, size_t index, int columns, SIZEL cell) {
    HWND client = WinWindowFromID(frame, FID_CLIENT);
    RECTL r;
    WinQueryWindowRect(client, &r);
    LONG column = static_cast<LONG>(index % columns), row = static_cast<LONG>(index / columns);
    // PM's y grows upwards from the bottom left, so rows are subtracted from yTop. Sample 2 of 3
    // columns with 200 x 40 cells: column 2, row 0, x = 8 + 2 * 204 + 100 = 516, y = yTop - 8 -
    // 20.
    POINTL p{kMargin + column * (cell.cx + kGap) + cell.cx / 2, r.yTop - kMargin - row * (cell.cy + kGap) - cell.cy / 2};
    // The mouse functions take desktop coordinates, while the grid is laid out in the client's.
    WinMapWindowPoints(client, HWND_DESKTOP, &p, 1);
    return p;
  }

  // Presses on a sample, drags it to `to` and releases it there with `keys` held.
  static void Drag(POINTL from, POINTL to, ULONG keys = 0) {
    PmTestAdvanceClock(1000);  // never a double click, which opens the editor
    PmTestMouseMove(from.x, from.y);
    PmTestMouseButton(1, TRUE, from.x, from.y);
    PmTestPumpMessages();
    // The pointer leaves the press point in a small step, right and down, before it goes to the
    // target with the button still held.
    PmTestMouseMove(from.x + 20, from.y - 20);
    PmTestMouseMove(to.x, to.y);
    PmTestPumpMessages();
    // The keys accompany the release, not the press: the modifier that counts is the one held at
    // the drop.
    PmTestMouseButtonWithKeys(1, FALSE, to.x, to.y, keys);
    PmTestPumpMessages();
  }

  // Counts the messages for one parameter of one window; mp1 of WM_PRESPARAMCHANGED carries the
  // parameter's id.
  static size_t PresParamChanges(HWND hwnd, ULONG id) {
    size_t n = 0;
    for (const SpyRecord& r : Spy::Get().records) {
      if (r.hwnd == hwnd && r.msg == WM_PRESPARAMCHANGED && LONGFROMMP(r.mp1) == id) ++n;
    }
    return n;
  }

  static ULONG OwnColor(HWND hwnd, ULONG id) {
    // Stays in place when the window has no such parameter, so 0xDEAD in a test means "not set".
    // QPF_NOINHERIT keeps an owner's colour from being taken for the window's own.
    ULONG color = 0xDEAD;
    WinQueryPresParam(hwnd, id, 0, nullptr, sizeof color, &color, QPF_NOINHERIT);
    return color;
  }

  // An empty string means that the window has no font of its own; fonts inherited from owners do
  // not count.
  static std::string OwnFont(HWND hwnd) {
    char font[64] = "";
    WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof font, font, QPF_NOINHERIT);
    return font;
  }

  std::string profile;
};

TEST_F(PaletteTest, EachClassHasOnePaletteAndAskingAgainBringsItToTheFront) {
  HOBJECT font = Open(kFontClass, "Font Palette");
  ASSERT_NE(font, NULLHANDLE);
  HWND fontFrame = PmTestObjectWindow(kFontClass);
  ASSERT_NE(fontFrame, NULLHANDLE);
  EXPECT_TRUE(WinIsWindowVisible(fontFrame));
  char title[32] = "";
  WinQueryWindowText(fontFrame, sizeof title, title);
  EXPECT_STREQ(title, "Font Palette");

  HWND other = TopLevel(10, 10, 200, 100);
  // Another window becomes active first, so finding the palette active afterwards shows that the
  // second Open brought it forward.
  WinSetActiveWindow(HWND_DESKTOP, other);
  PmTestPumpMessages();
  EXPECT_EQ(Open(kFontClass, "Font Palette"), font);
  EXPECT_EQ(PmTestObjectWindow(kFontClass), fontFrame);
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), fontFrame);
  EXPECT_EQ(Open(kFontClass, "Font Palette", CO_FAILIFEXISTS), NULLHANDLE);

  EXPECT_NE(Open(kColorClass, "Color Palette"), NULLHANDLE);
  HWND colorFrame = PmTestObjectWindow(kColorClass);
  EXPECT_NE(colorFrame, NULLHANDLE);
  EXPECT_NE(colorFrame, fontFrame);
  // A class that is neither palette gives no object.
  EXPECT_EQ(Open("WPFolder", "Folder"), NULLHANDLE);

  // Closed, the palette opens afresh; closing it leaves the program running.
  WinPostMsg(fontFrame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  PmTestPumpMessages();
  EXPECT_FALSE(WinIsWindow(hab, fontFrame));
  // Looks for WM_QUIT without removing it: closing the frame must not have ended the message
  // loop's program.
  QMSG qmsg;
  EXPECT_FALSE(WinPeekMsg(hab, &qmsg, NULLHANDLE, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  EXPECT_NE(Open(kFontClass, "Font Palette"), NULLHANDLE);
  EXPECT_NE(PmTestObjectWindow(kFontClass), NULLHANDLE);
}

TEST_F(PaletteTest, AnotherProgramOfTheSessionFindsTheOpenPaletteInsteadOfOpeningOne) {
  ASSERT_NE(Open(kColorClass, "Color Palette"), NULLHANDLE);
  pmtest::Child child([](pmtest::Channel& channel) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HOBJECT object = WinCreateObject(kColorClass, "Color Palette", "OPEN=DEFAULT", "<WP_NOWHERE>", CO_UPDATEIFEXISTS);
    // The parent receives in the order sent here: first the object, then the window.
    channel.Send(object != NULLHANDLE);
    channel.Send(PmTestObjectWindow(kColorClass) != NULLHANDLE);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
  });
  EXPECT_EQ(child.Receive(), 1u);  // the object is there
  EXPECT_EQ(child.Receive(), 0u);  // but the child shows no palette of its own
  EXPECT_EQ(child.Join(), 0);
  // The child's exit must leave the parent's palette standing.
  EXPECT_NE(PmTestObjectWindow(kColorClass), NULLHANDLE);
}

// A palette whose process ended is closed, also when a later process got that process's id.
TEST_F(PaletteTest, APaletteOfAnEndedProgramIsClosedAlsoWhenALaterOneGetsItsId) {
  // 0 when this process shows the palette once it asked for it.
  auto open = [] {
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinCreateObject(kColorClass, "Color Palette", "OPEN=DEFAULT", "<WP_NOWHERE>", CO_UPDATEIFEXISTS);
    return PmTestObjectWindow(kColorClass) != NULLHANDLE ? 0 : 1;
  };
  // The function closes neither palette nor queue, so the first process ends with its palette
  // still open. The later one must not find that leftover and has to show a palette itself, which
  // gives 0.
  int result = pmtest::WhileALaterProcessHasItsId(open, open);
  if (result == pmtest::kNoPidNamespace) GTEST_SKIP() << "no PID namespace of its own here";
  EXPECT_EQ(result, 0) << "1: the palette was taken for open in the later process";
}

// The keys held at the drop, the parameter they must set and the one that must stay unset.
struct ColorDrop {
  const char* name;
  ULONG keys;
  ULONG setParam, otherParam;
};

TEST_F(PaletteTest, ADroppedColourSetsBackgroundOrWithCtrlForeground) {
  const ColorDrop cases[] = {{"plain", 0, PP_BACKGROUNDCOLOR, PP_FOREGROUNDCOLOR},
                             {"ctrl", KC_CTRL, PP_FOREGROUNDCOLOR, PP_BACKGROUNDCOLOR}};
  ASSERT_NE(Open(kColorClass, "Color Palette"), NULLHANDLE);
  HWND palette = PmTestObjectWindow(kColorClass);
  for (const ColorDrop& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh windows for each case: on a reused target the background set by the plain drop would
    // still be there when the Ctrl case expects it unset.
    HWND top = TopLevel(20, 20, 300, 200);
    HWND target = Child(top, 7, 50, 50, 100, 60);
    Spy::Get().records.clear();
    POINTL swatch = SampleCentre(palette, 0, 8, {28, 28});
    // Desktop point (80, 80): the frame starts at 20, the child 50 further in, and the drop lands
    // 10 pixels inside it.
    POINTL into{20 + 50 + 10, 20 + 50 + 10};
    Drag(swatch, into, c.keys);
    EXPECT_EQ(OwnColor(target, c.setParam), 0xFF0000u);  // the first swatch of a new user
    EXPECT_EQ(PresParamChanges(target, c.setParam), 1u);
    EXPECT_EQ(OwnColor(target, c.otherParam), 0xDEADu);
    // The colour goes to the child under the pointer and not to the frame around it.
    EXPECT_EQ(OwnColor(top, c.setParam), 0xDEADu);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
    WinDestroyWindow(top);
  }
}

TEST_F(PaletteTest, ADroppedFontSetsTheFontOfTheWindowUnderThePointer) {
  ASSERT_NE(Open(kFontClass, "Font Palette"), NULLHANDLE);
  HWND palette = PmTestObjectWindow(kFontClass);
  HWND top = TopLevel(20, 20, 300, 200);
  HWND target = Child(top, 7, 50, 50, 100, 60);
  Spy::Get().records.clear();
  Drag(SampleCentre(palette, 2, 3, {200, 40}), {20 + 60, 20 + 60});
  EXPECT_EQ(OwnFont(target), "12.Helv");  // the third sample of a new user
  EXPECT_EQ(PresParamChanges(target, PP_FONTNAMESIZE), 1u);
}

TEST_F(PaletteTest, DropsOutsideAnyWindowOrCancelledWithEscChangeNothing) {
  ASSERT_NE(Open(kColorClass, "Color Palette"), NULLHANDLE);
  HWND palette = PmTestObjectWindow(kColorClass);
  HWND top = TopLevel(20, 20, 300, 200);
  Spy::Get().records.clear();
  POINTL swatch = SampleCentre(palette, 3, 8, {28, 28});
  Drag(swatch, {500, 300});  // the bare desktop
  EXPECT_EQ(PresParamChanges(top, PP_BACKGROUNDCOLOR), 0u);

  // The second press hits the same swatch as the drag above; without the time step it could count
  // as a double click.
  PmTestAdvanceClock(1000);
  PmTestMouseMove(swatch.x, swatch.y);
  PmTestMouseButton(1, TRUE, swatch.x, swatch.y);
  // This point lies over the frame, so a drag that Esc had failed to cancel would colour it at the
  // release.
  PmTestMouseMove(100, 100);
  PmTestPumpMessages();
  Key(VK_ESC);
  // Checked before the button goes up, so it is Esc that must have given up the capture.
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
  PmTestMouseButton(1, FALSE, 100, 100);
  PmTestPumpMessages();
  EXPECT_EQ(OwnColor(top, PP_BACKGROUNDCOLOR), 0xDEADu);
  EXPECT_EQ(PresParamChanges(top, PP_BACKGROUNDCOLOR), 0u);
}

TEST_F(PaletteTest, ADropFromAnotherProgramLandsOnTheWindowThisProgramFindsThere) {
  HWND top = TopLevel(20, 20, 300, 200);
  HWND target = Child(top, 7, 50, 50, 100, 60);
  Spy::Get().records.clear();
  const char font[] = "14.Courier";
  // The size is 11: ten characters and the terminating zero, which belongs to a valid font value.
  PmTestOtherProgramDrops(80, 80, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));
  PmTestOtherProgramDrops(900, 700, PP_FONTNAMESIZE, sizeof font, const_cast<char*>(font));  // nothing there
  PmTestPumpMessages();
  EXPECT_EQ(OwnFont(target), "14.Courier");
  EXPECT_EQ(PresParamChanges(target, PP_FONTNAMESIZE), 1u);
  EXPECT_EQ(OwnFont(top), "");
}

// Another program can send anything: only a terminated font name or a four-byte colour is taken.
TEST_F(PaletteTest, ADropFromAnotherProgramThatNoPaletteMakesChangesNothing) {
  HWND top = TopLevel(20, 20, 300, 200);
  HWND target = Child(top, 7, 50, 50, 100, 60);
  Spy::Get().records.clear();
  // A std::string carries its own length, so values with embedded or missing zeros go out exactly
  // as written.
  struct Sent {
    ULONG id;
    std::string value;
  };
  const Sent cases[] = {
      {PP_FONTNAMESIZE, "14.Courier"},                      // no terminating zero
      {PP_FONTNAMESIZE, std::string("8.Helv\0x", 8)},      // more after it
      {PP_FONTNAMESIZE, std::string(300, 'a') + '\0'},     // longer than any font name
      {PP_BACKGROUNDCOLOR, std::string("\x01\x02\x03", 3)},  // not a colour
      {PP_FOREGROUNDCOLOR, std::string(8, '\x7f')},
      {PP_BORDERCOLOR, std::string(4, '\0')},             // no palette drops it
  };
  for (const Sent& sent : cases) {
    PmTestOtherProgramDrops(80, 80, sent.id, static_cast<ULONG>(sent.value.size()),
                            const_cast<char*>(sent.value.data()));
  }
  PmTestPumpMessages();
  // Counts changes of whatever parameter, so one accepted case among the six is enough to fail.
  EXPECT_EQ(Spy::Get().Count(target, WM_PRESPARAMCHANGED), 0u);
  EXPECT_EQ(OwnFont(target), "");
}

}  // namespace
