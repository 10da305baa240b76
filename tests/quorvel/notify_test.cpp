// The client's notifications from its fields: a changed expression clears a shown outcome once; the
// input field running out of memory ends the program after telling the user.
#include <string>
#include <vector>

#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

// What a message box showed, read from inside its own modal loop.
struct SeenBox {
  bool seen = false;
  std::string title;
  std::vector<std::string> texts;  // of its items, title bar excepted
  bool quitBeforeAnswer = false;
};

constexpr ULONG UM_INSPECT = WM_USER + 100;
constexpr char kWatchClass[] = "QuorvelTestBoxWatch";

bool QuitPosted() {
  QMSG qmsg;
  return WinPeekMsg(NULLHANDLE, &qmsg, NULLHANDLE, WM_QUIT, WM_QUIT, PM_NOREMOVE);
}

// A box that a notification opens runs its own loop, which dispatches the watch's posted message: the
// watch reads the box and answers it with Enter. Without a box the message arrives with the program's
// frame active and nothing is pressed, so a wrong box can never hang a test.
class BoxWatch {
 public:
  explicit BoxWatch(HWND frame) {
    Frame() = frame;
    Seen() = SeenBox{};
    WinRegisterClass(WinQueryAnchorBlock(frame), kWatchClass, WatchProc, 0, 0);
    watch_ = WinCreateWindow(HWND_OBJECT, kWatchClass, nullptr, 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0,
                             nullptr, nullptr);
    WinPostMsg(watch_, UM_INSPECT, 0, 0);
  }
  ~BoxWatch() { WinDestroyWindow(watch_); }
  BoxWatch(const BoxWatch&) = delete;
  BoxWatch& operator=(const BoxWatch&) = delete;

  static SeenBox& Seen() {
    static SeenBox seen;
    return seen;
  }

 private:
  static HWND& Frame() {
    static HWND frame = NULLHANDLE;
    return frame;
  }

  static MRESULT EXPENTRY WatchProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != UM_INSPECT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HWND box = WinQueryActiveWindow(HWND_DESKTOP);
    if (box == Frame()) return 0;
    SeenBox& seen = Seen();
    seen.seen = true;
    char text[256];
    WinQueryWindowText(box, sizeof text, text);
    seen.title = text;
    for (HWND item = WinQueryWindow(box, QW_TOP); item; item = WinQueryWindow(item, QW_NEXT)) {
      if (WinQueryWindowUShort(item, QWS_ID) == FID_TITLEBAR) continue;
      WinQueryWindowText(item, sizeof text, text);
      seen.texts.push_back(text);
    }
    seen.quitBeforeAnswer = QuitPosted();
    PmTestKey(VK_ENTER, 0);
    return 0;
  }

  HWND watch_ = NULLHANDLE;
};

class NotifyTest : public CalcAppTest {
 protected:
  void Notify(USHORT id, USHORT code) {
    WinSendMsg(app.client, WM_CONTROL, MPFROM2SHORT(id, code), MPFROMHWND(Child(id)));
    Pump();
  }
};

struct OutcomeCase {
  const char* expression;
  const char* output;  // as the calculation left it
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
  *os << c.expression;
}

class FirstKeyTest : public NotifyTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(FirstKeyTest, TheFirstKeyAfterAnOutcomeClearsItAndLaterKeysDoNot) {
  Start();
  CalculateText(GetParam().expression);
  ASSERT_EQ(Text(Output()), GetParam().output);
  ASSERT_NE(Text(hwndDIL), "Ready!");

  Type("1");
  EXPECT_EQ(Text(Output()), "Null");
  EXPECT_EQ(Text(hwndDIL), "Ready!");

  WinSetWindowText(Output(), "kept");
  WinSetWindowText(hwndDIL, "kept too");
  Type("2");
  EXPECT_EQ(Text(Output()), "kept");
  EXPECT_EQ(Text(hwndDIL), "kept too");
}

INSTANTIATE_TEST_SUITE_P(Outcomes, FirstKeyTest,
                         testing::Values(OutcomeCase{"6*7", "42.000"}, OutcomeCase{"1+", "Null"},
                                         OutcomeCase{"1/0", "Null"}));

TEST_F(NotifyTest, ChangingTheInputBeforeAnyCalculationLeavesTheOtherTextsAlone) {
  Start();
  WinSetWindowText(Output(), "kept");
  WinSetWindowText(hwndDIL, "kept too");
  Type("1+");
  Key(VK_BACKSPACE);
  EXPECT_EQ(Text(Input()), "1");
  EXPECT_EQ(Text(Output()), "kept");
  EXPECT_EQ(Text(hwndDIL), "kept too");
}

TEST_F(NotifyTest, OnlyAChangeOfTheInputClearsAResult) {
  Start();
  CalculateText("6*7");
  std::string status = Text(hwndDIL);

  WinSetFocus(HWND_DESKTOP, Output());
  WinSetFocus(HWND_DESKTOP, Input());
  BoxWatch watch(app.frame);  // the first pump takes its message: out of memory comes first
  for (USHORT code : {EN_MEMERROR, EN_CHANGE, EN_SETFOCUS, EN_KILLFOCUS}) Notify(ID_OUTFIELD, code);
  Notify(ID_INFIELD, EN_SETFOCUS);
  Notify(ID_INFIELD, EN_KILLFOCUS);
  EXPECT_FALSE(BoxWatch::Seen().seen) << "no message box";
  EXPECT_FALSE(QuitPosted());
  EXPECT_EQ(Text(Output()), "42.000");
  EXPECT_EQ(Text(hwndDIL), status);

  Type("1");
  EXPECT_EQ(Text(Output()), "Null") << "the result was still the one on show";
  EXPECT_EQ(Text(hwndDIL), "Ready!");
}

TEST_F(NotifyTest, OutOfMemoryTellsTheUserThenClosesTheProgram) {
  Start();
  ASSERT_FALSE(QuitPosted());
  BoxWatch watch(app.frame);

  Notify(ID_INFIELD, EN_MEMERROR);

  const SeenBox& seen = BoxWatch::Seen();
  ASSERT_TRUE(seen.seen) << "no message box";
  EXPECT_EQ(seen.title, "ERROR");
  EXPECT_EQ(seen.texts, (std::vector<std::string>{"Out of Memory !", "OK"}));
  EXPECT_FALSE(seen.quitBeforeAnswer);
  EXPECT_TRUE(QuitPosted()) << "the client was closed after the box";
}

}  // namespace
}  // namespace quorveltest
