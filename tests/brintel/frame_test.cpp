// The extended frame: its class, the slot protocol, formatting with a line and title-bar buttons,
// the frame rectangles, tracking with the size locks, minimising, and life without its record.
#include <pm/pmtest.h>

#include <string>
#include <vector>

#include "brintel_fixture.h"

namespace brinteltest {
namespace {

using FrameTest = BrintelTest;

// Most expectations compare with the class data the system reports for WC_FRAME and WC_BUTTON
// instead of with fixed numbers, so they hold whatever those system classes look like.
TEST_F(FrameTest, ClassesAreRegisteredPrivatelyOnTheSystemClassesWindowWords) {
  CLASSINFO frame{}, brintel{}, button{}, titleButton{}, dil{}, field{};
  ASSERT_TRUE(WinQueryClassInfo(hab, WC_FRAME, &frame));
  ASSERT_TRUE(WinQueryClassInfo(hab, WC_BRINTEL, &brintel));
  ASSERT_TRUE(WinQueryClassInfo(hab, WC_BUTTON, &button));
  ASSERT_TRUE(WinQueryClassInfo(hab, WC_TITLEBARBUTTON, &titleButton));
  ASSERT_TRUE(WinQueryClassInfo(hab, WC_DIL, &dil));
  ASSERT_TRUE(WinQueryClassInfo(hab, WC_DILFIELD, &field));
  // CS_PUBLIC has to be masked off after the OR, because the system frame's style may bring it
  // along and the class is meant to stay private to the process.
  EXPECT_EQ(brintel.flClassStyle, (frame.flClassStyle | CS_SIZEREDRAW) & ~CS_PUBLIC);
  // The frame class asks for no window data beyond the system frame's. The slot record therefore
  // hangs on QWL_USER, which a later test finds filled.
  EXPECT_EQ(brintel.cbWindowData, frame.cbWindowData);
  EXPECT_EQ(brintel.pfnWindowProc, &BrintelWindowProc);
  EXPECT_EQ(titleButton.flClassStyle, button.flClassStyle & ~CS_PUBLIC);
  EXPECT_EQ(titleButton.cbWindowData, button.cbWindowData);
  // The line and its fields derive from no system class, so their style and data size are stated
  // outright.
  EXPECT_EQ(dil.flClassStyle, CS_SIZEREDRAW);
  EXPECT_EQ(dil.cbWindowData, 4u);
  EXPECT_EQ(dil.pfnWindowProc, &DILWindowProc);
  EXPECT_EQ(field.flClassStyle, CS_SIZEREDRAW);
  EXPECT_EQ(field.cbWindowData, 4u);
}

TEST_F(FrameTest, LibraryModuleCarriesItsThreePointers) {
  HMODULE hmod = NULLHANDLE;
  ASSERT_EQ(DosQueryModuleHandle("brintel", &hmod), 0u);
  const PmResources* resources = PmQueryResources(hmod);
  ASSERT_NE(resources, nullptr);
  ASSERT_EQ(resources->pointers.size(), 3u);
  // Loading goes through the module handle, so this checks the resource ids as well as the
  // pictures.
  for (ULONG id : {10, 11, 12}) {
    EXPECT_NE(WinLoadPointer(HWND_DESKTOP, hmod, id), NULLHANDLE) << id;
  }
  // Each pointer is a 32 by 32 picture with its hot spot at the centre. A row of another length
  // would shift the pixels after it.
  for (const ResPixelArt& art : resources->pointers) {
    EXPECT_EQ(art.hotX, 16);
    EXPECT_EQ(art.hotY, 16);
    ASSERT_EQ(art.rows.size(), 32u);
    for (const std::string& row : art.rows) EXPECT_EQ(row.size(), 32u);
  }
}

// For _DLL_InitTerm, flag 0 means load and 1 means unload. Any other value has to answer 0, which
// means failure, and must neither register nor remove anything.
TEST_F(FrameTest, EntryRefusesUnknownFlagsAndChangesNothing) {
  EXPECT_EQ(_DLL_InitTerm(NULLHANDLE, 2), 0u);
  EXPECT_EQ(_DLL_InitTerm(NULLHANDLE, 0xFFFFFFFF), 0u);
  CLASSINFO info{};
  ASSERT_TRUE(WinQueryClassInfo(hab, WC_BRINTEL, &info));
  EXPECT_EQ(info.pfnWindowProc, &BrintelWindowProc);
  // A frame can still be created and still answers its slot message after the refused calls.
  HWND frame = Frame();
  EXPECT_EQ(Slot(frame, FSLOT_FIXEDHEIGHT, 1), 0u);
}

// The record sits in QWL_USER, so the frame's other window words must keep the meaning the system
// gives them. The text must also still travel on to the title bar.
TEST_F(FrameTest, FrameWindowWordsWorkBesideTheSlotRecord) {
  HWND frame = Frame();
  EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & FS_SIZEBORDER);
  ASSERT_TRUE(WinSetWindowUShort(frame, QWS_ID, 42));
  EXPECT_EQ(WinQueryWindowUShort(frame, QWS_ID), 42);
  // A non-null pointer here is the sign of a live record; RecordlessTest expects null in the same
  // place.
  EXPECT_NE(WinQueryWindowPtr(frame, QWL_USER), nullptr);
  WinSetWindowText(frame, "Renamed");
  EXPECT_EQ(Text(WinWindowFromID(frame, FID_TITLEBAR)), "Renamed");
}

TEST_F(FrameTest, SlotMessageAnswersThePreviousValue) {
  HWND frame = Frame();
  // A new record starts zeroed, so the first exchange answers 0 and the second answers the 1
  // stored by the first.
  EXPECT_EQ(Slot(frame, FSLOT_FIXEDHEIGHT, 1), 0u);
  EXPECT_EQ(Slot(frame, FSLOT_FIXEDHEIGHT, 1), 1u);
  // Slot 35 is the last one: four leading slots and sixteen button entries of two slots each make
  // 36. The value uses the full 32 bits, so a cut to 16 would show.
  EXPECT_EQ(Slot(frame, 35, 0xDEADBEEF), 0u);
  EXPECT_EQ(Slot(frame, 35, 0), 0xDEADBEEFu);
  // Only the low 16 bits of mp1 name the slot; an index past the record is ignored.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, BM_SLOT, MPFROM2SHORT(FSLOT_FIXEDHEIGHT, 7), MPFROMLONG(0))), 1u);
  // Index 36 is asked twice because a first 0 could also be an old value. Had the 5 been stored,
  // the second call would answer 5.
  EXPECT_EQ(Slot(frame, 36, 5), 0u);
  EXPECT_EQ(Slot(frame, 36, 5), 0u);
}

// A system frame made the same way serves as the yardstick, first for the placed windows and then
// for the raw answers to the count and format messages.
TEST_F(FrameTest, WithoutLineOrButtonsItFormatsExactlyAsTheSystemFrame) {
  HWND plain = Frame(WC_FRAME);
  // Each call of Frame() replaces the fixture's client, so the plain frame's client has to be
  // saved before the second frame is made.
  HWND plainClient = client;
  HWND frame = Frame();
  for (ULONG id : {FID_TITLEBAR, FID_MINMAX}) {
    EXPECT_EQ(BoxOf(WinWindowFromID(frame, id)), BoxOf(WinWindowFromID(plain, id))) << std::hex << id;
  }
  EXPECT_EQ(BoxOf(client), BoxOf(plainClient));
  USHORT count = SHORT1FROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, MPVOID, MPVOID));
  EXPECT_EQ(count, SHORT1FROMMR(WinSendMsg(plain, WM_QUERYFRAMECTLCOUNT, MPVOID, MPVOID)));
  // The arrays are sized from the count the frame itself reports, with one spare entry.
  std::vector<SWP> swps(count + 1), plainSwps(count + 1);
  RECTL rect{}, plainRect{};
  USHORT n = SHORT1FROMMR(WinSendMsg(frame, WM_FORMATFRAME, MPFROMP(swps.data()), MPFROMP(&rect)));
  USHORT plainN =
      SHORT1FROMMR(WinSendMsg(plain, WM_FORMATFRAME, MPFROMP(plainSwps.data()), MPFROMP(&plainRect)));
  ASSERT_EQ(n, plainN);
  // The entries name different windows in the two frames, so only flags and places are compared.
  // The equal order of the entries is part of the check.
  for (USHORT i = 0; i < n; ++i) {
    EXPECT_EQ(swps[i].fl, plainSwps[i].fl);
    EXPECT_EQ(BoxOf(RECTL{swps[i].x, swps[i].y, swps[i].x + swps[i].cx, swps[i].y + swps[i].cy}),
              BoxOf(RECTL{plainSwps[i].x, plainSwps[i].y, plainSwps[i].x + plainSwps[i].cx,
                          plainSwps[i].y + plainSwps[i].cy}));
  }
}

// The style bits given to the line, and whether they should put it along the top edge.
struct LineEdgeCase {
  ULONG style;
  bool top;
};

class LineEdgeTest : public BrintelTest, public testing::WithParamInterface<LineEdgeCase> {};

// The band that the line takes is its font's height; the client keeps the rest.
TEST_P(LineEdgeTest, VisibleLineTakesItsBandOfTheClient) {
  HWND frame = Frame();
  HWND line = Line(frame, "Ready!", GetParam().style);
  ASSERT_NE(line, NULLHANDLE);
  // Measured while the line is still hidden, so this is the client's place without any band.
  Box before = BoxOf(client);
  WinShowWindow(line, TRUE);
  // The line's height is the font's lMaxBaselineExt plus 18; a font 16 high gives a line of 34.
  const LONG h = Metrics(line).lMaxBaselineExt + 18;
  // The frame grew by the band, so the client's size is what it was.
  Box clientNow = BoxOf(client);
  EXPECT_EQ(clientNow.cx, before.cx);
  EXPECT_EQ(clientNow.cy, before.cy);
  Box lineNow = BoxOf(line);
  EXPECT_EQ(lineNow.cy, h);
  EXPECT_EQ(lineNow.x, clientNow.x);
  EXPECT_EQ(lineNow.cx, clientNow.cx);
  if (GetParam().top) {
    // Window coordinates run upwards from the lower left, so a line at the top begins where the
    // client ends and the client's own y does not move.
    EXPECT_EQ(lineNow.y, clientNow.y + clientNow.cy);
    EXPECT_EQ(clientNow.y, before.y);
  } else {
    // At the bottom the line takes the client's old y and pushes the client up. With a height of
    // 34, a client at y 4 moves to 38.
    EXPECT_EQ(lineNow.y, before.y);
    EXPECT_EQ(clientNow.y, before.y + h);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, LineEdgeTest,
                         testing::Values(LineEdgeCase{0, false}, LineEdgeCase{DILS_TOP, true}),
                         [](const testing::TestParamInfo<LineEdgeCase>& info) {
                           return info.param.top ? "Top" : "Bottom";
                         });

// The control count is an upper limit used to size the array, so it may exceed the number of
// entries that formatting fills. A hidden line makes the two differ by one.
TEST_F(FrameTest, HiddenLineIsCountedButNeitherFormattedNorInTheFrameRectangles) {
  HWND frame = Frame();
  USHORT bare = SHORT1FROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, MPVOID, MPVOID));
  HWND line = Line(frame);
  ASSERT_NE(line, NULLHANDLE);
  // Exchanging the slot with the value it should already hold reads it without changing it.
  EXPECT_EQ(Slot(frame, FSLOT_DIL, line), line);  // the line registered itself
  WinSendMsg(frame, WM_UPDATEFRAME, MPVOID, MPVOID);
  USHORT count = SHORT1FROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, MPVOID, MPVOID));
  EXPECT_EQ(count, bare + 1);
  std::vector<SWP> swps(count + 1);
  RECTL rect{};
  USHORT n = SHORT1FROMMR(WinSendMsg(frame, WM_FORMATFRAME, MPFROMP(swps.data()), MPFROMP(&rect)));
  EXPECT_EQ(n, bare);
  for (USHORT i = 0; i < n; ++i) EXPECT_NE(swps[i].hwnd, line);

  // The frame is still 400 by 150, since a hidden line does not make it grow. With its origin at
  // 0, the rectangle comes out in the frame's own coordinates, the same ones the client's box
  // uses.
  RECTL r{0, 0, 400, 150};
  WinCalcFrameRect(frame, &r, TRUE);
  EXPECT_EQ(BoxOf(r), BoxOf(client));
}

TEST_F(FrameTest, FrameRectanglesCountTheVisibleLineAtTheBottom) {
  HWND frame = Frame();
  HWND line = Line(frame, "Ready!", DILS_TOP);
  WinShowWindow(line, TRUE);
  const LONG h = BoxOf(line).cy;
  // The size is queried afresh because the frame grew by the band when the line was shown.
  SWP pos{};
  WinQueryWindowPos(frame, &pos);
  RECTL r{0, 0, pos.cx, pos.cy};
  WinCalcFrameRect(frame, &r, TRUE);
  // The line lies at the top here, so the client really starts at c.y, yet the computed rectangle
  // starts at c.y + h. Its size agrees with the client while its position is off by the band.
  Box c = BoxOf(client);
  // Whichever edge the line lies along, the rectangle loses the band at its bottom.
  EXPECT_EQ(BoxOf(r), (Box{c.x, c.y + h, c.cx, c.cy}));
  // The opposite direction adds the band back at the bottom, so the round trip ends at exactly the
  // frame's rectangle.
  WinCalcFrameRect(frame, &r, FALSE);
  EXPECT_EQ(BoxOf(r), (Box{0, 0, pos.cx, pos.cy}));
}

// Visible push buttons entered in the slots as the title-bar buttons enter themselves.
class TitleButtonsTest : public BrintelTest {
 protected:
  // The width is kept by the formatting, while position and height are replaced for a button that
  // gets placed. The created box at 0, 0 with height 10 thus shows whether a button was touched.
  HWND Button(HWND frame, LONG width, bool visible = true) {
    return WinCreateWindow(frame, WC_BUTTON, "", visible ? WS_VISIBLE : 0, 0, 0, width, 10, frame, HWND_TOP,
                           0, nullptr, nullptr);
  }
  // Entry i fills slots FSLOT_BUTTONS + 2i (side) and the one after it (window). The count follows
  // once the entries are in, and the update message then makes the frame format itself anew.
  void Enter(HWND frame, std::vector<std::pair<ULONG, HWND>> entries) {
    for (ULONG i = 0; i < entries.size(); ++i) {
      Slot(frame, FSLOT_BUTTONS + 2 * i, entries[i].first);
      Slot(frame, FSLOT_BUTTONS + 2 * i + 1, entries[i].second);
    }
    Slot(frame, FSLOT_BUTTONCOUNT, static_cast<ULONG>(entries.size()));
    WinSendMsg(frame, WM_UPDATEFRAME, MPVOID, MPVOID);
  }
};

TEST_F(TitleButtonsTest, ButtonsTakeTheEndsOfTheTitleBarAndSkipHiddenOnes) {
  HWND frame = Frame();
  HWND titleBar = WinWindowFromID(frame, FID_TITLEBAR);
  Box bar = BoxOf(titleBar);
  HWND right1 = Button(frame, 20), right2 = Button(frame, 24), left = Button(frame, 16);
  HWND hidden = Button(frame, 30, false);
  // Side 1 is the right end and 0 the left. The hidden button stands between the two right ones,
  // so a gap of 30 pixels would appear if it took room.
  Enter(frame, {{1, right1}, {1, hidden}, {1, right2}, {0, left}});
  EXPECT_EQ(BoxOf(right1), (Box{bar.x + bar.cx - 20, bar.y, 20, bar.cy}));
  // The second visible right button lies inside the first: 20 + 24 = 44 pixels from the right end.
  EXPECT_EQ(BoxOf(right2), (Box{bar.x + bar.cx - 44, bar.y, 24, bar.cy}));
  EXPECT_EQ(BoxOf(left), (Box{bar.x, bar.y, 16, bar.cy}));
  // The title bar gives up 16 pixels on the left and 44 on the right, 60 together, and starts 16
  // further right.
  EXPECT_EQ(BoxOf(titleBar), (Box{bar.x + 16, bar.y, bar.cx - 60, bar.cy}));
  EXPECT_EQ(BoxOf(hidden), (Box{0, 0, 30, 10}));
}

// This is the largest set of extra controls. The array is sized by the reported count, so
// formatting must not fill more entries than that.
TEST_F(TitleButtonsTest, LineAndSixteenButtonsAreCountedAndFitTheArray) {
  HWND frame = Frame();
  USHORT bare = SHORT1FROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, MPVOID, MPVOID));
  WinShowWindow(Line(frame), TRUE);
  std::vector<std::pair<ULONG, HWND>> entries;
  // Sides alternate, eight buttons to each end. At 4 pixels apiece they take 64 pixels of the
  // title bar.
  for (ULONG i = 0; i < FSLOT_MAXBUTTONS; ++i) entries.emplace_back(i % 2, Button(frame, 4));
  Enter(frame, entries);
  USHORT count = SHORT1FROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, MPVOID, MPVOID));
  // One line and sixteen buttons make 17 more than the bare frame.
  EXPECT_EQ(count, bare + 17);
  std::vector<SWP> swps(count + 1);
  RECTL rect{};
  USHORT n = SHORT1FROMMR(WinSendMsg(frame, WM_FORMATFRAME, MPFROMP(swps.data()), MPFROMP(&rect)));
  EXPECT_EQ(n, count);
}

// One sizing run: the slot set to 1 beforehand, the keys pressed, and the frame's box afterwards.
struct TrackCase {
  const char* name;
  ULONG lockSlot;
  std::vector<ULONG> keys;
  Box expected;  // from (100, 100, 400, 150)
};

class TrackTest : public BrintelTest, public testing::WithParamInterface<TrackCase> {};

// Keyboard sizing: the first arrow on an axis chooses the edge, each further one moves it 8 pixels.
TEST_P(TrackTest, TrackingKeepsTheLockedAxis) {
  HWND frame = Frame();
  Slot(frame, GetParam().lockSlot, 1);
  WinSetActiveWindow(HWND_DESKTOP, frame);
  // The keys are queued before the message is sent, because WM_TRACKFRAME does not return until
  // its tracking loop has seen Enter or Esc.
  for (ULONG vk : GetParam().keys) PmTestKey(vk, 0);
  PmTestKey(VK_NEWLINE, 0);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(TF_SETPOINTERPOS), MPVOID)), TRUE);
  EXPECT_EQ(BoxOf(frame), GetParam().expected);
}

// Two presses of Down pick the bottom edge and move it by 8, so y goes from 100 to 92 and the
// height from 150 to 158. Two of Right widen 400 to 408. The free case sets the last slot, which
// belongs to a button entry and locks no axis.
INSTANTIATE_TEST_SUITE_P(
    Locks, TrackTest,
    testing::Values(
        TrackCase{
            "FixedHeight", FSLOT_FIXEDHEIGHT, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT}, {100, 100, 408, 150}},
        TrackCase{
            "FixedWidth", FSLOT_FIXEDWIDTH, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT}, {100, 92, 400, 158}},
        TrackCase{"Free", FSLOT_COUNT - 1, {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT}, {100, 92, 408, 158}}),
    [](const testing::TestParamInfo<TrackCase>& info) { return std::string(info.param.name); });

// The same presses would widen the frame by 8 if Enter followed. Esc makes the message answer
// FALSE and the frame keeps its box.
TEST_F(FrameTest, CancelledTrackingLeavesTheFrameAlone) {
  HWND frame = Frame();
  WinSetActiveWindow(HWND_DESKTOP, frame);
  PmTestKey(VK_RIGHT, 0);
  PmTestKey(VK_RIGHT, 0);
  PmTestKey(VK_ESC, 0);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(TF_SETPOINTERPOS), MPVOID)), FALSE);
  EXPECT_EQ(BoxOf(frame), (Box{100, 100, 400, 150}));
}

// A request with SWP_MINIMIZE alone is handled by the extended frame itself. It answers TRUE and
// writes the minimised place back into the caller's SWP, adding the move and size flags that make
// it count.
TEST_F(FrameTest, PlainMinimiseGoesToTheMinimisedPlace) {
  HWND frame = Frame();
  SWP swp{};
  swp.fl = SWP_MINIMIZE;
  EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_MINMAXFRAME, MPFROMP(&swp), MPVOID)), TRUE);
  EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
  EXPECT_EQ(swp.fl, ULONG{SWP_MINIMIZE | SWP_MOVE | SWP_SIZE});
  // The window words are unsigned, so they are cast to SHORT to compare equal with a negative
  // coordinate.
  EXPECT_EQ(static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_XMINIMIZE)), swp.x);
  EXPECT_EQ(static_cast<SHORT>(WinQueryWindowUShort(frame, QWS_YMINIMIZE)), swp.y);
}

TEST_F(FrameTest, MinimiseWithOtherFlagsGoesToTheSystemFrameUnchanged) {
  HWND frame = Frame();
  // SWP lists its members as fl, cy, cx, y, x, so 11 is the height and 44 the x position. Four
  // different numbers make a swapped pair visible.
  SWP swp{SWP_MINIMIZE | SWP_ACTIVATE, 11, 22, 33, 44, NULLHANDLE, frame, 0, 0};
  EXPECT_EQ(LONGFROMMR(WinSendMsg(frame, WM_MINMAXFRAME, MPFROMP(&swp), MPVOID)), FALSE);
  EXPECT_EQ(swp.fl, ULONG{SWP_MINIMIZE | SWP_ACTIVATE});
  EXPECT_EQ((Box{swp.x, swp.y, swp.cx, swp.cy}), (Box{44, 33, 22, 11}));
  EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
}

// After WM_CLOSE released the record, and when no memory could be had for it, the frame works on
// as a frame without extensions.
class RecordlessTest : public BrintelTest, public testing::WithParamInterface<bool> {};

// Both ways of losing the record lead to the same checks. The slot message stores nothing, no line
// can be created, and counting, formatting and tracking fall back to the system frame's behaviour.
TEST_P(RecordlessTest, FrameWithoutRecordBehavesAsTheSystemFrame) {
  HWND frame = NULLHANDLE;
  HWND line = NULLHANDLE;
  if (GetParam()) {
    frame = Frame();
    line = Line(frame);
    WinShowWindow(line, TRUE);
    Slot(frame, FSLOT_FIXEDHEIGHT, 1);
    // WM_CLOSE releases the record but leaves the window standing, and the message still reaches
    // the client once.
    WinSendMsg(frame, WM_CLOSE, MPVOID, MPVOID);
    EXPECT_EQ(gClientCloses, 1);
  } else {
    // The failure is armed right before the frame is made, so that it strikes the allocation of
    // the record.
    PmTestFailNextAllocation();
    frame = Frame();
  }
  EXPECT_EQ(WinQueryWindowPtr(frame, QWL_USER), nullptr);
  EXPECT_EQ(Slot(frame, FSLOT_FIXEDHEIGHT, 1), 0u);
  // Asked again because a stored 1 would show up now as the previous value.
  EXPECT_EQ(Slot(frame, FSLOT_FIXEDHEIGHT, 1), 0u);
  EXPECT_EQ(Line(frame), NULLHANDLE);
  HWND plain = Frame(WC_FRAME);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(frame, WM_QUERYFRAMECTLCOUNT, MPVOID, MPVOID)),
            SHORT1FROMMR(WinSendMsg(plain, WM_QUERYFRAMECTLCOUNT, MPVOID, MPVOID)));
  // The frame's client takes everything inside the frame controls again, and the frame tracks
  // without the locks.
  WinSendMsg(frame, WM_UPDATEFRAME, MPVOID, MPVOID);
  SWP pos{};
  WinQueryWindowPos(frame, &pos);
  RECTL r{0, 0, pos.cx, pos.cy};
  WinCalcFrameRect(frame, &r, TRUE);
  // The client is looked up by its id, since the fixture's client now belongs to the plain frame
  // created above.
  HWND frameClient = WinWindowFromID(frame, FID_CLIENT);
  EXPECT_EQ(BoxOf(frameClient), BoxOf(r));
  WinSetActiveWindow(HWND_DESKTOP, frame);
  // Down, Down and Enter add 8 to the height. In the closed case the height was locked before, so
  // the growth shows that the lock went with the record.
  for (ULONG vk : {VK_DOWN, VK_DOWN, VK_NEWLINE}) PmTestKey(vk, 0);
  WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(TF_SETPOINTERPOS), MPVOID);
  EXPECT_EQ(BoxOf(frame).cy, pos.cy + 8);
  if (line) WinShowWindow(line, FALSE);
  EXPECT_TRUE(WinDestroyWindow(frame));
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordlessTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "ReleasedAtClose" : "NoMemory";
                         });

}  // namespace
}  // namespace brinteltest
