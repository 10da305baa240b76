// The calculator among other X programs of the desktop: the clipboard targets beyond text that they
// ask for, the clipboard manager that keeps the text once the calculator has ended, the launcher that
// starts it from its desktop entry, the task bars that list its windows with their icons, and the
// input method server that composes what the user types.
#include "quorvel_on_x.h"
// After gtest: the X headers define names that gtest also uses.
#include "x_peer.h"

namespace {

using namespace e2e;

// TIMESTAMP tells when the calculator took the clipboard; MULTIPLE serves several targets at once and
// marks the ones it cannot serve.
TEST_F(QuorvelOnX, TheClipboardAnswersTimestampAndMultipleTargets) {
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  ASSERT_TRUE(Type("2+3"));
  ASSERT_TRUE(Keys({"ctrl+a", "ctrl+c"}));
  ASSERT_TRUE(xtest::Eventually([&] { return Clipboard() == "2+3"; }));

  XPeer peer(display_);
  ASSERT_TRUE(peer.Connected());
  Atom stamp = peer.Intern("PEER_TIMESTAMP");
  ASSERT_EQ(peer.Convert(peer.Intern("TIMESTAMP"), stamp), stamp);
  auto [type, items] = peer.Property(stamp);
  EXPECT_EQ(type, XA_INTEGER);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_NE(items[0], 0);

  Atom list = peer.Intern("PEER_MULTIPLE"), text = peer.Intern("PEER_TEXT"), other = peer.Intern("PEER_OTHER");
  peer.SetPairs(list, {static_cast<long>(peer.Intern("UTF8_STRING")), static_cast<long>(text),
                       static_cast<long>(peer.Intern("image/png")), static_cast<long>(other)});
  ASSERT_EQ(peer.Convert(peer.Intern("MULTIPLE"), list), list);
  EXPECT_EQ(peer.Text(text), "2+3");
  std::vector<long> answered = peer.Property(list).second;
  ASSERT_EQ(answered.size(), 4u);
  EXPECT_EQ(answered[1], static_cast<long>(text));
  EXPECT_EQ(answered[3], static_cast<long>(None)) << "a target it cannot serve is not marked";
}

// Ending, the calculator hands the text it copied to the clipboard manager (SAVE_TARGETS) and waits
// until the manager has it.
TEST_F(QuorvelOnX, AtItsEndTheCalculatorHandsTheClipboardToTheClipboardManager) {
  XPeer manager(display_);
  ASSERT_TRUE(manager.Connected());
  ASSERT_TRUE(manager.ManageClipboard());
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  ASSERT_TRUE(Type("7*6"));
  ASSERT_TRUE(Keys({"ctrl+a", "ctrl+c"}));
  ASSERT_TRUE(xtest::Eventually([&] { return Clipboard() == "7*6"; }));
  ASSERT_TRUE(Keys({"alt+F4"}));
  EXPECT_EQ(manager.KeepTheClipboardWhenAsked(), std::optional<std::string>("7*6"));
  ExpectCleanEnd(app.pid);
}

// The desktop entry asks for startup notification; started as a launcher starts it, the program ends
// the notification once its window shows, names the launch on it, and gives it the time of the click
// that launched it.
TEST_F(QuorvelOnX, TheDesktopEntryStartsTheProgramWithAStartupNotificationThatEnds) {
  std::ifstream entry(std::string(QUORVEL_BUILD_DIR) + "/share/applications/quorvel.desktop");
  std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
  ASSERT_NE(text.find("\nExec=quorvel\n"), std::string::npos) << text;
  ASSERT_NE(text.find("\nStartupNotify=true\n"), std::string::npos) << text;

  XPeer launcher(display_);
  ASSERT_TRUE(launcher.Connected());
  launcher.ListenToStartupMessages();
  setenv("DESKTOP_STARTUP_ID", "launcher-1234-host-quorvel-0_TIME4321", 1);
  Instance app = StartQuorvel("Quorvel", NewProfile());
  unsetenv("DESKTOP_STARTUP_ID");
  ASSERT_FALSE(app.window.empty());
  EXPECT_EQ(launcher.NextStartupMessage(), "remove: ID=\"launcher-1234-host-quorvel-0_TIME4321\"");
  auto window = static_cast<Window>(std::stoul(app.window));
  EXPECT_EQ(launcher.WindowProperty(window, "_NET_WM_USER_TIME"), std::vector<long>{4321});
  EXPECT_NE(Tool({"xprop", "-id", app.window, "_NET_STARTUP_ID"}).out.find("launcher-1234-host-quorvel-0_TIME4321"),
            std::string::npos);
}

// Task bars list the settings notebook under the calculator, as its dialog, and show the calculator's
// icon for it and for the help window; the icon comes at the sizes task bars and window lists show.
TEST_F(QuorvelOnX, TheNotebookIsTheCalculatorsDialogAndEveryWindowHasItsIconAtEverySize) {
  Instance app = StartFocused(NewProfile());
  ASSERT_FALSE(app.window.empty());
  auto property = [&](const std::string& window, const char* name) {
    return Tool({"xprop", "-id", window, name}).out;
  };
  auto expectIcons = [&](const std::string& window, const char* what) {
    std::string icons = property(window, "_NET_WM_ICON");
    for (const char* size : {"Icon (16 x 16)", "Icon (32 x 32)", "Icon (48 x 48)", "Icon (64 x 64)"}) {
      EXPECT_NE(icons.find(size), std::string::npos) << what << " has no " << size;
    }
  };
  expectIcons(app.window, "the calculator");
  ASSERT_TRUE(Keys({"F1"}));
  std::string help;
  ASSERT_TRUE(xtest::Eventually([&] { return !(help = WindowOf("Quorvel - Help Window - Quorvel", app.pid)).empty(); }));
  expectIcons(help, "the help window");
  ASSERT_TRUE(Keys({"Escape"}));
  ASSERT_TRUE(xtest::Eventually([&] { return WindowOf("Quorvel - Help Window - Quorvel", app.pid).empty(); }));

  ASSERT_TRUE(Click(app.window, kBorder + kTitleBar / 2, kBorder + kTitleBar / 2));
  ASSERT_FALSE(WaitForOneOtherWindow(app).empty());
  ASSERT_TRUE(Keys({"s"}));
  std::string notebook;
  ASSERT_TRUE(xtest::Eventually([&] { return !(notebook = WindowOf("Quorvel - Settings", app.pid)).empty(); }));
  EXPECT_NE(property(notebook, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos);
  char owner[32];
  snprintf(owner, sizeof owner, "0x%lx", std::stoul(app.window));
  EXPECT_NE(property(notebook, "WM_TRANSIENT_FOR").find(owner), std::string::npos);
  expectIcons(notebook, "the notebook");
}

// An ibus user's input method composes the text: the calculator, told of the server by XMODIFIERS,
// types what the server commits (a prefix accent engine: an apostrophe then "a" is "á").
TEST_F(QuorvelOnX, AnInputMethodServerNamedByXmodifiersComposesTheTypedText) {
  if (!ExitedWith(xtest::Run({{"ibus-daemon", "--version"}, "", "", true}), 0)) GTEST_SKIP() << "no ibus";
  const std::string home = testing::TempDir() + "quorvel-ibus-" + std::to_string(getpid());
  const std::string ready = home + "-ready";
  std::filesystem::create_directories(home);
  std::remove(ready.c_str());
  // Its own session bus and home; the engine is chosen once the daemon answers.
  std::string script = "export HOME='" + home + "' XDG_CONFIG_HOME='" + home + "/config' XDG_CACHE_HOME='" + home +
                       "/cache'; ibus-daemon --xim --panel=disable --emoji-extension=disable -r & "
                       "for i in $(seq 200); do ibus engine m17n:t:latn-pre 2>/dev/null; "
                       "[ \"$(ibus engine 2>/dev/null)\" = m17n:t:latn-pre ] && break; sleep 0.05; done; "
                       "touch '" + ready + "'; wait";
  Start({"dbus-run-session", "--", "sh", "-c", script}, true);
  bool up = xtest::Eventually([&] {
    return std::filesystem::exists(ready) &&
           Tool({"xprop", "-root", "XIM_SERVERS"}).out.find("@server=ibus") != std::string::npos;
  });
  if (!up) {
    std::filesystem::remove_all(home);
    GTEST_SKIP() << "ibus with its m17n engines did not come up";
  }
  setenv("XMODIFIERS", "@im=ibus", 1);
  Instance app = StartFocused(NewProfile());
  unsetenv("XMODIFIERS");
  ASSERT_FALSE(app.window.empty());
  // The server's bridge to X sends its text apart from the keys it hands back, and may send a later
  // key first: the test types nothing after the composed character.
  ASSERT_TRUE(Keys({"apostrophe", "a"}));
  std::string copied;
  EXPECT_TRUE(xtest::Eventually([&] {
    return Keys({"Home", "shift+End", "ctrl+Insert"}) && (copied = Clipboard()) == "\u00e1";
  })) << "the field holds \"" << copied << "\"";
  std::filesystem::remove_all(home);
  std::remove(ready.c_str());
}

}  // namespace
