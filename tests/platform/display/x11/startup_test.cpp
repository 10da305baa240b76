// The launcher's startup identifier: the time of the launch it carries, and the message that ends it.
#include <gtest/gtest.h>

#include "display/x11/x11_startup.h"

namespace {

using pm::display::x11::StartupRemoveMessage;
using pm::display::x11::StartupTime;

TEST(X11Startup, TheLaunchTimeIsTheNumberAfterTheLastTimeMark) {
  EXPECT_EQ(StartupTime("host-123-quorvel_TIME4321"), 4321u);
  EXPECT_EQ(StartupTime("a_TIME1_TIME77"), 77u);
  EXPECT_EQ(StartupTime("host-123-quorvel"), static_cast<Time>(CurrentTime));
  EXPECT_EQ(StartupTime("x_TIME"), static_cast<Time>(CurrentTime));
  EXPECT_EQ(StartupTime("x_TIME12ab"), static_cast<Time>(CurrentTime));
}

TEST(X11Startup, TheRemoveMessageQuotesTheIdentifierAndEndsInANul) {
  EXPECT_EQ(StartupRemoveMessage("id_TIME5"), std::string("remove: ID=\"id_TIME5\"\0", 22));
  EXPECT_EQ(StartupRemoveMessage("a \"b\\c"), std::string("remove: ID=\"a \\\"b\\\\c\"\0", 22));
}

}  // namespace
