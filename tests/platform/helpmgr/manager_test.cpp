// The help manager with windows: instances made from a HELPINIT, tied to frames and found from their
// windows; help requests answered from the help tables, the application asked about items without
// an entry; requests by id, by name and for the keys panel.
#include <gtest/gtest.h>

#include "helpmgr/compiler/source.h"
#include "helpmgr/helpfile.h"
#include "win_fixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace {

using namespace pm::help;

// These ids tie together the resources, the windows and the test library: the client's entry leads
// to the subtable, and the subtable leads from the known control to its panel. kUnknownControl has
// no row.
constexpr ULONG kTable = 1, kSubtable = 2;
constexpr ULONG kFrameId = 40, kClientId = 50, kKnownControl = 7, kUnknownControl = 8;
constexpr ULONG kExtendedPanel = 10, kControlPanel = 20, kKeysPanel = 30;

const PmResources* TestResources() {
  // Built once and kept for the life of the process, so the registered pointer stays valid from
  // one test to the next.
  static const PmResources resources = [] {
    PmResources r;
    r.helpTables = {{kTable, {{kClientId, kSubtable, kExtendedPanel}}}};
    r.helpSubtables = {{kSubtable, {{kKnownControl, kControlPanel}}}};
    return r;
  }();
  return &resources;
}

// Also used to replace a library in the middle of a test: mkdir then fails harmlessly on the
// existing directory and trunc drops the old bytes. The stream is a temporary, so the file is
// closed and complete before the path is returned.
std::string WriteTestLibrary(const std::string& dir, const std::string& bytes) {
  mkdir(dir.c_str(), 0700);
  std::string path = dir + "/test.hlp";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

// The panel numbers in the text have to agree with kExtendedPanel, kControlPanel and kKeysPanel.
std::string GoodLibrary() {
  CompileResult r = CompileSources({SourceFile{
      "test.help", "@panel 10 extended Extended\nx\n@panel 20 control Control\ny\n@panel 30 keys Keys\nz\n"}});
  EXPECT_TRUE(r.errors.empty());
  return WriteLibrary(r.library);
}

class HelpManagerTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    PmRegisterResources("helptest", TestResources(), &kTable);
    dir_ = testing::TempDir() + "pmhelp-" + std::to_string(getpid());
    WriteTestLibrary(dir_, GoodLibrary());
    // The help manager finds "test.hlp" through this variable, so both the file and the variable
    // must be in place before a test makes an instance.
    setenv("PM_HELP_PATH", dir_.c_str(), 1);
    // The Spy is shared by all tests; records or handlers left from an earlier one would upset the
    // counts and the answers.
    Spy::Get().records.clear();
    Spy::Get().handlers.clear();
  }
  void TearDown() override {
    // Destroyed before the base class takes the window system down. Only the handle in `instance_`
    // is covered, so a test that makes a second instance destroys the first itself.
    if (instance_) WinDestroyHelpInstance(instance_);
    unsetenv("PM_HELP_PATH");
    WinTest::TearDown();
  }

  // Returns the handle and stores the return code separately, because an instance can exist and
  // still report an error. `cb` and `library` let a test pass a wrong size or another file.
  HWND Create(ULONG* code, ULONG cb = sizeof(HELPINIT), const char* library = "test.hlp") {
    // HELPINIT takes pointers to writable characters, hence the arrays. A library name longer than
    // 63 characters would be cut off by snprintf.
    char title[] = "Test Help", name[64];
    snprintf(name, sizeof name, "%s", library);
    HELPINIT init{};
    init.cb = cb;
    init.phtHelpTable = PHELPTABLE_FROM_ID(kTable);
    init.pszHelpWindowTitle = title;
    init.pszHelpLibraryName = name;
    HWND hwnd = WinCreateHelpInstance(hab, &init);
    *code = init.ulReturnCode;
    return hwnd;
  }

  // A frame with a client and two controls, the first of which has a panel.
  void MakeWindows() {
    ULONG code = 0;
    instance_ = Create(&code);
    ASSERT_EQ(code, 0u);
    frame_ = WinCreateWindow(HWND_DESKTOP, "Spy", "app", WS_VISIBLE, 10, 10, 300, 200, NULLHANDLE, HWND_TOP, kFrameId,
                             nullptr, nullptr);
    client_ = Child(frame_, kClientId, 0, 0, 300, 200);
    known_ = Child(client_, kKnownControl, 10, 10, 50, 20);
    unknown_ = Child(client_, kUnknownControl, 70, 10, 50, 20);
    // Only the frame is tied to the instance; the client and the controls have to find it through
    // the frame.
    ASSERT_TRUE(WinAssociateHelpInstance(instance_, frame_));
  }

  // The id of the panel on view, or 0 while none has been shown.
  ULONG Shown() {
    return LONGFROMMR(WinSendMsg(instance_, HM_QUERY, MPFROM2SHORT(0, HMQW_VIEWEDPAGE), MPVOID));
  }
  // WM_HELP itself names no control, so the focus set first decides which item the help is for.
  // The pump lets messages posted along the way be handled before the test looks at the result.
  void HelpWith(HWND focus) {
    WinSetFocus(HWND_DESKTOP, focus);
    WinSendMsg(client_, WM_HELP, MPVOID, MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    PmTestPumpMessages();
  }

  std::string dir_;
  HWND instance_ = NULLHANDLE, frame_ = NULLHANDLE, client_ = NULLHANDLE, known_ = NULLHANDLE, unknown_ = NULLHANDLE;
};

TEST_F(HelpManagerTest, ReportsWhatStoodInTheWayOfAnInstance) {
  ULONG code = 0;
  // A structure four bytes too short is refused outright, with no instance, unlike the library
  // faults below.
  EXPECT_EQ(Create(&code, sizeof(HELPINIT) - 4), NULLHANDLE);
  EXPECT_EQ(code, ULONG(HMERR_INVALID_INIT_STRUCTURE));

  instance_ = Create(&code, sizeof(HELPINIT), "missing.hlp");
  EXPECT_NE(instance_, NULLHANDLE) << "the instance exists, without its library";
  EXPECT_EQ(code, ULONG(HMERR_OPEN_LIB_FILE));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(instance_, HM_DISPLAY_HELP, MPFROMSHORT(kExtendedPanel), MPFROMSHORT(HM_RESOURCEID))),
            ULONG(HMERR_PANEL_NOT_FOUND));
  // Has to go before `instance_` is overwritten, or TearDown would no longer know of it.
  WinDestroyHelpInstance(instance_);

  // Twenty bytes are a file that opens but does not parse, so the code differs from that of the
  // missing file.
  WriteTestLibrary(dir_, GoodLibrary().substr(0, 20));
  instance_ = Create(&code);
  EXPECT_EQ(code, ULONG(HMERR_INVALID_LIB_FILE));
}

// The library is checked when the instance is made and read when help is first asked for: a file
// damaged or removed in between leaves the instance without it, as a bad file at the start does.
TEST_F(HelpManagerTest, TheLibraryIsReadAtTheFirstRequest) {
  auto display = [&](MPARAM panel = MPFROMSHORT(kControlPanel), ULONG how = HM_RESOURCEID) {
    return LONGFROMMR(WinSendMsg(instance_, HM_DISPLAY_HELP, panel, MPFROMSHORT(how)));
  };
  // Starts at 1, so that the 0 checked below must have been written by Create.
  ULONG code = 1;
  instance_ = Create(&code);
  ASSERT_EQ(code, 0u);
  // The instance was made with a good file, and only now is the file damaged; the first request
  // has to find that out.
  WriteTestLibrary(dir_, GoodLibrary().substr(0, 20));
  EXPECT_EQ(display(), ULONG(HMERR_PANEL_NOT_FOUND));
  // The file is good again, but the failed first read stands for the life of this instance; only a
  // new one reads it.
  WriteTestLibrary(dir_, GoodLibrary());
  EXPECT_EQ(display(), ULONG(HMERR_PANEL_NOT_FOUND)) << "given up on, not read again";
  WinDestroyHelpInstance(instance_);

  instance_ = Create(&code);
  ASSERT_EQ(code, 0u);
  EXPECT_EQ(display(), 0u);
  // The request above has read the library into memory, so a panel not shown before can still be
  // found by name without the file.
  unlink((dir_ + "/test.hlp").c_str());
  EXPECT_EQ(display(MPFROMP(const_cast<char*>("keys")), HM_PANELNAME), 0u) << "once read, the library stays";
}

TEST_F(HelpManagerTest, AWindowFindsTheInstanceOfItsFrameThroughParentsAndOwners) {
  MakeWindows();
  // Its parent is the desktop and its owner is the frame, so the instance can be reached only
  // through the owner. Its child has to go up to the parent first and then across to that owner.
  HWND owned = WinCreateWindow(HWND_DESKTOP, "Spy", "owned", 0, 0, 0, 10, 10, frame_, HWND_TOP, 0, nullptr, nullptr);
  HWND inOwned = Child(owned, 1, 0, 0, 5, 5);
  EXPECT_EQ(WinQueryHelpInstance(known_), instance_);
  EXPECT_EQ(WinQueryHelpInstance(inOwned), instance_);
  // Neither its parents nor an owner lead to the frame, so there is nothing to find.
  HWND stranger = TopLevel(0, 0, 10, 10);
  EXPECT_EQ(WinQueryHelpInstance(stranger), NULLHANDLE);
  // A null instance unties the frame. It is tied again below to show that destroying the instance
  // cuts the tie too.
  WinAssociateHelpInstance(NULLHANDLE, frame_);
  EXPECT_EQ(WinQueryHelpInstance(known_), NULLHANDLE);
  WinAssociateHelpInstance(instance_, frame_);
  ASSERT_TRUE(WinDestroyHelpInstance(instance_));
  EXPECT_EQ(WinQueryHelpInstance(known_), NULLHANDLE);
  EXPECT_FALSE(WinDestroyHelpInstance(instance_));
  // The handle is dead, and clearing it keeps TearDown from destroying it again.
  instance_ = NULLHANDLE;
}

TEST_F(HelpManagerTest, HelpForAControlShowsItsPanel) {
  MakeWindows();
  HelpWith(known_);
  EXPECT_EQ(Shown(), kControlPanel);
}

// The application hears of a control without an entry; unless it answers that it took care of it,
// the window's extended help is shown.
TEST_F(HelpManagerTest, AControlWithoutAnEntryIsTheApplicationsToAnswer) {
  MakeWindows();
  // The order matters: with true first, nothing has been shown yet, so Shown() is 0. Run second,
  // it would still find the extended panel of the other pass.
  for (bool handled : {true, false}) {
    // Captures by value, because the handler stays in the Spy after this pass's `handled` has
    // gone.
    Spy::Get().handlers[HM_HELPSUBITEM_NOT_FOUND] = [=](HWND, MPARAM, MPARAM) { return MRFROMLONG(handled); };
    Spy::Get().records.clear();
    HelpWith(unknown_);
    std::vector<SpyRecord> asked;
    for (const SpyRecord& r : Spy::Get().records) {
      if (r.msg == HM_HELPSUBITEM_NOT_FOUND) asked.push_back(r);
    }
    ASSERT_EQ(asked.size(), 1u);
    // The question goes to the window that has the table entry, the client, and not to the
    // control. Its mp2 carries the control's id in the low half and the client's in the high half.
    EXPECT_EQ(asked[0].hwnd, client_);
    EXPECT_EQ(static_cast<LONG>(LONGFROMMP(asked[0].mp1)), HLPM_WINDOW);
    EXPECT_EQ(SHORT1FROMMP(asked[0].mp2), kUnknownControl);
    EXPECT_EQ(SHORT2FROMMP(asked[0].mp2), kClientId);
    EXPECT_EQ(Shown(), handled ? 0u : kExtendedPanel) << handled;
  }
}

TEST_F(HelpManagerTest, AWindowWithoutAnEntryIsTold) {
  MakeWindows();
  HWND lone = Child(known_, 3, 0, 0, 5, 5);  // its parent, the control, has no entry; the client has
  // The table knows only id 50, so with 99 no window on the way up from `lone` has an entry.
  WinSetWindowUShort(client_, QWS_ID, 99);   // and now neither has the client
  HelpWith(lone);
  EXPECT_EQ(Shown(), 0u);
  // Either the frame or the client may be the one told, but only one of them and only once, hence
  // the sum.
  ASSERT_EQ(Spy::Get().Count(frame_, HM_ERROR) + Spy::Get().Count(client_, HM_ERROR), 1u);
}

TEST_F(HelpManagerTest, PanelsByIdByNameAndTheKeysPanelOfTheActiveWindow) {
  MakeWindows();
  auto display = [&](MPARAM panel, ULONG how) {
    return LONGFROMMR(WinSendMsg(instance_, HM_DISPLAY_HELP, panel, MPFROMSHORT(how)));
  };
  EXPECT_EQ(display(MPFROMSHORT(kControlPanel), HM_RESOURCEID), 0u);
  EXPECT_EQ(Shown(), kControlPanel);
  EXPECT_EQ(display(MPFROMP(const_cast<char*>("extended")), HM_PANELNAME), 0u);
  EXPECT_EQ(Shown(), kExtendedPanel);
  EXPECT_EQ(display(MPFROMSHORT(99), HM_RESOURCEID), ULONG(HMERR_PANEL_NOT_FOUND));
  EXPECT_EQ(Shown(), kExtendedPanel) << "a missing panel changes nothing";

  // No handler is set yet, so the window asked names no panel and the request fails with a code of
  // its own.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(instance_, HM_KEYS_HELP, MPVOID, MPVOID)), ULONG(HMERR_NO_KEYS_PANEL))
      << "the client names no keys panel";
  Spy::Get().handlers[HM_QUERY_KEYS_HELP] = [](HWND, MPARAM, MPARAM) { return MRFROMLONG(kKeysPanel); };
  // Makes the control the active window. The handler would answer for any Spy window, so the count
  // below is what shows which one was asked.
  WinSendMsg(instance_, HM_SET_ACTIVE_WINDOW, MPFROMHWND(known_), MPFROMHWND(known_));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(instance_, HM_KEYS_HELP, MPVOID, MPVOID)), 0u);
  EXPECT_EQ(Shown(), kKeysPanel);
  EXPECT_EQ(Spy::Get().Count(known_, HM_QUERY_KEYS_HELP), 1u) << "the active window was asked";
}

// A damaged library can hold a link whose text is blank: it has no place on the page, so Tab steps
// over it to the next link, and on a page with no other link does nothing.
TEST_F(HelpManagerTest, TabStepsOverALinkWithoutText) {
  // Builds a panel of one paragraph directly, past the compiler, which refuses a link with blank
  // text and so could not produce this library.
  auto panel = [](uint32_t id, const char* name, std::vector<Span> spans) {
    Panel p;
    p.id = id;
    p.name = p.title = name;
    p.blocks.push_back(Block{BlockKind::Paragraph, 0, 0, std::move(spans)});
    return p;
  };
  const Span blank{SpanStyle::Link, " ", kKeysPanel, 0};
  Library library;
  library.panels = {panel(kExtendedPanel, "extended", {{SpanStyle::Plain, "only", 0, 0}, blank}),
                    panel(kControlPanel, "control", {blank, {SpanStyle::Plain, "see", 0, 0}, blank,
                                                     {SpanStyle::Link, "keys", kKeysPanel, 0}}),
                    panel(kKeysPanel, "keys", {{SpanStyle::Plain, "z", 0, 0}})};
  // Written before MakeWindows, since the library is checked when the instance is made there and
  // read at the first request.
  WriteTestLibrary(dir_, WriteLibrary(library));
  MakeWindows();
  auto display = [&](ULONG id) {
    return LONGFROMMR(WinSendMsg(instance_, HM_DISPLAY_HELP, MPFROMSHORT(id), MPFROMSHORT(HM_RESOURCEID)));
  };
  ASSERT_EQ(display(kExtendedPanel), 0u);
  // If Tab stopped at the blank link, the Enter after it would follow that link to the keys panel.
  Key(VK_TAB);
  Key(VK_NEWLINE);
  EXPECT_EQ(Shown(), kExtendedPanel) << "no link to follow";
  ASSERT_EQ(display(kControlPanel), 0u);
  // One Tab has to pass both blank links, the one at the start and the one behind "see", to reach
  // "keys".
  Key(VK_TAB);
  Key(VK_NEWLINE);
  EXPECT_EQ(Shown(), kKeysPanel) << "the link with a text was followed";
}

}  // namespace
