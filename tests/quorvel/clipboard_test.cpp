// The clipboard commands: what paste and copy compose, and the commands from the menu, the buttons
// and the output field's own key, with the automatic minimize after a copy.
#include "clipboard.h"

#include <functional>
#include <utility>
#include <vector>

#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

// ---- Composition ------------------------------------------------------------------------------

struct PasteCase {
  const char* field;
  const char* clipboard;
  ULONG first, after, maxChars;
  const char* expected;
};

TEST(ComposePasteTest, ReplacesSelectionOrWholeTextWithOneLineCutToMaxChars) {
  const PasteCase cases[] = {
      {"xyz", "42", 1, 2, 2048, "x42z"},
      {"xyz", "42", 2, 2, 2048, "42"},  // a caret alone: the whole input is replaced
      {"xyz", "42", 0, 0, 2048, "42"},
      {"xyz", "42", 0, 3, 2048, "42"},
      {"", "42", 0, 0, 2048, "42"},
      {"xyz", "", 1, 2, 2048, "xz"},
      {"xyz", "12345", 1, 2, 4, "x123"},
      {"", "123456789012", 0, 0, 10, "1234567890"},
      {"xyz", "42", 1, 2, 0, ""},
      {"", "1+2\n3+4", 0, 0, 2048, "1+2 3+4"},
      {"ab", "7\r8", 1, 2, 2048, "a7 8"},
      {"xyz", "\n42", 1, 2, 2048, "x42z"},
      // Positions and the limit count characters, not bytes.
      {"äöü", "€", 1, 2, 2048, "ä€ü"},
      {"", "ééééé", 0, 0, 3, "ééé"},
      {"äb", "€€€", 1, 2, 3, "ä€€"},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " <- " << c.clipboard << " [" << c.first << ", " << c.after
                                    << ") max " << c.maxChars);
    EXPECT_EQ(ComposePaste(c.field, c.clipboard, c.first, c.after, c.maxChars), c.expected);
  }
}

// Text copied from a terminal, a document or a spreadsheet: every run of line breaks, tabs and other
// control characters is one space, and the blanks at either end go.
TEST(OneLineTest, ControlCharactersBecomeOneSpaceAndTheEndsAreTrimmed) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1+2", "1+2"},
      {"1+2\n3+4", "1+2 3+4"},
      {"1+2\r\n3+4\r\n", "1+2 3+4"},
      {"\n\n  sqrt(2)\t", "sqrt(2)"},
      {"1\t\t2\t3", "1 2 3"},
      {"a \n b", "a   b"},  // blanks inside are the text's own
      {"x\x1b[0my", "x [0my"},
      {"\xc2\x85\xc3\xa4\xc2\x9f", "ä"},  // C1 controls around an umlaut
      {"\r\n\t ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OneLine(c.text), c.expected);
  }
}

struct CopyCase {
  const char* result;
  ULONG first, after;
  BOOL selectAll;
  const char* expected;
};

TEST(ComposeCopyTest, TakesSelectionElseWholeResultOnlyWithSelectAll) {
  const CopyCase cases[] = {
      {"123.456", 1, 3, FALSE, "23"}, {"123.456", 1, 3, TRUE, "23"},      {"123.456", 0, 7, FALSE, "123.456"},
      {"123.456", 2, 2, FALSE, ""},   {"123.456", 2, 2, TRUE, "123.456"}, {"123.456", 0, 0, TRUE, "123.456"},
      {"π≈3.142", 1, 2, FALSE, "≈"},  {"π≈3.142", 0, 3, FALSE, "π≈3"},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.result << " [" << c.first << ", " << c.after << ") all "
                                    << c.selectAll);
    EXPECT_EQ(ComposeCopy(c.result, c.first, c.after, c.selectAll), c.expected);
  }
}

// ---- Paste --------------------------------------------------------------------------------------

class PasteTest : public AppTest {
 protected:
  // The two ways to paste that reach the dispatcher: the menu item and a click on the paste button.
  std::vector<std::pair<const char*, std::function<void()>>> Ways() {
    return {{"menu", [this] { Command(IDM_PASTESOURCE, CMDSRC_MENU); }},
            {"button", [this] { Click(Child(ID_INFIELDBUTTON)); }}};
  }
  void SetInput(const char* text, USHORT first, USHORT after) {
    WinSetWindowText(Input(), text);
    Select(Input(), first, after);
  }
};

TEST_F(PasteTest, ReplacesSelectionOrWholeInput) {
  Start();
  PmTestSetClipboardText("42");
  NextClipboardLook();
  ASSERT_TRUE(WinIsWindowEnabled(Child(ID_INFIELDBUTTON)));
  for (auto& [way, paste] : Ways()) {
    SCOPED_TRACE(way);
    SetInput("xyz", 1, 2);
    paste();
    EXPECT_EQ(Text(Input()), "x42z");
    SetInput("xyz", 1, 1);
    paste();
    EXPECT_EQ(Text(Input()), "42");
  }
}

TEST_F(PasteTest, WithoutTextOnClipboardLeavesInputAndClipboardUsable) {
  Start();
  PmTestSetClipboardText("42");
  NextClipboardLook();
  // The text goes between two looks of the watch: the button is still enabled.
  PmTestSetClipboardText(nullptr);
  for (auto& [way, paste] : Ways()) {
    SCOPED_TRACE(way);
    SetInput("xyz", 1, 2);
    paste();
    EXPECT_EQ(Text(Input()), "xyz");
    EXPECT_EQ(Selection(Input()), std::make_pair(USHORT{1}, USHORT{2}));
  }
  // The clipboard was closed again: both commands still work.
  PmTestSetClipboardText("7");
  Command(IDM_PASTESOURCE, CMDSRC_MENU);
  EXPECT_EQ(Text(Input()), "x7z");
  WinSetWindowText(Output(), "3.000");
  Select(Output(), 0, 1);
  Command(IDM_COPYRESULT, CMDSRC_MENU);
  EXPECT_EQ(ClipboardText(), "3");
}

TEST_F(PasteTest, LongClipboardTextIsCutToMaxCharacters) {
  SETTINGS record = kDefaultSettings;
  record.maxChars = 10;
  StartWith(record);
  struct {
    const char* clipboard;
    const char* expected;
  } cases[] = {
      {"123456789012345", "1234567890"},
      {"ääääääääääää", "ääääääääää"},  // ten characters, twenty bytes
      {"\n1+2+3+4+5+6\n7", "1+2+3+4+5+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clipboard);
    PmTestSetClipboardText(c.clipboard);
    SetInput("ab", 0, 1);
    Command(IDM_PASTESOURCE, CMDSRC_MENU);
    EXPECT_EQ(Text(Input()), c.expected);
  }
}

// A text of megabytes is read only as far as the input can take it.
TEST_F(PasteTest, OfALongClipboardTextOnlyWhatTheInputTakesIsRead) {
  SETTINGS record = kDefaultSettings;
  record.maxChars = 10;
  StartWith(record);
  const std::string huge = "\n\n1+2+3+4+5+6" + std::string(8 << 20, '7');
  for (auto& [way, paste] : Ways()) {
    SCOPED_TRACE(way);
    PmTestSetClipboardText(huge.c_str());
    NextClipboardLook();
    SetInput("ab", 0, 2);
    paste();
    EXPECT_EQ(Text(Input()), "1+2+3+4+5+");
    EXPECT_GT(PmTestClipboardBytesRead(), 0u);
    EXPECT_LT(PmTestClipboardBytesRead(), 64u << 10) << "the whole text was read";
  }
}

// ---- Copy ---------------------------------------------------------------------------------------

class CopyTest : public AppTest {
 protected:
  void StartWithFlags(ULONG selectAll, ULONG autoMinimize) {
    SETTINGS record = kDefaultSettings;
    record.selectAll = selectAll;
    record.autoMinimize = autoMinimize;
    // A frame is minimised only when its resume key can bring it back.
    record.resumeKey = HOOKKEY{VK_F1 << 16, KC_CTRL | KC_VIRTUALKEY | KC_SCANCODE};
    StartWith(record);
  }
  void Restore() {
    WinSetWindowPos(app.frame, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE | SWP_ZORDER | SWP_ACTIVATE);
    Pump();
    ASSERT_FALSE(Minimized());
  }
  // Copies as `way` says, with the output field showing `result` selected from first to after.
  void CopyBy(const std::string& way, const char* result, USHORT first, USHORT after) {
    WinSetWindowText(Output(), result);
    Select(Output(), first, after);
    PmTestSetClipboardText("old");
    if (way == "menu") {
      Command(IDM_COPYRESULT, CMDSRC_MENU);
    } else if (way == "button") {
      Click(Child(ID_OUTFIELDBUTTON));
    } else {
      WinSetFocus(HWND_DESKTOP, Output());
      Key(VK_INSERT, KC_CTRL);
    }
  }
};

TEST_F(CopyTest, SelectionOrNothingWithoutSelectAll) {
  StartWithFlags(0, 0);
  for (const char* way : {"menu", "button"}) {
    SCOPED_TRACE(way);
    CopyBy(way, "123.456", 1, 3);
    EXPECT_EQ(ClipboardText(), "23");
    // Without a selection the clipboard is emptied and receives an empty text.
    CopyBy(way, "123.456", 2, 2);
    EXPECT_EQ(ClipboardText(), "");
    EXPECT_FALSE(Minimized());
  }
}

TEST_F(CopyTest, WithoutMemoryForTheTextLeavesClipboardAsItWas) {
  StartWithFlags(1, 0);
  WinSetWindowText(Output(), "3.000");
  PmTestSetClipboardText("old");
  PmTestFailNextAllocation();
  Command(IDM_COPYRESULT, CMDSRC_MENU);
  EXPECT_EQ(ClipboardText(), "old");
  Command(IDM_COPYRESULT, CMDSRC_MENU);
  EXPECT_EQ(ClipboardText(), "3.000");
}

TEST_F(CopyTest, WholeResultWithSelectAll) {
  StartWithFlags(1, 0);
  Calculate("1+2");
  ASSERT_EQ(Text(Output()), "3.000");
  for (const char* way : {"menu", "button"}) {
    SCOPED_TRACE(way);
    Select(Output(), 0, 0);
    PmTestSetClipboardText("old");
    if (std::string(way) == "menu") {
      Command(IDM_COPYRESULT, CMDSRC_MENU);
    } else {
      Click(Child(ID_OUTFIELDBUTTON));
    }
    EXPECT_EQ(ClipboardText(), "3.000");
  }
}

TEST_F(CopyTest, MenuAndButtonMinimizeWithAutoMinimizeButTheFieldsKeyDoesNot) {
  StartWithFlags(0, 1);
  CopyBy("ctrl+ins", "123.456", 4, 7);
  EXPECT_EQ(ClipboardText(), "456");
  EXPECT_FALSE(Minimized());
  for (const char* way : {"menu", "button"}) {
    SCOPED_TRACE(way);
    CopyBy(way, "123.456", 0, 3);
    EXPECT_EQ(ClipboardText(), "123");
    EXPECT_TRUE(Minimized());
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_BOTTOM), app.frame);
    Restore();
  }
}

// The minimised window gives up activation and the keyboard: typing goes elsewhere, not into it.
TEST_F(CopyTest, AutoMinimizeDeactivatesTheFrame) {
  StartWithFlags(0, 1);
  WinSetWindowText(Input(), "1+2");
  CopyBy("menu", "3.000", 0, 1);
  ASSERT_TRUE(Minimized());
  EXPECT_NE(WinQueryActiveWindow(HWND_DESKTOP), app.frame);
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  EXPECT_FALSE(focus && (focus == app.frame || WinIsChild(focus, app.frame)));
  Type("5");
  EXPECT_EQ(Text(Input()), "1+2");
}

}  // namespace
}  // namespace quorveltest
