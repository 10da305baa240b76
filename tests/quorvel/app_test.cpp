// The calculator driven as a user drives it.
#include "quorvel_fixture.h"

namespace quorveltest {
namespace {

TEST_F(AppTest, StartsWithFieldsAndReadyLine) {
  Start();
  EXPECT_EQ(app.title, "Quorvel");
  EXPECT_EQ(Text(Output()), "Null");
  EXPECT_EQ(Text(hwndDIL), "Ready!");
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Input());
}

}  // namespace
}  // namespace quorveltest
