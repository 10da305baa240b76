// The calculator on a real X server, started and driven as a user does it (xdotool, xclip) and judged
// by what the user sees: window titles, the clipboard, the profile and the pixels on the screen.
#include "quorvel_on_x.h"

namespace {

using namespace e2e;

TEST_F(QuorvelOnX, ASecondInstanceNumbersItsTitle) {
  Instance first = StartQuorvel("Quorvel", NewProfile());
  ASSERT_FALSE(first.window.empty());
  Instance second = StartQuorvel("Quorvel [2]", NewProfile());
  ASSERT_FALSE(second.window.empty());
  EXPECT_EQ(WindowOf("Quorvel", 0), first.window);
}

TEST_F(QuorvelOnX, TypedExpressionIsCalculatedAndTheResultCopiedWithCtrlIns) {
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  ASSERT_TRUE(Type("1+2*3"));
  Calculate("1+2*3");
  EXPECT_EQ(CopyOutputField("7.000"), "7.000");
}

// The layout is the user's before the program starts; the input method composes the dead key with
// the letter after it, and a Compose sequence into a character beyond Latin-1. The Compose key lies
// on the layout (right Alt), as a user sets it up: a key the layout lacks the tool types through a
// keycode it maps for the moment and maps back at once, and a program that reads the press after
// the mapping went back reads another key.
TEST_F(QuorvelOnX, AGermanLayoutAndComposeSequencesTypeUmlautsTheEuroSignAndAccents) {
  ASSERT_TRUE(ExitedWith(Tool({"setxkbmap", "de", "-option", "compose:ralt"}), 0));
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  ASSERT_TRUE(Keys({"adiaeresis", "EuroSign", "dead_acute", "e", "Multi_key", "minus", "greater"}));
  EXPECT_EQ(CopyFocusedField("ä€é→"), "ä€é→");
}

// The keypad's keys are sent as they lie on the keyboard (without the tool's clearing of the
// modifiers, which would undo Num Lock): with Num Lock on they type digits, with it off they move.
TEST_F(QuorvelOnX, TheKeypadTypesDigitsWithNumLockOnAndMovesWithItOff) {
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  auto keypad = [&](const std::vector<std::string>& keys) {
    std::vector<std::string> argv{"xdotool", "key"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return ExitedWith(Tool(argv), 0);
  };
  ASSERT_TRUE(keypad({"Num_Lock", "KP_End", "KP_Add", "KP_Down", "KP_Multiply", "KP_Next"}));
  ASSERT_TRUE(keypad({"Num_Lock", "KP_Home", "KP_Subtract", "KP_End"}));
  ASSERT_TRUE(keypad({"Num_Lock", "KP_Divide", "KP_Down"}));
  Calculate("-1+2*3/2");
  EXPECT_EQ(CopyOutputField("2.000"), "2.000");
}

// A Russian layout has no Latin letter on the keys: Ctrl with the keys that bear A and C on a US
// keyboard (Cyrillic ef and es here) still selects all and copies.
TEST_F(QuorvelOnX, UnderARussianLayoutCtrlAThenCtrlCCopiesTheInput) {
  ASSERT_TRUE(ExitedWith(Tool({"setxkbmap", "ru"}), 0));
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  ASSERT_TRUE(Keys({"1", "plus", "2"}));
  ASSERT_TRUE(Keys({"Home", "ctrl+Cyrillic_ef", "ctrl+Cyrillic_es"}));
  EXPECT_TRUE(xtest::Eventually([&] { return Clipboard() == "1+2"; })) << "the clipboard holds " << Clipboard();
}

// A German keypad bears a comma on its decimal key; the number typed there still has a decimal point.
TEST_F(QuorvelOnX, UnderAGermanLayoutTheKeypadsDecimalKeyTypesAPoint) {
  ASSERT_TRUE(ExitedWith(Tool({"setxkbmap", "de"}), 0));
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  // Sent without the tool's clearing of the modifiers, which would undo Num Lock.
  ASSERT_TRUE(ExitedWith(Tool({"xdotool", "key", "Num_Lock", "KP_1", "KP_Separator", "KP_5"}), 0));
  Calculate("1.5");
  EXPECT_EQ(CopyOutputField("1.500"), "1.500");
}

TEST_F(QuorvelOnX, AltF4EndsTheProgramWhichStoresItsSettingsAndPosition) {
  std::string profile = NewProfile();
  Instance app = StartFocused(profile);
  ASSERT_FALSE(app.window.empty());
  ASSERT_TRUE(Keys({"alt+F4"}));
  ExpectCleanEnd(app.pid);
  if (HasFatalFailure()) return;

  ExpectStored(profile);
}

// A text of several lines with tabs is pasted as one line without blanks at its ends: that also
// tells the pasted expression, selected after the calculation, from the text on the clipboard.
TEST_F(QuorvelOnX, ThePasteButtonIsEnabledByTextOnTheClipboardAndPastesIt) {
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  Shot shot = ShotOf(app.window);
  Layout layout = Locate(shot);
  ASSERT_TRUE(layout.Found());
  EXPECT_FALSE(PasteButtonEnabled(shot, layout))
      << "the clipboard is empty, yet the paste button looks enabled";

  CopyElsewhere("\n12+30\t\n+0\n");
  auto copied = std::chrono::steady_clock::now();
  ASSERT_TRUE(
      xtest::Eventually([&] { return PasteButtonEnabled(ShotOf(app.window), layout); }, kClipboardWatch))
      << "the paste button still looks disabled "
      << std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - copied).count()
      << " ms after text came to the clipboard";

  ASSERT_TRUE(Click(app.window, layout.pasteX, layout.paste.Middle()));
  Calculate("12+30 +0");
  EXPECT_EQ(CopyOutputField("42.000"), "42.000");
}

// Copying with nothing selected copies the whole result only with "select all" on, so the test
// stores that setting before the program reads it.
TEST_F(QuorvelOnX, TheCopyButtonCopiesTheWholeResult) {
  std::string profile = NewProfile();
  UseProfile(profile);
  SETTINGS record = kDefaultSettings;
  record.selectAll = 1;
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Quorvel", "Settings", &record, sizeof record));

  Instance app = StartFocused(profile);
  ASSERT_FALSE(app.window.empty());
  ASSERT_TRUE(Type("1+2*3"));
  Calculate("1+2*3");
  Layout layout = Locate(ShotOf(app.window));
  ASSERT_TRUE(layout.Found());
  ASSERT_TRUE(Click(app.window, layout.copyX, layout.copy.Middle()));
  std::string last;
  EXPECT_TRUE(xtest::Eventually([&] { return (last = Clipboard()) == "7.000"; }))
      << "the clipboard holds \"" << last << "\"";
}

// Text follows the desktop's resolution setting: at 192 dots per inch the fields, as high as their
// font plus borders of a fixed few pixels, grow to well over one and a half times their height at 96.
TEST_F(QuorvelOnX, AtTwiceTheDesktopsResolutionTheFieldsGrowWithTheirText) {
  auto inputFieldHeight = [&] {
    Instance app = StartFocused(NewProfile());
    if (app.window.empty()) return 0;
    Shot shot = ShotOf(app.window);
    Layout layout = Locate(shot);
    Kill(app.pid);
    Span field =
        e2e::RunInColumn(shot, shot.Width() / 2, layout.client.first, layout.client.last, kClientRed, false);
    return field.Found() ? field.last - field.first + 1 : 0;
  };
  const int standard = inputFieldHeight();
  ASSERT_GT(standard, 0);
  ASSERT_TRUE(ExitedWith(Tool({"xrdb", "-nocpp", "-merge"}, "Xft.dpi: 192\n"), 0));
  const int doubled = inputFieldHeight();
  EXPECT_GE(doubled * 10, standard * 16) << standard << " pixels high at 96 dpi, " << doubled << " at 192";
  EXPECT_LE(doubled, standard * 2) << standard << " pixels high at 96 dpi, " << doubled << " at 192";
}

// "~Open" is a conditional cascade: choosing the item itself runs its default, "~Program".
TEST_F(QuorvelOnX, OpenInTheSystemMenuStartsAnotherNumberedCopy) {
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  ASSERT_TRUE(Click(app.window, kBorder + kTitleBar / 2, kBorder + kTitleBar / 2));
  std::string menu = WaitForOneOtherWindow(app);
  ASSERT_FALSE(menu.empty()) << "the system menu did not open";
  // "~Open" is the menu's first line: 12 pixels down and 30 across lies on its text.
  ASSERT_TRUE(Click(menu, 30, 12));

  std::string copy;
  ASSERT_TRUE(xtest::Eventually([&] { return !(copy = WindowOf("Quorvel [2]", 0)).empty(); }))
      << "no window titled \"Quorvel [2]\" appeared";
  pid_t copyPid = PidOf(copy);
  ASSERT_GT(copyPid, 0);
  startedByProgram_.push_back(copyPid);
  EXPECT_NE(copyPid, app.pid);
  EXPECT_TRUE(xtest::Eventually([&] { return OtherWindows(app).empty(); })) << "the system menu stayed open";
}

// The menu is a new pop-up window of the program; the emphasis box is checked along its bottom edge,
// which the menu (opening upwards from the pointer) leaves uncovered.
TEST_F(QuorvelOnX, ARightClickOnTheMarginOpensTheContextMenuWithItsEmphasisBox) {
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  Shot before = ShotOf(app.window);
  Layout layout = Locate(before);
  ASSERT_TRUE(layout.Found());
  const int boxRow = layout.client.last - kEmphasisInset;
  // The straight part of the bottom edge, clear of the rounded corners.
  const int boxFrom = kBorder + kEmphasisInset + kMargin * 2, boxTo = before.Width() - 1 - boxFrom;
  ASSERT_EQ(e2e::CountInRow(before, boxRow, boxFrom, boxTo, kInvertedRed), 0);

  const int x = kBorder + kEmphasisInset, y = layout.client.Middle();
  ASSERT_TRUE(Click(app.window, x, y, 3));
  std::string menu = WaitForOneOtherWindow(app);
  ASSERT_FALSE(menu.empty()) << "the context menu did not open";
  Result type = Tool({"xprop", "-id", menu, "_NET_WM_WINDOW_TYPE"});
  EXPECT_NE(type.out.find("_NET_WM_WINDOW_TYPE_POPUP_MENU"), std::string::npos) << type.out;

  // At the pointer: the menu's lower-left corner is the pixel the pointer is on.
  Result frame = Tool({"xdotool", "getwindowgeometry", "--shell", app.window});
  Result popup = Tool({"xdotool", "getwindowgeometry", "--shell", menu});
  auto value = [](const std::string& shell, const std::string& name) {
    size_t at = shell.find(name + "=");
    return at == std::string::npos ? -1 : std::stoi(shell.substr(at + name.size() + 1));
  };
  EXPECT_EQ(value(popup.out, "X"), value(frame.out, "X") + x);
  EXPECT_EQ(value(popup.out, "Y") + value(popup.out, "HEIGHT") - 1, value(frame.out, "Y") + y);

  int dots = 0;
  EXPECT_TRUE(xtest::Eventually([&] {
    return (dots = e2e::CountInRow(ShotOf(app.window), boxRow, boxFrom, boxTo, kInvertedRed)) > 0;
  })) << "no emphasis box 4 pixels inside the client's bottom edge";
  EXPECT_LT(dots, boxTo - boxFrom + 1) << "the emphasis box is drawn solid, not dotted";
}

// The build installed as a packager installs it, under a directory of its own that is removed again.
class InstalledTree {
 public:
  InstalledTree()
      : root_(testing::TempDir() + "quorvel-installed-" + std::to_string(getpid()) + "-" +
              std::to_string(made_++)) {
    std::filesystem::remove_all(root_);
    Result r = xtest::Run(
        {{"env", "DESTDIR=" + root_, CMAKE_COMMAND_PATH, "--install", QUORVEL_BUILD_DIR, "--prefix", "/usr"},
         "",
         "",
         false},
        Millis(60000));
    installed_ = ExitedWith(r, 0);
    if (!installed_) ADD_FAILURE() << "cmake --install failed: " << r.err;
  }
  ~InstalledTree() { std::filesystem::remove_all(root_); }

  bool Installed() const { return installed_; }
  // A path of the installed system, such as "/usr/bin/quorvel", inside the tree.
  std::string operator[](const std::string& path) const { return root_ + path; }

 private:
  static inline int made_ = 0;
  std::string root_;
  bool installed_ = false;
};

// The width and height a PNG file's header gives; 0 by 0 when it is no PNG.
std::pair<int, int> PngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (!in || std::memcmp(header + 1, "PNG", 3) != 0) return {0, 0};
  auto number = [&](int at) {
    return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  return {number(16), number(20)};
}

TEST(InstalledQuorvel, PlacesItsFilesWhereTheDesktopLooksAndTheyPassTheDesktopsValidators) {
  InstalledTree tree;
  ASSERT_TRUE(tree.Installed());
  for (const char* path : {"/usr/bin/quorvel", "/usr/share/man/man1/quorvel.1.gz",
                           "/usr/share/icons/hicolor/scalable/apps/quorvel.svg", "/usr/share/quorvel",
                           "/usr/share/quorvel/quorvel.hlp"}) {
    EXPECT_TRUE(std::filesystem::exists(tree[path])) << path;
  }
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    std::string png =
        "/usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/quorvel.png";
    EXPECT_EQ(PngSize(tree[png]), std::make_pair(size, size)) << png;
  }
  Result desktop =
      xtest::Run({{"desktop-file-validate", tree["/usr/share/applications/quorvel.desktop"]}, "", "", false});
  EXPECT_TRUE(ExitedWith(desktop, 0)) << desktop.out << desktop.err;
  Result metainfo =
      xtest::Run({{"appstreamcli", "validate", "--no-net", tree["/usr/share/metainfo/quorvel.metainfo.xml"]},
                  "",
                  "",
                  false});
  EXPECT_TRUE(ExitedWith(metainfo, 0)) << metainfo.out << metainfo.err;

  // The program names its data directory, found from where it was installed.
  Result help = xtest::Run({{tree["/usr/bin/quorvel"], "--help"}, "", "", false});
  ASSERT_TRUE(ExitedWith(help, 0)) << help.err;
  EXPECT_NE(help.out.find("data     " + tree["/usr/share/quorvel"] + "\n"), std::string::npos) << help.out;
}

// It runs with the libraries installed beside it, not with the build's.
TEST_F(QuorvelOnX, TheInstalledProgramRunsWithItsInstalledLibrariesAndCalculates) {
  InstalledTree tree;
  ASSERT_TRUE(tree.Installed());
  program_ = tree["/usr/bin/quorvel"];
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  std::ifstream maps("/proc/" + std::to_string(app.pid) + "/maps");
  std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  for (const char* library : {"/libpm.so", "/libbrintel.so", "/libexp.so"}) {
    size_t at = mapped.find(library);
    ASSERT_NE(at, std::string::npos) << library << " is not loaded";
    size_t line = mapped.rfind('\n', at) + 1;
    EXPECT_NE(mapped.substr(line, at - line).find(tree["/usr/lib/"]), std::string::npos)
        << mapped.substr(line, at - line) << library << " is not the installed one";
  }
  ASSERT_TRUE(Type("1+2*3"));
  Calculate("1+2*3");
  EXPECT_EQ(CopyOutputField("7.000"), "7.000");
}

// The command line: two questions the program answers without a display, and a refusal.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  const char* out;  // the start of its standard output ("" for none)
  const char* err;  // the start of its standard error ("" for none)
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
  *out << c.name;
}

class QuorvelCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(QuorvelCommandLine, AnswersOrRefusesWithoutStarting) {
  const CommandLineCase& c = GetParam();
  std::vector<std::string> argv{QUORVEL_PATH};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  Result r = xtest::Run({argv, "", "", false});
  ASSERT_TRUE(r.finished);
  EXPECT_TRUE(ExitedWith(r, c.status)) << r.status;
  EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
  EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
  if (!*c.out) EXPECT_EQ(r.out, "");
  if (!*c.err) EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Options, QuorvelCommandLine,
    testing::Values(
        CommandLineCase{"Version", {"--version"}, 0, "quorvel " QUORVEL_VERSION "\n", ""},
        CommandLineCase{"Help", {"--help"}, 0, "Usage: quorvel [--help | --version]\n", ""},
        CommandLineCase{"UnknownOption", {"--verbose"}, 2, "", "quorvel: unknown option '--verbose'\n"},
        CommandLineCase{"Argument", {"1+2"}, 2, "", "quorvel: unknown option '1+2'\n"},
        CommandLineCase{"SecondOption", {"--help", "-x"}, 2, "", "quorvel: unknown option '-x'\n"}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });
// Another program holds the profile in an open transaction when the calculator closes: the window
// goes at once, and the process ends once its settings have landed after the lock went.
TEST_F(QuorvelOnX, AProfileLockedByAnotherProgramDoesNotHoldTheWindow) {
  std::string profile = NewProfile();
  Instance app = StartFocused(profile);
  ASSERT_FALSE(app.window.empty());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(profile.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  ASSERT_TRUE(Keys({"alt+F4"}));
  EXPECT_TRUE(xtest::Eventually([&] { return WindowOf("Quorvel", app.pid).empty(); }))
      << "the window stays on the screen while the profile is locked";
  int status = 0;
  EXPECT_NE(waitpid(app.pid, &status, WNOHANG), app.pid) << "the program ended before it could store";
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  ExpectCleanEnd(app.pid);
  if (HasFatalFailure()) return;
  ExpectStored(profile);
}

// The session ends under the program: the X server dies, or the system asks it to end (logout, kill,
// Ctrl+C). It leaves as Alt+F4 has it leave, storing its settings and the place the user moved it to,
// whether it was idle or calculating; without its display it ends with a failure status.
struct SessionEndCase {
  const char* name;
  int signal;  // 0: the X server is killed
  bool calculating;
};

void PrintTo(const SessionEndCase& c, std::ostream* out) {
  *out << c.name;
}

class QuorvelSessionEnd : public QuorvelOnX, public testing::WithParamInterface<SessionEndCase> {
 protected:
  // The frame's left edge on the screen, as the X server shows it.
  int ScreenX(const std::string& window) {
    std::string shell = Tool({"xdotool", "getwindowgeometry", "--shell", window}).out;
    size_t at = shell.find("X=");
    return at == std::string::npos ? -1 : std::stoi(shell.substr(at + 2));
  }
};

TEST_P(QuorvelSessionEnd, TheProgramEndsWithItsSettingsAndMovedPositionStored) {
  std::string profile = NewProfile();
  Instance app = StartFocused(profile);
  ASSERT_FALSE(app.window.empty());
  // Moved with the keyboard: Alt+F7, then the arrows, then Enter.
  int before = ScreenX(app.window);
  ASSERT_TRUE(Keys({"alt+F7", "Right", "Right", "Right", "Right", "Return"}));
  int moved = -1;
  ASSERT_TRUE(xtest::Eventually([&] { return (moved = ScreenX(app.window)) > before; }))
      << "the window did not move from x " << before;
  if (GetParam().calculating) {
    ASSERT_TRUE(Type("sum(n; 1; 100000000000; n)"));
    ASSERT_TRUE(Keys({"Return"}));
  }

  if (GetParam().signal) {
    ASSERT_EQ(kill(app.pid, GetParam().signal), 0);
  } else {
    KillServer();
  }
  ExpectCleanEnd(app.pid, GetParam().signal ? 0 : 1);
  if (HasFatalFailure()) return;

  ExpectStored(profile);
  // The stored position begins with a magic word and a version; the frame's x follows.
  int32_t position[3] = {0, 0, -1};
  ULONG length = sizeof position;
  PrfQueryProfileData(HINI_USERPROFILE, "Quorvel", "WindowPos", position, &length);
  EXPECT_EQ(position[2], moved) << "the stored position is not where the window was moved to";
}

INSTANTIATE_TEST_SUITE_P(Ends, QuorvelSessionEnd,
                         testing::Values(SessionEndCase{"XServerKilledWhileIdle", 0, false},
                                         SessionEndCase{"XServerKilledWhileCalculating", 0, true},
                                         SessionEndCase{"Sigterm", SIGTERM, false},
                                         SessionEndCase{"SigtermWhileCalculating", SIGTERM, true},
                                         SessionEndCase{"Sigint", SIGINT, false},
                                         SessionEndCase{"Sighup", SIGHUP, false}),
                         [](const testing::TestParamInfo<SessionEndCase>& info) { return info.param.name; });

// Without a display, or with one that no server answers, the program cannot show its window.
struct NoDisplayCase {
  const char* name;
  const char* display;
};

void PrintTo(const NoDisplayCase& c, std::ostream* out) {
  *out << c.name;
}

class QuorvelWithoutDisplay : public testing::TestWithParam<NoDisplayCase> {
 protected:
  // The program joins the desktop session of its DISPLAY before it finds no server there; the
  // session's shared state is removed as the X tests remove theirs.
  void TearDown() override {
    const char* display = GetParam().display;
    if (*display) xtest::RemoveDesktopSession(display);
  }
};

TEST_P(QuorvelWithoutDisplay, SaysSoOnStandardErrorAndFails) {
  std::string profile = testing::TempDir() + "quorvel-e2e-nodisplay-" + std::to_string(getpid()) + ".sqlite";
  setenv("PM_PROFILE", profile.c_str(), 1);
  Result r = xtest::Run(xtest::Launch{{QUORVEL_PATH}, GetParam().display, "", false});
  std::remove(profile.c_str());
  ASSERT_TRUE(r.finished) << "still running";
  ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status);
  EXPECT_NE(WEXITSTATUS(r.status), 0);
  std::vector<std::string> lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_EQ(lines[0].rfind("cannot open display", 0), 0u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Displays, QuorvelWithoutDisplay,
                         testing::Values(NoDisplayCase{"Unset", ""}, NoDisplayCase{"WithoutServer", ":999"}),
                         [](const testing::TestParamInfo<NoDisplayCase>& info) { return info.param.name; });

// The resume key: with "Auto minimize" on and Ctrl+F1 chosen, the calculator copies and minimises
// itself; Ctrl+F1 typed into another X program brings it back, and that program never sees the key,
// as xev watching its window tells. Once the calculator is gone the key is the other program's again.
TEST_F(QuorvelOnX, CtrlF1BringsTheMinimisedCalculatorBackFromAnotherProgramWhichNeverSeesIt) {
  std::string profile = NewProfile();
  UseProfile(profile);
  SETTINGS record = kDefaultSettings;
  record.autoMinimize = 1;
  record.resumeKey = HOOKKEY{VK_F1 << 16, KC_CTRL | KC_VIRTUALKEY | KC_SCANCODE};
  ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Quorvel", "Settings", &record, sizeof record));
  Instance app = StartFocused(profile);
  ASSERT_FALSE(app.window.empty());
  Layout layout = Locate(ShotOf(app.window));
  ASSERT_TRUE(layout.Found());
  ASSERT_TRUE(Click(app.window, layout.copyX, layout.copy.Middle()));
  ASSERT_TRUE(xtest::Eventually([&] { return WindowOf("Quorvel", app.pid).empty(); }))
      << "copying did not minimise the calculator";

  Start({"xcalc"}, true);
  std::string other;
  // xcalc does not tell its process id on its window; it is the only "Calculator" here.
  ASSERT_TRUE(xtest::Eventually([&] { return !(other = WindowOf("Calculator", 0)).empty(); }))
      << "xcalc did not show its window";
  const std::string seen = testing::TempDir() + "xev-" + std::to_string(getpid()) + ".txt";
  Start({"sh", "-c", "exec xev -id " + other + " -event keyboard > " + seen});
  auto xcalcSawF1 = [&] {
    std::ifstream file(seen);
    std::stringstream text;
    text << file.rdbuf();
    return text.str().find("(keysym 0xffbe, F1)") != std::string::npos;
  };
  ASSERT_TRUE(Tool({"xdotool", "mousemove", "0", "0"}).finished);  // keys then go to the focus window
  ASSERT_TRUE(Tool({"xdotool", "windowfocus", "--sync", other}).finished);

  ASSERT_TRUE(Keys({"ctrl+F1"}));
  EXPECT_TRUE(xtest::Eventually([&] { return WindowOf("Quorvel", app.pid) == app.window; }))
      << "the calculator did not come back";
  EXPECT_TRUE(xtest::Eventually([&] { return Lines(Tool({"xdotool", "getwindowfocus"}).out) == Lines(app.window); }))
      << "the calculator did not get the keyboard";
  // A key that goes to xcalc after Ctrl+F1 has certainly arrived before the check.
  ASSERT_TRUE(Tool({"xdotool", "windowfocus", "--sync", other}).finished);
  ASSERT_TRUE(Keys({"F1"}));
  ASSERT_TRUE(xtest::Eventually(xcalcSawF1));
  std::ifstream file(seen);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str().find("state 0x4, keycode"), std::string::npos) << "xcalc saw Ctrl+F1:\n" << text.str();

  Kill(app.pid);
  ASSERT_TRUE(Tool({"xdotool", "windowfocus", "--sync", other}).finished);
  ASSERT_TRUE(Keys({"ctrl+F1"}));
  EXPECT_TRUE(xtest::Eventually([&] {
    std::ifstream again(seen);
    std::stringstream all;
    all << again.rdbuf();
    return all.str().find("state 0x4, keycode") != std::string::npos;
  })) << "with the calculator gone, Ctrl+F1 reaches xcalc";
  std::remove(seen.c_str());
}

}  // namespace

// The settings notebook as a user reaches it: from the system menu by its mnemonic, to the "Memory"
// page with Alt+PgDn, into "max chars:" with Tab; Alt+F4 closes it, which stores and applies.
TEST_F(QuorvelOnX, MaxCharsSetInTheSettingsNotebookLimitsTheInputAndIsStored) {
  std::string profile = NewProfile();
  Instance app = StartFocused(profile);
  ASSERT_FALSE(app.window.empty());
  ASSERT_TRUE(Click(app.window, kBorder + kTitleBar / 2, kBorder + kTitleBar / 2));
  ASSERT_FALSE(WaitForOneOtherWindow(app).empty()) << "the system menu did not open";
  ASSERT_TRUE(Keys({"s"}));
  std::string notebook;
  ASSERT_TRUE(xtest::Eventually([&] { return !(notebook = WindowOf("Quorvel - Settings", app.pid)).empty(); }))
      << "no window titled \"Quorvel - Settings\" appeared";
  ASSERT_TRUE(xtest::Eventually([&] {
    return Lines(Tool({"xdotool", "getwindowfocus"}).out) == Lines(notebook);
  })) << "the notebook did not get the focus";

  ASSERT_TRUE(Keys({"alt+Next", "Tab"}));
  ASSERT_TRUE(Type("10"));
  ASSERT_TRUE(Keys({"alt+F4"}));
  ASSERT_TRUE(xtest::Eventually([&] { return WindowOf("Quorvel - Settings", app.pid).empty(); }))
      << "the notebook stayed open";

  ASSERT_TRUE(Click(app.window, kBorder + kMargin + kButton + 30, kBorder + kTitleBar + kMargin + 10));
  ASSERT_TRUE(Type("123456789012"));
  ASSERT_TRUE(Keys({"Home", "shift+End", "ctrl+Insert"}));
  std::string last;
  EXPECT_TRUE(xtest::Eventually([&] { return (last = Clipboard()) == "1234567890"; }))
      << "the input field holds \"" << last << "\"";

  ASSERT_TRUE(Keys({"alt+F4"}));
  int status = 0;
  ASSERT_TRUE(xtest::Eventually([&] { return waitpid(app.pid, &status, WNOHANG) == app.pid; }))
      << "the program did not end";
  UseProfile(profile);
  SETTINGS stored{};
  ULONG size = sizeof stored;
  ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "Quorvel", "Settings", &stored, &size));
  EXPECT_EQ(size, sizeof(SETTINGS));
  EXPECT_EQ(stored.maxChars, 10);
  EXPECT_EQ(stored.bufferElements, kDefaultSettings.bufferElements);
}

// Help as the user meets it: F1 in the input field opens the help window on the general help, a link
// leads on and Alt+Left comes back, the index search finds sqrt, and Esc closes the window alone.
TEST_F(QuorvelOnX, F1OpensHelpWhereLinksBackAndTheIndexSearchWork) {
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  auto showing = [&](const std::string& panel) {
    return xtest::Eventually([&] { return !WindowOf("Quorvel - Help Window - " + panel, app.pid).empty(); });
  };
  ASSERT_TRUE(Keys({"F1"}));
  ASSERT_TRUE(showing("Quorvel")) << "no help window on the general help";
  std::string help = WindowOf("Quorvel - Help Window - Quorvel", app.pid);
  ASSERT_TRUE(xtest::Eventually([&] { return Lines(Tool({"xdotool", "getwindowfocus"}).out) == Lines(help); }))
      << "the help window did not get the focus";

  ASSERT_TRUE(Keys({"Tab", "Return"}));
  EXPECT_TRUE(showing("The settings notebook")) << "the first link was not followed";
  ASSERT_TRUE(Keys({"alt+Left"}));
  EXPECT_TRUE(showing("Quorvel")) << "Back did not return";

  ASSERT_TRUE(Keys({"alt+i"}));
  ASSERT_TRUE(Type("sqrt"));
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_TRUE(showing("Roots, powers and logarithms")) << "the index search did not find sqrt";

  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_TRUE(xtest::Eventually([&] { return OtherWindows(app).empty(); })) << "the help window stayed";
  EXPECT_EQ(waitpid(app.pid, nullptr, WNOHANG), 0) << "the calculator ended with its help";
}

namespace {

// Where a palette's samples lie from its window's top-left corner: the colour palette's swatches in
// rows of eight from (24, 44), 32 px apart; the font palette's samples in rows of three.
constexpr int kBlueSwatchX = 24 + 5 * 32, kBlueSwatchY = 44;
constexpr int kLargeFontX = 313, kLargeFontY = 182;  // "18.Helv"
constexpr uint32_t kBlue = 0x0000FF;

class PalettesOnX : public QuorvelOnX {
 protected:
  // Opens a palette from the system menu by the command's mnemonic and waits for its window.
  std::string OpenPalette(const Instance& app, const std::string& key, const std::string& title) {
    size_t open = OtherWindows(app).size();  // an open palette counts
    EXPECT_TRUE(Click(app.window, kBorder + kTitleBar / 2, kBorder + kTitleBar / 2));
    EXPECT_TRUE(xtest::Eventually([&] { return OtherWindows(app).size() == open + 1; }))
        << "the system menu did not open";
    EXPECT_TRUE(Keys({key}));
    std::string palette;
    EXPECT_TRUE(xtest::Eventually([&] { return !(palette = WindowOf(title, app.pid)).empty(); }))
        << "no window titled \"" << title << "\"";
    return palette;
  }

  // Presses on (x, y) of `from`, moves in steps to (toX, toY) of `to` and lets go there.
  void Drag(const std::string& from, int x, int y, const std::string& to, int toX, int toY) {
    ASSERT_TRUE(Tool({"xdotool", "mousemove", "--window", from, std::to_string(x), std::to_string(y),
                      "mousedown", "1"})
                    .finished);
    for (int step = 1; step <= 4; ++step) {
      ASSERT_TRUE(Tool({"xdotool", "mousemove", "--window", from, std::to_string(x + 3 * step),
                        std::to_string(y + 3 * step)})
                      .finished);
    }
    ASSERT_TRUE(
        Tool({"xdotool", "mousemove", "--window", to, std::to_string(toX), std::to_string(toY)}).finished);
    ASSERT_TRUE(Tool({"xdotool", "mouseup", "1"}).finished);
  }

  // The client's margin left of the input field, below the title bar.
  static uint32_t MarginColour(const Shot& shot) { return shot.At(kBorder + 2, kBorder + kTitleBar + 2); }
};

// A colour dragged from the colour palette onto the client's margin colours it, comes back with the
// next start, and "Restore defaults" takes it away; a font dragged onto the input field makes the
// field, and with it the frame, taller.
TEST_F(PalettesOnX, DroppedColourAndFontTakeEffectAndTheColourIsKept) {
  std::string profile = NewProfile();
  Instance app = StartFocused(profile);
  ASSERT_FALSE(app.window.empty());
  ASSERT_EQ(MarginColour(ShotOf(app.window)), kClientRed);

  std::string colours = OpenPalette(app, "l", "Color Palette");
  ASSERT_FALSE(colours.empty());
  Drag(colours, kBlueSwatchX, kBlueSwatchY, app.window, kBorder + 2, kBorder + kTitleBar + 2);
  EXPECT_TRUE(xtest::Eventually([&] { return MarginColour(ShotOf(app.window)) == kBlue; }))
      << "the margin did not take the colour";

  int before = GeometryOf(app.window).height;
  std::string fonts = OpenPalette(app, "f", "Font Palette");
  ASSERT_FALSE(fonts.empty());
  Drag(fonts, kLargeFontX, kLargeFontY, app.window, kBorder + kMargin + kButton + 30,
       kBorder + kTitleBar + kMargin + 6);
  EXPECT_TRUE(xtest::Eventually([&] { return GeometryOf(app.window).height > before; }))
      << "the frame did not grow with the field's font (" << before << " px high)";

  ASSERT_TRUE(Tool({"xdotool", "windowfocus", "--sync", app.window}).finished);
  ASSERT_TRUE(Keys({"alt+F4"}));
  ExpectCleanEnd(app.pid);
  if (HasFatalFailure()) return;

  Instance again = StartQuorvel("Quorvel", profile);  // blue: not the client that StartFocused looks for
  ASSERT_FALSE(again.window.empty());
  EXPECT_TRUE(xtest::Eventually([&] { return MarginColour(ShotOf(again.window)) == kBlue; }))
      << "the colour did not come back with the next start";
  ASSERT_TRUE(Click(again.window, kBorder + kTitleBar / 2, kBorder + kTitleBar / 2));
  ASSERT_FALSE(WaitForOneOtherWindow(again).empty());
  ASSERT_TRUE(Keys({"r"}));
  EXPECT_TRUE(xtest::Eventually([&] { return MarginColour(ShotOf(again.window)) == kClientRed; }))
      << "\"Restore defaults\" left the colour";
}

}  // namespace
