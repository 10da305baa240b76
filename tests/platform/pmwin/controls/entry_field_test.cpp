// The entry field: geometry with its margin, editing keys, selection in characters, the text limit,
// the clipboard keys, the mouse and the notifications to its owner.
#include <pm/pmclip.h>
#include <pm/pmdlg.h>
#include <pm/pmentry.h>
#include <pm/pmframe.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "win_fixture.h"

namespace {

// Every field in these tests has this id, also a second one under the same owner, so only the
// handle in mp2 tells two fields apart.
constexpr ULONG kFieldId = 7;

class EntryTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    owner = TopLevel(100, 100, 300, 100);
    field = Create(ES_MARGIN | ES_AUTOSCROLL, 10, 10, 200, 20);
    ASSERT_NE(field, NULLHANDLE);
    WinSetFocus(HWND_DESKTOP, field);
    // Creating the field and giving it the focus already notified the owner. Those messages are
    // delivered and then dropped, so that the counts in the tests start from zero.
    PmTestPumpMessages();
    Spy::Get().records.clear();
  }

  // The owner window is parent and owner at once: positions are relative to it, and it receives
  // the notifications.
  HWND Create(ULONG style, LONG x, LONG y, LONG cx, LONG cy, PVOID ctlData = nullptr) {
    return WinCreateWindow(owner, WC_ENTRYFIELD, "", WS_VISIBLE | style, x, y, cx, cy, owner, HWND_TOP,
                           kFieldId, ctlData, nullptr);
  }

  // The buffer holds up to 511 bytes of text, and anything longer would come back cut.
  std::string Text() {
    char buffer[512];
    WinQueryWindowText(field, sizeof buffer, buffer);
    return buffer;
  }
  // Positions count characters. The second one is just behind the last selected character, so two
  // equal numbers mean a caret without a selection. The smaller one comes first, whichever end the
  // caret is at.
  std::pair<int, int> Sel() {
    MRESULT r = WinSendMsg(field, EM_QUERYSEL, MPVOID, MPVOID);
    return {SHORT1FROMMR(r), SHORT2FROMMR(r)};
  }
  // The first position is the anchor and the second the caret, so the first may be the larger one.
  void SetSel(int first, int after) { WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(first, after), MPVOID); }
  void Type(const char* text) {
    PmTestType(text);
    PmTestPumpMessages();
  }
  // Notification codes the owner received from the field, in order.
  std::vector<USHORT> Notifications() {
    std::vector<USHORT> codes;
    for (const SpyRecord& r : Spy::Get().records) {
      // The low word of mp1 is the sender's id and the high word its notification code.
      if (r.hwnd == owner && r.msg == WM_CONTROL && SHORT1FROMMP(r.mp1) == kFieldId) {
        codes.push_back(SHORT2FROMMP(r.mp1));
      }
    }
    return codes;
  }
  size_t Count(USHORT code) {
    std::vector<USHORT> all = Notifications();
    return std::count(all.begin(), all.end(), code);
  }
  // Gives the rectangle the window really has, with the margin included, relative to its parent.
  SWP Pos(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return swp;
  }

  HWND owner = NULLHANDLE;
  HWND field = NULLHANDLE;
};

// ---- Geometry ---------------------------------------------------------------------------------------

PFNWP g_oldEntryProc = nullptr;

// The subclass the calculator puts on its fields: it asks for 3 pixels less on every side.
MRESULT EXPENTRY ShrinkingSubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The structure is changed in place before the field's own procedure sees it and adds its
  // margin. So 30, 40, 120, 18 becomes 33, 43, 114, 12 here and comes out of the old procedure as
  // it was asked for.
  if (msg == WM_ADJUSTWINDOWPOS) {
    auto* swp = static_cast<SWP*>(mp1);
    swp->x += 3;
    swp->y += 3;
    swp->cx -= 6;
    swp->cy -= 6;
  }
  // Every message goes on to the field's former procedure, also the one adjusted above. Without
  // this call the field would neither add its margin nor work as a field at all.
  return g_oldEntryProc(hwnd, msg, mp1, mp2);
}

TEST_F(EntryTest, MarginGrowsEveryRectangleBy3PixelsOnEachSideAndASubclassCancelsIt) {
  SWP p = Pos(field);
  // Created at 10, 10 with 200 x 20: the corner moves out by 3, and both sizes grow by twice 3.
  EXPECT_EQ((std::vector<LONG>{p.x, p.y, p.cx, p.cy}), (std::vector<LONG>{7, 7, 206, 26}));

  WinSetWindowPos(field, NULLHANDLE, 30, 40, 120, 18, SWP_MOVE | SWP_SIZE);
  p = Pos(field);
  EXPECT_EQ((std::vector<LONG>{p.x, p.y, p.cx, p.cy}), (std::vector<LONG>{27, 37, 126, 24}));

  g_oldEntryProc = WinSubclassWindow(field, ShrinkingSubclass);
  for (int i = 0; i < 3; ++i) {  // repeated layouts neither grow nor shrink the field
    WinSetWindowPos(field, NULLHANDLE, 30, 40, 120, 18, SWP_MOVE | SWP_SIZE);
    p = Pos(field);
    EXPECT_EQ((std::vector<LONG>{p.x, p.y, p.cx, p.cy}), (std::vector<LONG>{30, 40, 120, 18}));
  }
  // A size alone keeps the lower-left corner.
  WinSetWindowPos(field, NULLHANDLE, 0, 0, 150, 22, SWP_SIZE);
  p = Pos(field);
  EXPECT_EQ((std::vector<LONG>{p.x, p.y, p.cx, p.cy}), (std::vector<LONG>{30, 40, 150, 22}));

  // Without ES_MARGIN nothing is added.
  HWND plain = Create(0, 10, 50, 100, 20);
  p = Pos(plain);
  EXPECT_EQ((std::vector<LONG>{p.x, p.y, p.cx, p.cy}), (std::vector<LONG>{10, 50, 100, 20}));
}

// ---- Text, notifications and the limit ------------------------------------------------------------------

TEST_F(EntryTest, EveryTextChangeSendsEnChangeAlsoFromWinSetWindowText) {
  Type("ab");
  // One notification for each character typed, not one for each run of them.
  EXPECT_EQ(Count(EN_CHANGE), 2u);
  Key(VK_LEFT);
  Key(VK_HOME);
  SetSel(0, 1);
  EXPECT_EQ(Count(EN_CHANGE), 2u) << "moves and selections change no text";
  Key(VK_DELETE);
  EXPECT_EQ(Count(EN_CHANGE), 3u);
  EXPECT_EQ(Text(), "b");
  WinSetWindowText(field, "b");  // the same text is set again: still a change
  WinSetWindowText(field, "new");
  // Both calls count, the one that changed nothing as well: 3 + 2 = 5.
  EXPECT_EQ(Count(EN_CHANGE), 5u);
  EXPECT_EQ(Text(), "new");
  // A text set by the program puts the caret at the start, which is why the backspace that follows
  // finds nothing to delete.
  EXPECT_EQ(Sel(), std::make_pair(0, 0));
  Key(VK_BACKSPACE);  // at the start: nothing to delete
  EXPECT_EQ(Count(EN_CHANGE), 5u);
  // The owner hears it with the field's id and handle.
  for (const SpyRecord& r : Spy::Get().records) {
    if (r.msg == WM_CONTROL) {
      EXPECT_EQ(HWNDFROMMP(r.mp2), field);
    }
  }
  // The query also resets the flag, so asking a second time gives FALSE.
  EXPECT_TRUE(WinSendMsg(field, EM_QUERYCHANGED, MPVOID, MPVOID));
  EXPECT_FALSE(WinSendMsg(field, EM_QUERYCHANGED, MPVOID, MPVOID));
}

TEST_F(EntryTest, SelectionPositionsCountCharactersNotBytes) {
  // The literal is split before the b because a hex escape takes in every hex digit after it:
  // "\x9Eb" would be read as one number.
  WinSetWindowText(field,
                   "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"
                   "b");                           // a é € 𝄞 b
  // The characters take 1, 2, 3, 4 and 1 bytes, so the five positions below stand for 11 bytes.
  EXPECT_EQ(WinQueryWindowTextLength(field), 11);  // bytes
  Key(VK_END);
  EXPECT_EQ(Sel(), std::make_pair(5, 5));
  Key(VK_LEFT, KC_SHIFT);
  Key(VK_LEFT, KC_SHIFT);
  // The anchor stayed at 5 while the caret went to 3, and the answer still begins with the smaller
  // number.
  EXPECT_EQ(Sel(), std::make_pair(3, 5));
  SetSel(1, 4);
  EXPECT_EQ(Sel(), std::make_pair(1, 4));
  Type("x");
  // Positions 1 to 4 hold the three characters of several bytes, and all of them give way to the
  // x.
  EXPECT_EQ(Text(), "axb");
  EXPECT_EQ(Sel(), std::make_pair(2, 2));
  SetSel(2, 0);  // backwards: anchor after the caret
  EXPECT_EQ(Sel(), std::make_pair(0, 2));
  SetSel(1, 500);  // beyond the end: up to the end
  EXPECT_EQ(Sel(), std::make_pair(1, 3));
  // A buffer too small for the text is filled without splitting a character.
  WinSetWindowText(field, "\xC3\xA9\xC3\xA9");
  char small[4];
  // Of the 4 bytes one is for the terminating zero. The remaining 3 would hold one and a half
  // characters, so only the first is copied, and its 2 bytes are the length returned.
  EXPECT_EQ(WinQueryWindowText(field, sizeof small, small), 2);
  EXPECT_STREQ(small, "\xC3\xA9");
}

TEST_F(EntryTest, TextLimitHoldsAgainstTypingPastingAndSetting) {
  WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(5), MPVOID);
  PmTestClearAlarms();
  Type("abcdefg");
  EXPECT_EQ(Text(), "abcde");
  // The f and the g are refused one by one, each with a notification and an alarm.
  EXPECT_EQ(Count(EN_OVERFLOW), 2u);
  ASSERT_EQ(PmTestAlarmCount(), 2u);
  EXPECT_EQ(PmTestAlarmAt(0), static_cast<ULONG>(WA_WARNING));

  // Pasting takes what fits, in place of the selection.
  SetSel(1, 3);
  PmTestSetClipboardText("123456");
  Key(VK_INSERT, KC_SHIFT);
  // The selected "bc" goes first, which leaves three characters and room for two of the six in the
  // clipboard.
  EXPECT_EQ(Text(), "a12de");
  EXPECT_EQ(Sel(), std::make_pair(3, 3));
  // A paste that is cut short counts as one overflow, however many characters did not fit.
  EXPECT_EQ(Count(EN_OVERFLOW), 3u);
  WinSendMsg(field, EM_PASTE, MPVOID, MPVOID);
  EXPECT_EQ(Text(), "a12de") << "a full field takes nothing more";
  // Two alarms from typing, one from the shortened paste and one from the paste into the full
  // field.
  EXPECT_EQ(PmTestAlarmCount(), 4u);

  // Characters, not bytes, are counted against the limit.
  WinSetWindowText(field, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  // Five of the seven characters stay. They take 10 bytes, twice the limit if bytes were counted.
  EXPECT_EQ(Text(), "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  // A lower limit cuts the text that is there.
  WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(2), MPVOID);
  EXPECT_EQ(Text(), "\xC3\xA9\xC3\xA9");

  // Without creation data the limit is 32 characters.
  HWND plain = Create(0, 10, 50, 100, 20);
  WinSetWindowText(plain, std::string(40, 'x').c_str());
  EXPECT_EQ(WinQueryWindowTextLength(plain), 32);
  // The second member is the text limit, in force from creation on.
  ENTRYFDATA data{sizeof(ENTRYFDATA), 3, 0, 0};
  HWND limited = Create(0, 10, 70, 100, 20, &data);
  WinSetWindowText(limited, "abcdef");
  EXPECT_EQ(WinQueryWindowTextLength(limited), 3);
}

// ---- Keys ------------------------------------------------------------------------------------------------

struct KeyStroke {
  ULONG vk;
  ULONG character;
  ULONG shift;
};
KeyStroke VKey(ULONG vk, ULONG shift = 0) {
  return {vk, 0, shift};
}
KeyStroke Chr(char c, ULONG shift = 0) {
  return {0, static_cast<ULONG>(c), shift};
}

// The selection before the keys may run backwards, with selFirst as the anchor, as the case with
// 3, 1 does. The expected one is given with the smaller position first, as Sel returns it.
struct EditCase {
  const char* name;
  const char* text;
  int selFirst, selAfter;  // before the keys
  std::vector<KeyStroke> keys;
  const char* expected;
  int expFirst, expAfter;
};

// GoogleTest finds this function by the type of its argument and prints the case's name in a
// failure, where it would otherwise dump the bytes of the structure.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

class EntryKeysTest : public EntryTest, public testing::WithParamInterface<EditCase> {};

TEST_P(EntryKeysTest, EditsAsTheKeysSay) {
  const EditCase& c = GetParam();
  WinSetWindowText(field, c.text);
  // This must follow the text, because setting a text moves the caret to the start.
  SetSel(c.selFirst, c.selAfter);
  for (const KeyStroke& k : c.keys) {
    if (k.vk) {
      Key(k.vk, k.shift);
    } else {
      CharKey(k.character, k.shift);
    }
  }
  EXPECT_EQ(Text(), c.expected);
  EXPECT_EQ(Sel(), std::make_pair(c.expFirst, c.expAfter));
}

// Each case gets a field of its own from SetUp. A word move to the right goes to the start of the
// next word, from 0 to 4 in "one two", and also stops at punctuation, at 1 in "1+23". In overtype
// mode X and Y replace a and b, while at the end of the text a character is appended. The last
// argument builds the test names, so each name must be unique and consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, EntryKeysTest,
    testing::Values(
        EditCase{"HomeThenType", "bc", 2, 2, {VKey(VK_HOME), Chr('a')}, "abc", 1, 1},
        EditCase{"EndThenBackspace", "abc", 0, 0, {VKey(VK_END), VKey(VK_BACKSPACE)}, "ab", 2, 2},
        EditCase{"LeftLeftDelete", "abc", 3, 3, {VKey(VK_LEFT), VKey(VK_LEFT), VKey(VK_DELETE)}, "ac", 1, 1},
        EditCase{"RightStopsAtTheEnd", "ab", 1, 1, {VKey(VK_RIGHT), VKey(VK_RIGHT)}, "ab", 2, 2},
        EditCase{"WordLeft", "one two", 7, 7, {VKey(VK_LEFT, KC_CTRL)}, "one two", 4, 4},
        EditCase{"WordLeftTwice",
                 "one two",
                 7,
                 7,
                 {VKey(VK_LEFT, KC_CTRL), VKey(VK_LEFT, KC_CTRL)},
                 "one two",
                 0,
                 0},
        EditCase{"WordRight", "one two", 0, 0, {VKey(VK_RIGHT, KC_CTRL)}, "one two", 4, 4},
        EditCase{"WordRightStopsAtPunctuation", "1+23", 0, 0, {VKey(VK_RIGHT, KC_CTRL)}, "1+23", 1, 1},
        EditCase{"SelectWordRight", "one two", 0, 0, {VKey(VK_RIGHT, KC_CTRL | KC_SHIFT)}, "one two", 0, 4},
        EditCase{"ShiftHome", "abc", 3, 3, {VKey(VK_HOME, KC_SHIFT)}, "abc", 0, 3},
        EditCase{"ShiftEnd", "abc", 1, 1, {VKey(VK_END, KC_SHIFT)}, "abc", 1, 3},
        EditCase{
            "ShiftLeftTwice", "abcd", 4, 4, {VKey(VK_LEFT, KC_SHIFT), VKey(VK_LEFT, KC_SHIFT)}, "abcd", 2, 4},
        EditCase{"LeftCollapsesToTheSelectionStart", "abcd", 1, 3, {VKey(VK_LEFT)}, "abcd", 1, 1},
        EditCase{"RightCollapsesToTheSelectionEnd", "abcd", 1, 3, {VKey(VK_RIGHT)}, "abcd", 3, 3},
        EditCase{"TypingReplacesTheSelection", "abc", 1, 2, {Chr('Z')}, "aZc", 2, 2},
        EditCase{"BackspaceDeletesTheSelection", "abcd", 1, 3, {VKey(VK_BACKSPACE)}, "ad", 1, 1},
        EditCase{"DeleteDeletesTheSelection", "abcd", 3, 1, {VKey(VK_DELETE)}, "ad", 1, 1},
        EditCase{"CtrlDeleteDeletesToTheEnd", "abcd", 1, 1, {VKey(VK_DELETE, KC_CTRL)}, "a", 1, 1},
        EditCase{"InsertSwitchesToOvertype", "abc", 0, 0, {VKey(VK_INSERT), Chr('X'), Chr('Y')}, "XYc", 2, 2},
        EditCase{"OvertypeAppendsAtTheEnd", "ab", 2, 2, {VKey(VK_INSERT), Chr('c')}, "abc", 3, 3},
        EditCase{"InsertTwiceIsInsertAgain",
                 "abc",
                 0,
                 0,
                 {VKey(VK_INSERT), VKey(VK_INSERT), Chr('X')},
                 "Xabc",
                 1,
                 1},
        EditCase{"SpaceIsACharacter", "ab", 1, 1, {VKey(VK_SPACE)}, "a b", 2, 2},
        EditCase{"CtrlSlashSelectsAll", "abc", 1, 1, {Chr('/', KC_CTRL)}, "abc", 0, 3},
        EditCase{"CtrlLetterIsNotTyped", "abc", 3, 3, {Chr('x', KC_CTRL), Chr('y', KC_ALT)}, "abc", 3, 3}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(EntryTest, ReadOnlyFieldMovesAndSelectsButDoesNotEdit) {
  WinSetWindowText(field, "abc");
  // The answer is the state before the call, and the field could be edited until now.
  EXPECT_FALSE(WinSendMsg(field, EM_SETREADONLY, MPFROMLONG(TRUE), MPVOID));
  EXPECT_TRUE(WinSendMsg(field, EM_QUERYREADONLY, MPVOID, MPVOID));
  // Setting the text above sent EN_CHANGE. Without clearing the records the count of 0 below would
  // fail.
  Spy::Get().records.clear();
  Key(VK_END);
  Type("x");
  Key(VK_BACKSPACE);
  // From the end back to the start, which selects the whole text for the copy further down.
  Key(VK_HOME, KC_SHIFT);
  PmTestSetClipboardText("zz");
  Key(VK_INSERT, KC_SHIFT);
  Key(VK_DELETE, KC_SHIFT);  // cut copies nothing away from a read-only field
  EXPECT_EQ(Text(), "abc");
  EXPECT_EQ(Sel(), std::make_pair(0, 3));
  EXPECT_EQ(Count(EN_CHANGE), 0u);
  Key(VK_INSERT, KC_CTRL);  // copying is allowed
  char clip[16] = "";
  // The "zz" put there for the paste has been replaced by the copied selection.
  ASSERT_TRUE(PmTestQueryClipboardText(clip, sizeof clip));
  EXPECT_STREQ(clip, "abc");
}

TEST_F(EntryTest, ClipboardKeysCopyCutAndPasteThroughTheClipboard) {
  WinSetWindowText(field, "hello world");
  SetSel(0, 5);
  Key(VK_INSERT, KC_CTRL);
  char clip[32] = "";
  ASSERT_TRUE(PmTestQueryClipboardText(clip, sizeof clip));
  EXPECT_STREQ(clip, "hello");
  EXPECT_EQ(Text(), "hello world");

  // The selection takes in the blank before the second word, and the blank must arrive in the
  // clipboard with it.
  SetSel(5, 11);
  Key(VK_DELETE, KC_SHIFT);
  ASSERT_TRUE(PmTestQueryClipboardText(clip, sizeof clip));
  EXPECT_STREQ(clip, " world");
  EXPECT_EQ(Text(), "hello");

  Key(VK_HOME);
  PmTestSetClipboardText("\n\xC3\xA9t\xC3\xA9\t\r\n");  // one line, without the blanks at its ends
  Key(VK_INSERT, KC_SHIFT);
  EXPECT_EQ(Text(), "\xC3\xA9t\xC3\xA9hello");
  // The caret stands behind the three characters pasted, which are five bytes.
  EXPECT_EQ(Sel(), std::make_pair(3, 3));

  SetSel(0, 3);
  WinSendMsg(field, EM_CLEAR, MPVOID, MPVOID);
  EXPECT_EQ(Text(), "hello");
  PmTestSetClipboardText(nullptr);
  Key(VK_INSERT, KC_SHIFT);  // an empty clipboard pastes nothing
  EXPECT_EQ(Text(), "hello");
}

// Of a clipboard text far longer than the field takes only the start is read, with room for the line
// breaks that become spaces.
TEST_F(EntryTest, APasteReadsOnlyAsMuchOfTheClipboardAsTheFieldCanTake) {
  // The limit of 10 less the two characters in the field leaves room for 8.
  WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(10), MPVOID);
  WinSetWindowText(field, "ab");
  SetSel(1, 1);
  // Eight megabytes of filler make reading everything stand out clearly from reading the start.
  const std::string huge = "\r\n\r\n12345\r\n67890" + std::string(8 << 20, 'x');
  PmTestSetClipboardText(huge.c_str());
  Key(VK_INSERT, KC_SHIFT);
  // The leading line breaks vanish and the one in the middle becomes a single blank, so "12345 67"
  // fills the 8 places between a and b.
  EXPECT_EQ(Text(), "a12345 67b");
  // Zero would mean that the counter saw no reading at all, and then the upper bound below would
  // prove nothing.
  EXPECT_GT(PmTestClipboardBytesRead(), 0u);
  EXPECT_LT(PmTestClipboardBytesRead(), 64u << 10) << "the whole text was read";
}

// The keys every Linux program knows, beside the system's own; with Caps Lock on as well.
TEST_F(EntryTest, CtrlACXVAndZSelectCopyCutPasteAndUndo) {
  struct Case {
    const char* name;
    const char* text;
    int first, after;
    ULONG key;
    const char* clipboardBefore;  // nullptr: empty
    const char* expectedText;
    std::pair<int, int> expectedSel;
    const char* expectedClipboard;
  };
  // In the paste row the tab and the line break at the ends go and the inner break becomes a
  // blank, so "12 +3" brings five characters and the caret moves from 1 to 6. The clipboard itself
  // keeps its text unaltered. The last row sends a capital C with only Ctrl held, as the keyboard
  // does with Caps Lock on.
  const Case cases[] = {
      {"Ctrl+A selects all", "hello", 2, 2, 'a', nullptr, "hello", {0, 5}, nullptr},
      {"Ctrl+C copies the selection", "hello", 1, 4, 'c', nullptr, "hello", {1, 4}, "ell"},
      {"Ctrl+X cuts it", "hello", 1, 4, 'x', nullptr, "ho", {1, 1}, "ell"},
      {"Ctrl+V pastes one line", "ho", 1, 1, 'v', "\t12\r\n+3 \n", "h12 +3o", {6, 6}, "\t12\r\n+3 \n"},
      {"with Caps Lock", "hello", 0, 2, 'C', nullptr, "hello", {0, 2}, "he"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WinSetWindowText(field, c.text);
    SetSel(c.first, c.after);
    // Set anew for every case, or the text copied by one would still be there for the next.
    PmTestSetClipboardText(c.clipboardBefore);
    CharKey(c.key, KC_CTRL);
    EXPECT_EQ(Text(), c.expectedText);
    EXPECT_EQ(Sel(), c.expectedSel);
    char clip[32] = "";
    // The query tells whether there is a text at all, so after Ctrl+A the clipboard must still be
    // empty.
    EXPECT_EQ(PmTestQueryClipboardText(clip, sizeof clip), c.expectedClipboard != nullptr);
    if (c.expectedClipboard) EXPECT_STREQ(clip, c.expectedClipboard);
  }
}

// Characters typed one after the other are one change; a second Ctrl+Z takes the undo back. What the
// program puts in the field is not undone.
TEST_F(EntryTest, CtrlZUndoesTheLastChangeAndASecondOneRedoesIt) {
  WinSetWindowText(field, "1+2");
  Key(VK_END);
  Type("*34");
  // One undo takes back all three characters typed.
  CharKey('z', KC_CTRL);
  EXPECT_EQ(Text(), "1+2");
  CharKey('z', KC_CTRL);
  EXPECT_EQ(Text(), "1+2*34");
  Key(VK_BACKSPACE);
  // Moves the caret from 5 to 4, in front of the 3, so the 5 typed next makes "1+2*53".
  Key(VK_LEFT);
  Type("5");  // the move ended the typing: this is a change of its own
  CharKey('z', KC_CTRL);
  EXPECT_EQ(Text(), "1+2*3");
  // Undo brings back the caret as well as the text: 4 is where it stood before the 5 was typed.
  EXPECT_EQ(Sel(), std::make_pair(4, 4));
  SetSel(0, 5);
  CharKey('x', KC_CTRL);
  CharKey('z', KC_CTRL);
  EXPECT_EQ(Text(), "1+2*3");
  // This also discards the cut that was just undone, so the Ctrl+Z that follows finds nothing to
  // take back or repeat.
  WinSetWindowText(field, "set by the program");
  CharKey('z', KC_CTRL);
  EXPECT_EQ(Text(), "set by the program");
}

TEST_F(EntryTest, KeysTheFieldDoesNotUseGoToTheOwner) {
  WinSetWindowText(field, "abc");
  Spy::Get().records.clear();
  for (ULONG vk : {VK_NEWLINE, VK_ENTER, VK_TAB, VK_UP, VK_DOWN, VK_ESC, VK_F1}) Key(vk);
  // A key the field does use. It must change the text and be missing from the list of keys that
  // reached the owner.
  Type("z");
  std::vector<ULONG> keys;
  for (const SpyRecord& r : Spy::Get().records) {
    // Releases are left out, so that each key is counted by its press alone.
    if (r.hwnd == owner && r.msg == WM_CHAR && !(SHORT1FROMMP(r.mp1) & KC_KEYUP))
      keys.push_back(SHORT2FROMMP(r.mp2));
  }
  EXPECT_EQ(keys, (std::vector<ULONG>{VK_NEWLINE, VK_ENTER, VK_TAB, VK_UP, VK_DOWN, VK_ESC, VK_F1}));
  EXPECT_EQ(Text(), "zabc");
  EXPECT_EQ(WinSendMsg(field, WM_QUERYDLGCODE, MPVOID, MPVOID), MRFROMLONG(DLGC_ENTRYFIELD));
}

// ---- Focus, scrolling, mouse and context menu ------------------------------------------------------------

TEST_F(EntryTest, FocusChangesAreNotified) {
  // It has the same id as the first field, so the records are told apart by the handle.
  HWND other = Create(0, 10, 50, 100, 20);
  WinSetFocus(HWND_DESKTOP, other);
  WinSetFocus(HWND_DESKTOP, field);
  std::vector<std::pair<HWND, USHORT>> seen;
  for (const SpyRecord& r : Spy::Get().records) {
    if (r.hwnd == owner && r.msg == WM_CONTROL) seen.push_back({HWNDFROMMP(r.mp2), SHORT2FROMMP(r.mp1)});
  }
  // The field that loses the focus reports before the one that gets it. No messages are pumped in
  // between: the notifications are in the records by the time WinSetFocus returns.
  std::vector<std::pair<HWND, USHORT>> expected{
      {field, EN_KILLFOCUS}, {other, EN_SETFOCUS}, {other, EN_KILLFOCUS}, {field, EN_SETFOCUS}};
  EXPECT_EQ(seen, expected);
}

TEST_F(EntryTest, LongTextScrollsWithTheCaretAndFirstCharCanBeSet) {
  // The default limit of 32 characters would not let the text grow long enough to scroll.
  WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(200), MPVOID);
  std::string longText(120, 'm');
  Type(longText.c_str());
  int first = SHORT1FROMMR(WinSendMsg(field, EM_QUERYFIRSTCHAR, MPVOID, MPVOID));
  EXPECT_GT(first, 0) << "the caret at the end stays in view";
  EXPECT_GT(Count(EN_SCROLL), 0u);
  Key(VK_HOME);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(field, EM_QUERYFIRSTCHAR, MPVOID, MPVOID)), 0);

  // Setting the first character and then the selection leaves the view where it was set.
  WinSendMsg(field, EM_SETFIRSTCHAR, MPFROMSHORT(8), MPVOID);
  SetSel(10, 10);
  // Position 10 is already in view when the text starts at 8, so the selection has no reason to
  // scroll.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(field, EM_QUERYFIRSTCHAR, MPVOID, MPVOID)), 8);
  SetSel(0, 200);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(field, EM_QUERYFIRSTCHAR, MPVOID, MPVOID)), 8);
  // The end asked for was 200, and the text stops at 120.
  EXPECT_EQ(Sel(), std::make_pair(0, 120));
}

// The field's text starts 3 pixels in (its margin); x positions are measured with the field's font.
LONG TextWidth(HWND hwnd, const char* text) {
  HPS hps = WinGetPS(hwnd);
  POINTL box[TXTBOX_COUNT];
  GpiQueryTextBox(hps, static_cast<LONG>(strlen(text)), text, TXTBOX_COUNT, box);
  WinReleasePS(hps);
  return box[TXTBOX_CONCAT].x;
}

TEST_F(EntryTest, MouseSetsTheCaretSelectsByDraggingAndWordsByDoubleClick) {
  WinSetWindowText(field, "aaaa bbbb cccc");
  SWP p = Pos(field);
  // The 100 is the owner's corner on the desktop. The field's position is relative to that, and
  // its text begins behind the 3 pixels of margin.
  LONG left = 100 + p.x + 3, y = 100 + p.y + p.cy / 2;  // desktop coordinates of the text start
  LONG width = TextWidth(field, "aaaa bbbb cccc");
  ASSERT_GT(width, 20);

  PmTestClick(1, left + width + 20, y);  // beyond the text: at its end
  PmTestPumpMessages();
  EXPECT_EQ(Sel(), std::make_pair(14, 14));

  // Moves well past the last click, so this press starts a drag and does not make a double click
  // of the two.
  PmTestAdvanceClock(1000);
  PmTestMouseButton(1, TRUE, left, y);
  // The field takes the capture only when it handles the press, so the message has to be delivered
  // before the check.
  PmTestPumpMessages();
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), field);
  PmTestMouseMove(left + TextWidth(field, "aaaa b"), y);
  PmTestMouseButton(1, FALSE, left + TextWidth(field, "aaaa b"), y);
  PmTestPumpMessages();
  // Six characters lie left of the point where the button was let go, and dragging selects exactly
  // up to there.
  EXPECT_EQ(Sel(), std::make_pair(0, 6));
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);

  PmTestAdvanceClock(1000);
  LONG inB = left + TextWidth(field, "aaaa bb");
  PmTestClick(1, inB, y);
  // Only 100 ms after the first click and at the same point: the two make a double click.
  PmTestAdvanceClock(100);
  PmTestClick(1, inB, y);
  PmTestPumpMessages();
  // The word "bbbb" alone, without the blank behind it.
  EXPECT_EQ(Sel(), std::make_pair(5, 9));
}

// What the user selects, with the keys or the mouse, is the desktop's PRIMARY selection; the middle
// button pastes it where it is pressed. A selection the program makes leaves it alone.
TEST_F(EntryTest, SelectingOffersPrimaryAndTheMiddleButtonPastesIt) {
  char primary[32] = "";
  // Starts with no selection on offer, so that a text found later can only come from the field.
  PmTestSetPrimaryText(nullptr);
  WinSetWindowText(field, "aaaa bbbb");
  SetSel(0, 4);
  EXPECT_FALSE(PmTestQueryPrimaryText(primary, sizeof primary));
  Key(VK_END, KC_SHIFT);
  ASSERT_TRUE(PmTestQueryPrimaryText(primary, sizeof primary));
  // The anchor is still the 0 from SetSel, so Shift+End makes the selection longer and does not
  // begin a new one at 4.
  EXPECT_STREQ(primary, "aaaa bbbb");

  SWP p = Pos(field);
  LONG left = 100 + p.x + 3, y = 100 + p.y + p.cy / 2;
  PmTestAdvanceClock(1000);
  PmTestMouseButton(1, TRUE, left + TextWidth(field, "aaaa "), y);
  PmTestMouseMove(left + TextWidth(field, "aaaa bb"), y);
  PmTestMouseButton(1, FALSE, left + TextWidth(field, "aaaa bb"), y);
  PmTestPumpMessages();
  ASSERT_TRUE(PmTestQueryPrimaryText(primary, sizeof primary));
  // The drag went from position 5 to 7.
  EXPECT_STREQ(primary, "bb");

  PmTestSetPrimaryText("\n7*\t");  // another program's selection
  PmTestAdvanceClock(1000);
  // The point lies between the first word and the blank, at position 4.
  PmTestClick(3, left + TextWidth(field, "aaaa"), y);
  PmTestPumpMessages();
  // Cleaned like any paste: the line break and the tab at the ends are gone, and "7*" goes in at
  // 4, which leaves the caret at 6.
  EXPECT_EQ(Text(), "aaaa7* bbbb");
  EXPECT_EQ(Sel(), std::make_pair(6, 6));
}

TEST_F(EntryTest, ContextMenuRequestsGoToTheOwnerInItsCoordinates) {
  SWP p = Pos(field);
  PmTestClick(2, 100 + p.x + 20, 100 + p.y + 5);
  PmTestPumpMessages();
  Key(VK_F10, KC_SHIFT);
  std::vector<MPARAM> where;
  for (const SpyRecord& r : Spy::Get().records) {
    if (r.hwnd == owner && r.msg == WM_CONTEXTMENU) where.push_back(r.mp1);
  }
  ASSERT_EQ(where.size(), 2u);
  // The click was at 100 + p.x + 20 on the desktop. Less the owner's corner at 100, that is the
  // position the owner gets.
  EXPECT_EQ(SHORT1FROMMP(where[0]), p.x + 20);
  EXPECT_EQ(SHORT2FROMMP(where[0]), p.y + 5);
  EXPECT_EQ(where[1], MPVOID) << "from the keyboard: no position";

  // A subclass in front of the field decides where requests go: the field sends none itself.
  g_oldEntryProc = WinSubclassWindow(field, ShrinkingSubclass);
  Spy::Get().records.clear();
  Key(VK_F10, KC_SHIFT);
  EXPECT_EQ(Spy::Get().Count(owner, WM_CONTEXTMENU), 0u);
}

TEST_F(EntryTest, SelectionIsPaintedInHighlightColoursAndPresParamsColourTheField) {
  WinSetWindowText(field, "MMMM");
  SetSel(0, 4);
  PmTestPumpMessages();
  SWP p = Pos(field);
  // With 3 pixels of margin the highest row of the text area is p.cy - 1 - 3.
  LONG yMid = p.cy / 2, yTop = p.cy - 4;  // the text area's top row holds no glyph
  EXPECT_EQ(PmTestPixel(field, 4, yTop),
            WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEBACKGROUND, 0) & 0xFFFFFF)
      << "the start of the selected text";
  // Far to the right of four letters, so this is the field's plain background and not the
  // selection's.
  EXPECT_EQ(PmTestPixel(field, p.cx - 5, yMid),
            WinQuerySysColor(HWND_DESKTOP, SYSCLR_ENTRYFIELD, 0) & 0xFFFFFF);

  ULONG green = 0x00FF00;
  WinSetPresParam(owner, PP_BACKGROUNDCOLOR, sizeof green, &green);  // inherited by the field
  PmTestPumpMessages();
  EXPECT_EQ(PmTestPixel(field, p.cx - 5, yMid), green);
  ULONG blue = 0x0000FF;
  WinSetPresParam(field, PP_BACKGROUNDCOLOR, sizeof blue, &blue);
  PmTestPumpMessages();
  // The field's own colour wins over the one inherited from its owner.
  EXPECT_EQ(PmTestPixel(field, p.cx - 5, yMid), blue);
  EXPECT_NE(PmTestPixel(field, 0, yMid), blue) << "the margin's edge";
}

TEST_F(EntryTest, OtherThreadsEditThroughMessages) {
  std::atomic<bool> done{false};
  // Both calls wait until the thread that owns the field has handled them, so the worker can
  // finish only while that thread pumps its messages.
  std::thread worker([&] {
    WinSetWindowText(field, "12345");
    WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(1, 3), MPVOID);
    done = true;
  });
  // Ends the loop after 20 seconds even if the worker has not reported that it is done.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done && std::chrono::steady_clock::now() < deadline) PmTestPumpMessages();
  // Joining before the loop would leave both threads waiting for each other: the worker for its
  // message to be handled, this one for the worker.
  worker.join();
  EXPECT_EQ(Text(), "12345");
  EXPECT_EQ(Sel(), std::make_pair(1, 3));
}

}  // namespace
