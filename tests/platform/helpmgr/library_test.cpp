// The help library's parts that need no window: the file format, the panel layout, the help tables'
// lookup, the side pane's lists and the history.
#include <gtest/gtest.h>

#include "helpmgr/compiler/source.h"
#include "helpmgr/help.h"
#include "helpmgr/helpfile.h"
#include "helpmgr/textlayout.h"
#include "helpmgr/viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>

namespace pm::help {
namespace {

// A sparse file of `size` bytes.
bool MakeSparse(const std::string& path, uint64_t size) {
  // The temporary stream is closed at the end of this statement, so the file exists with its one
  // byte before truncate lengthens it. The added part is a hole that reads as zeros.
  std::ofstream(path, std::ios::binary).put('x');
  return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

// Three panels that share the term beta in different spellings: the first without @contents, the
// second at depth 2, the third at depth 0, which keeps it out of the contents but not out of the
// index.
Library Sample() {
  CompileResult r = CompileSources({SourceFile{
      "sample.help",
      "@library Sample\n"
      "@panel 1 first First\n@index Beta\n@index alpha\nSome words to wrap, with a [link](second) in them.\n"
      "@panel 2 second Second\n@contents 2\n@index beta\n@index Gamma\n- item text\n"
      "@panel 3 hidden Hidden\n@contents 0\n@index beta\nx\n"}});
  EXPECT_TRUE(r.errors.empty());
  return r.library;
}

TEST(HelpLibraryFile, ReadsBackWhatWasWritten) {
  Library original = Sample();
  std::optional<Library> read = ReadLibrary(WriteLibrary(original));
  ASSERT_TRUE(read);
  // Writing both again compares everything the format stores, byte by byte, without a comparison
  // of the structures themselves.
  EXPECT_EQ(WriteLibrary(*read), WriteLibrary(original));
  EXPECT_EQ(read->panels[0].blocks[0].spans[1].target, 2u);
}

TEST(HelpLibraryFile, RefusesEveryCutShortOrLengthenedFileAndAForeignOne) {
  std::string bytes = WriteLibrary(Sample());
  // Tries every prefix, from the empty one to the one that lacks only the last byte, so a cut
  // within any field is covered.
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(ReadLibrary(bytes.substr(0, n))) << n;
  EXPECT_FALSE(ReadLibrary(bytes + "x"));
  std::string foreign = bytes;
  foreign[0] = 'Q';
  EXPECT_FALSE(ReadLibrary(foreign));
  // The count becomes at least 0x7f000000, over two thousand million panels in a small file, so
  // the reader has to notice that the data cannot hold them. The offset fits Sample() as it
  // stands; a change to what comes before the count moves it.
  std::string hugeCount = bytes;
  hugeCount[sizeof kLibraryMagic + 4 + 6 + 3] = '\x7f';  // the panel count's high byte
  EXPECT_FALSE(ReadLibrary(hugeCount));
}

// What stands in the library's place is refused unread unless it is a regular file of a library's
// size: a FIFO nobody writes to, a file larger than any library (sparse, so it costs no disk).
TEST(HelpLibraryFile, OnlyARegularFileOfALibrarysSizeIsRead) {
  // The process id keeps test programs running at the same time apart; mkdir must succeed, so the
  // directory may not exist yet.
  const std::string dir = testing::TempDir() + "pmhelp-file-" + std::to_string(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> make;
  } cases[] = {
      {"a FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
      {"one byte too large",
       [](const std::string& path) { return MakeSparse(path, kMaxLibraryBytes + 1); }},
      {"64 GB", [](const std::string& path) { return MakeSparse(path, uint64_t{64} << 30); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/test.hlp";
    ASSERT_TRUE(c.make(path));
    // Loaded on a thread of its own, so that an open that waits fails the test instead of hanging it.
    auto loaded = std::async(std::launch::async, [&path] {
      // True only if there is no library and the error is Read. The path is captured by reference,
      // which holds because `loaded` is declared after it and a future from std::async waits for
      // its thread when destroyed.
      LoadError error = LoadError::None;
      bool library = LoadLibraryFile(path, &error).has_value();
      return !library && error == LoadError::Read;
    });
    bool answered = loaded.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // A reader's open of a FIFO blocks until a writer comes. Without this brief one, get() below
    // would wait for good after the failure was already known.
    if (!answered) close(open(path.c_str(), O_WRONLY | O_NONBLOCK));  // lets a waiting open go on
    EXPECT_TRUE(answered) << "the load waited for the file";
    EXPECT_TRUE(loaded.get());
    // The cases share one path: mkfifo fails on a name that exists, and the rmdir at the end needs
    // an empty directory.
    unlink(path.c_str());
  }
  rmdir(dir.c_str());
}

// Every character 7 pixels wide, every font 10 up and 3 down: positions can be worked out by hand.
class FixedMeasure : public Measure {
 public:
  // Counts bytes, so plain ASCII text is 7 a character, while the list mark, three bytes in UTF-8,
  // measures 21.
  LONG Width(FontRole, std::string_view utf8) const override { return 7 * static_cast<LONG>(utf8.size()); }
  FontBox Box(FontRole) const override { return FontBox{10, 3}; }
};

TEST(HelpLayout, WrapsWordsWithinTheMarginsAndKeepsLinksWhereTheirWordsAre) {
  Library lib = Sample();
  const Panel& panel = lib.panels[0];
  // 16 + 16 pixels of margin: 23 characters fit on a line of a page 193 pixels wide.
  PageLayout page = LayOutPanel(panel, "First", 193, FixedMeasure());
  std::vector<std::string> lines;
  // Runs on the same baseline form a line. Starting from -1, the first run opens the first line,
  // and each change of baseline opens the next.
  LONG baseline = -1;
  for (const pm::help::Run& run : page.runs) {
    if (run.baseline != baseline) lines.emplace_back();
    baseline = run.baseline;
    lines.back() += run.text;
    // Lets a run reach one character past the right margin: 193 - 16 + 7 = 184.
    EXPECT_LE(run.x + 7 * static_cast<LONG>(run.text.size()), 193 - kPageMargin + 7) << run.text;
  }
  // "Some words to wrap," has 19 characters; with " with" it would be 24, one more than fits, so
  // "with" starts the next line.
  EXPECT_EQ(lines, (std::vector<std::string>{"First", "Some words to wrap,", "with a link in them."}));
  ASSERT_EQ(page.links.size(), 1u);
  EXPECT_EQ(page.links[0].target, 2u);
  ASSERT_EQ(page.links[0].boxes.size(), 1u);
  // Seven characters of 7 pixels come before the link: 16 + 49 = 65. Its own four end it at 16 +
  // 77 = 93. One box is enough, because the link does not wrap.
  EXPECT_EQ(page.links[0].boxes[0].left, kPageMargin + 7 * 7) << "after 'with a '";
  EXPECT_EQ(page.links[0].boxes[0].right, kPageMargin + 11 * 7);
  EXPECT_GT(page.height, baseline);
}

TEST(HelpLayout, IndentsListItemsBehindTheirMark) {
  Library lib = Sample();
  PageLayout page = LayOutPanel(lib.panels[1], "Second", 400, FixedMeasure());
  // The mark is a run of its own, apart from the item's text, so the two are looked up separately
  // and then compared in place.
  auto mark = std::find_if(page.runs.begin(), page.runs.end(), [](const pm::help::Run& r) { return r.text == "\xE2\x80\xA2"; });
  auto text = std::find_if(page.runs.begin(), page.runs.end(), [](const pm::help::Run& r) { return r.text == "item text"; });
  ASSERT_NE(mark, page.runs.end());
  ASSERT_NE(text, page.runs.end());
  EXPECT_LT(mark->x, text->x);
  EXPECT_EQ(mark->baseline, text->baseline);
  EXPECT_GT(text->x, kPageMargin);
}

TEST(HelpTables, FindTheItemsPanelTheExtendedHelpOrNothing) {
  HelpTables t;
  // Window 100 uses subtable 7 for its items and has panel 900 as its extended help.
  t.entries = {{100, 7, 900}};
  t.subtables[7] = {{1, 901}, {2, 902}};
  struct Case {
    ULONG window;
    std::optional<ULONG> item;
    Lookup::Outcome outcome;
    ULONG panel;
  };
  // Item 2 is found in subtable 7 and gives 902; no item gives the extended 900; item 3 is missing
  // from the subtable, and window 101 has no entry, so both answer panel 0 with different
  // outcomes.
  for (const Case& c : {Case{100, 2, Lookup::Outcome::Panel, 902}, Case{100, std::nullopt, Lookup::Outcome::Panel, 900},
                        Case{100, 3, Lookup::Outcome::ItemNotFound, 0}, Case{101, 1, Lookup::Outcome::NoEntry, 0}}) {
    Lookup l = LookUp(t, c.window, c.item);
    EXPECT_EQ(l.outcome, c.outcome) << c.window;
    EXPECT_EQ(l.panel, c.panel) << c.window;
  }
  // A lookup that misses the item still carries the window's extended help, so the caller can fall
  // back on it without a second lookup.
  EXPECT_EQ(LookUp(t, 100, 3).extended, 900u);
}

std::vector<std::string> Texts(const std::vector<NavItem>& items) {
  std::vector<std::string> out;
  for (const NavItem& i : items) out.push_back(i.text);
  return out;
}

TEST(HelpNavigation, TheIndexIsSortedNarrowedAndNamesThePanelsOfASharedTerm) {
  Library lib = Sample();
  // Case does not count in the sorting or in deciding that a term is shared, so Beta and both
  // betas are one term. Its entries carry the panel's title and stand in title order, while alpha
  // and Gamma, with one panel each, stay bare.
  EXPECT_EQ(Texts(IndexItems(lib, "")), (std::vector<std::string>{"alpha", "Beta \xE2\x80\x94 First",
                                                                   "beta \xE2\x80\x94 Hidden", "beta \xE2\x80\x94 Second",
                                                                   "Gamma"}));
  // The filter ignores case too and matches within the word, not only at its start.
  EXPECT_EQ(Texts(IndexItems(lib, "MM")), (std::vector<std::string>{"Gamma"}));
  EXPECT_TRUE(IndexItems(lib, "zeta").empty());
  // Depth 2 shows as two leading spaces; the panel of depth 0 is left out.
  EXPECT_EQ(Texts(ContentsItems(lib)), (std::vector<std::string>{"First", "  Second"})) << "hidden panels are not listed";
}

TEST(HelpNavigation, BackAndForwardKeepEachPanelsScroll) {
  Library lib = Sample();
  History h;
  // The second argument is the scroll position of the panel being left, not of the new one.
  // Nothing is left here, so it has no bearing; the next two visits store 120 for panel 1 and 40
  // for panel 2.
  h.Visit({&lib, 1, 0}, 0);
  h.Visit({&lib, 2, 0}, 120);
  h.Visit({&lib, 3, 0}, 40);
  // Stores 15 for panel 3 on leaving it, which is what the way forward has to bring back further
  // down.
  ASSERT_TRUE(h.GoBack(15));
  EXPECT_EQ(h.Current()->panel, 2u);
  EXPECT_EQ(h.Current()->scroll, 40);
  ASSERT_TRUE(h.GoBack(0));
  EXPECT_EQ(h.Current()->scroll, 120);
  EXPECT_FALSE(h.CanGoBack());
  ASSERT_TRUE(h.GoForward(0));
  ASSERT_TRUE(h.GoForward(0));
  EXPECT_EQ(h.Current()->panel, 3u);
  EXPECT_EQ(h.Current()->scroll, 15);
  // Going back puts panel 3 ahead again, so that the new visit has something to drop.
  h.GoBack(0);
  h.Visit({&lib, 1, 0}, 0);
  EXPECT_FALSE(h.CanGoForward()) << "a new visit drops what lay ahead";
}

}  // namespace
}  // namespace pm::help
