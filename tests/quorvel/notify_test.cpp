// The client's notifications from its fields: a changed expression clears a shown outcome once; the
// input field running out of memory ends the program after telling the user.
#include <string>
#include <vector>

#include "box_watch.h"
#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

class NotifyTest : public CalcAppTest {
 protected:
  // WM_CONTROL carries the field's id and code packed in the first parameter and its window handle
  // in the second, as a real notification does, so a test can raise a code without bringing the
  // field into that state.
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

// Covers a result, an incomplete expression and a division by zero. For the last two the output
// already reads "Null", so only the information line shows that the key cleared anything.
TEST_P(FirstKeyTest, TheFirstKeyAfterAnOutcomeClearsItAndLaterKeysDoNot) {
  Start();
  CalculateText(GetParam().expression);
  ASSERT_EQ(Text(Output()), GetParam().output);
  ASSERT_NE(Text(hwndDIL), "Ready!");

  Type("1");
  EXPECT_EQ(Text(Output()), "Null");
  EXPECT_EQ(Text(hwndDIL), "Ready!");

  // Marker texts replace "Null" and "Ready!" because clearing a second time would write the same
  // words again and go unnoticed.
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
  // Typing two characters and deleting one changes the field by insertion and by removal; neither
  // may clear anything while no outcome is on show.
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
  // EN_MEMERROR and EN_CHANGE have effects when they come from the input field; sent with the
  // output field's id they must have none.
  for (USHORT code : {EN_MEMERROR, EN_CHANGE, EN_SETFOCUS, EN_KILLFOCUS}) Notify(ID_OUTFIELD, code);
  Notify(ID_INFIELD, EN_SETFOCUS);
  Notify(ID_INFIELD, EN_KILLFOCUS);
  EXPECT_TRUE(BoxWatch::Boxes().empty()) << "a message box";
  EXPECT_FALSE(QuitPosted());
  EXPECT_EQ(Text(Output()), "42.000");
  EXPECT_EQ(Text(hwndDIL), status);

  // A real change still clears the result, which proves that the notifications above did not use
  // up the one clearing it is due.
  Type("1");
  EXPECT_EQ(Text(Output()), "Null") << "the result was still the one on show";
  EXPECT_EQ(Text(hwndDIL), "Ready!");
}

TEST_F(NotifyTest, OutOfMemoryTellsTheUserThenClosesTheProgram) {
  Start();
  // Without this check the final QuitPosted() could be true for a reason older than the
  // notification.
  ASSERT_FALSE(QuitPosted());
  BoxWatch watch(app.frame);

  Notify(ID_INFIELD, EN_MEMERROR);

  ASSERT_EQ(BoxWatch::Boxes().size(), 1u) << "not one message box";
  const SeenBox& seen = BoxWatch::Boxes().front();
  EXPECT_EQ(seen.title, "ERROR");
  EXPECT_EQ(seen.texts, (std::vector<std::string>{"Out of Memory !", "OK"}));
  EXPECT_FALSE(seen.quitBeforeAnswer);
  EXPECT_TRUE(QuitPosted()) << "the client was closed after the box";
}

}  // namespace
}  // namespace quorveltest
