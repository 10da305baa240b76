// The calculator on a real X server for end-to-end tests: the fixture that starts it and drives it as a
// user does (xdotool, xclip), and what the tests read from its window.
#pragma once

#include <pm/pm.h>
#include <pm/pmtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "screen.h"
#include "settings.h"
#include "xvfb_fixture.h"

namespace e2e {

using xtest::Millis;
using xtest::Result;

// The platform's frame: a sizing border of 4 pixels around everything, and a title-bar row 20 pixels
// high whose first square is the system-menu button.
constexpr int kBorder = 4;
constexpr int kTitleBar = 20;
// The client's margins are red when nobody dropped a colour on them; the context menu's emphasis
// box inverts them to cyan. A disabled button shows its icon as a checkerboard over the grey face.
constexpr uint32_t kClientRed = 0xFF0000;
constexpr uint32_t kInvertedRed = 0x00FFFF;
constexpr uint32_t kButtonFace = 0xCCCCCC;
// The layout: 8-pixel margins, 40-pixel buttons; the paste button at the client's left, the copy
// button at its right.
constexpr int kMargin = 8;
constexpr int kButton = 40;
// The emphasis box lies 4 pixels inside the client's edges.
constexpr int kEmphasisInset = 4;
// The clipboard watch looks every 2 seconds; half a second more covers a look and the repaint.
constexpr Millis kClipboardWatch{2500};

using xtest::Lines;

// xdotool searches by regular expression: a title is matched whole and literally.
inline std::string TitlePattern(const std::string& title) {
  std::string pattern = "^";
  for (char c : title) {
    if (std::string("[]().*+?^$\\|{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

// A window's place and size on the screen, as xdotool reads it.
struct Geometry {
  int x = -1, y = -1, width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Geometry& g) {
  return os << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

inline bool ExitedWith(const Result& r, int code) {
  return r.finished && WIFEXITED(r.status) && WEXITSTATUS(r.status) == code;
}

// Where the client and its buttons lie in a shot of the frame. The client is the red run down a
// column in its left margin (inside the border, which is wider at a higher resolution); a button is
// the run that is not red down the middle of its column.
struct Layout {
  Span client, paste, copy;
  int pasteX = 0, copyX = 0;  // the buttons' middle columns
  bool Found() const { return client.Found() && paste.Found() && copy.Found(); }
};

inline Layout Locate(const Shot& shot) {
  Layout l;
  l.client = e2e::RunInColumn(shot, kBorder + kMargin / 2 + 2, kBorder + kTitleBar, shot.Height() - 1, kClientRed);
  l.pasteX = kBorder + kMargin + kButton / 2;
  l.copyX = shot.Width() - l.pasteX;
  l.paste = e2e::RunInColumn(shot, l.pasteX, l.client.first, l.client.last, kClientRed, false);
  l.copy = e2e::RunInColumn(shot, l.copyX, l.client.first, l.client.last, kClientRed, false);
  return l;
}

// The paste button's icon drawn whole, as an enabled button draws it; inside its 3-pixel edges.
inline bool PasteButtonEnabled(const Shot& shot, const Layout& l) {
  constexpr int kInside = 6;
  return e2e::DrawnWhole(shot, l.pasteX - kButton / 2 + kInside, l.paste.first + kInside,
                         l.pasteX + kButton / 2 - 1 - kInside, l.paste.last - kInside, kButtonFace);
}

class QuorvelOnX : public xtest::XvfbTest {
 protected:
  struct Instance {
    pid_t pid = -1;
    std::string window;
  };

  void TearDown() override {
    // Copies that the program started itself are not the test's children: they are ended by id.
    for (pid_t pid : startedByProgram_) kill(pid, SIGKILL);
    XvfbTest::TearDown();
    for (const std::string& profile : profiles_) RemoveProfile(profile);
  }

  // A profile file of its own for each program the test starts. Names are never used twice in a
  // process: the test's own profile calls keep the last file open, also once it is removed.
  std::string NewProfile() {
    static int made = 0;
    std::string path = testing::TempDir() + "quorvel-e2e-" + std::to_string(getpid()) + "-" +
                       std::to_string(made++) + ".sqlite";
    RemoveProfile(path);
    profiles_.push_back(path);
    return path;
  }

  // The test's own profile calls and every program it starts from now on use `profile`.
  static void UseProfile(const std::string& profile) { setenv("PM_PROFILE", profile.c_str(), 1); }

  // Starts the calculator (`program_`) on `profile` and waits until its window titled `title` is on
  // the screen.
  Instance StartQuorvel(const std::string& title, const std::string& profile) {
    UseProfile(profile);
    Instance instance;
    instance.pid = Start({program_});
    if (instance.pid <= 0) {
      ADD_FAILURE() << "quorvel could not be started";
      return instance;
    }
    if (!xtest::Eventually([&] { return !(instance.window = WindowOf(title, instance.pid)).empty(); })) {
      ADD_FAILURE() << "no window titled \"" << title << "\" of process " << instance.pid << " appeared; "
                    << WhatTheProcessShows(instance.pid);
    }
    return instance;
  }

  // For a failure message: the titles of a started process's visible windows, or how it ended.
  std::string WhatTheProcessShows(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return "it ended with status " + std::to_string(status);
    std::string titles;
    for (const std::string& window :
         Lines(Tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}).out)) {
      std::vector<std::string> name = Lines(Tool({"xdotool", "getwindowname", window}).out);
      titles += " \"" + (name.empty() ? std::string() : name[0]) + "\"";
    }
    return "it shows" + (titles.empty() ? std::string(" no window") : titles);
  }

  // Starts the calculator and waits until its window has the keyboard focus and is painted whole.
  Instance StartFocused(const std::string& profile) {
    Instance instance = StartQuorvel("Quorvel", profile);
    if (instance.window.empty()) return instance;
    EXPECT_TRUE(xtest::Eventually([&] {
      return Lines(Tool({"xdotool", "getwindowfocus"}).out) == Lines(instance.window);
    })) << "the calculator's window did not get the focus";
    EXPECT_TRUE(xtest::Eventually([&] { return Locate(ShotOf(instance.window)).Found(); }))
        << "the client with its two buttons was not painted";
    return instance;
  }

  // The visible window titled exactly `title` that belongs to process `pid` (any process when
  // pid is 0); empty when there is none.
  std::string WindowOf(const std::string& title, pid_t pid) {
    Result found = Tool({"xdotool", "search", "--onlyvisible", "--name", TitlePattern(title)});
    for (const std::string& window : Lines(found.out)) {
      if (pid == 0 || PidOf(window) == pid) return window;
    }
    return "";
  }

  pid_t PidOf(const std::string& window) {
    std::vector<std::string> lines = Lines(Tool({"xdotool", "getwindowpid", window}).out);
    return lines.size() == 1 ? static_cast<pid_t>(std::stol(lines[0])) : -1;
  }

  // The process's visible windows other than its frame: its menus and dialogs.
  std::vector<std::string> OtherWindows(const Instance& instance) {
    std::vector<std::string> windows =
        Lines(Tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(instance.pid)}).out);
    std::erase(windows, instance.window);
    return windows;
  }

  // Waits until the process shows exactly one window besides its frame, and answers it.
  std::string WaitForOneOtherWindow(const Instance& instance) {
    std::vector<std::string> others;
    if (!xtest::Eventually([&] { return (others = OtherWindows(instance)).size() == 1; })) {
      ADD_FAILURE() << "the process shows " << others.size() << " windows besides its frame, not one";
      return "";
    }
    return others[0];
  }

  bool Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> argv{"xdotool", "key", "--clearmodifiers"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return Tool(argv).finished;
  }

  bool Type(const std::string& text) { return Tool({"xdotool", "type", "--delay", "20", text}).finished; }

  // A click at (x, y) from the window's top-left corner.
  bool Click(const std::string& window, int x, int y, int button = 1) {
    return Tool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click",
                 std::to_string(button)})
        .finished;
  }

  // What the clipboard holds, as another program reads it.
  std::string Clipboard() {
    Result r = Tool({"xclip", "-selection", "clipboard", "-o"});
    return ExitedWith(r, 0) ? r.out : "<nothing>";
  }

  // Another program puts `text` on the clipboard (xclip stays behind to serve it, so it runs quiet).
  void CopyElsewhere(const std::string& text) {
    ASSERT_TRUE(Tool({"xclip", "-selection", "clipboard", "-i"}, text, true).finished);
    ASSERT_TRUE(xtest::Eventually([&] { return Clipboard() == text; }));
  }

  Geometry GeometryOf(const std::string& window) {
    Geometry g;
    for (const std::string& line : Lines(Tool({"xdotool", "getwindowgeometry", "--shell", window}).out)) {
      if (sscanf(line.c_str(), "X=%d", &g.x) == 1 || sscanf(line.c_str(), "Y=%d", &g.y) == 1 ||
          sscanf(line.c_str(), "WIDTH=%d", &g.width) == 1 || sscanf(line.c_str(), "HEIGHT=%d", &g.height) == 1) {
        continue;
      }
    }
    return g;
  }

  // The window as the screen shows it.
  Shot ShotOf(const std::string& window) {
    return Shot::FromPpm(Tool({"import", "-window", window, "-depth", "8", "ppm:-"}).out);
  }

  // Presses Enter and waits until the calculation has ended. Afterwards the expression is selected
  // for the next typing and the input field has the focus again, so Ctrl+Ins copies `expression`
  // exactly then; the clipboard must not hold it before.
  void Calculate(const std::string& expression) {
    ASSERT_TRUE(Keys({"Return"}));
    std::string last;
    EXPECT_TRUE(xtest::Eventually([&] {
      return Keys({"ctrl+Insert"}) && (last = Clipboard()) == expression;
    })) << "after the calculation the input field holds \""
        << last << "\" selected, not \"" << expression << "\"";
  }

  // Select the focused field's text, copy it, and answer what the clipboard then holds.
  std::string CopyFocusedField(const std::string& expected) {
    EXPECT_TRUE(Keys({"Home", "shift+End", "ctrl+Insert"}));
    std::string last;
    xtest::Eventually([&] { return (last = Clipboard()) == expected; });
    return last;
  }

  // Tab to the output field and copy its text.
  std::string CopyOutputField(const std::string& expected) {
    EXPECT_TRUE(Keys({"Tab"}));
    return CopyFocusedField(expected);
  }

  std::string program_ = QUORVEL_PATH;
  // Waits until the program has ended by itself, with exit status `expected`.
  void ExpectCleanEnd(pid_t pid, int expected = 0) {
    int status = 0;
    ASSERT_TRUE(xtest::Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }))
        << "the program did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), expected);
  }

  // The program stored its whole settings record and a window position in `profile`, which the
  // test's own profile calls use from now on.
  void ExpectStored(const std::string& profile) {
    UseProfile(profile);
    ULONG size = 0;
    EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Quorvel", "Settings", &size));
    EXPECT_EQ(size, sizeof(SETTINGS));
    size = 0;
    EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Quorvel", "WindowPos", &size));
    EXPECT_GT(size, 0u);
  }

  std::vector<pid_t> startedByProgram_;

 private:
  static void RemoveProfile(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
  }

  std::vector<std::string> profiles_;
};

}  // namespace e2e
