// The calculator as a window of the Linux desktop, with a window manager (openbox) and without one:
// dragging, what the window manager does to it, minimising, activation and copies started together.
#include "quorvel_on_x.h"

#include <set>

namespace {

using namespace e2e;

class QuorvelOnDesktop : public QuorvelOnX, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    QuorvelOnX::SetUp();
    if (GetParam()) {
      ASSERT_TRUE(StartWindowManager()) << "openbox did not start";
    }
  }

  // Presses button 1 at (x, y) of the window, moves the pointer by (dx, dy) in steps and lets go.
  void Drag(const std::string& window, int x, int y, int dx, int dy) {
    ASSERT_TRUE(Tool({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y),
                      "mousedown", "1"})
                    .finished);
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
      ASSERT_TRUE(Tool({"xdotool", "mousemove_relative", "--", std::to_string(dx / kSteps),
                        std::to_string(dy / kSteps)})
                      .finished);
    }
    ASSERT_TRUE(Tool({"xdotool", "mouseup", "1"}).finished);
  }

  // The frame's place as the program stored it at its end, in the screen's coordinates, and whether it
  // was stored minimised; (-1, -1) when there is none. The record starts with a magic number and a
  // version, then the place (x, y from the bottom, width, height) and the state.
  Geometry StoredPlace(const std::string& profile, uint32_t* state = nullptr) {
    UseProfile(profile);
    Geometry g;
    ULONG size = 0;
    if (!PrfQueryProfileSize(HINI_USERPROFILE, "Quorvel", "WindowPos", &size) || size < 7 * sizeof(int32_t))
      return g;
    std::vector<int32_t> record(size / sizeof(int32_t) + 1);
    if (!PrfQueryProfileData(HINI_USERPROFILE, "Quorvel", "WindowPos", record.data(), &size)) return g;
    std::vector<std::string> screen = Lines(Tool({"xdotool", "getdisplaygeometry"}).out);
    int screenHeight = 0, screenWidth = 0;
    if (screen.empty() || sscanf(screen[0].c_str(), "%d %d", &screenWidth, &screenHeight) != 2) return g;
    g = Geometry{record[2], screenHeight - record[3] - record[5], record[4], record[5]};
    if (state) *state = static_cast<uint32_t>(record[6]);
    return g;
  }

  bool Settles(const std::string& window, const Geometry& expected) {
    return xtest::Eventually([&] { return GeometryOf(window) == expected; });
  }
};

// A title-bar drag follows the pointer wherever it goes, until the button is let go; the right border
// widens, the bottom border leaves the height that the fields' fonts set.
TEST_P(QuorvelOnDesktop, DraggingTheTitleBarAndTheBordersFollowsThePointer) {
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  Geometry start = GeometryOf(app.window);
  Drag(app.window, start.width / 2, kBorder + kTitleBar / 2, 400, 200);
  Geometry moved{start.x + 400, start.y + 200, start.width, start.height};
  EXPECT_TRUE(Settles(app.window, moved))
      << "after the drag: " << GeometryOf(app.window) << ", not " << moved;

  Drag(app.window, start.width - 2, start.height / 2, 80, 0);
  Geometry wider{moved.x, moved.y, start.width + 80, start.height};
  EXPECT_TRUE(Settles(app.window, wider))
      << "after the right border: " << GeometryOf(app.window) << ", not " << wider;

  Drag(app.window, wider.width / 2, start.height - 2, 0, 80);
  EXPECT_TRUE(Settles(app.window, wider))
      << "after the bottom border: " << GeometryOf(app.window) << ", not " << wider;
}

// Moved and sized by another program: the context menu opens at the pointer, the product information at
// the moved frame, and the place stored at the end is the new one.
TEST_P(QuorvelOnDesktop, AMoveAndSizeByAnotherProgramIsWhereTheFrameIs) {
  std::string profile = NewProfile();
  Instance app = StartFocused(profile);
  ASSERT_FALSE(app.window.empty());
  Geometry start = GeometryOf(app.window);
  ASSERT_TRUE(Tool({"xdotool", "windowmove", app.window, "500", "400"}).finished);
  ASSERT_TRUE(Tool({"xdotool", "windowsize", app.window, std::to_string(start.width + 60), "300"}).finished);
  // The height is the fields' own: the frame keeps it.
  Geometry placed{500, 400, start.width + 60, start.height};
  ASSERT_TRUE(Settles(app.window, placed)) << GeometryOf(app.window);

  ASSERT_TRUE(Click(app.window, kBorder + 2, kBorder + kTitleBar + 4, 3));
  std::string menu = WaitForOneOtherWindow(app);
  ASSERT_FALSE(menu.empty());
  Geometry menuPlace = GeometryOf(menu);
  EXPECT_NEAR(menuPlace.x, placed.x + kBorder + 2, 30) << menuPlace;
  EXPECT_NEAR(menuPlace.y, placed.y + kBorder + kTitleBar + 4, 300) << menuPlace;
  EXPECT_GE(menuPlace.x, placed.x);
  ASSERT_TRUE(Keys({"Escape"}));
  ASSERT_TRUE(xtest::Eventually([&] { return OtherWindows(app).empty(); }));

  ASSERT_TRUE(Keys({"alt+F4"}));
  ExpectCleanEnd(app.pid);
  if (HasFatalFailure()) return;
  // The program stores the frame without its information line, which it hides on the way out.
  Geometry stored = StoredPlace(profile);
  EXPECT_EQ((Geometry{stored.x, stored.y, stored.width, 0}), (Geometry{placed.x, placed.y, placed.width, 0}));
}

// Minimised with the frame's own button and brought back by another program through the window manager,
// the frame minimises again with its button.
TEST_P(QuorvelOnDesktop, MinimisedRestoredElsewhereAndMinimisedAgain) {
  if (!GetParam()) GTEST_SKIP() << "without a window manager nobody else restores a window";
  std::string profile = NewProfile();
  Instance app = StartFocused(profile);
  ASSERT_FALSE(app.window.empty());
  Geometry start = GeometryOf(app.window);
  auto visible = [&] { return WindowOf("Quorvel", app.pid) == app.window; };
  // The minimise button is the title bar's last square.
  int minX = start.width - kBorder - kTitleBar / 2, minY = kBorder + kTitleBar / 2;
  ASSERT_TRUE(Click(app.window, minX, minY));
  ASSERT_TRUE(xtest::Eventually([&] { return !visible(); })) << "the frame did not minimise";
  ASSERT_TRUE(Tool({"xdotool", "windowactivate", app.window}).finished);
  ASSERT_TRUE(xtest::Eventually(visible)) << "the window manager did not restore the frame";
  EXPECT_TRUE(Settles(app.window, start)) << GeometryOf(app.window);
  ASSERT_TRUE(Click(app.window, minX, minY));
  EXPECT_TRUE(xtest::Eventually([&] { return !visible(); })) << "the frame did not minimise again";
  ASSERT_TRUE(Tool({"xdotool", "windowactivate", app.window}).finished);
  ASSERT_TRUE(xtest::Eventually(visible));
  ASSERT_TRUE(Keys({"alt+F4"}));
  ExpectCleanEnd(app.pid);
  if (HasFatalFailure()) return;
  uint32_t state = 1;
  Geometry stored = StoredPlace(profile, &state);
  EXPECT_EQ((Geometry{stored.x, stored.y, stored.width, 0}), (Geometry{start.x, start.y, start.width, 0}));
  EXPECT_EQ(state, 0u);
}

// Two copies under a window manager: the title bar of the one without the focus is not active.
TEST_P(QuorvelOnDesktop, OnlyTheFocusedCopyShowsActive) {
  Instance first = StartFocused(NewProfile());
  ASSERT_FALSE(first.window.empty());
  Instance second = StartQuorvel("Quorvel [2]", NewProfile());
  ASSERT_FALSE(second.window.empty());
  ASSERT_TRUE(xtest::Eventually([&] {
    return Lines(Tool({"xdotool", "getwindowfocus"}).out) == Lines(second.window);
  }));
  // The title bar's colour a little right of the system-menu button.
  auto titleColour = [&](const std::string& window) {
    return ShotOf(window).At(kBorder + kTitleBar + 20, 6);
  };
  EXPECT_TRUE(xtest::Eventually([&] { return titleColour(first.window) != titleColour(second.window); }))
      << "both title bars look alike";
  uint32_t active = titleColour(second.window);
  ASSERT_TRUE(Tool({"xdotool", "windowfocus", "--sync", first.window}).finished);
  EXPECT_TRUE(xtest::Eventually([&] {
    return titleColour(first.window) != titleColour(second.window) && titleColour(second.window) != active;
  })) << "activation did not follow the focus";
}

// Ctrl+Esc in one copy opens the Window List; choosing the other copy, minimised, brings it back with
// the keyboard; Esc in a second list gives the keyboard back to the copy that opened it.
TEST_P(QuorvelOnDesktop, TheWindowListBringsBackAnotherCopy) {
  Instance first = StartFocused(NewProfile());
  ASSERT_FALSE(first.window.empty());
  Instance second = StartQuorvel("Quorvel [2]", NewProfile());
  ASSERT_FALSE(second.window.empty());
  auto focused = [&](const std::string& window) {
    return xtest::Eventually([&] { return Lines(Tool({"xdotool", "getwindowfocus"}).out) == Lines(window); });
  };
  ASSERT_TRUE(focused(second.window));
  ASSERT_TRUE(Keys({"alt+F9"}));  // the second copy minimises itself
  ASSERT_TRUE(xtest::Eventually([&] { return WindowOf("Quorvel [2]", second.pid).empty(); }));
  ASSERT_TRUE(Tool({"xdotool", "windowfocus", "--sync", first.window}).finished);
  ASSERT_TRUE(focused(first.window));

  ASSERT_TRUE(Keys({"ctrl+Escape"}));
  std::string list;
  ASSERT_TRUE(xtest::Eventually([&] { return !(list = WindowOf("Window List", first.pid)).empty(); }))
      << "no Window List";
  ASSERT_TRUE(focused(list));
  ASSERT_TRUE(Keys({"Down", "Return"}));
  EXPECT_TRUE(xtest::Eventually([&] { return WindowOf("Quorvel [2]", second.pid) == second.window; }))
      << "the second copy did not come back";
  EXPECT_TRUE(focused(second.window))
      << "the second copy did not get the keyboard; it is on " << Tool({"xdotool", "getwindowfocus"}).out
      << " first " << first.window << " second " << second.window << " list " << list;
  EXPECT_TRUE(WindowOf("Window List", first.pid).empty());

  ASSERT_TRUE(Tool({"xdotool", "windowfocus", "--sync", first.window}).finished);
  ASSERT_TRUE(Keys({"ctrl+Escape"}));
  ASSERT_TRUE(xtest::Eventually([&] { return !(list = WindowOf("Window List", first.pid)).empty(); }));
  ASSERT_TRUE(focused(list));
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_TRUE(xtest::Eventually([&] { return WindowOf("Window List", first.pid).empty(); }));
  EXPECT_TRUE(focused(first.window));
}

INSTANTIATE_TEST_SUITE_P(Desktop, QuorvelOnDesktop, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithOpenbox" : "WithoutWindowManager";
                         });

// Under a window manager that announces itself only by EWMH (fluxbox owns no WM_S0), the frame's own
// minimise button leaves the window iconic and on the manager's client list, from where it comes back.
TEST_F(QuorvelOnX, UnderFluxboxTheMinimiseButtonIconifiesAndTheWindowComesBack) {
  if (!StartWindowManager(xtest::WindowManager::Fluxbox)) GTEST_SKIP() << "fluxbox is not installed";
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  auto wmState = [&] { return Tool({"xprop", "-id", app.window, "WM_STATE"}).out; };
  auto listed = [&] {
    char hex[32];
    snprintf(hex, sizeof hex, "0x%lx", std::stoul(app.window));
    std::string list = Tool({"xprop", "-root", "_NET_CLIENT_LIST"}).out;
    return list.find(std::string(hex) + ",") != std::string::npos ||
           list.find(std::string(hex) + "\n") != std::string::npos;
  };
  Geometry start = GeometryOf(app.window);
  ASSERT_TRUE(Click(app.window, start.width - kBorder - kTitleBar / 2, kBorder + kTitleBar / 2));
  EXPECT_TRUE(xtest::Eventually([&] { return wmState().find("Iconic") != std::string::npos; }))
      << "the window is not iconic: " << wmState();
  EXPECT_TRUE(listed()) << "the window left the client list";
  ASSERT_TRUE(Tool({"xdotool", "windowactivate", app.window}).finished);
  EXPECT_TRUE(xtest::Eventually([&] { return WindowOf("Quorvel", app.pid) == app.window; }))
      << "the window did not come back: " << wmState();
  EXPECT_NE(wmState().find("Normal"), std::string::npos) << wmState();
}

// A tiling window manager (i3) gives the frame its whole tile whatever its height lock says: the frame
// takes it, the client's margin fills everything below the fields, and a menu closed over it leaves
// nothing behind.
TEST_F(QuorvelOnX, UnderATilingWindowManagerTheWholeTileIsPainted) {
  if (!StartWindowManager(xtest::WindowManager::I3)) GTEST_SKIP() << "i3 is not installed";
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  Geometry tile = GeometryOf(app.window);
  ASSERT_GT(tile.height, 400) << "i3 did not tile the frame: " << tile;
  ASSERT_TRUE(Click(app.window, tile.width / 2, tile.height / 2, 3));
  ASSERT_FALSE(WaitForOneOtherWindow(app).empty());
  ASSERT_TRUE(Keys({"Escape"}));
  ASSERT_TRUE(xtest::Eventually([&] { return OtherWindows(app).empty(); }));
  // Below the buttons down to the information line at the bottom, every row is the margin's colour.
  int firstBad = -1;
  Layout layout;
  bool painted = xtest::Eventually([&] {
    Shot shot = ShotOf(app.window);
    layout = Locate(shot);
    if (!layout.Found() || layout.client.last < tile.height - 60) return false;
    int left = kBorder + 1, right = shot.Width() - kBorder - 2;
    for (int y = layout.paste.last + kMargin + 2; y <= layout.client.last; ++y) {
      if (CountInRow(shot, y, left, right, kClientRed) != right - left + 1) {
        firstBad = y;
        return false;
      }
    }
    return true;
  });
  EXPECT_TRUE(painted) << "the client runs from row " << layout.client.first << " to " << layout.client.last
                       << " of " << tile.height << "; row " << firstBad << " is not the margin's colour";
}

// Copies started at the same instant all come out with different titles, Quorvel to Quorvel [8], each
// at a place of its own.
TEST_F(QuorvelOnX, EightCopiesStartedTogetherGetEightTitlesAndPlaces) {
  constexpr int kCopies = 8;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<pid_t> pids;
    for (int i = 0; i < kCopies; ++i) {
      UseProfile(NewProfile());
      pids.push_back(Start({program_}));
    }
    std::multiset<std::string> expected;
    for (int i = 1; i <= kCopies; ++i)
      expected.insert(i == 1 ? "Quorvel" : "Quorvel [" + std::to_string(i) + "]");
    std::multiset<std::string> titles;
    std::set<std::pair<int, int>> places;
    bool named = xtest::Eventually([&] {
      titles.clear();
      places.clear();
      for (const std::string& window :
           Lines(Tool({"xdotool", "search", "--onlyvisible", "--name", "^Quorvel"}).out)) {
        std::vector<std::string> name = Lines(Tool({"xdotool", "getwindowname", window}).out);
        titles.insert(name.empty() ? "<gone>" : name[0]);
        Geometry g = GeometryOf(window);
        places.insert({g.x, g.y});
      }
      return titles == expected && places.size() == expected.size();
    });
    std::string ended;
    for (pid_t pid : pids) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid)
        ended += " " + std::to_string(pid) + ":" + std::to_string(status);
    }
    EXPECT_TRUE(named) << "titles: " << testing::PrintToString(titles) << ", " << places.size()
                       << " places; copies ended (pid:status):" << (ended.empty() ? " none" : ended);
    for (pid_t pid : pids) Kill(pid);
  }
}

}  // namespace
