// The resume key on a real X server, as a user meets it: chosen by keyboard in dialog 1000, where keys
// that cannot be a resume key and every way out but Install change nothing; installed, it brings the
// minimised calculator back from another X program. A key another X client holds is refused; a second
// copy of the calculator with the same stored key starts quietly and stays in view; a calculator
// closed while minimised opens normal.
#include "quorvel_on_x.h"

// After the test framework, whose names Xlib's macros would replace.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using namespace e2e;

constexpr HOOKKEY kCtrlF1{VK_F1 << 16, KC_CTRL | KC_VIRTUALKEY | KC_SCANCODE};
constexpr HOOKKEY kCtrlF2{VK_F2 << 16, KC_CTRL | KC_VIRTUALKEY | KC_SCANCODE};
constexpr char kDialogTitle[] = "Program's resume key";

class ResumeKeyOnX : public QuorvelOnX {
 protected:
  void TearDown() override {
    if (grabber_) XCloseDisplay(grabber_);
    QuorvelOnX::TearDown();
  }

  // A profile whose record has automatic minimising on, `key` as the resume key, and copying the
  // whole result when nothing is selected.
  std::string ProfileWithKey(const HOOKKEY& key) {
    std::string profile = NewProfile();
    UseProfile(profile);
    SETTINGS record = kDefaultSettings;
    record.autoMinimize = 1;
    record.selectAll = 1;
    record.resumeKey = key;
    EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Quorvel", "Settings", &record, sizeof record));
    return profile;
  }

  bool HasFocus(const std::string& window) {
    return Lines(Tool({"xdotool", "getwindowfocus"}).out) == Lines(window);
  }

  // The settings notebook opened from the system menu and closed with Alt+F4 applies the settings,
  // which with automatic minimising on opens the key dialog; answers it once it has the keyboard.
  std::string OpenKeyDialog(const Instance& app) {
    EXPECT_TRUE(Click(app.window, kBorder + kTitleBar / 2, kBorder + kTitleBar / 2));
    if (WaitForOneOtherWindow(app).empty()) return "";
    EXPECT_TRUE(Keys({"s"}));
    std::string notebook;
    EXPECT_TRUE(
        xtest::Eventually([&] { return !(notebook = WindowOf("Quorvel - Settings", app.pid)).empty(); }));
    EXPECT_TRUE(xtest::Eventually([&] { return HasFocus(notebook); }))
        << "the notebook did not get the focus";
    EXPECT_TRUE(Keys({"alt+F4"}));
    std::string dialog;
    EXPECT_TRUE(xtest::Eventually([&] { return !(dialog = WindowOf(kDialogTitle, app.pid)).empty(); }))
        << "the key dialog did not open";
    EXPECT_TRUE(xtest::Eventually([&] { return HasFocus(dialog); }))
        << "the key dialog did not get the focus";
    return dialog;
  }

  // The buttons' row at the dialog's bottom: the only part of it that the Install button's state
  // changes while a key is held.
  static std::string ButtonRow(const Shot& shot) {
    std::string row;
    for (int y = shot.Height() * 4 / 5; y < shot.Height() - kBorder; ++y) {
      for (int x = kBorder; x < shot.Width() - kBorder; ++x) row += std::to_string(shot.At(x, y)) + ",";
    }
    return row;
  }

  // Holds `key` (xdotool's name) down until "~Install" has become usable, then lets it go.
  void HoldUntilInstallUsable(const std::string& dialog, const std::string& key) {
    std::string before = ButtonRow(ShotOf(dialog));
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(Tool({"xdotool", "keydown", key}).finished);
    bool usable = xtest::Eventually([&] { return ButtonRow(ShotOf(dialog)) != before; });
    ASSERT_TRUE(Tool({"xdotool", "keyup", key}).finished);
    ASSERT_TRUE(usable) << "holding " << key << " did not make Install usable";
  }

  void ExpectDialogClosed(const Instance& app) {
    EXPECT_TRUE(xtest::Eventually([&] { return WindowOf(kDialogTitle, app.pid).empty(); }))
        << "the key dialog stayed open";
  }

  // Copies the result with the copy button (its window raised over any other first); with a resume
  // key installed the calculator minimises.
  void CopyWithTheButton(const Instance& app) {
    ASSERT_TRUE(Tool({"xdotool", "windowraise", app.window}).finished);
    Layout layout;
    ASSERT_TRUE(xtest::Eventually([&] { return (layout = Locate(ShotOf(app.window))).Found(); }));
    ASSERT_TRUE(layout.Found());
    ASSERT_TRUE(Click(app.window, layout.copyX, layout.copy.Middle()));
  }
  void CopyAndExpectMinimised(const Instance& app) {
    CopyWithTheButton(app);
    ASSERT_TRUE(xtest::Eventually([&] { return WindowOf("Quorvel", app.pid).empty(); }))
        << "copying did not minimise the calculator";
  }

  // xcalc with xev watching its keys; answers its window.
  std::string StartWatchedXcalc() {
    Start({"xcalc", "-geometry", "+700+450"}, true);  // clear of the calculator
    std::string xcalc;
    EXPECT_TRUE(xtest::Eventually([&] { return !(xcalc = WindowOf("Calculator", 0)).empty(); }))
        << "xcalc did not show its window";
    seen_ = testing::TempDir() + "xev-resume-" + std::to_string(getpid()) + ".txt";
    std::remove(seen_.c_str());
    Start({"sh", "-c", "exec xev -id " + xcalc + " -event keyboard > " + seen_});
    EXPECT_TRUE(Tool({"xdotool", "mousemove", "0", "0"}).finished);
    // xev watches once it reports a key typed into xcalc.
    EXPECT_TRUE(Tool({"xdotool", "windowfocus", "--sync", xcalc}).finished);
    EXPECT_TRUE(xtest::Eventually([&] { return Keys({"Shift_L"}) && XcalcSaw("Shift_L", "0x0") > 0; }))
        << "xev did not report xcalc's keys";
    return xcalc;
  }
  // How often xev saw `keysym` pressed in xcalc with the modifier state `state` ("0x4": Ctrl).
  int XcalcSaw(const char* keysym, const char* state = "0x4") {
    std::ifstream file(seen_);
    std::string line;
    int seen = 0;
    bool press = false;
    while (std::getline(file, line)) {
      if (line.find(" event, serial ") != std::string::npos) press = line.rfind("KeyPress", 0) == 0;
      if (press && line.find(std::string("state ") + state + ", keycode") != std::string::npos &&
          line.find(std::string(", ") + keysym + ")") != std::string::npos) {
        ++seen;
      }
    }
    return seen;
  }
  // Types `key` into xcalc; the calculator comes back (visible and with the keyboard) or xcalc sees
  // the key with Ctrl.
  bool BringsBack(const Instance& app, const std::string& xcalc, const std::string& key, const char* keysym) {
    int before = XcalcSaw(keysym);
    EXPECT_TRUE(Tool({"xdotool", "windowfocus", "--sync", xcalc}).finished);
    EXPECT_TRUE(Keys({key}));
    bool back = false, seen = false;
    xtest::Eventually([&] {
      back = WindowOf("Quorvel", app.pid) == app.window && HasFocus(app.window);
      seen = XcalcSaw(keysym) > before;
      return back || seen;
    });
    EXPECT_NE(back, seen) << key;
    return back;
  }

  // Another X client grabs `keysym` with Ctrl on the root window, as a desktop's own shortcut does.
  void GrabElsewhere(KeySym keysym) {
    grabber_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(grabber_, nullptr);
    Window root = DefaultRootWindow(grabber_);
    XGrabKey(grabber_, XKeysymToKeycode(grabber_, keysym), ControlMask, root, False, GrabModeAsync,
             GrabModeAsync);
    XSync(grabber_, False);
  }

  std::string seen_;
  Display* grabber_ = nullptr;
};

TEST_F(ResumeKeyOnX, ChosenByKeyboardCtrlF1BringsTheCalculatorBackAndNothingElseChangesTheKey) {
  std::string profile = ProfileWithKey(kCtrlF2);
  Instance app = StartFocused(profile);
  ASSERT_FALSE(app.window.empty());

  // Keys that cannot be a resume key, then a key held and left with Esc; then held and left with Enter.
  std::string dialog = OpenKeyDialog(app);
  ASSERT_FALSE(dialog.empty());
  ASSERT_TRUE(Keys({"Tab", "k", "alt+i", "ctrl"}));
  HoldUntilInstallUsable(dialog, "ctrl+F1");
  ASSERT_TRUE(Keys({"Escape"}));
  ExpectDialogClosed(app);
  dialog = OpenKeyDialog(app);
  ASSERT_FALSE(dialog.empty());
  HoldUntilInstallUsable(dialog, "ctrl+F1");
  ASSERT_TRUE(Keys({"Return"}));
  ExpectDialogClosed(app);

  CopyAndExpectMinimised(app);
  std::string xcalc = StartWatchedXcalc();
  ASSERT_FALSE(xcalc.empty());
  EXPECT_FALSE(BringsBack(app, xcalc, "ctrl+F1", "F1")) << "Ctrl+F1 was never installed";
  EXPECT_TRUE(BringsBack(app, xcalc, "ctrl+F2", "F2")) << "the key from before is still installed";

  // Held for three seconds and installed with Alt+I: Ctrl+F1 is the key now, and Ctrl+F2 is free.
  dialog = OpenKeyDialog(app);
  ASSERT_FALSE(dialog.empty());
  HoldUntilInstallUsable(dialog, "ctrl+F1");
  ASSERT_TRUE(Keys({"alt+i"}));
  ExpectDialogClosed(app);
  CopyAndExpectMinimised(app);
  EXPECT_FALSE(BringsBack(app, xcalc, "ctrl+F2", "F2"));
  EXPECT_TRUE(BringsBack(app, xcalc, "ctrl+F1", "F1"));

  // A stopped calculator holds up nobody's typing: its key is its own at once, and the key after it
  // reaches xcalc; the calculator acts on the key once it runs again.
  CopyAndExpectMinimised(app);
  ASSERT_EQ(kill(app.pid, SIGSTOP), 0);
  ASSERT_TRUE(Tool({"xdotool", "windowfocus", "--sync", xcalc}).finished);
  int plainF1 = XcalcSaw("F1", "0x0");
  ASSERT_TRUE(Keys({"ctrl+F1", "F1"}));
  EXPECT_TRUE(xtest::Eventually([&] { return XcalcSaw("F1", "0x0") > plainF1; }))
      << "the keyboard waited for the stopped calculator";
  ASSERT_EQ(kill(app.pid, SIGCONT), 0);
  EXPECT_TRUE(xtest::Eventually([&] { return WindowOf("Quorvel", app.pid) == app.window; }))
      << "the calculator did not come back once running";

  ASSERT_TRUE(Keys({"alt+F4"}));
  ExpectCleanEnd(app.pid);
  UseProfile(profile);
  SETTINGS stored{};
  ULONG size = sizeof stored;
  ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "Quorvel", "Settings", &stored, &size));
  EXPECT_EQ(stored.resumeKey.keyCode, kCtrlF1.keyCode);
  EXPECT_EQ(stored.resumeKey.keyFlags, kCtrlF1.keyFlags);
  std::remove(seen_.c_str());
}

// A key that another X client grabbed after it was chosen is refused at Install with a warning, and
// the dialog stays open; a stored key that another client holds leaves the calculator without a key,
// without a box, and in view.
TEST_F(ResumeKeyOnX, AKeyAnotherXClientHoldsIsRefused) {
  std::string profile = ProfileWithKey(HOOKKEY{0, 0});
  Instance app = StartFocused(profile);
  ASSERT_FALSE(app.window.empty());
  std::string dialog = OpenKeyDialog(app);
  ASSERT_FALSE(dialog.empty());
  HoldUntilInstallUsable(dialog, "ctrl+F3");
  GrabElsewhere(XK_F3);
  ASSERT_TRUE(Keys({"alt+i"}));
  std::string warning;
  ASSERT_TRUE(xtest::Eventually([&] { return !(warning = WindowOf("WARNING", app.pid)).empty(); }))
      << "no warning";
  ASSERT_TRUE(xtest::Eventually([&] { return HasFocus(warning); }));
  ASSERT_TRUE(Keys({"Return"}));
  ASSERT_TRUE(xtest::Eventually([&] { return WindowOf("WARNING", app.pid).empty(); }));
  EXPECT_EQ(WindowOf(kDialogTitle, app.pid), dialog) << "the dialog stays open";
  ASSERT_TRUE(xtest::Eventually([&] { return HasFocus(dialog); })) << "the dialog has the keyboard again";
  ASSERT_TRUE(Keys({"Escape"}));
  ExpectDialogClosed(app);
  ASSERT_TRUE(Keys({"alt+F4"}));
  ExpectCleanEnd(app.pid);

  std::string held = ProfileWithKey(HOOKKEY{VK_F3 << 16, KC_CTRL | KC_VIRTUALKEY | KC_SCANCODE});
  app = StartFocused(held);
  ASSERT_FALSE(app.window.empty());
  EXPECT_TRUE(OtherWindows(app).empty()) << "a box at start";
  ASSERT_TRUE(Type("6*7"));
  Calculate("6*7");
  CopyWithTheButton(app);
  EXPECT_TRUE(xtest::Eventually([&] { return Clipboard() == "42.000"; }));
  EXPECT_EQ(WindowOf("Quorvel", app.pid), app.window) << "minimised without a key to bring it back";
}

// A second copy started on the same profile finds its stored key the first copy's: it starts without
// a box and is not minimised by copying.
TEST_F(ResumeKeyOnX, ASecondCopyWithTheFirstCopysKeyStartsQuietlyAndStaysInView) {
  std::string profile = ProfileWithKey(kCtrlF1);
  Instance first = StartFocused(profile);
  ASSERT_FALSE(first.window.empty());
  Instance second = StartQuorvel("Quorvel [2]", profile);
  ASSERT_FALSE(second.window.empty());
  ASSERT_TRUE(xtest::Eventually([&] { return Locate(ShotOf(second.window)).Found(); }));
  EXPECT_TRUE(OtherWindows(second).empty()) << "a box at start";
  EXPECT_TRUE(xtest::Eventually([&] { return HasFocus(second.window); }));
  ASSERT_TRUE(Type("6*7"));
  Calculate("6*7");
  CopyWithTheButton(second);
  EXPECT_TRUE(xtest::Eventually([&] { return Clipboard() == "42.000"; }));
  EXPECT_EQ(WindowOf("Quorvel [2]", second.pid), second.window) << "minimised without a key to bring it back";
  CopyAndExpectMinimised(first);
}

// Closed while minimised (SIGTERM closes it as Alt+F4 does), the calculator opens normal, where it
// was and as high as it was.
TEST_F(ResumeKeyOnX, ACalculatorClosedMinimisedOpensNormalWithItsUsualHeight) {
  std::string profile = ProfileWithKey(kCtrlF1);
  Instance app = StartFocused(profile);
  ASSERT_FALSE(app.window.empty());
  Geometry normal = GeometryOf(app.window);
  CopyAndExpectMinimised(app);
  kill(app.pid, SIGTERM);
  ExpectCleanEnd(app.pid);

  Instance again = StartFocused(profile);
  ASSERT_FALSE(again.window.empty());
  EXPECT_EQ(GeometryOf(again.window), normal);
}

}  // namespace
