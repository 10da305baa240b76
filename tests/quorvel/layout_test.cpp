// The client's layout: the arithmetic for given field heights, and the live client's fields,
// buttons, frame height and margins.
#include "layout.h"
#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

// ---- The arithmetic --------------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  LONG cx, hIn, hOut, buttons;
  LONG yButtons, xCopyButton;
  FieldBox in, out;
  LONG clientHeight;
};

void ExpectBox(const FieldBox& actual, const FieldBox& expected, const char* which) {
  EXPECT_EQ(actual.x, expected.x) << which;
  EXPECT_EQ(actual.y, expected.y) << which;
  EXPECT_EQ(actual.cx, expected.cx) << which;
  EXPECT_EQ(actual.cy, expected.cy) << which;
}

TEST(LayOutClientTest, PlacesFieldsAndButtonsBetweenTheMargins) {
  const LayoutCase cases[] = {
      {"buttons shown", 300, 22, 22, 1, 14, 252, {56, 38, 188, 22}, {56, 8, 188, 22}, 68},
      {"buttons hidden", 300, 22, 22, 0, 14, 252, {8, 38, 284, 22}, {8, 8, 284, 22}, 68},
      {"low output raised", 300, 20, 10, 1, 8, 252, {56, 32, 188, 20}, {56, 8, 188, 16}, 60},
      {"output of 15 raised", 300, 20, 15, 1, 8, 252, {56, 32, 188, 20}, {56, 8, 188, 16}, 60},
      {"two fields of 16 kept", 300, 16, 16, 1, 8, 252, {56, 32, 188, 16}, {56, 8, 188, 16}, 56},
      {"low input raised", 300, 10, 30, 1, 22, 252, {56, 46, 188, 16}, {56, 8, 188, 30}, 70},
      {"input of 15 raised", 400, 15, 40, 1, 32, 352, {56, 56, 288, 16}, {56, 8, 288, 40}, 80},
      {"fields not yet sized", 300, 0, 0, 0, 8, 252, {8, 32, 284, 16}, {8, 8, 284, 16}, 56},
      {"tall fields", 500, 40, 30, 1, 22, 452, {56, 46, 388, 40}, {56, 8, 388, 30}, 94},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClientLayout l = LayOutClient(c.cx, c.hIn, c.hOut, c.buttons);
    EXPECT_EQ(l.yButtons, c.yButtons);
    EXPECT_EQ(l.xCopyButton, c.xCopyButton);
    ExpectBox(l.inField, c.in, "input");
    ExpectBox(l.outField, c.out, "output");
    EXPECT_EQ(l.clientHeight, c.clientHeight);
  }
}

// A client held taller than the fields need keeps them under its top edge; one not taller is as laid out.
TEST(LayOutClientTest, AClientHeldTallerKeepsTheFieldsAtItsTop) {
  ClientLayout l = LayOutClient(300, 22, 22, 1);
  for (LONG cy : {40L, 68L}) {
    ClientLayout same = KeptAtTheTop(l, cy);
    EXPECT_EQ(same.yButtons, l.yButtons) << cy;
    ExpectBox(same.inField, l.inField, "input");
    ExpectBox(same.outField, l.outField, "output");
  }
  ClientLayout tall = KeptAtTheTop(l, 600);
  EXPECT_EQ(tall.yButtons, 14 + 532);
  ExpectBox(tall.inField, {56, 38 + 532, 188, 22}, "input");
  ExpectBox(tall.outField, {56, 8 + 532, 188, 22}, "output");
  EXPECT_EQ(tall.clientHeight, 68);
}

// ---- The live client ---------------------------------------------------------------------------------

constexpr ULONG kRed = 0xFF0000;

void StoreSettingsRecord(const SETTINGS& record) {
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Quorvel", "Settings", const_cast<SETTINGS*>(&record),
                                  sizeof record));
}

class ClientLayoutTest : public AppTest {
 protected:
  // The fields, buttons and client height that the fields' current heights call for.
  void ExpectLaidOut(LONG side) {
    SWP client = PosOf(app.client), in = PosOf(Input()), out = PosOf(Output());
    LONG width = client.cx - 2 * side - 16;
    EXPECT_EQ(out.x, side + 8);
    EXPECT_EQ(out.y, 8);
    EXPECT_EQ(out.cx, width);
    EXPECT_EQ(in.x, side + 8);
    EXPECT_EQ(in.y, out.cy + 16);
    EXPECT_EQ(in.cx, width);
    EXPECT_GE(in.cy, 16);
    EXPECT_GE(out.cy, 16);
    EXPECT_EQ(client.cy, in.cy + out.cy + 24);
    SWP paste = PosOf(Child(ID_INFIELDBUTTON)), copy = PosOf(Child(ID_OUTFIELDBUTTON));
    EXPECT_EQ(paste.x, 8);
    EXPECT_EQ(paste.y, out.cy - 8);
    EXPECT_EQ(copy.x, client.cx - 48);
    EXPECT_EQ(copy.y, out.cy - 8);
    EXPECT_EQ(paste.cx, 40);
    EXPECT_EQ(copy.cy, 40);
  }

  // The frame height that holds the client's current height (and the information line).
  LONG FittingFrameHeight() {
    SWP client = PosOf(app.client);
    RECTL rect{0, 0, client.cx, client.cy};
    WinCalcFrameRect(app.frame, &rect, FALSE);
    return rect.yTop - rect.yBottom;
  }

  void SizeFrame(LONG cx, LONG cy) {
    WinSetWindowPos(app.frame, NULLHANDLE, 0, 0, cx, cy, SWP_SIZE);
    Pump();
  }

  void SendSize(LONG cyRef, LONG cx, LONG cy) {
    WinSendMsg(app.client, WM_SIZE, MPFROM2SHORT(cx, cyRef), MPFROM2SHORT(cx, cy));
    Pump();
  }
};

TEST_F(ClientLayoutTest, StartUpLaysOutFieldsButtonsAndFrameHeight) {
  Start();
  ExpectLaidOut(48);
  EXPECT_TRUE(WinIsWindowVisible(Child(ID_INFIELDBUTTON)));
  EXPECT_TRUE(WinIsWindowVisible(Child(ID_OUTFIELDBUTTON)));
  EXPECT_EQ(PosOf(app.frame).cy, FittingFrameHeight());
}

TEST_F(ClientLayoutTest, NewWidthLaysOutAgainAndKeepsTheHeight) {
  Start();
  SWP frame = PosOf(app.frame), client = PosOf(app.client);
  SizeFrame(frame.cx + 120, frame.cy);
  EXPECT_EQ(PosOf(app.client).cx, client.cx + 120);
  ExpectLaidOut(48);
  EXPECT_EQ(PosOf(app.client).cy, client.cy);
  EXPECT_EQ(PosOf(app.frame).cy, frame.cy);
}

// A reported size change carries the height before it: when that is the height the fields need,
// the frame is left alone; any other reference height fits the frame to the fields.
TEST_F(ClientLayoutTest, ReferenceHeightDecidesWhetherTheFrameIsFitted) {
  Start();
  SWP frame = PosOf(app.frame);
  LONG fit = PosOf(app.client).cy;
  SizeFrame(frame.cx, frame.cy + 30);
  ASSERT_EQ(PosOf(app.frame).cy, frame.cy + 30) << "the reported change came from the fitting height";
  LONG tall = PosOf(app.client).cy;

  SendSize(fit, PosOf(app.client).cx, tall);
  EXPECT_EQ(PosOf(app.frame).cy, frame.cy + 30);

  SendSize(tall, PosOf(app.client).cx, tall);
  EXPECT_EQ(PosOf(app.frame).cy, frame.cy);
  EXPECT_EQ(PosOf(app.client).cy, fit);
  ExpectLaidOut(48);
}

// A tiling window manager holds the frame at its tile: the frame is not fitted back, and the fields
// keep their heights under the title bar.
TEST_F(ClientLayoutTest, AFrameAWindowManagerHoldsTallerKeepsItsSizeAndTheFieldsAtTheTop) {
  Start();
  SWP frame = PosOf(app.frame), fit = PosOf(app.client), in = PosOf(Input()), out = PosOf(Output());
  PmTestWindowManagerPlaces(app.frame, 0, 20, 1000, 700);
  Pump();
  EXPECT_EQ(PosOf(app.frame).cx, 1000);
  EXPECT_EQ(PosOf(app.frame).cy, 700);
  SWP client = PosOf(app.client);
  EXPECT_EQ(client.cy, fit.cy + 700 - frame.cy);
  EXPECT_EQ(PosOf(Input()).cy, in.cy);
  EXPECT_EQ(PosOf(Output()).cy, out.cy);
  EXPECT_EQ(PosOf(Input()).y + in.cy + 8, client.cy);
}

// Fitting a frame that already fits produces no size change; nothing may wait for one then, or the
// next real change goes unanswered.
TEST_F(ClientLayoutTest, FittingAFrameThatAlreadyFitsLeavesLaterSizesLaidOut) {
  Start();
  SWP frame = PosOf(app.frame), client = PosOf(app.client);
  SendSize(client.cy + 5, client.cx, client.cy);
  EXPECT_EQ(PosOf(app.frame).cy, frame.cy);

  SizeFrame(frame.cx + 80, frame.cy);
  EXPECT_EQ(PosOf(Input()).cx, PosOf(app.client).cx - 112);
  EXPECT_EQ(PosOf(Output()).cx, PosOf(app.client).cx - 112);
}

TEST_F(ClientLayoutTest, WithoutClipboardButtonsFieldsTakeTheWidthAndHiddenButtonsStillMove) {
  SETTINGS record = kDefaultSettings;
  record.clipboardButtons = 0;
  StoreSettingsRecord(record);
  Start();
  ExpectLaidOut(0);
  EXPECT_FALSE(WinIsWindowVisible(Child(ID_INFIELDBUTTON)));
  EXPECT_FALSE(WinIsWindowVisible(Child(ID_OUTFIELDBUTTON)));

  SWP frame = PosOf(app.frame);
  SizeFrame(frame.cx + 60, frame.cy);
  ExpectLaidOut(0);
}

// Points of the margins: below the output field, between the fields, the left and top edges.
std::vector<POINTL> MarginPoints(HWND client, HWND output) {
  SWP c = PosOf(client), out = PosOf(output);
  return {{c.cx / 2, 3}, {c.cx / 2, out.cy + 12}, {3, c.cy / 2}, {c.cx / 2, c.cy - 3}, {c.cx - 3, 3}};
}

// A colour that the client would only inherit from its frame does not count as its own.
TEST_F(ClientLayoutTest, MarginsAreRedWithoutAColourOfTheClientsOwn) {
  Start();
  for (const POINTL& p : MarginPoints(app.client, Output())) {
    EXPECT_EQ(PmTestPixel(app.client, p.x, p.y), kRed) << p.x << "," << p.y;
  }
  ULONG frameColour = 0x00FF00;
  ASSERT_TRUE(WinSetPresParam(app.frame, PP_BACKGROUNDCOLOR, sizeof frameColour, &frameColour));
  WinInvalidateRect(app.client, nullptr, FALSE);
  Pump();
  for (const POINTL& p : MarginPoints(app.client, Output())) {
    EXPECT_EQ(PmTestPixel(app.client, p.x, p.y), kRed) << p.x << "," << p.y;
  }
}

// A colour dropped on the client, or taken off it again, shows in the margins at once.
TEST_F(ClientLayoutTest, MarginsFollowTheClientsOwnBackgroundColour) {
  Start();
  ULONG colour = 0x3366CC;
  ASSERT_TRUE(WinSetPresParam(app.client, PP_BACKGROUNDCOLOR, sizeof colour, &colour));
  Pump();
  for (const POINTL& p : MarginPoints(app.client, Output())) {
    EXPECT_EQ(PmTestPixel(app.client, p.x, p.y), colour) << p.x << "," << p.y;
  }
  ASSERT_TRUE(WinRemovePresParam(app.client, PP_BACKGROUNDCOLOR));
  Pump();
  for (const POINTL& p : MarginPoints(app.client, Output())) {
    EXPECT_EQ(PmTestPixel(app.client, p.x, p.y), kRed) << p.x << "," << p.y;
  }
}

// Whenever the client paints, it takes its own colour.
TEST_F(ClientLayoutTest, RepaintedMarginsTakeTheClientsOwnBackgroundColour) {
  Start();
  ULONG colour = 0x3366CC;
  ASSERT_TRUE(WinSetPresParam(app.client, PP_BACKGROUNDCOLOR, sizeof colour, &colour));
  WinInvalidateRect(app.client, nullptr, FALSE);
  Pump();
  for (const POINTL& p : MarginPoints(app.client, Output())) {
    EXPECT_EQ(PmTestPixel(app.client, p.x, p.y), colour) << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace quorveltest
