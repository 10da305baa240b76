// A private X server (Xvfb) for each test, and the programs a test starts on it: bounded waits only.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace xtest {

using Millis = std::chrono::milliseconds;
inline constexpr Millis kPatience{15000};  // how long anything a test waits for may take

struct Result {
  bool finished = false;  // exited (or was killed by a signal) within the time given
  int status = 0;         // as waitpid reports it
  std::string out, err;
};

// How a started program's environment differs from the test's: PM_DRIVER is always unset (the test
// main forces the headless driver), and DISPLAY is set to `display` or unset when it is empty.
struct Launch {
  std::vector<std::string> argv;
  std::string display;
  std::string input;   // written to its standard input, which is then closed
  bool quiet = false;  // standard output and error to /dev/null
};

// Runs a program to its end and collects its output; killed when it takes longer than `timeout`.
Result Run(const Launch& launch, Millis timeout = kPatience);

// The non-empty lines of a tool's output.
std::vector<std::string> Lines(const std::string& text);

// Removes the shared state (switch list, handle counter) of the X desktop `display`, which lives on
// after its programs: a test starts from none and leaves none behind.
void RemoveDesktopSession(const std::string& display);

// Polls `condition` every few milliseconds until it holds or `timeout` has passed.
bool Eventually(const std::function<bool()>& condition, Millis timeout = kPatience);

// The window managers a test can run: a stacking one that owns the ICCCM selection, a stacking one
// that announces itself only by EWMH, and a tiling one.
enum class WindowManager { Openbox, Fluxbox, I3 };

class XvfbTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts a program on this test's display; it is killed at the end of the test if still running.
  pid_t Start(const std::vector<std::string>& argv, bool quiet = false);
  // Starts a window manager and waits until it manages the screen; false when it is not installed or
  // did not come up. Each runs with a configuration of its own, never the user's.
  bool StartWindowManager(WindowManager manager = WindowManager::Openbox);
  // Kills a started program at once, as a crash would end it, and reaps it.
  void Kill(pid_t pid);
  // Kills the X server at once, as the end of the desktop session does.
  void KillServer();
  // Runs a tool (xdotool, xclip) on this test's display; a quiet one's output is thrown away.
  Result Tool(const std::vector<std::string>& argv, const std::string& input = "", bool quiet = false);

  std::string display_;

 private:
  int DisplayNumber() const { return atoi(display_.c_str() + 1); }

  pid_t server_ = -1;
  std::vector<pid_t> children_;
  std::vector<std::string> managerHomes_;  // the window managers' configurations, removed at the end
};

}  // namespace xtest
