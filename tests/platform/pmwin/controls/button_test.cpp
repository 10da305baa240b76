// Push buttons, check boxes and statics driven by the mouse and the keyboard.
#include "frame_fixture.h"

namespace frametest {
namespace {

// Only the address of this function is used: ButtonResources passes it to PmRegisterResources
// along with the module's name, so the body stays empty.
void AnchorOfTheTestModule() {}

// Pointer 12 of the test module: 32 x 32, all red.
HMODULE ButtonResources() {
  // Static, since its address is handed to the registration and the table has to be there after
  // this call returns. A second call fills it with the same content again.
  static PmResources resources;
  resources.pointers = {{12, 16, 16, std::vector<std::string>(32, std::string(32, 'C'))}};
  return PmRegisterResources("buttontest", &resources, reinterpret_cast<const void*>(&AnchorOfTheTestModule));
}

class ButtonTest : public FrameTest {
 protected:
  // An owner window 300 x 200 at the desktop's origin, with a field that holds the focus.
  void SetUp() override {
    FrameTest::SetUp();
    owner = TopLevel(0, 0, 300, 200);
    field = Child(owner, 1, 200, 150, 50, 20);
    // Tests that expect a click to leave the focus alone compare it with this field afterwards, so
    // the field must hold it before the click.
    WinSetFocus(HWND_DESKTOP, field);
  }
  // A button at (10, 10), 80 x 30: its middle is (50, 25) on the desktop.
  HWND Button(ULONG style, PCSZ text = "~Go", PVOID ctlData = nullptr) {
    return WinCreateWindow(owner, WC_BUTTON, text, WS_VISIBLE | style, 10, 10, 80, 30, owner, HWND_TOP, 42,
                           ctlData, nullptr);
  }
  // The default point is the button's middle. The clock first moves on by a second, so that a
  // second call in the same test is a new single click and not half of a double click. The pump
  // delivers the results before the caller looks at them.
  void Click(LONG x = 50, LONG y = 25) {
    PmTestAdvanceClock(1000);
    PmTestClick(1, x, y);
    PmTestPumpMessages();
  }
  // Gives pairs of control id and pointer flag, TRUE for the mouse and FALSE for the keyboard or a
  // message. Nothing is cleared in between, so a later call in the same test returns the earlier
  // commands too. With WM_HELP it reads help requests, which carry the same parameters.
  std::vector<std::pair<USHORT, USHORT>> Commands(ULONG msg = WM_COMMAND) {
    std::vector<std::pair<USHORT, USHORT>> out;
    for (const SpyRecord& r : Records(owner, msg)) {
      EXPECT_EQ(SHORT1FROMMP(r.mp2), CMDSRC_PUSHBUTTON);
      out.emplace_back(SHORT1FROMMP(r.mp1), SHORT2FROMMP(r.mp2));
    }
    return out;
  }
  // Here both halves of the pair come from mp1, the id and the notification code; mp2 holds the
  // button's handle, which is checked on the way.
  std::vector<std::pair<USHORT, USHORT>> Notices(HWND button) {
    std::vector<std::pair<USHORT, USHORT>> out;
    for (const SpyRecord& r : Records(owner, WM_CONTROL)) {
      EXPECT_EQ(HWNDFROMMP(r.mp2), button);
      out.emplace_back(SHORT1FROMMP(r.mp1), SHORT2FROMMP(r.mp1));
    }
    return out;
  }
  HWND owner = NULLHANDLE, field = NULLHANDLE;
};

using Pairs = std::vector<std::pair<USHORT, USHORT>>;

TEST_F(ButtonTest, PushButtonSendsItsCommandOnAClickAndOnTheSpaceBar) {
  HWND button = Button(BS_PUSHBUTTON);
  Click();
  EXPECT_EQ(Commands(), (Pairs{{42, TRUE}}));  // by the pointer
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), button);
  PmTestKey(VK_SPACE, 0);
  PmTestPumpMessages();
  // The first pair is still the click from above; the space bar added the second.
  EXPECT_EQ(Commands(), (Pairs{{42, TRUE}, {42, FALSE}}));
  // The button used up the space key: an unused key would have been passed on to the owner.
  EXPECT_TRUE(Records(owner, WM_CHAR).empty());

  // Pressed, then released elsewhere: nothing, and the mouse is free again.
  PmTestAdvanceClock(1000);
  PmTestMouseButton(1, TRUE, 50, 25);
  PmTestPumpMessages();  // the press takes the capture before the release is read
  // The button covers x 10 to 89 and y 10 to 39, so this point is outside it but still on the
  // owner window.
  PmTestMouseButton(1, FALSE, 250, 100);
  PmTestPumpMessages();
  // Still the two commands from before: the release outside added none.
  EXPECT_EQ(Commands().size(), 2u);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(button, BM_QUERYHILITE, MPVOID, MPVOID)));
}

TEST_F(ButtonTest, NoPointerFocusButtonLeavesTheFocusWhereItWas) {
  Button(BS_PUSHBUTTON | BS_NOPOINTERFOCUS);
  Click();
  EXPECT_EQ(Commands(), (Pairs{{42, TRUE}}));
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);
}

TEST_F(ButtonTest, DisabledButtonIgnoresTheMouse) {
  HWND button = Button(BS_PUSHBUTTON);
  WinEnableWindow(button, FALSE);
  Click();
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);
}

TEST_F(ButtonTest, HelpButtonAsksForHelp) {
  Button(BS_PUSHBUTTON | BS_HELP, "~Help");
  Click();
  EXPECT_TRUE(Commands().empty());
  // The help button reports the same id and pointer flag as a command would, only under another
  // message.
  EXPECT_EQ(Commands(WM_HELP), (Pairs{{42, TRUE}}));
}

TEST_F(ButtonTest, AutoCheckBoxTogglesAndTellsItsOwner) {
  HWND box = Button(BS_AUTOCHECKBOX, "Sound");
  Click();
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, MPVOID, MPVOID)), 1);
  EXPECT_EQ(Notices(box), (Pairs{{42, BN_CLICKED}}));
  PmTestKey(VK_SPACE, 0);  // the click gave it the focus
  PmTestPumpMessages();
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, MPVOID, MPVOID)), 0);
  EXPECT_EQ(Notices(box).size(), 2u);
  // Set by its owner: the old state comes back and nobody is told.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), MPVOID)), 0);
  // The space bar had left the box unchecked, so the first set returned 0; this one finds the 1
  // which that set put there.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_SETCHECK, MPFROMSHORT(1), MPVOID)), 1);
  EXPECT_EQ(Notices(box).size(), 2u);
  EXPECT_TRUE(Commands().empty());
}

// A group box above the check boxes it frames, as dialog templates lay them out, takes no clicks.
TEST_F(ButtonTest, ACheckBoxInsideAGroupBoxTakesTheClick) {
  HWND box = Button(BS_AUTOCHECKBOX, "Sound");
  // Created after the box and at HWND_TOP, the group covers x 0 to 149 and y 0 to 59, and with
  // that the whole check box.
  HWND group = WinCreateWindow(owner, WC_STATIC, "Options", WS_VISIBLE | SS_GROUPBOX, 0, 0, 150, 60, owner,
                               HWND_TOP, 43, nullptr, nullptr);
  ASSERT_NE(group, NULLHANDLE);
  POINTL inside{50, 25};
  // Geometry alone finds the group here, so the click below can reach the box only because the
  // group lets the mouse through.
  ASSERT_EQ(WinWindowFromPoint(owner, &inside, FALSE), group);  // it is on top
  Click();
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, MPVOID, MPVOID)), 1);
  // The macro gives an unsigned value; the cast makes the comparison a signed one, as the negative
  // HT_TRANSPARENT needs.
  EXPECT_EQ(static_cast<LONG>(LONGFROMMR(WinSendMsg(group, WM_HITTEST, MPVOID, MPVOID))), HT_TRANSPARENT);
}

TEST_F(ButtonTest, PlainCheckBoxLeavesTheCheckToItsOwner) {
  // The second member is the check state the box is created with, here checked.
  BTNCDATA data{sizeof(BTNCDATA), 1, 0, NULLHANDLE};
  HWND box = Button(BS_CHECKBOX, "Plain", &data);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, MPVOID, MPVOID)), 1);
  Click();
  // An automatic box would now be at 0. This one reports the click and keeps its state until the
  // owner sends BM_SETCHECK.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, MPVOID, MPVOID)), 1);
  EXPECT_EQ(Notices(box), (Pairs{{42, BN_CLICKED}}));
}

TEST_F(ButtonTest, DialogManagerMessages) {
  HWND push = Button(BS_PUSHBUTTON);
  // Compared as a whole and not bit by bit, which also shows that DLGC_DEFAULT is not set before
  // BM_SETDEFAULT.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(push, WM_QUERYDLGCODE, MPVOID, MPVOID)),
            ULONG(DLGC_BUTTON | DLGC_PUSHBUTTON));
  WinSendMsg(push, BM_SETDEFAULT, MPFROMSHORT(TRUE), MPVOID);
  EXPECT_TRUE(WinQueryWindowULong(push, QWL_STYLE) & BS_DEFAULT);
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(push, WM_QUERYDLGCODE, MPVOID, MPVOID)) & DLGC_DEFAULT);
  // The text is "~Go", so G is the mnemonic and matches in lower case as well. The letter o is in
  // the text but has no tilde before it.
  EXPECT_TRUE(LONGFROMMR(WinSendMsg(push, WM_MATCHMNEMONIC, MPFROMSHORT('g'), MPVOID)));
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(push, WM_MATCHMNEMONIC, MPFROMSHORT('o'), MPVOID)));
  WinSendMsg(push, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
  PmTestPumpMessages();
  // FALSE as with the space bar: no pointer took part in this click.
  EXPECT_EQ(Commands(), (Pairs{{42, FALSE}}));
}

TEST_F(ButtonTest, IconButtonShowsItsImageCentredAndHalftoneWhenDisabled) {
  HMODULE hmod = ButtonResources();
  BTNCDATA data{sizeof(BTNCDATA), 0, 0, WinLoadPointer(HWND_DESKTOP, hmod, 12)};
  ASSERT_NE(data.hImage, NULLHANDLE);
  HWND button = WinCreateWindow(owner, WC_BUTTON, "Paste", WS_VISIBLE | BS_PUSHBUTTON | BS_ICON, 10, 10, 40,
                                40, owner, HWND_TOP, 2, &data, nullptr);
  PmTestPumpMessages();
  // A 1-pixel outline and a 2-pixel bevel leave 34 x 34, so the image covers 4..35 both ways.
  EXPECT_EQ(PmTestPixel(button, 4, 4), 0xFF0000u);
  EXPECT_EQ(PmTestPixel(button, 35, 35), 0xFF0000u);
  // The free area runs from 3 to 36 and the image takes 32 of its 34 pixels, which leaves one
  // pixel on each side: columns 3 and 36.
  EXPECT_NE(PmTestPixel(button, 3, 20), 0xFF0000u);
  EXPECT_NE(PmTestPixel(button, 36, 20), 0xFF0000u);
  WinEnableWindow(button, FALSE);
  PmTestPumpMessages();
  // Comparing the two results with each other demands that exactly one of two neighbouring pixels
  // is red. A full image and a missing one both fail.
  EXPECT_NE(PmTestPixel(button, 20, 20) == 0xFF0000u, PmTestPixel(button, 21, 20) == 0xFF0000u);
}

TEST_F(ButtonTest, StaticIconTakesItsPointerFromItsText) {
  ButtonResources();
  HWND icon = WinCreateWindow(owner, WC_STATIC, "#12", WS_VISIBLE | SS_ICON, 0, 0, 40, 40, owner, HWND_TOP, 3,
                              nullptr, nullptr);
  // Loaded without naming a module, as the static has only the number in its text to go by. The
  // handles can match only if loading the same pointer again gives the same handle.
  HPOINTER expected = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 12);
  ASSERT_NE(expected, NULLHANDLE);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(icon, SM_QUERYHANDLE, MPVOID, MPVOID)), expected);
  PmTestPumpMessages();
  EXPECT_EQ(PmTestPixel(icon, 20, 20), 0xFF0000u);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(icon, WM_QUERYDLGCODE, MPVOID, MPVOID)), ULONG(DLGC_STATIC));
}

TEST_F(ButtonTest, GroupBoxIsAnEtchedFrameUnderItsText) {
  HWND group = WinCreateWindow(owner, WC_STATIC, "Options", WS_VISIBLE | SS_GROUPBOX, 0, 0, 100, 60, owner,
                               HWND_TOP, 4, nullptr, nullptr);
  PmTestPumpMessages();
  ULONG dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0) & 0xFFFFFF;
  ULONG light = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0) & 0xFFFFFF;
  EXPECT_EQ(PmTestPixel(group, 0, 0), dark);
  EXPECT_EQ(PmTestPixel(group, 1, 1), light);
  EXPECT_EQ(PmTestPixel(group, 0, 30), dark);
  // The frame is two outlines one pixel apart: the dark one spans columns 0 to 98 and the light
  // one 1 to 99. That is why the right edge shows dark first and then light.
  EXPECT_EQ(PmTestPixel(group, 98, 30), dark);
  EXPECT_EQ(PmTestPixel(group, 99, 30), light);
}

}  // namespace
}  // namespace frametest
