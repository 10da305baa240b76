// pmdemo on a real X server, driven with xdotool and xclip as a user would drive it.
#include "xvfb_fixture.h"

#include <sys/wait.h>

#include <sstream>

namespace {

using xtest::Result;

using xtest::Lines;

// Drives the demo with real key presses and clicks and reads the outcome back from outside,
// through window searches, the clipboard and the program's `--list-switch` output. StartDemo comes
// first in the tests of this fixture: it sets window_, which later tool calls address, and waits
// for the focus, because xdotool sends its keys to the focused window. FieldReads gets at the
// field's text by copying it and polling the clipboard. The waits poll because the demo and the
// tools are separate processes.
class DemoOnX : public xtest::XvfbTest {
 protected:
  // Starts pmdemo and waits until its window is on the screen with the keyboard focus; -1 when not.
  pid_t StartDemo() {
    // Counted before the start, so a further instance with the same title is noticed too: with one
    // open, the wait ends at two.
    size_t before = DemoWindows().size();
    pid_t pid = Start({PMDEMO_PATH});
    std::vector<std::string> windows;
    if (!xtest::Eventually([&] { return (windows = DemoWindows()).size() == before + 1; })) {
      ADD_FAILURE() << "no window titled \"PM Demo\" appeared";
      return -1;
    }
    window_ = windows.back();
    // Both sides go through Lines, so the newline that xdotool prints does not spoil the
    // comparison.
    if (!xtest::Eventually([&] {
          return Lines(Tool({"xdotool", "getwindowfocus"}).out) == Lines(window_);
        })) {
      ADD_FAILURE() << "the demo window did not get the focus";
      return -1;
    }
    return pid;
  }

  // The name is a regular expression; the anchors keep out windows whose title merely contains
  // these words.
  std::vector<std::string> DemoWindows() {
    return Lines(Tool({"xdotool", "search", "--name", "^PM Demo$"}).out);
  }

  // An ASSERT in a void helper leaves only the helper: the failure is recorded, but the calling
  // test goes on.
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> argv{"xdotool", "key", "--clearmodifiers"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    ASSERT_TRUE(Tool(argv).finished);
  }

  void Type(const std::string& text) {
    ASSERT_TRUE(Tool({"xdotool", "type", "--delay", "20", text}).finished);
  }

  // What the clipboard holds, as another program reads it.
  std::string Clipboard() {
    Result r = Tool({"xclip", "-selection", "clipboard", "-o"}, "", false);
    // "<nothing>" keeps a failed read, such as a clipboard without an owner, apart from a text
    // that is empty.
    return r.finished && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0 ? r.out : "<nothing>";
  }

  // Copies the field with Ctrl+Ins and waits until the clipboard says `expected`.
  bool FieldReads(const std::string& expected) {
    // The copy is sent once and only the reading is repeated. The wait proves something only if
    // the clipboard did not hold `expected` beforehand.
    Keys({"ctrl+Insert"});
    std::string last;
    bool ok = xtest::Eventually([&] { return (last = Clipboard()) == expected; });
    if (!ok) ADD_FAILURE() << "the clipboard holds \"" << last << "\", not \"" << expected << "\"";
    return ok;
  }

  std::vector<std::string> SwitchList() {
    return Lines(xtest::Run(xtest::Launch{{PMDEMO_PATH, "--list-switch"}, display_, "", false}).out);
  }

  std::string window_;
};

TEST_F(DemoOnX, TheWindowShowsItsTitleAndBelongsToItsProcess) {
  pid_t pid = StartDemo();
  ASSERT_GT(pid, 0);
  Result owner = Tool({"xdotool", "getwindowpid", window_});
  EXPECT_EQ(Lines(owner.out), std::vector<std::string>{std::to_string(pid)});
  Result props = Tool({"xprop", "-id", window_, "WM_CLASS", "_NET_WM_NAME", "WM_NAME"});
  EXPECT_NE(props.out.find("WM_CLASS(STRING) = \"pmdemo\", \"Pmdemo\""), std::string::npos) << props.out;
  EXPECT_NE(props.out.find("_NET_WM_NAME(UTF8_STRING) = \"PM Demo\""), std::string::npos) << props.out;
  // The property above does not satisfy this search: there, WM_NAME is followed by (UTF8_STRING),
  // not (STRING).
  EXPECT_NE(props.out.find("WM_NAME(STRING) = \"PM Demo\""), std::string::npos) << props.out;
}

TEST_F(DemoOnX, TypedTextArrivesInTheFieldAndIsCopiedToTheClipboard) {
  ASSERT_GT(StartDemo(), 0);
  Type("Hello, world 42");
  // The two presses take away "42" and leave the space before it.
  Keys({"BackSpace", "BackSpace"});
  FieldReads("Hello, world ");
}

TEST_F(DemoOnX, TextCopiedInAnotherProgramIsPastedWithShiftInsert) {
  ASSERT_GT(StartDemo(), 0);
  const std::string text = "pasted \u2713 Gr\u00FC\u00DFe";
  ASSERT_TRUE(Tool({"xclip", "-selection", "clipboard", "-i"}, text, true).finished);
  ASSERT_TRUE(xtest::Eventually([&] { return Clipboard() == text; }));
  // The typed prefix makes the expected text differ from what the clipboard already holds, so
  // FieldReads cannot succeed before the copy.
  Type("at ");
  Keys({"shift+Insert"});
  FieldReads("at " + text);
}

TEST_F(DemoOnX, AClickOnTheButtonClearsTheField) {
  ASSERT_GT(StartDemo(), 0);
  Type("gone");
  // The button lies 312..404 from the left and 62..90 from the top of the 420 x 240 window.
  ASSERT_TRUE(Tool({"xdotool", "mousemove", "--window", window_, "358", "76", "click", "1"}).finished);
  // The click hit the button's middle: (312 + 404) / 2 = 358 and (62 + 90) / 2 = 76. No click back
  // into the field follows, so "kept" alone also shows that typing still reaches it.
  Type("kept");
  FieldReads("kept");
}

TEST_F(DemoOnX, InstancesShareTheSwitchListAndAKilledOneLeavesIt) {
  pid_t first = StartDemo();
  ASSERT_GT(first, 0);
  ASSERT_GT(StartDemo(), 0);
  std::vector<std::string> two{"PM Demo", "PM Demo"}, one{"PM Demo"};
  EXPECT_TRUE(xtest::Eventually([&] { return SwitchList() == two; }));
  Kill(first);
  // Read once, without a retry: the entry has to be gone by the first query after Kill returns.
  EXPECT_EQ(SwitchList(), one);
}

TEST(DemoWithoutDisplay, SaysItCannotOpenTheDisplayAndExits) {
  Result r = xtest::Run(xtest::Launch{{PMDEMO_PATH}, "", "", false});
  ASSERT_TRUE(r.finished);
  // The exit code below means something only after a normal exit, so an end by signal is ruled out
  // first.
  ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status);
  EXPECT_NE(WEXITSTATUS(r.status), 0);
  EXPECT_EQ(Lines(r.err), std::vector<std::string>{"cannot open display (DISPLAY is not set)"}) << r.err;
}

}  // namespace
