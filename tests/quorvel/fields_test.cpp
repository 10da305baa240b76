// The two fields under their subclass: height from the font, the exact rectangle, the keys that
// swap the focus, key releases, and the context menu at the pointer.
#include <cstring>
#include <map>

#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

class FieldsTest : public AppTest {
 protected:
  static LONG LineHeight(HWND field) {
    HPS hps = WinGetPS(field);
    FONTMETRICS metrics{};
    EXPECT_TRUE(GpiQueryFontMetrics(hps, sizeof metrics, &metrics));
    WinReleasePS(hps);
    return metrics.lMaxBaselineExt;
  }

  static std::string OwnFont(HWND hwnd) {
    char font[256] = {};
    ULONG length = WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof font, font, QPF_NOINHERIT);
    return length ? std::string(font) : std::string();
  }

  static void SetFont(HWND hwnd, const char* font) {
    ASSERT_TRUE(
        WinSetPresParam(hwnd, PP_FONTNAMESIZE, ULONG(std::strlen(font) + 1), const_cast<char*>(font)));
  }

  // Each field as high as its font's line and 6 pixels more; the client the two and 24; the frame
  // holding exactly that client.
  void ExpectFittedToFonts() {
    SWP in = PosOf(Input()), out = PosOf(Output()), client = PosOf(app.client);
    EXPECT_EQ(in.cy, LineHeight(Input()) + 6);
    EXPECT_EQ(out.cy, LineHeight(Output()) + 6);
    EXPECT_EQ(client.cy, in.cy + out.cy + 24);
    RECTL rect{0, 0, client.cx, client.cy};
    WinCalcFrameRect(app.frame, &rect, FALSE);
    EXPECT_EQ(PosOf(app.frame).cy, rect.yTop - rect.yBottom);
  }
};

TEST_F(FieldsTest, FieldsStartAsHighAsTheirFont) {
  Start();
  ExpectFittedToFonts();
}

// A font on one field fits that field, and the frame grows or shrinks around it; the other field
// keeps its font and height.
TEST_F(FieldsTest, FontOnOneFieldFitsThatFieldAndTheFrame) {
  Start();
  for (ULONG id : {ID_INFIELD, ID_OUTFIELD}) {
    HWND field = Child(id), other = Child(id == ID_INFIELD ? ID_OUTFIELD : ID_INFIELD);
    std::map<std::string, LONG> frameHeights;
    for (const char* font : {"20.Helv", "6.Helv", "12.Courier"}) {
      SCOPED_TRACE(testing::Message() << "field " << id << ", " << font);
      LONG otherHeight = PosOf(other).cy;
      std::string otherFont = OwnFont(other);
      SetFont(field, font);
      Pump();
      EXPECT_EQ(OwnFont(field), font);
      EXPECT_EQ(OwnFont(other), otherFont);
      EXPECT_EQ(PosOf(other).cy, otherHeight);
      ExpectFittedToFonts();
      frameHeights[font] = PosOf(app.frame).cy;
    }
    EXPECT_LT(frameHeights["6.Helv"], frameHeights["20.Helv"]) << "the frame shrinks with the font";
  }
}

TEST_F(FieldsTest, FontDroppedOnTheClientGoesToBothFields) {
  Start();
  LONG before = PosOf(app.frame).cy;
  SetFont(app.client, "24.Helv");
  Pump();
  EXPECT_EQ(OwnFont(Input()), "24.Helv");
  EXPECT_EQ(OwnFont(Output()), "24.Helv");
  ExpectFittedToFonts();
  EXPECT_GT(PosOf(app.frame).cy, before);
}

// The field's margin grows what it is given; the subclass takes that off first, whatever the
// record asks for.
TEST_F(FieldsTest, FieldSitsExactlyInTheRectangleItIsGiven) {
  Start();
  struct Case {
    LONG x, y, cx, cy;
    ULONG fl;
  };
  const Case cases[] = {
      {10, 12, 100, 30, SWP_MOVE | SWP_SIZE},
      {0, 0, 150, 25, SWP_SIZE},
      {20, 5, 0, 0, SWP_MOVE},
      {7, 9, 16, 16, SWP_MOVE | SWP_SIZE | SWP_SHOW},
  };
  for (HWND field : {Input(), Output()}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.cx << "x" << c.cy << " fl " << c.fl);
      SWP before = PosOf(field);
      WinSetWindowPos(field, NULLHANDLE, c.x, c.y, c.cx, c.cy, c.fl);
      SWP after = PosOf(field);
      EXPECT_EQ(after.x, c.fl & SWP_MOVE ? c.x : before.x);
      EXPECT_EQ(after.y, c.fl & SWP_MOVE ? c.y : before.y);
      EXPECT_EQ(after.cx, c.fl & SWP_SIZE ? c.cx : before.cx);
      EXPECT_EQ(after.cy, c.fl & SWP_SIZE ? c.cy : before.cy);
    }
  }
}

// Tab and Back-tab swap the two fields and never stop on a button or the client.
TEST_F(FieldsTest, TabAndBacktabSwapTheFocusBetweenTheFields) {
  Start();
  WinSetWindowText(Input(), "1+2");
  struct Case {
    ULONG from;
    ULONG shift;
    ULONG to;
  };
  const Case cases[] = {
      {ID_INFIELD, 0, ID_OUTFIELD},
      {ID_OUTFIELD, 0, ID_INFIELD},
      {ID_INFIELD, KC_SHIFT, ID_OUTFIELD},
      {ID_OUTFIELD, KC_SHIFT, ID_INFIELD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << (c.shift ? " Shift+Tab" : " Tab"));
    WinSetFocus(HWND_DESKTOP, Child(c.from));
    Key(VK_TAB, c.shift);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Child(c.to));
  }
  WinSetFocus(HWND_DESKTOP, Input());
  for (int i = 0; i < 5; ++i) {
    Key(VK_TAB);
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    EXPECT_TRUE(focus == Input() || focus == Output()) << "step " << i;
  }
  EXPECT_EQ(Text(Input()), "1+2");
  EXPECT_EQ(Text(Output()), "Null");
}

// Only key presses act: releasing Enter or an arrow neither calculates nor walks the history.
TEST_F(FieldsTest, KeyReleasesOfEnterAndArrowsDoNothing) {
  Start();
  Calculate("1+2");
  Calculate("2+5");
  ASSERT_EQ(Text(Output()), "7.000");
  WinSetWindowText(Input(), "");
  Pump();
  ASSERT_EQ(Text(hwndDIL), "Ready!");
  TID lastThread = tidEvaluation;
  ULONG alarms = PmTestAlarmCount();
  for (HWND field : {Input(), Output()}) {
    WinSetFocus(HWND_DESKTOP, field);
    for (ULONG vk : {VK_NEWLINE, VK_ENTER, VK_UP, VK_DOWN}) {
      SCOPED_TRACE(testing::Message() << "field " << WinQueryWindowUShort(field, QWS_ID) << ", key " << vk);
      PmTestKeyUp(0, vk, 0, 0);
      Pump();
      EXPECT_EQ(Text(Input()), "");
      EXPECT_EQ(Text(Output()), "Null");
      EXPECT_EQ(Text(hwndDIL), "Ready!");
      EXPECT_TRUE(WinIsWindowEnabled(app.client));
      EXPECT_EQ(tidEvaluation, lastThread);
      EXPECT_EQ(PmTestAlarmCount(), alarms);
    }
  }
  // The same key pressed steps back to the older entry.
  WinSetFocus(HWND_DESKTOP, Input());
  Key(VK_UP);
  EXPECT_EQ(Text(Input()), "1+2");
}

// A right click on either field opens the context menu with its corner at the pointer, not offset
// by the field's place in the client.
TEST_F(FieldsTest, RightClickOnAFieldOpensTheContextMenuAtThePointer) {
  Start();
  // Low on the screen, so that the menu opens above the pointer unconstrained.
  WinSetWindowPos(app.frame, NULLHANDLE, 40, 30, 0, 0, SWP_MOVE);
  Pump();
  for (HWND field : {Input(), Output()}) {
    SCOPED_TRACE(testing::Message() << "field " << WinQueryWindowUShort(field, QWS_ID));
    SWP box = PosOf(field);
    POINTL pointer{box.cx / 3, box.cy / 2};
    WinMapWindowPoints(field, HWND_DESKTOP, &pointer, 1);
    PmTestClick(2, pointer.x, pointer.y);
    Pump();
    ASSERT_TRUE(WinIsWindowVisible(hwndContextMenu));
    SWP menu = PosOf(hwndContextMenu);
    EXPECT_EQ(menu.x, pointer.x);
    EXPECT_EQ(menu.y, pointer.y);
    Key(VK_ESC);
    EXPECT_FALSE(WinIsWindowVisible(hwndContextMenu));
  }
}

}  // namespace
}  // namespace quorveltest
