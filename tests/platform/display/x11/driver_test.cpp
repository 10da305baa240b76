// The X11 driver in this process, through the PM API: surfaces placed, shown and titled as their
// windows are, input in WM_CHAR and mouse terms, and the clipboard shared with other programs.
#include "xvfb_fixture.h"

#include <pm/pm.h>
#include <pm/pmtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using xtest::Result;

// Checks the driver from two sides: PM calls run in this process, while xdotool, xwininfo, xprop
// and xclip look at the same X server from outside. RecordingProc stores input messages in gSeen,
// and the tests read them back through Recorded. Messages are handled while PmTestPumpMessages
// runs, so many waits pump in their polling step, and tools that need an answer from this process
// go through ToolWhilePumping. SetUp points the environment at the test's server before
// WinInitialize, and TearDown releases the PM objects before that server stops.
struct Seen {
  ULONG msg;
  MPARAM mp1, mp2;
};
std::mutex gSeenMutex;
// Nothing clears this list between cases; it starts empty because a process runs only one case of
// the fixture.
std::vector<Seen> gSeen;

MRESULT EXPENTRY RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CHAR || msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN ||
      msg == WM_SYSCOMMAND || msg == WM_VSCROLL || msg == WM_HSCROLL) {
    std::lock_guard<std::mutex> lock(gSeenMutex);
    gSeen.push_back({msg, mp1, mp2});
    // Recorded messages stop here and do not reach WinDefWindowProc. A window therefore survives
    // SC_CLOSE and is still there for TearDown to destroy.
    return MRFROMLONG(TRUE);
  }
  if (msg == WM_PAINT) {
    RECTL all;
    // The begin and end pair marks the window as painted; without it WM_PAINT would keep coming
    // back.
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    WinQueryWindowRect(hwnd, &all);
    WinFillRect(hps, &all, CLR_WHITE);
    WinEndPaint(hps);
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Returns the rest of the line after the first occurrence of `label`, without leading spaces:
// "Width: 300" with the label "Width:" gives "300". A missing label and a blank value both give
// "".
std::string Field(const std::string& text, const std::string& label) {
  size_t at = text.find(label);
  if (at == std::string::npos) return "";
  size_t end = text.find('\n', at);
  std::string value =
      text.substr(at + label.size(), end == std::string::npos ? std::string::npos : end - at - label.size());
  size_t first = value.find_first_not_of(' ');
  return first == std::string::npos ? "" : value.substr(first);
}

// A window manager's redirection of the requests to place windows, carrying them out only when told:
// a window manager busy with something else.
struct SlowManager {
  explicit SlowManager(const std::string& name) : display(XOpenDisplay(name.c_str())) {
    if (!display) return;
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
    XSync(display, False);
  }
  ~SlowManager() {
    if (display) XCloseDisplay(display);
  }

  bool Waiting(int requests) {
    return xtest::Eventually([&] {
      XSync(display, False);
      return XPending(display) >= requests;
    });
  }

  // Takes the screen over as window managers do, so that programs count on one.
  void Claim() {
    ::Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, XInternAtom(display, "WM_S0", False), owner, CurrentTime);
    XSync(display, False);
  }

  // A window's ICCCM state, as window managers keep it on the window.
  void SetState(::Window window, long state) {
    Atom wmState = XInternAtom(display, "WM_STATE", False);
    long value[2] = {state, None};
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(value), 2);
  }

  // Carries out each request waiting, as it was asked (a window asked for is mapped in the normal
  // state); the number of places carried out.
  int CarryOut() {
    int done = 0;
    while (XPending(display) > 0) {
      XEvent ev;
      XNextEvent(display, &ev);
      if (ev.type == MapRequest) {
        XMapWindow(display, ev.xmaprequest.window);
        SetState(ev.xmaprequest.window, NormalState);
      }
      if (ev.type != ConfigureRequest) continue;
      const XConfigureRequestEvent& rq = ev.xconfigurerequest;
      XWindowChanges changes{rq.x, rq.y, rq.width, rq.height, rq.border_width, rq.above, rq.detail};
      XConfigureWindow(display, rq.window, rq.value_mask, &changes);
      ++done;
    }
    XSync(display, False);
    return done;
  }

  Display* display;
};

// The X11 driver is chosen once per process, so each case needs a process of its own. CTest runs
// each in one; when one process runs several, each case after the first runs in a fresh copy of the
// program, and its outcome is that copy's.
bool gDriverTaken = false;

void RunInAFreshProcess() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  Result run = xtest::Run({{"/proc/self/exe", filter, "--gtest_brief=1"}, "", "", false}, xtest::Millis(240000));
  ASSERT_TRUE(run.finished && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
      << "in a fresh process:\n" << run.out << run.err;
}

class DriverOnX : public xtest::XvfbTest {
 protected:
  void SetUp() override {
    if (gDriverTaken) {
      RunInAFreshProcess();
      if (!HasFatalFailure()) GTEST_SKIP() << "passed in a fresh process of its own";
      return;
    }
    xtest::XvfbTest::SetUp();
    if (HasFatalFailure()) return;
    gDriverTaken = true;
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("PM_DRIVER");
    hab_ = WinInitialize(0);
    ASSERT_NE(hab_, NULLHANDLE);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_TRUE(WinRegisterClass(hab_, "Recording", RecordingProc, 0, 0));
  }

  void TearDown() override {
    // Everything that talks to the server goes before the server does.
    for (HWND hwnd : windows_) WinDestroyWindow(hwnd);
    // The release runs in the reverse order of creation: windows, then their queue, then the
    // anchor block.
    if (hmq_) WinDestroyMsgQueue(hmq_);
    if (hab_) WinTerminate(hab_);
    setenv("PM_DRIVER", "headless", 1);
    unsetenv("DISPLAY");
    xtest::XvfbTest::TearDown();
  }

  // Creates the window hidden (style 0), with x and y counted from the screen's lower-left corner.
  // It is listed for TearDown, so a test that destroys it itself must also take it off the list.
  HWND TopLevel(const char* title, LONG x, LONG y, LONG cx, LONG cy) {
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, "Recording", title, 0, x, y, cx, cy, NULLHANDLE, HWND_TOP, 1,
                                nullptr, nullptr);
    if (hwnd) windows_.push_back(hwnd);
    return hwnd;
  }

  // The X window of a title, as another program finds it.
  std::string XWindow(const std::string& title) {
    std::string id;
    // An empty search result makes the extraction fail and the search is repeated; with several
    // matches the first id is taken. If none turns up in time the result is "".
    xtest::Eventually([&] {
      std::istringstream out(Tool({"xdotool", "search", "--name", "^" + title + "$"}).out);
      return static_cast<bool>(out >> id);
    });
    return id;
  }

  std::string Info(const std::string& id) { return Tool({"xwininfo", "-id", id}).out; }

  bool MapStateBecomes(const std::string& id, const std::string& state) {
    return xtest::Eventually([&] {
      // Pumped before each look, so that the driver can handle what the server or the window
      // manager has sent meanwhile.
      PmTestPumpMessages();
      return Field(Info(id), "Map State:") == state;
    });
  }

  // Runs a tool while this thread goes on handling its messages: requests for our selection and
  // input are answered only while the message loop runs.
  Result ToolWhilePumping(const std::vector<std::string>& argv, const std::string& input = "",
                          bool quiet = false) {
    // The lambda may capture by reference because this function does not return before the tool
    // has ended. The pumping stays on the calling thread, which owns the message queue.
    auto tool = std::async(std::launch::async, [&] { return Tool(argv, input, quiet); });
    while (tool.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) PmTestPumpMessages();
    // Picks up events that arrived between the last pump and the end of the tool.
    PmTestPumpMessages();
    return tool.get();
  }

  // Handles messages for a while, the manager carrying out whatever is asked of it meanwhile; the
  // number of requests it carried out.
  int PumpWhileManaging(SlowManager& manager) {
    int carried = 0;
    for (int i = 0; i < 20; ++i) {
      PmTestPumpMessages();
      carried += manager.CarryOut();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return carried;
  }

  std::vector<Seen> Recorded() {
    // Hands out a copy, so callers can walk through it without holding the lock while more
    // messages are recorded.
    std::lock_guard<std::mutex> lock(gSeenMutex);
    return gSeen;
  }

  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
  std::vector<HWND> windows_;
};

TEST_F(DriverOnX, SurfacesArePlacedShownAndTitledAsTheirWindowsAre) {
  // PM's origin is the screen's lower-left corner: 200 + 150 from the bottom of 768 is 418 from the top.
  HWND hwnd = TopLevel("Placed", 100, 200, 300, 150);
  ASSERT_NE(hwnd, NULLHANDLE);
  std::string id = XWindow("Placed");
  ASSERT_FALSE(id.empty());
  std::string info = Info(id);
  EXPECT_EQ(Field(info, "Absolute upper-left X:"), "100");
  EXPECT_EQ(Field(info, "Absolute upper-left Y:"), "418");
  EXPECT_EQ(Field(info, "Width:"), "300");
  EXPECT_EQ(Field(info, "Height:"), "150");
  EXPECT_EQ(Field(info, "Map State:"), "IsUnMapped");

  WinShowWindow(hwnd, TRUE);
  EXPECT_TRUE(MapStateBecomes(id, "IsViewable"));
  WinSetWindowPos(hwnd, HWND_TOP, 10, 20, 200, 100, SWP_MOVE | SWP_SIZE);
  info = Info(id);
  EXPECT_EQ(Field(info, "Absolute upper-left X:"), "10");
  // 20 + 100 from the bottom of 768 is 648 from the top. The values are read once, straight after
  // the call and without pumping.
  EXPECT_EQ(Field(info, "Absolute upper-left Y:"), "648");
  EXPECT_EQ(Field(info, "Width:"), "200");

  WinSetWindowText(hwnd, "Renamed \xE2\x9C\x93");
  Result props = Tool({"xprop", "-id", id, "_NET_WM_NAME"});
  EXPECT_NE(props.out.find("\"Renamed \xE2\x9C\x93\""), std::string::npos) << props.out;

  // Without a window manager a minimised window is hidden until it is restored.
  WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
  EXPECT_TRUE(MapStateBecomes(id, "IsUnMapped"));
  // The zeros are no position or size: without SWP_MOVE and SWP_SIZE they are ignored, and the
  // window keeps its place.
  WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
  EXPECT_TRUE(MapStateBecomes(id, "IsViewable"));
  WinShowWindow(hwnd, FALSE);
  EXPECT_TRUE(MapStateBecomes(id, "IsUnMapped"));

  WinDestroyWindow(hwnd);
  // The window is already destroyed; left in the list, it would be destroyed a second time by
  // TearDown.
  windows_.clear();
  EXPECT_TRUE(xtest::Eventually([&] {
    return Tool({"xdotool", "search", "--name", "^Renamed"}).out.empty();
  }));
}

TEST_F(DriverOnX, UnderAWindowManagerWindowsStayPutMinimiseToIconsAndCloseOnRequest) {
  if (!StartWindowManager()) GTEST_SKIP() << "no window manager (openbox) is installed";
  HWND hwnd = TopLevel("Managed", 100, 200, 300, 150);
  WinShowWindow(hwnd, TRUE);
  WinSetFocus(HWND_DESKTOP, hwnd);
  std::string id = XWindow("Managed");
  ASSERT_TRUE(MapStateBecomes(id, "IsViewable"));
  // Undecorated, and where the program put it.
  std::string info = Info(id);
  EXPECT_EQ(Field(info, "Absolute upper-left X:"), "100");
  EXPECT_EQ(Field(info, "Absolute upper-left Y:"), "418");
  EXPECT_TRUE(xtest::Eventually([&] {
    PmTestPumpMessages();
    return Tool({"xdotool", "getwindowfocus"}).out == id + "\n";
  }));

  auto wmState = [&] { return Field(Tool({"xprop", "-id", id, "WM_STATE"}).out, "window state:"); };
  WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
  EXPECT_TRUE(MapStateBecomes(id, "IsUnMapped"));
  EXPECT_TRUE(xtest::Eventually([&] { return wmState() == "Iconic"; }));
  WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
  EXPECT_TRUE(MapStateBecomes(id, "IsViewable"));
  EXPECT_TRUE(xtest::Eventually([&] { return wmState() == "Normal"; }));

  // The window manager's close (Alt+F4 in openbox) reaches the window as SC_CLOSE. It closes the
  // window it holds active, which it learns from the focus events in its own time: the keys are
  // pressed once it names this window active.
  WinSetFocus(HWND_DESKTOP, hwnd);
  auto focus = [&] { return Tool({"xdotool", "getwindowfocus"}).out; };
  auto active = [&] { return Tool({"xdotool", "getactivewindow"}).out; };
  ASSERT_TRUE(xtest::Eventually([&] {
    PmTestPumpMessages();
    return focus() == id + "\n" && active() == id + "\n";
  })) << "the focus is on " << focus() << ", the window manager's active window is " << active()
      << ", not " << id;
  ToolWhilePumping({"xdotool", "key", "alt+F4"});
  std::string commands;
  EXPECT_TRUE(xtest::Eventually([&] {
    PmTestPumpMessages();
    commands.clear();
    for (const auto& s : Recorded()) {
      if (s.msg == WM_SYSCOMMAND) commands += std::to_string(SHORT1FROMMP(s.mp1)) + " ";
      if (s.msg == WM_SYSCOMMAND && SHORT1FROMMP(s.mp1) == SC_CLOSE) return true;
    }
    return false;
  })) << "no SC_CLOSE; commands seen: " << commands << "; the focus is on " << focus()
      << ", the window manager's active window is " << active() << ", the window " << id;
}

// A window manager that carries requests out only some time after they were made: the answer to an
// earlier place of the program's comes after a later one was asked for, and is no move of the
// desktop's to follow.
TEST_F(DriverOnX, AnAnswerToAnEarlierPlaceDoesNotSendTheWindowBack) {
  SlowManager manager(display_);
  ASSERT_TRUE(manager.display);
  HWND hwnd = TopLevel("Late", 100, 200, 300, 150);
  std::string id = XWindow("Late");
  ASSERT_FALSE(id.empty());
  WinSetWindowPos(hwnd, NULLHANDLE, 150, 250, 0, 0, SWP_MOVE);
  WinSetWindowPos(hwnd, NULLHANDLE, 400, 300, 320, 160, SWP_MOVE | SWP_SIZE);
  int carried = 0;
  ASSERT_TRUE(manager.Waiting(2));
  carried += manager.CarryOut();
  EXPECT_EQ(carried, 2);
  // The answers reach the window layer; a window sent back would ask the manager again.
  carried += PumpWhileManaging(manager);
  EXPECT_EQ(carried, 2);
  SWP pos{};
  WinQueryWindowPos(hwnd, &pos);
  EXPECT_EQ((std::vector<LONG>{pos.x, pos.y, pos.cx, pos.cy}), (std::vector<LONG>{400, 300, 320, 160}));
  std::string info = Info(id);
  EXPECT_EQ(Field(info, "Absolute upper-left X:"), "400");
  EXPECT_EQ(Field(info, "Absolute upper-left Y:"), "308");
}

// Taken into a frame that the window manager places only afterwards: the window's place as the server
// told it before counts from the screen, not from the frame where it is now.
TEST_F(DriverOnX, AWindowTakenIntoAFrameNotYetPlacedKeepsItsPlace) {
  SlowManager manager(display_);
  ASSERT_TRUE(manager.display);
  HWND hwnd = TopLevel("Framed", 100, 200, 300, 150);
  std::string id = XWindow("Framed");
  ASSERT_FALSE(id.empty());
  WinSetWindowPos(hwnd, NULLHANDLE, 400, 300, 0, 0, SWP_MOVE);
  ASSERT_TRUE(manager.Waiting(1));
  manager.CarryOut();
  // A frame at the screen's corner, as window managers first make them, to be placed later.
  Window client = std::stoul(id);
  Window frame =
      XCreateSimpleWindow(manager.display, DefaultRootWindow(manager.display), 0, 0, 300, 150, 0, 0, 0);
  XReparentWindow(manager.display, client, frame, 0, 0);
  XSync(manager.display, False);
  PumpWhileManaging(manager);
  SWP pos{};
  WinQueryWindowPos(hwnd, &pos);
  EXPECT_EQ((std::vector<LONG>{pos.x, pos.y}), (std::vector<LONG>{400, 300}));
  XDestroyWindow(manager.display, frame);
  XSync(manager.display, False);
}

// The window manager iconifies the window as asked, and another program has it restore the window
// at once, both before this program reads its events: by then the window's state reads normal
// throughout, and only the window's leaving the screen and coming back tell what happened.
TEST_F(DriverOnX, ARestoreByTheWindowManagerRightAfterTheAskedIconifyIsNotMissed) {
  SlowManager manager(display_);
  ASSERT_TRUE(manager.display);
  manager.Claim();
  HWND hwnd = TopLevel("Restored", 100, 200, 300, 150);
  WinShowWindow(hwnd, TRUE);
  std::string id = XWindow("Restored");
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(xtest::Eventually([&] {
    PmTestPumpMessages();
    manager.CarryOut();
    return Field(Info(id), "Map State:") == "IsViewable";
  })) << "the window was not mapped";
  PumpWhileManaging(manager);

  WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
  ASSERT_TRUE(manager.Waiting(1)) << "the window manager was not asked to iconify the window";
  manager.CarryOut();
  ::Window client = std::stoul(id);
  XUnmapWindow(manager.display, client);
  manager.SetState(client, IconicState);
  XMapWindow(manager.display, client);
  manager.SetState(client, NormalState);
  XSync(manager.display, False);

  ULONG style = 0;
  EXPECT_TRUE(xtest::Eventually([&] {
    PmTestPumpMessages();
    style = WinQueryWindowULong(hwnd, QWL_STYLE);
    return !(style & WS_MINIMIZED);
  })) << "the window on the screen is still minimised for the window layer (style "
      << std::hex << style << ")";
}

// The X server killed between the program's look at the connection and its next write (the end of
// the session while the program draws): the write to a connection whose other end has gone fails,
// and the program goes on to hear that the display is lost, instead of being ended by SIGPIPE.
TEST_F(DriverOnX, AWriteToAConnectionWhoseOtherEndHasGoneFailsInsteadOfEndingTheProcess) {
  ASSERT_NE(TopLevel("Connected", 100, 200, 300, 150), NULLHANDLE);
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  close(ends[1]);
  errno = 0;
  EXPECT_EQ(write(ends[0], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(ends[0]);
}

TEST_F(DriverOnX, KeysClicksAndTheWheelArriveAsTheHeadlessDriverDeliversThem) {
  HWND hwnd = TopLevel("Input", 100, 100, 200, 100);
  WinShowWindow(hwnd, TRUE);
  WinSetFocus(HWND_DESKTOP, hwnd);
  std::string id = XWindow("Input");
  ASSERT_TRUE(xtest::Eventually([&] {
    PmTestPumpMessages();
    return Tool({"xdotool", "getwindowfocus"}).out == id + "\n";
  })) << "the activated window did not get the X focus";

  // A key the layout lacks is given a keycode of its own first: xdotool would otherwise remap a spare
  // key for the moment of the press, and the driver, looking the key up once the mapping went back,
  // would see nothing.
  Result mapped = Tool({"xmodmap", "-e", "keycode any = eacute"});
  ASSERT_TRUE(mapped.finished && WIFEXITED(mapped.status) && WEXITSTATUS(mapped.status) == 0) << mapped.err;
  ToolWhilePumping({"xdotool", "key", "Return", "KP_Enter", "shift+Tab", "ctrl+c", "F1", "Delete", "eacute"});
  ToolWhilePumping({"xdotool", "mousemove", "--window", id, "10", "20", "click", "1", "click", "3", "click",
                    "4", "click", "5", "click", "7"});
  auto isMouse = [](ULONG msg) { return msg != WM_CHAR && msg != WM_SYSCOMMAND; };
  ASSERT_TRUE(xtest::Eventually([&] {
    PmTestPumpMessages();
    size_t buttons = 0;
    for (const auto& s : Recorded()) buttons += isMouse(s.msg);
    return buttons == 5;
  }));

  struct Press {
    ULONG flags, character, virtualKey, scanCode;
  };
  std::vector<Press> presses;
  std::vector<POINTL> clicks;
  std::vector<ULONG> buttons;
  std::vector<USHORT> scrolls;
  for (const auto& s : Recorded()) {
    if (s.msg == WM_CHAR && !(SHORT1FROMMP(s.mp1) & KC_KEYUP)) {
      ULONG flags = SHORT1FROMMP(s.mp1) & ~KC_SHIFT;  // the Shift key's own press says Shift
      if (SHORT2FROMMP(s.mp2) == VK_SHIFT || SHORT2FROMMP(s.mp2) == VK_CTRL) continue;
      presses.push_back({flags, SHORT1FROMMP(s.mp2), SHORT2FROMMP(s.mp2), CHAR4FROMMP(s.mp1)});
    } else if (s.msg == WM_VSCROLL || s.msg == WM_HSCROLL) {
      EXPECT_EQ(SHORT1FROMMP(s.mp1), SBID_WHEEL);
      scrolls.push_back(SHORT2FROMMP(s.mp2));
      buttons.push_back(s.msg);
    } else if (isMouse(s.msg)) {
      clicks.push_back({static_cast<SHORT>(SHORT1FROMMP(s.mp1)), static_cast<SHORT>(SHORT2FROMMP(s.mp1))});
      buttons.push_back(s.msg);
    }
  }
  const ULONG kScan = KC_SCANCODE, kChar = KC_CHAR, kVk = KC_VIRTUALKEY;
  const ULONG kAnyScanCode = 0x100;  // the keycode that xmodmap gave the character is any spare one
  std::vector<Press> expected{{kScan | kChar | kVk, '\r', VK_NEWLINE, 0x1C},
                              {kScan | kChar | kVk, '\r', VK_ENTER, 0x5A},
                              {kScan | kChar | kVk, '\t', VK_BACKTAB, 0x0F},
                              {kScan | kChar | KC_CTRL, 'c', 0, 46},
                              {kScan | kVk, 0, VK_F1, 0x3B},
                              {kScan | kVk, 0, VK_DELETE, 0x69},
                              {kScan | kChar, 0xE9, 0, kAnyScanCode}};
  ASSERT_EQ(presses.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(presses[i].flags, expected[i].flags);
    EXPECT_EQ(presses[i].character, expected[i].character);
    EXPECT_EQ(presses[i].virtualKey, expected[i].virtualKey);
    if (expected[i].scanCode != kAnyScanCode) {
      EXPECT_EQ(presses[i].scanCode, expected[i].scanCode);
    }
  }
  // X's right button is PM's button 2; 20 pixels from the top of 100 is 79 from the bottom.
  // The wheel's buttons 4, 5 and 7 are steps up, down and to the right.
  ASSERT_EQ(buttons,
            (std::vector<ULONG>{WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_VSCROLL, WM_VSCROLL, WM_HSCROLL}));
  EXPECT_EQ(scrolls, (std::vector<USHORT>{SB_LINEUP, SB_LINEDOWN, SB_LINERIGHT}));
  EXPECT_EQ(clicks[0].x, 10);
  EXPECT_EQ(clicks[0].y, 79);
}

TEST_F(DriverOnX, TheClipboardIsSharedWithOtherProgramsInUtf8) {
  ULONG info = 0;
  EXPECT_FALSE(WinQueryClipbrdFmtInfo(hab_, CF_TEXT, &info));
  const std::string theirs = "from xclip \xE2\x82\xAC";
  ASSERT_TRUE(Tool({"xclip", "-selection", "clipboard", "-i"}, theirs, true).finished);
  // Polled as a program polls it: the owner's change is noticed without asking for the text.
  EXPECT_TRUE(xtest::Eventually([&] { return WinQueryClipbrdFmtInfo(hab_, CF_TEXT, &info); }));
  EXPECT_EQ(info, static_cast<ULONG>(CFI_POINTER));
  ASSERT_TRUE(WinOpenClipbrd(hab_));
  uintptr_t text = WinQueryClipbrdData(hab_, CF_TEXT);
  ASSERT_NE(text, 0u);
  // Compared while the clipboard is still open, as the pointer is not to be used after
  // WinCloseClipbrd.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text)), theirs);

  ASSERT_TRUE(WinCloseClipbrd(hab_));

  // A text larger than one request comes in pieces (INCR).
  const std::string large = std::string(3 << 20, 'x') + "end";
  ASSERT_TRUE(Tool({"xclip", "-selection", "clipboard", "-i"}, large, true).finished);
  ASSERT_TRUE(WinOpenClipbrd(hab_));
  // Each round starts and ends with the clipboard open. WinEmptyClipbrd further down relies on
  // this.
  EXPECT_TRUE(xtest::Eventually([&] {
    uintptr_t data = WinQueryClipbrdData(hab_, CF_TEXT);
    bool same = data && large == reinterpret_cast<const char*>(data);
    WinCloseClipbrd(hab_);  // a fresh look each time
    WinOpenClipbrd(hab_);
    return same;
  }));

  // Ours, served while the message loop runs: as UTF-8, and as Latin-1 to those who ask for STRING.
  PVOID block;
  // The block must be giveable because the clipboard takes it over with WinSetClipbrdData; the
  // test does not free it. The text needs 12 of the 64 bytes, its final zero included.
  ASSERT_EQ(DosAllocSharedMem(&block, nullptr, 64, PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE), 0u);
  strcpy(static_cast<char*>(block), "Gr\u00FC\u00DFe \u2713");
  // Emptying drops the other program's text and has to come before the new data is set.
  ASSERT_TRUE(WinEmptyClipbrd(hab_));
  ASSERT_TRUE(WinSetClipbrdData(hab_, reinterpret_cast<uintptr_t>(block), CF_TEXT, CFI_POINTER));
  ASSERT_TRUE(WinCloseClipbrd(hab_));
  EXPECT_EQ(ToolWhilePumping({"xclip", "-selection", "clipboard", "-o"}).out, "Gr\u00FC\u00DFe \u2713");
  // The literal is split because a hex escape takes in as many hex digits as follow: "\xDFe" would
  // be read as one escape, not as a byte and the letter e.
  EXPECT_EQ(ToolWhilePumping({"xclip", "-selection", "clipboard", "-o", "-t", "STRING"}).out,
            std::string("Gr\xFC\xDF") + "e ?");  // Latin-1 bytes, and '?' for what Latin-1 lacks
  EXPECT_TRUE(WinQueryClipbrdFmtInfo(hab_, CF_TEXT, &info));

  // Emptying empties it for everybody.
  ASSERT_TRUE(WinOpenClipbrd(hab_));
  ASSERT_TRUE(WinEmptyClipbrd(hab_));
  ASSERT_TRUE(WinCloseClipbrd(hab_));
  EXPECT_FALSE(WinQueryClipbrdFmtInfo(hab_, CF_TEXT, &info));
  Result empty = ToolWhilePumping({"xclip", "-selection", "clipboard", "-o"});
  EXPECT_TRUE(empty.finished);
  EXPECT_EQ(empty.out, "");
  // With no owner left xclip fails, which tells an emptied clipboard from one that holds an empty
  // text.
  EXPECT_NE(WEXITSTATUS(empty.status), 0);
}

// Another program owns the clipboard and hands over whatever is asked for in pieces (INCR), one piece
// a second, for far longer than anybody would wait. It runs in a child process of its own.
[[noreturn]] void TrickleTheClipboard(const std::string& display, int readyFd) {
  // The child opens a connection of its own, because one inherited through fork would be shared
  // with the parent.
  Display* d = XOpenDisplay(display.c_str());
  // _exit skips the exit handlers and stream buffers that the child has copied from the test
  // process.
  if (!d) _exit(1);
  ::Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False), incr = XInternAtom(d, "INCR", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  XSetSelectionOwner(d, clipboard, owner, CurrentTime);
  // The server has to know the new owner before the byte is written, as the parent asks for the
  // text once it has read that byte.
  XSync(d, False);
  (void)!write(readyFd, "r", 1);
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type != SelectionRequest) continue;
    XSelectionRequestEvent request = ev.xselectionrequest;
    // Selected before the property is written; otherwise the requestor could delete it unnoticed
    // and the transfer would stall.
    XSelectInput(d, request.requestor, PropertyChangeMask);
    // A long although the format is 32: Xlib takes 32-bit property items as C longs.
    long size = 1 << 20;
    XChangeProperty(d, request.requestor, request.property, incr, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&size), 1);
    XEvent reply{};
    reply.xselection = XSelectionEvent{
        SelectionNotify,  0,           True, d, request.requestor, request.selection, request.target,
        request.property, request.time};
    XSendEvent(d, request.requestor, False, 0, &reply);
    XFlush(d);
    for (int piece = 0; piece < 1000; ++piece) {
      // The requestor deletes the property to ask for the next piece. The loop passes over other
      // events, among them the notices of this program's own writes.
      do XNextEvent(d, &ev);
      while (ev.type != PropertyNotify || ev.xproperty.state != PropertyDelete);
      // Steady progress is the point: a limit on the wait for a single piece would not end this,
      // as 1000 pieces take more than 16 minutes.
      sleep(1);
      XChangeProperty(d, request.requestor, request.property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>("piece "), 6);
      XFlush(d);
    }
  }
}

TEST_F(DriverOnX, AClipboardOwnerSendingItsTextSlowlyIsGivenUpOnAsAWhole) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t owner = fork();
  if (owner == 0) TrickleTheClipboard(display_, ready[1]);
  char byte;
  // Blocks until the child owns the clipboard, so the query below cannot find it without an owner.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  close(ready[1]);

  // Shared with the thread because the thread is detached and may outlive this test if the query
  // does not return. Joining it would then hang the test as well.
  auto asked = std::make_shared<std::promise<uintptr_t>>();
  std::future<uintptr_t> answer = asked->get_future();
  std::thread([asked] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinOpenClipbrd(hab);
    asked->set_value(WinQueryClipbrdData(hab, CF_TEXT));
    WinCloseClipbrd(hab);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  }).detach();
  bool answered = answer.wait_for(xtest::kPatience) == std::future_status::ready;
  // The child is killed and reaped before the assertion, so it does not stay behind when the test
  // fails.
  kill(owner, SIGKILL);
  waitpid(owner, nullptr, 0);
  ASSERT_TRUE(answered) << "the program still waits for the clipboard's text";
  // Giving up yields no data at all, not the pieces that had come in by then.
  EXPECT_EQ(answer.get(), 0u);
}

// Another program owns the clipboard and hands over an endless text in pieces (INCR) of a kilobyte, as
// fast as they are asked for; on the pipe it tells each piece it sent, and once the property
// _PM_TEST_SYNC changes on its window, that all asked of it before has been sent.
constexpr char kPieceSent = 'p', kCaughtUp = 's';

[[noreturn]] void PourIntoTheClipboard(const std::string& display, int reportFd) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) _exit(1);
  ::Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, owner, PropertyChangeMask);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False), incr = XInternAtom(d, "INCR", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False), sync = XInternAtom(d, "_PM_TEST_SYNC", False);
  XSetSelectionOwner(d, clipboard, owner, CurrentTime);
  XSync(d, False);
  (void)!write(reportFd, &kCaughtUp, 1);
  std::string piece;
  while (piece.size() < 1000) piece += "0123456789";
  ::Window requestor = None;
  Atom property = None;
  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == PropertyNotify && ev.xproperty.window == owner && ev.xproperty.atom == sync) {
      (void)!write(reportFd, &kCaughtUp, 1);
    } else if (ev.type == SelectionRequest) {
      XSelectionRequestEvent request = ev.xselectionrequest;
      requestor = request.requestor;
      property = request.property;
      XSelectInput(d, requestor, PropertyChangeMask);
      long size = 1 << 20;
      XChangeProperty(d, requestor, property, incr, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
      XEvent reply{};
      reply.xselection = XSelectionEvent{
          SelectionNotify,  0,           True, d, request.requestor, request.selection, request.target,
          request.property, request.time};
      XSendEvent(d, requestor, False, 0, &reply);
      XFlush(d);
    } else if (ev.type == PropertyNotify && ev.xproperty.window == requestor && ev.xproperty.atom == property &&
               ev.xproperty.state == PropertyDelete) {
      XChangeProperty(d, requestor, property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(piece.size()));
      XFlush(d);
      (void)!write(reportFd, &kPieceSent, 1);
    }
  }
}

TEST_F(DriverOnX, OfAnEndlessClipboardTextAFieldReadsWhatItTakesAndTheTransferStops) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t owner = fork();
  if (owner == 0) PourIntoTheClipboard(display_, report[1]);
  close(report[1]);
  char byte = 0;
  ASSERT_EQ(read(report[0], &byte, 1), 1);
  HWND top = TopLevel("Paste", 100, 100, 200, 100);
  HWND field = WinCreateWindow(top, WC_ENTRYFIELD, "", WS_VISIBLE, 10, 10, 150, 20, top, HWND_TOP, 2, nullptr, nullptr);
  ASSERT_NE(field, NULLHANDLE);
  WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(10), MPVOID);
  WinSendMsg(field, EM_PASTE, MPVOID, MPVOID);
  char text[32] = "";
  WinQueryWindowText(field, sizeof text, text);
  EXPECT_STREQ(text, "0123456789");

  // Everything the field asked of the owner has been carried out once it has seen a later change.
  Display* d = XOpenDisplay(display_.c_str());
  ASSERT_NE(d, nullptr);
  ::Window ownerWindow = XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False));
  XChangeProperty(d, ownerWindow, XInternAtom(d, "_PM_TEST_SYNC", False), XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("x"), 1);
  XSync(d, False);
  int pieces = 0;
  while (read(report[0], &byte, 1) == 1 && byte == kPieceSent) ++pieces;
  EXPECT_EQ(byte, kCaughtUp);
  EXPECT_GT(pieces, 0);
  EXPECT_LE(pieces, 8) << "the field went on asking for pieces it does not take";
  kill(owner, SIGKILL);
  waitpid(owner, nullptr, 0);
  close(report[0]);

  // The next owner's text arrives whole: nothing of the one given up on is taken for it.
  ASSERT_TRUE(Tool({"xclip", "-selection", "clipboard", "-i"}, "42", true).finished);
  EXPECT_TRUE(xtest::Eventually([&] {
    WinSetWindowText(field, "");
    WinSendMsg(field, EM_PASTE, MPVOID, MPVOID);
    WinQueryWindowText(field, sizeof text, text);
    return std::string(text) == "42";
  }));
  XCloseDisplay(d);
}

TEST_F(DriverOnX, OtherThreadsUseTheDriverWhileTheLoopPresents) {
  HWND hwnd = TopLevel("Busy", 100, 100, 200, 100);
  WinShowWindow(hwnd, TRUE);
  std::atomic<bool> done{false};
  std::atomic<int> mismatches{0};
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    ULONG info;
    for (int i = 0; i < 40; ++i) {
      WinQueryClipbrdFmtInfo(hab, CF_TEXT, &info);
      WinAlarm(HWND_DESKTOP, i % 3);
      std::string text = "copy " + std::to_string(i);
      PVOID block;
      // Leaving the loop still sets `done`, so the main loop ends; the text "copy 39" is then
      // missing at the end.
      if (DosAllocSharedMem(&block, nullptr, 32, PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE) != 0) break;
      strcpy(static_cast<char*>(block), text.c_str());
      WinOpenClipbrd(hab);
      WinEmptyClipbrd(hab);
      WinSetClipbrdData(hab, reinterpret_cast<uintptr_t>(block), CF_TEXT, CFI_POINTER);
      // Read back while this thread still has the clipboard open, so another text here counts as a
      // mismatch.
      uintptr_t back = WinQueryClipbrdData(hab, CF_TEXT);
      if (!back || text != reinterpret_cast<const char*>(back)) ++mismatches;
      WinCloseClipbrd(hab);
    }
    WinTerminate(hab);
    // Set last, so the main thread goes on pumping until the worker has finished with PM.
    done = true;
  });
  bool finished = xtest::Eventually([&] {
    // Invalidating in each round causes another WM_PAINT, so drawing goes on alongside the
    // worker's calls.
    WinInvalidateRect(hwnd, nullptr, FALSE);
    PmTestPumpMessages();
    return done.load();
  });
  // Joined before the assertion can return: destroying a thread that is still joinable ends the
  // process, and the worker uses locals of this test.
  worker.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(mismatches.load(), 0);
  // The last round has i = 39. Its text is still served here after the worker has called
  // WinTerminate.
  EXPECT_EQ(ToolWhilePumping({"xclip", "-selection", "clipboard", "-o"}).out, "copy 39");
}

}  // namespace
