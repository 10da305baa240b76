// Message boxes: modal over their owner, titled and worded as asked, answering the button chosen with
// the keyboard.
#include <pm/pm.h>

#include <cstring>
#include <string>

#include "win_fixture.h"

namespace {

// What the box showed, read from inside its modal loop.
struct Seen {
  HWND box = NULLHANDLE;
  std::string title;
  std::vector<std::string> texts;  // of its items, in order
  LONG bodyHeight = 0, boxWidth = 0;
  // Starts true, so the check for a disabled owner passes only if the handler has run.
  bool ownerEnabled = true;
};

class MessageBoxTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    owner = TopLevel(100, 100, 400, 300);
    PmTestPumpMessages();
  }

  // Reads the box when its loop first runs, then presses the keys.
  void InspectThenPress(std::vector<std::pair<ULONG, ULONG>> keys) {
    // WinMessageBox does not return until the box is answered, so the inspection is a WM_USER
    // handler which the box's own loop dispatches. The lambda holds the keys by copy, as it runs
    // after this method has returned.
    Spy::Get().handlers[WM_USER] = [this, keys](HWND, MPARAM, MPARAM) {
      seen.box = WinQueryActiveWindow(HWND_DESKTOP);
      char text[512];
      WinQueryWindowText(seen.box, sizeof text, text);
      seen.title = text;
      SWP swp;
      WinQueryWindowPos(seen.box, &swp);
      seen.boxWidth = swp.cx;
      for (HWND c = WinQueryWindow(seen.box, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
        // The title is read from the box itself, so the title bar is left out of the item texts.
        if (WinQueryWindowUShort(c, QWS_ID) == FID_TITLEBAR) continue;
        WinQueryWindowText(c, sizeof text, text);
        seen.texts.push_back(text);
        char cls[32];
        WinQueryClassName(c, sizeof cls, cls);
        // An item that is not a button counts as the body; the last one met sets the height.
        if (strcmp(cls, WC_BUTTON) != 0) {
          WinQueryWindowPos(c, &swp);
          seen.bodyHeight = swp.cy;
        }
      }
      seen.ownerEnabled = WinIsWindowEnabled(owner);
      // The presses are queued here and read by the box's loop once this handler has returned.
      for (auto [vk, c] : keys) {
        if (vk) {
          PmTestKey(vk, 0);
        } else {
          PmTestKeyDown(c, 0, 0, 0, FALSE);
          PmTestKeyUp(c, 0, 0, 0);
        }
      }
      return MRFROMLONG(0);
    };
    // Posted, not sent: a sent message would run the handler at once, before the box exists.
    WinPostMsg(owner, WM_USER, MPVOID, MPVOID);
  }

  HWND owner = NULLHANDLE;
  Seen seen;
};

TEST_F(MessageBoxTest, ModalBoxAnswersMbidOkForEnter) {
  PmTestKey(VK_ENTER, 0);  // read by the box's modal loop
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, owner, "Out of Memory !", "ERROR", 0, MB_OK | MB_ERROR),
            static_cast<ULONG>(MBID_OK));
  EXPECT_TRUE(WinIsWindowEnabled(owner));
  PmTestKey(VK_ENTER, 0);
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Failed to load help manager!", "WARNING", 0,
                          MB_OK | MB_ICONEXCLAMATION),
            static_cast<ULONG>(MBID_OK));
}

TEST_F(MessageBoxTest, BoxIsTitledWordWrappedAndDisablesItsOwnerMeanwhile) {
  std::string text =
      "This is a long message that cannot fit on one line of a message box, so it is wrapped "
      "between its words onto several lines, each no wider than the box allows.";
  InspectThenPress({{VK_ENTER, 0}});
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, owner, text.c_str(), "Caption", 0, MB_OKCANCEL | MB_INFORMATION),
            static_cast<ULONG>(MBID_OK));
  EXPECT_EQ(seen.title, "Caption");
  // Wrapping shows in the height of the body, not in its window text, which comes back whole.
  EXPECT_EQ(seen.texts, (std::vector<std::string>{text, "OK", "Cancel"}));
  EXPECT_FALSE(seen.ownerEnabled);
  EXPECT_TRUE(WinIsWindowEnabled(owner));
  EXPECT_FALSE(WinIsWindow(hab, seen.box)) << "the box is gone once answered";
  FONTMETRICS fm{};
  HPS hps = WinGetPS(owner);
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  WinReleasePS(hps);
  // Three line heights, measured in the owner's font, show that the text was broken onto several
  // lines.
  EXPECT_GE(seen.bodyHeight, 3 * fm.lMaxBaselineExt);
  EXPECT_LT(seen.boxWidth, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) / 2);
}

struct KeyCase {
  const char* name;
  ULONG style;
  std::vector<std::pair<ULONG, ULONG>> keys;  // virtual key, or character when the key is 0
  ULONG expected;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the
// object's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class MessageBoxKeysTest : public MessageBoxTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(MessageBoxKeysTest, AnswersTheButtonChosen) {
  // Has to come before the call below, which blocks until a key answers the box.
  InspectThenPress(GetParam().keys);
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, owner, "Question?", nullptr, 0, GetParam().style),
            GetParam().expected);
  EXPECT_EQ(seen.title, "Error") << "a box without a caption";
}

// In the less obvious cases the keys tell outcomes apart. With Yes and No, Esc leaves the box
// open, Tab goes on to No and Enter answers it. With three buttons, Left from Yes wraps round to
// Cancel. The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, MessageBoxKeysTest,
    testing::Values(
        KeyCase{"EscCancels", MB_OKCANCEL, {{VK_ESC, 0}}, MBID_CANCEL},
        KeyCase{"EnterChoosesTheFirstButton", MB_YESNO, {{VK_ENTER, 0}}, MBID_YES},
        KeyCase{"DefaultButtonTwo", MB_YESNO | MB_DEFBUTTON2, {{VK_ENTER, 0}}, MBID_NO},
        KeyCase{"Mnemonic", MB_YESNO | MB_ICONQUESTION, {{0, 'n'}}, MBID_NO},
        KeyCase{"EscOnASingleButtonChoosesIt", MB_OK, {{VK_ESC, 0}}, MBID_OK},
        KeyCase{"EscWithoutCancelDoesNothing", MB_YESNO, {{VK_ESC, 0}, {VK_TAB, 0}, {VK_ENTER, 0}}, MBID_NO},
        KeyCase{"ArrowsMoveAlongTheButtons", MB_ABORTRETRYIGNORE, {{VK_RIGHT, 0}, {VK_ENTER, 0}}, MBID_RETRY},
        KeyCase{"YesNoCancel", MB_YESNOCANCEL | MB_WARNING, {{VK_LEFT, 0}, {VK_ENTER, 0}}, MBID_CANCEL}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
