// The information line and its fields: refused creations, the height from the font, the frame
// growing and shrinking with its top edge fixed, the pairs' widths, texts, fonts, borders and colours.
#include <pm/pmtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "brintel_fixture.h"

namespace brinteltest {
namespace {

using DilTest = BrintelTest;

// A presentation-parameter list with the single attribute PP_FONTNAMESIZE.
std::vector<BYTE> FontList(const std::string& font) {
  // Counts the terminator, which belongs to the attribute's value.
  const ULONG cb = static_cast<ULONG>(font.size() + 1);
  // The leading length covers what follows it, not itself. For "9.Courier" the value takes 10
  // bytes, the length is 8 + 10 = 18, and the list is 12 + 10 = 22 bytes long.
  const ULONG header[3] = {2 * static_cast<ULONG>(sizeof(ULONG)) + cb, PP_FONTNAMESIZE, cb};
  std::vector<BYTE> list(sizeof header + cb);
  memcpy(list.data(), header, sizeof header);
  memcpy(list.data() + sizeof header, font.c_str(), cb);
  return list;
}

// Id 0 is the value field of a line created without a pair table; lines with pairs use the ids
// from their table.
HWND ValueField(HWND line, ULONG id = 0) {
  return WinWindowFromID(line, id);
}

TEST_F(DilTest, LineIsRefusedOutsideAnExtendedFrameAndBesideAnotherLine) {
  HWND plain = Frame(WC_FRAME);
  EXPECT_EQ(Line(plain), NULLHANDLE);
  HWND frame = Frame();
  // The parent here is the client, a child of an extended frame, which is not enough: the line
  // must be created on the frame itself.
  EXPECT_EQ(Line(client), NULLHANDLE);
  HWND first = Line(frame);
  ASSERT_NE(first, NULLHANDLE);
  EXPECT_EQ(Line(frame), NULLHANDLE);
  EXPECT_EQ(Slot(frame, FSLOT_DIL, first), first);  // the refused one left the slot alone
  // Closing the line frees the slot for a new one.
  WinSendMsg(first, WM_CLOSE, MPVOID, MPVOID);
  // WM_CLOSE was sent, so the line must already be destroyed when the call returns.
  EXPECT_FALSE(WinIsWindow(hab, first));
  EXPECT_EQ(Slot(frame, FSLOT_DIL, 0), 0u);
  EXPECT_NE(Line(frame), NULLHANDLE);
}

TEST_F(DilTest, LineIsCreatedHiddenWithOnePairAndItsText) {
  HWND frame = Frame();
  HWND line = Line(frame, "Ready!");
  ASSERT_NE(line, NULLHANDLE);
  ULONG style = WinQueryWindowULong(line, QWL_STYLE);
  EXPECT_FALSE(style & WS_VISIBLE);
  // Line() does not ask for WS_CLIPSIBLINGS, so the control has to add it by itself.
  EXPECT_TRUE(style & WS_CLIPSIBLINGS);
  EXPECT_TRUE(style & WS_SYNCPAINT);
  // Labels carry the id 0xFFFF, and a lookup by it finds one even when its text is empty.
  HWND label = WinWindowFromID(line, 0xFFFF);
  HWND value = ValueField(line);
  ASSERT_NE(label, NULLHANDLE);
  ASSERT_NE(value, NULLHANDLE);
  EXPECT_EQ(Text(value), "Ready!");
  EXPECT_EQ(Text(label), "");
  // The low two style bits hold a field's alignment: labels lean right and values left, so the two
  // texts meet.
  EXPECT_EQ(WinQueryWindowULong(label, QWL_STYLE) & 3, ULONG{DILF_RIGHT});
  EXPECT_EQ(WinQueryWindowULong(value, QWL_STYLE) & 3, ULONG{DILF_LEFT});
  EXPECT_TRUE(WinQueryWindowULong(value, QWL_STYLE) & WS_SYNCPAINT);
  // No font was given at creation, so this is the control's built-in default. OwnFont ignores
  // inheritance, which proves that it is set on the fields themselves.
  EXPECT_EQ(OwnFont(value), "10.System");
  EXPECT_EQ(OwnFont(label), "10.System");
}

TEST_F(DilTest, HeightComesFromTheLinesFont) {
  HWND frame = Frame();
  HWND line = Line(frame);
  WinSetPresParam(line, PP_FONTNAMESIZE, 8, const_cast<char*>("12.Helv"));
  WinShowWindow(line, TRUE);
  PmTestPumpMessages();
  const LONG ext = Metrics(line).lMaxBaselineExt;
  ASSERT_GT(ext, 0);
  // The 18 is made up of the field's 2 extra pixels and a margin of 8 both below and above it, as
  // the next two checks show.
  EXPECT_EQ(BoxOf(line).cy, ext + 18);
  EXPECT_EQ(BoxOf(ValueField(line)).cy, ext + 2);
  EXPECT_EQ(BoxOf(ValueField(line)).y, 8);
  // A height of 500 is proposed and must come back corrected in the same structure, so no caller
  // can force another height on the line.
  SWP asked{};
  asked.cy = 500;
  EXPECT_EQ(LONGFROMMR(WinSendMsg(line, WM_ADJUSTWINDOWPOS, MPFROMP(&asked), MPVOID)), 0x00040000u);
  EXPECT_EQ(asked.cy, ext + 18);
}

// Coordinates count from the bottom left, so a fixed top edge means y falls by as much as the
// height grows: the top stays at 200 + 150 = 350, and 200 - h plus 150 + h gives the same.
// Repeated calls guard against adding or removing h twice.
TEST_F(DilTest, ShowingAndHidingMovesOnlyTheFramesBottomEdge) {
  HWND frame = Frame(WC_BRINTEL, 100, 200, 400, 150);
  HWND line = Line(frame);
  Box clientBefore = BoxOf(client);
  WinShowWindow(line, TRUE);
  const LONG h = Metrics(line).lMaxBaselineExt + 18;
  EXPECT_EQ(BoxOf(frame), (Box{100, 200 - h, 400, 150 + h}));
  EXPECT_EQ(BoxOf(client).cy, clientBefore.cy);
  WinShowWindow(line, TRUE);  // already shown: nothing changes
  EXPECT_EQ(BoxOf(frame), (Box{100, 200 - h, 400, 150 + h}));
  WinShowWindow(line, FALSE);
  EXPECT_EQ(BoxOf(frame), (Box{100, 200, 400, 150}));
  EXPECT_EQ(BoxOf(client), clientBefore);
  WinShowWindow(line, FALSE);
  EXPECT_EQ(BoxOf(frame), (Box{100, 200, 400, 150}));
  WinShowWindow(line, TRUE);
  EXPECT_EQ(BoxOf(frame), (Box{100, 200 - h, 400, 150 + h}));
}

// Shown or hidden while the frame is minimised or maximised, the line changes the place the frame
// is restored to alike.
TEST_F(DilTest, TheFrameRestoresWithTheLinesBandAsTheLineWasLeft) {
  for (ULONG state : {SWP_MINIMIZE, SWP_MAXIMIZE}) {
    HWND frame = Frame(WC_BRINTEL, 100, 200, 400, 150);
    HWND line = Line(frame);
    WinShowWindow(line, TRUE);
    const LONG h = Metrics(line).lMaxBaselineExt + 18;
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, state);
    WinShowWindow(line, FALSE);
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_EQ(BoxOf(frame), (Box{100, 200, 400, 150})) << (state == SWP_MINIMIZE ? "minimised" : "maximised");
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, state);
    WinShowWindow(line, TRUE);
    WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_EQ(BoxOf(frame), (Box{100, 200 - h, 400, 150 + h}));
    WinDestroyWindow(frame);
  }
}

TEST_F(DilTest, TextRequestsReachTheFirstValueFieldOnly) {
  HWND frame = Frame();
  // The entry with a null label ends the table. The window text "ignored" must not show up,
  // because these pairs bring their own values.
  DILCTLDATA pairs[] = {{const_cast<PSZ>("Stage:"), 10, 8, const_cast<PSZ>("idle"), DILF_CENTER},
                        {const_cast<PSZ>("Note:"), 11, 0, const_cast<PSZ>("none"), DILF_RIGHT},
                        {nullptr, 0, 0, nullptr, 0}};
  HWND line = Line(frame, "ignored", 0, pairs);
  ASSERT_NE(line, NULLHANDLE);
  EXPECT_EQ(Text(ValueField(line, 10)), "idle");
  EXPECT_EQ(WinQueryWindowULong(ValueField(line, 11), QWL_STYLE) & 3, ULONG{DILF_RIGHT});
  // Reading the line's text also goes to the first value field, so setting and querying stay in
  // step.
  EXPECT_EQ(Text(line), "idle");
  EXPECT_TRUE(WinSetWindowText(line, "Compiling..."));
  EXPECT_EQ(Text(ValueField(line, 10)), "Compiling...");
  EXPECT_EQ(Text(ValueField(line, 11)), "none");
  EXPECT_EQ(Text(line), "Compiling...");
}

TEST_F(DilTest, FieldKeepsAtMost255CharactersAndFillsShortBuffers) {
  HWND frame = Frame();
  HWND value = ValueField(Line(frame));
  std::string longText(300, 'x');
  // The different first character shows that the text is cut at its end and not at its start.
  longText[0] = 'a';
  WinSetWindowText(value, longText.c_str());
  EXPECT_EQ(Text(value), longText.substr(0, 255));
  char small[4] = {'?', '?', '?', '?'};
  // Four bytes hold three characters and the terminator, and the answer leaves the terminator out.
  EXPECT_EQ(WinQueryWindowText(value, sizeof small, small), 3);
  EXPECT_STREQ(small, "axx");
  // A character is never cut in half.
  WinSetWindowText(value, "a\xC3\xA9");
  // The whole text needs 1 + 2 bytes and a terminator, one more than the 3 offered. The two-byte
  // character is dropped entirely and one byte is reported.
  EXPECT_EQ(WinQueryWindowText(value, 3, small), 1);
  EXPECT_STREQ(small, "a");
}

// The limit counts characters, whatever the bytes each takes.
TEST_F(DilTest, FieldLimitCountsCharactersNotBytes) {
  HWND line = Line(Frame());
  HWND value = ValueField(line);
  struct Case {
    const char* character;
    size_t set, kept;
  };
  // Characters of two, three and four bytes. The first row matters most: 200 characters take 400
  // bytes, beyond 255, and must still be kept whole.
  const Case cases[] = {{"\xC3\xA9", 200, 200},
                        {"\xC3\xA9", 300, 255},
                        {"\xE2\x82\xAC", 300, 255},
                        {"\xF0\x9F\x98\x80", 256, 255}};
  for (const Case& c : cases) {
    std::string text, expected;
    for (size_t i = 0; i < c.set; ++i) text += c.character;
    for (size_t i = 0; i < c.kept; ++i) expected += c.character;
    WinSetWindowText(value, text.c_str());
    // Large enough for the longest case, 255 characters of four bytes, which is 1020 bytes.
    char read[2048] = {};
    EXPECT_EQ(WinQueryWindowText(value, sizeof read, read), static_cast<LONG>(expected.size())) << c.set;
    EXPECT_EQ(read, expected) << c.set;
  }
  // The same rule through the line's own text; the 400 bytes still fit the 512 that Text() reads.
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";
  WinSetWindowText(line, accents.c_str());
  EXPECT_EQ(Text(line), accents);
}

// Pairs of widths 10, -5 and 0 characters, without labels, on a line of the frame's width.
class PairWidthsTest : public BrintelTest {
 protected:
  // A positive width is fixed, a negative one is a flexible field with that minimum, and 0 is
  // flexible with no minimum. The empty labels take no room, so positions can be computed from the
  // fields alone.
  HWND LineOfPairs(LONG frameWidth) {
    HWND frame = Frame(WC_BRINTEL, 10, 200, frameWidth, 150);
    static DILCTLDATA pairs[] = {{const_cast<PSZ>(""), 1, 10, const_cast<PSZ>("a"), 0},
                                 {const_cast<PSZ>(""), 2, -5, const_cast<PSZ>("b"), 0},
                                 {const_cast<PSZ>(""), 3, 0, const_cast<PSZ>("c"), 0},
                                 {nullptr, 0, 0, nullptr, 0}};
    HWND line = Line(frame, "", 0, pairs);
    WinShowWindow(line, TRUE);
    PmTestPumpMessages();
    return line;
  }
};

TEST_F(PairWidthsTest, FixedFieldKeepsItsWidthAndFlexibleOnesShareTheRest) {
  HWND line = LineOfPairs(600);
  const LONG a = Metrics(line).lAveCharWidth;
  ASSERT_GT(a, 0);
  Box first = BoxOf(ValueField(line, 1)), second = BoxOf(ValueField(line, 2)),
      third = BoxOf(ValueField(line, 3));
  EXPECT_EQ(first, (Box{8, 8, 10 * a, first.cy}));
  // Neighbouring pairs are 8 pixels apart, the same as the outer margin.
  EXPECT_EQ(second.x, first.x + first.cx + 8);
  EXPECT_EQ(third.x, second.x + second.cx + 8);
  EXPECT_EQ(second.cx, third.cx);
  EXPECT_GT(second.cx, 5 * a);
  // The right margin is what is left of an equal share.
  LONG rest = BoxOf(line).cx - (third.x + third.cx);
  // Two fields share the rest in whole pixels, so an odd pixel may be left over: 101 pixels make
  // 50 and 50, and the margin grows from 8 to 9.
  EXPECT_GE(rest, 8);
  EXPECT_LE(rest, 9);
}

// In a frame only 60 wide nothing is squeezed below its own rule: the fixed field keeps 10
// characters, the second its 5, and the third shrinks to nothing.
TEST_F(PairWidthsTest, WithoutRoomTheFlexibleFieldsKeepTheirMinimum) {
  HWND line = LineOfPairs(60);
  const LONG a = Metrics(line).lAveCharWidth;
  EXPECT_EQ(BoxOf(ValueField(line, 1)).cx, 10 * a);
  EXPECT_EQ(BoxOf(ValueField(line, 2)).cx, 5 * a);
  EXPECT_EQ(BoxOf(ValueField(line, 3)).cx, 0);
}

TEST_F(DilTest, LabelTakesItsTextWidthAndAGapBeforeItsValue) {
  HWND frame = Frame();
  DILCTLDATA pairs[] = {{const_cast<PSZ>("Result:"), 7, 6, const_cast<PSZ>("42"), 0},
                        {nullptr, 0, 0, nullptr, 0}};
  HWND line = Line(frame, "", 0, pairs);
  WinShowWindow(line, TRUE);
  PmTestPumpMessages();
  HPS hps = WinGetPS(line);
  POINTL box[TXTBOX_COUNT];
  // Measured in the line's own presentation space, so the expected width follows its font. The 7
  // is the length of "Result:", not the field's id.
  GpiQueryTextBox(hps, 7, "Result:", TXTBOX_COUNT, box);
  WinReleasePS(hps);
  const LONG width = box[TXTBOX_TOPRIGHT].x - box[TXTBOX_BOTTOMLEFT].x;
  ASSERT_GT(width, 0);
  Box label = BoxOf(WinWindowFromID(line, 0xFFFF));
  EXPECT_EQ(label.x, 8);
  EXPECT_EQ(label.cx, width);
  // The gap inside a pair is 5, narrower than the 8 between pairs.
  EXPECT_EQ(BoxOf(ValueField(line, 7)).x, 8 + width + 5);
}

TEST_F(DilTest, FontDroppedOnAFieldReachesEveryFieldAndTheLinesHeight) {
  HWND frame = Frame(WC_BRINTEL, 100, 200, 400, 150);
  DILCTLDATA pairs[] = {{const_cast<PSZ>("A:"), 1, 4, const_cast<PSZ>("x"), 0},
                        {const_cast<PSZ>("B:"), 2, 0, const_cast<PSZ>("y"), 0},
                        {nullptr, 0, 0, nullptr, 0}};
  HWND line = Line(frame, "", 0, pairs);
  WinShowWindow(line, TRUE);
  const Box frameBefore = BoxOf(frame);
  const LONG top = frameBefore.y + frameBefore.cy;
  const LONG oldHeight = BoxOf(line).cy;
  // Set on the second value field, not on the line, as when a font is dropped there. The line must
  // take it over and spread it.
  WinSetPresParam(ValueField(line, 2), PP_FONTNAMESIZE, 8, const_cast<char*>("24.Helv"));
  EXPECT_EQ(OwnFont(line), "24.Helv");
  // Walks all children in z-order, so labels are checked as well as values.
  for (HWND f = WinQueryWindow(line, QW_TOP); f; f = WinQueryWindow(f, QW_NEXT))
    EXPECT_EQ(OwnFont(f), "24.Helv");
  const LONG newHeight = Metrics(line).lMaxBaselineExt + 18;
  EXPECT_GT(newHeight, oldHeight);
  EXPECT_EQ(BoxOf(line).cy, newHeight);
  Box frameNow = BoxOf(frame);
  EXPECT_EQ(frameNow.y + frameNow.cy, top);
  // The frame grows by the difference between the two heights only, not by the whole new height.
  EXPECT_EQ(frameNow.cy, frameBefore.cy + newHeight - oldHeight);
}

TEST_F(DilTest, RemovingTheLinesFontBringsTheDefaultFontBack) {
  HWND frame = Frame();
  HWND line = Line(frame);
  WinShowWindow(line, TRUE);
  WinSetPresParam(ValueField(line), PP_FONTNAMESIZE, 8, const_cast<char*>("24.Helv"));
  ASSERT_EQ(OwnFont(line), "24.Helv");
  WinRemovePresParam(line, PP_FONTNAMESIZE);
  // The line itself ends up without a font of its own, while its fields are given the default
  // explicitly.
  EXPECT_EQ(OwnFont(line), "");
  EXPECT_EQ(OwnFont(ValueField(line)), "10.System");
  EXPECT_EQ(OwnFont(WinWindowFromID(line, 0xFFFF)), "10.System");
  EXPECT_EQ(BoxOf(line).cy, Metrics(line).lMaxBaselineExt + 18);
  EXPECT_TRUE(WinIsWindowVisible(line));
}

TEST_F(DilTest, CreatorsFontIsTheDefaultAndAHiddenLineStaysHiddenOnAFontChange) {
  HWND frame = Frame();
  std::vector<BYTE> pp = FontList("9.Courier");
  // This list makes "9.Courier" the line's default, in place of "10.System".
  HWND line = Line(frame, "Ready!", 0, nullptr, pp.data());
  ASSERT_NE(line, NULLHANDLE);
  EXPECT_EQ(OwnFont(ValueField(line)), "9.Courier");
  const Box frameBefore = BoxOf(frame);
  WinSetPresParam(line, PP_FONTNAMESIZE, 8, const_cast<char*>("14.Helv"));
  EXPECT_EQ(OwnFont(ValueField(line)), "14.Helv");
  EXPECT_FALSE(WinQueryWindowULong(line, QWL_STYLE) & WS_VISIBLE);
  // A font change alters the height the line would need, but a hidden line takes no room, so the
  // frame must not move.
  EXPECT_EQ(BoxOf(frame), frameBefore);
  WinRemovePresParam(line, PP_FONTNAMESIZE);
  // Removal goes back to the font given at creation, not to the built-in one, and must not bring
  // the line into view.
  EXPECT_EQ(OwnFont(ValueField(line)), "9.Courier");
  EXPECT_FALSE(WinQueryWindowULong(line, QWL_STYLE) & WS_VISIBLE);
}

}  // namespace
}  // namespace brinteltest
