// Test entry point: every test process runs on the headless driver in a desktop session of its own.
#include <gtest/gtest.h>

#include <pm/pmtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  setenv("PM_DRIVER", "headless", 1);
  // A private session keeps parallel test processes out of each other's shared state;
  // a child process started by a test inherits it and so shares the parent's session.
  bool ownSession = getenv("PM_SESSION") == nullptr;
  if (ownSession) {
    std::string session = "gtest-" + std::to_string(getpid());
    setenv("PM_SESSION", session.c_str(), 1);
  }
  // The session's shared objects live in the user's runtime directory; where the test runs without
  // one (as root in CI), it gets one of its own, as a desktop session would give it.
  if (!getenv("XDG_RUNTIME_DIR")) {
    std::string runtime = "/tmp/pm-test-runtime-" + std::to_string(geteuid());
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  if (ownSession) {
    PmTestRemoveSession();
  }
  return result;
}
