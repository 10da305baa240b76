// The command dispatcher: the product-information dialog and its place, Esc with nothing running,
// the commands that do nothing, and restoring the windows' default fonts and colours.
#include <exp.h>

#include <optional>
#include <tuple>

#include "productinfo.h"
#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

// PlaceProductInfoTest passes this size to the function as the screen. ProductInfoTest compares it
// with a real dialog position, so there it has to agree with the desktop on which the tests run.
constexpr LONG kScreenCx = 1024, kScreenCy = 768;

// ---- Where the product information goes ---------------------------------------------------------

SWP FrameAt(LONG x, LONG y, LONG cx, LONG cy) {
  // The members not set here stay zero. In Presentation Manager y is the bottom edge and grows
  // upwards, so the top of the frame lies at y + cy.
  SWP swp{};
  swp.x = x;
  swp.y = y;
  swp.cx = cx;
  swp.cy = cy;
  return swp;
}

struct PlaceCase {
  const char* name;
  SWP frame;
  LONG cxDialog, cyDialog;
  POINTL expected;
};

// Without an edge in the way, x is the frame's x plus half the difference in width, and y is the
// frame's top less the dialog's height and 35. The first case gives 100 + (300 - 200) / 2 = 150
// and 100 + 100 - 60 - 35 = 105. The largest position allowed is screen - dialog - 1, here 1024 -
// 200 - 1 = 823. That upper limit wins over zero, so a dialog 1100 wide goes to -77.
TEST(PlaceProductInfoTest, CentredBelowFrameTopAndKeptOnScreen) {
  const PlaceCase cases[] = {
      {"centred, top edge 35 below the frame's", FrameAt(100, 100, 300, 100), 200, 60, {150, 105}},
      {"odd negative difference truncates towards zero", FrameAt(500, 300, 101, 100), 200, 60, {451, 305}},
      {"near the left edge", FrameAt(-150, 300, 300, 100), 200, 60, {0, 305}},
      {"near the bottom edge", FrameAt(100, -10, 300, 100), 200, 60, {150, 0}},
      {"near the right edge", FrameAt(900, 300, 300, 100), 200, 60, {823, 305}},
      {"just inside the right edge", FrameAt(773, 300, 300, 100), 200, 60, {823, 305}},
      {"near the top edge", FrameAt(100, 720, 300, 100), 200, 60, {150, 707}},
      {"wider than the screen: the right edge wins", FrameAt(100, 300, 300, 100), 1100, 60, {-77, 305}},
      {"taller than the screen: the top edge wins", FrameAt(100, 300, 300, 100), 200, 800, {150, -33}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    POINTL at = PlaceProductInfo(c.frame, c.cxDialog, c.cyDialog, kScreenCx, kScreenCy);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
  }
}

// ---- The dialog ----------------------------------------------------------------------------------

class ProductInfoTest : public AppTest {
 protected:
  // The dialog owned by the client that carries the evaluator's version item; it must be the only one.
  HWND FindProductInfo() {
    // Visibility plays no part in the search, so a dismissed dialog is still found while its
    // window exists. The test relies on this to tell a hidden dialog from a destroyed one.
    HWND found = NULLHANDLE;
    for (HWND w = WinQueryWindow(HWND_DESKTOP, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
      if (WinQueryWindow(w, QW_OWNER) != app.client || !WinWindowFromID(w, IDC_PI_EXPVERSION)) continue;
      EXPECT_EQ(found, NULLHANDLE) << "a second product-information dialog";
      found = w;
    }
    return found;
  }
  static HWND OkButton(HWND dialog) {
    // Searches by the button's text, in which the tilde marks the mnemonic character. The result
    // is NULLHANDLE if no item matches, so the caller has to check it before clicking.
    for (HWND w = WinQueryWindow(dialog, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
      if (Text(w) == "~Ok") return w;
    }
    return NULLHANDLE;
  }
  static std::string ItemText(HWND dialog, ULONG id) {
    // The buffer starts out as zeros, so an item whose text cannot be read gives an empty string
    // and not stray bytes.
    char text[64] = {};
    WinQueryDlgItemText(dialog, id, sizeof text, text);
    return text;
  }
  void MoveFrame(LONG x, LONG y) {
    // With SWP_MOVE alone the zero width and height are ignored, and the size and the order of the
    // windows stay as they are.
    WinSetWindowPos(app.frame, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
    Pump();
  }
  void ExpectShownAt(HWND dialog, LONG x, LONG y) {
    EXPECT_TRUE(WinIsWindowVisible(dialog));
    EXPECT_EQ(ItemText(dialog, IDC_PI_VERSION), "1.00");
    // The expected version comes from the evaluator itself, so this check needs no change when the
    // evaluator's version does.
    EXPECT_EQ(ItemText(dialog, IDC_PI_EXPVERSION), ExpVer());
    SWP swp = PosOf(dialog);
    EXPECT_EQ(swp.x, x);
    EXPECT_EQ(swp.y, y);
  }
};

// Takes one dialog through three rounds of showing and dismissing: by a click, by the command its
// button sends, and by Esc. The handle from the first round serves throughout, so the program must
// hide the dialog and show the same window again.
TEST_F(ProductInfoTest, ShownAtFrameAndDismissedThenShownAgainWhereTheFrameIsNow) {
  Start();
  MoveFrame(300, 400);
  // The dialog must not exist before the first command, or finding it afterwards would not prove
  // that the command opened it.
  EXPECT_EQ(FindProductInfo(), NULLHANDLE);
  Command(IDM_PRODUCTINFO, CMDSRC_MENU);
  HWND dialog = FindProductInfo();
  ASSERT_NE(dialog, NULLHANDLE);
  SWP frame = PosOf(app.frame), size = PosOf(dialog);
  // The same rule as in PlaceProductInfoTest, applied to the real window sizes.
  LONG x = 300 + (frame.cx - size.cx) / 2, y = 400 + frame.cy - size.cy - 35;
  // If the position had to be corrected at an edge, the plain formula above would no longer give
  // the expected place, so the test stops here instead.
  ASSERT_TRUE(x >= 0 && x < kScreenCx - size.cx && y >= 0 && y < kScreenCy - size.cy)
      << "no edge comes into play";
  ExpectShownAt(dialog, x, y);

  // Dismissed by a click on "~Ok".
  HWND ok = OkButton(dialog);
  ASSERT_NE(ok, NULLHANDLE);
  Click(ok);
  EXPECT_FALSE(WinIsWindowVisible(dialog));

  // With the frame beyond the left and bottom edges the dialog goes to the screen's corner.
  MoveFrame(-frame.cx / 2 - 10, -frame.cy - 10);
  Command(IDM_PRODUCTINFO, CMDSRC_MENU);
  // The same handle shows that the existing dialog was reused, and the new place below shows that
  // the position is worked out at each command.
  EXPECT_EQ(FindProductInfo(), dialog);
  ExpectShownAt(dialog, 0, 0);

  // Dismissed as its Ok button does it.
  WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  Pump();
  EXPECT_FALSE(WinIsWindowVisible(dialog));

  // And by Esc, once the user has moved into it.
  Command(IDM_PRODUCTINFO, CMDSRC_MENU);
  EXPECT_TRUE(WinIsWindowVisible(dialog));
  // Esc goes to the window with the focus, so the focus must be inside the dialog for the key to
  // dismiss it.
  WinSetFocus(HWND_DESKTOP, ok);
  Key(VK_ESC);
  EXPECT_FALSE(WinIsWindowVisible(dialog));
  EXPECT_EQ(FindProductInfo(), dialog);
}

// ---- Esc with nothing running ---------------------------------------------------------------------

using CommandTest = AppTest;

// Tries the stop command both as a direct message and as a real key press, which also has to pass
// through the accelerator table.
TEST_F(CommandTest, EscWithoutCalculationEnablesClientAndFocusesInput) {
  Start();
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Esc key" : "accelerator command");
    WinSetFocus(HWND_DESKTOP, Output());
    // Disabling the client by hand imitates the busy state without a calculation thread, and the
    // focus on the output gives the command something to change.
    WinEnableWindow(app.client, FALSE);
    if (byKey) {
      Key(VK_ESC);
    } else {
      Command(IDK_STOP, CMDSRC_ACCELERATOR);
    }
    EXPECT_TRUE(WinIsWindowEnabled(app.client));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Input());
    EXPECT_EQ(Text(Output()), SZ_NULL);
  }
}

// ---- Commands that do nothing ----------------------------------------------------------------------

class IgnoredCommandTest : public AppTest {
 protected:
  // Everything a command could change: texts, selections, focus, clipboard, frame state, dialogs,
  // menus and a colour that Restore defaults would remove.
  auto Observe() {
    // Stays 0 if the client has no background colour of its own. QPF_NOINHERIT keeps a colour
    // inherited from another window from being taken for one.
    ULONG colour = 0;
    WinQueryPresParam(app.client, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof colour, &colour, QPF_NOINHERIT);
    // A dialog opened by a command would raise this count, even one that the test does not know.
    int visibleTopLevels = 0;
    for (HWND w = WinQueryWindow(HWND_DESKTOP, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
      visibleTopLevels += WinIsWindowVisible(w) ? 1 : 0;
    }
    return std::make_tuple(Text(Input()), Selection(Input()), Text(Output()), Selection(Output()),
                           Text(hwndDIL), WinQueryFocus(HWND_DESKTOP), ClipboardText(), Minimized(), colour,
                           visibleTopLevels);
  }
};

// Prepares a state in which any command that did act would leave a trace, then sends each pair of
// id and source and expects the same state as before.
TEST_F(IgnoredCommandTest, UnknownIdsAndSourcesAndCascadeItemsDoNothing) {
  SETTINGS record = kDefaultSettings;
  // With these two settings a copy that went through would change the clipboard and also minimize
  // the frame.
  record.selectAll = 1;
  record.autoMinimize = 1;
  StartWith(record);
  PmTestSetClipboardText("42");
  NextClipboardLook();
  // A paste would turn this into "x42z", and a copy would replace the "42" on the clipboard with
  // the selected "7" of the output.
  WinSetWindowText(Input(), "xyz");
  Select(Input(), 1, 2);
  WinSetWindowText(Output(), "7.000");
  Select(Output(), 0, 1);
  WinSetWindowText(hwndDIL, "Shown");
  ULONG blue = 0x0000FF;
  WinSetPresParam(app.client, PP_BACKGROUNDCOLOR, sizeof blue, &blue);
  // With the focus on the output, a stop command that was carried out would show by moving it to
  // the input.
  WinSetFocus(HWND_DESKTOP, Output());
  Pump();
  // Taken once, after all pending messages have been handled. A command that does change something
  // therefore makes the cases after it fail too, so the first failure names the cause.
  const auto before = Observe();

  // Many of these ids do work from another source: IDM_PASTESOURCE pastes from the menu but must
  // do nothing as a push button. Id and source have to match together.
  const struct {
    USHORT id, source;
  } cases[] = {
      {IDM_OPEN, CMDSRC_MENU},
      {IDM_HELP, CMDSRC_MENU},
      {999, CMDSRC_MENU},
      {ID_INFIELDBUTTON, CMDSRC_MENU},
      {ID_OUTFIELDBUTTON, CMDSRC_MENU},
      {IDM_PASTESOURCE, CMDSRC_PUSHBUTTON},
      {IDM_COPYRESULT, CMDSRC_PUSHBUTTON},
      {IDM_PROGRAM, CMDSRC_PUSHBUTTON},
      {IDM_PRODUCTINFO, CMDSRC_ACCELERATOR},
      {IDM_RESTOREDEFAULTS, CMDSRC_ACCELERATOR},
      {ID_INFIELDBUTTON, CMDSRC_ACCELERATOR},
      {IDM_PASTESOURCE, CMDSRC_OTHER},
      {IDM_PROGRAM, CMDSRC_OTHER},
      {IDK_STOP, CMDSRC_OTHER},
      {ID_OUTFIELDBUTTON, CMDSRC_OTHER},
      {IDM_COPYRESULT, CMDSRC_FONTDLG},
      {IDM_PRODUCTINFO, CMDSRC_COLORDLG},
      {ID_INFIELDBUTTON, 0x7FFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " from source " << c.source);
    Command(c.id, c.source);
    EXPECT_TRUE(Observe() == before);
  }
}

// ---- Restore defaults ---------------------------------------------------------------------------------

std::optional<std::string> OwnPresParam(HWND hwnd, ULONG id) {
  char value[256] = {};
  // Only a parameter set on the window itself counts. A length of 0 means there is none and
  // becomes nullopt; otherwise the string holds all the bytes, for a font including its closing
  // zero.
  ULONG length = WinQueryPresParam(hwnd, id, 0, nullptr, sizeof value, value, QPF_NOINHERIT);
  if (length == 0) return std::nullopt;
  return std::string(value, length);
}

std::string Bytes(ULONG rgb) {
  // Copies the number as it lies in memory, the form in which OwnPresParam returns a colour, so
  // the two can be compared directly.
  return std::string(reinterpret_cast<const char*>(&rgb), sizeof rgb);
}

TEST_F(CommandTest, RestoreDefaultsRemovesDroppedColoursAndFontsButKeepsFieldFonts) {
  Start();
  const char clientFont[] = "12.Courier", outputFont[] = "14.Helv", dilFont[] = "9.Helv";
  // A font dropped on the client goes on to both fields; the output field then gets one of its own.
  WinSetPresParam(app.client, PP_FONTNAMESIZE, sizeof clientFont, const_cast<char*>(clientFont));
  // Has to come after the client's font, which would otherwise be passed on over this one, and the
  // two fields would no longer have different fonts.
  WinSetPresParam(Output(), PP_FONTNAMESIZE, sizeof outputFont, const_cast<char*>(outputFont));
  WinSetPresParam(hwndDIL, PP_FONTNAMESIZE, sizeof dilFont, const_cast<char*>(dilFont));
  ULONG colours[] = {0x112233, 0x445566, 0x778899};
  for (HWND field : {Input(), Output()}) {
    WinSetPresParam(field, PP_FOREGROUNDCOLOR, sizeof colours[0], &colours[0]);
    WinSetPresParam(field, PP_BACKGROUNDCOLOR, sizeof colours[1], &colours[1]);
  }
  WinSetPresParam(app.client, PP_BACKGROUNDCOLOR, sizeof colours[2], &colours[2]);
  Pump();
  // The test never set a font on the input, so this confirms that the client's font was passed on.
  // The size includes the closing zero, because the stored value does too.
  ASSERT_EQ(OwnPresParam(Input(), PP_FONTNAMESIZE), std::string(clientFont, sizeof clientFont));
  ASSERT_EQ(OwnPresParam(Output(), PP_BACKGROUNDCOLOR), Bytes(colours[1]));
  ASSERT_EQ(PmTestPixel(app.client, 2, 2), colours[2]);

  Command(IDM_RESTOREDEFAULTS, CMDSRC_MENU);
  for (HWND field : {Input(), Output()}) {
    EXPECT_EQ(OwnPresParam(field, PP_FOREGROUNDCOLOR), std::nullopt);
    EXPECT_EQ(OwnPresParam(field, PP_BACKGROUNDCOLOR), std::nullopt);
  }
  EXPECT_EQ(OwnPresParam(app.client, PP_BACKGROUNDCOLOR), std::nullopt);
  // Reads a pixel from the screen, since removing the parameter is not enough: the client must
  // also have been repainted.
  EXPECT_EQ(PmTestPixel(app.client, 2, 2), 0xFF0000u) << "the margins show the default red again";
  EXPECT_EQ(OwnPresParam(app.client, PP_FONTNAMESIZE), std::nullopt);
  EXPECT_EQ(OwnPresParam(hwndDIL, PP_FONTNAMESIZE), std::nullopt);
  // The input keeps its copy even though the client's own font has just been removed, and the
  // output keeps the different one it was given.
  EXPECT_EQ(OwnPresParam(Input(), PP_FONTNAMESIZE), std::string(clientFont, sizeof clientFont));
  EXPECT_EQ(OwnPresParam(Output(), PP_FONTNAMESIZE), std::string(outputFont, sizeof outputFont));
}

}  // namespace
}  // namespace quorveltest
