// The switch list: entries, the raw block programs read, titles, and sharing between processes.
#include <gtest/gtest.h>
#include <pm/pmshapi.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "common/shared.h"
#include "pmshapi/shl.h"

namespace {

using pmtest::Channel;
using pmtest::Child;
using pmtest::CurrentTestName;
using pmtest::ScopedEnv;
using pmtest::ScopedSession;

// Braces zero the whole structure first, so fields not set here, such as bProgType, read back as
// 0. snprintf cuts the title to the field and always ends it with a NUL, so a title that has to
// fill the field completely can't be made through this helper.
SWCNTRL Control(HWND hwnd, const char* title, PID pid = 0) {
  SWCNTRL control{};
  control.hwnd = hwnd;
  control.idProcess = pid;
  control.uchVisibility = SWL_VISIBLE;
  control.fbJump = SWL_JUMPABLE;
  snprintf(control.szSwtitle, sizeof control.szSwtitle, "%s", title);
  return control;
}

// The list as a program reads it: first the count, then a block of 4 + 100 * n bytes.
struct Snapshot {
  // The two vectors run in parallel: index i in both is the same entry, in list order.
  std::vector<HSWITCH> handles;
  std::vector<std::string> titles;
};

// Asks twice, once for the count and once for the data. The checks use EXPECT because gtest's
// ASSERT macros need a function that returns void.
Snapshot ReadList() {
  ULONG count = WinQuerySwitchList(0, nullptr, 0);
  // One count word plus the entries: an empty list still needs 4 bytes, three entries need 304.
  std::vector<unsigned char> block(4 + 100 * count);
  ULONG written = WinQuerySwitchList(0, reinterpret_cast<PSWBLOCK>(block.data()), block.size());
  EXPECT_EQ(written, count);
  Snapshot snapshot;
  // Bounded by what was written, not by the earlier count, so a short answer never turns untouched
  // bytes into entries.
  for (ULONG i = 0; i < written; ++i) {
    const unsigned char* entry = block.data() + 4 + 100 * i;
    HSWITCH handle;
    memcpy(&handle, entry, 4);
    snapshot.handles.push_back(handle);
    // Reads up to the first NUL, so this relies on each title in the block being terminated.
    snapshot.titles.emplace_back(reinterpret_cast<const char*>(entry + 32));
  }
  return snapshot;
}

class SwitchList : public testing::Test {
 protected:
  // Built before each test body and named after the running test. The tests expect exact counts
  // from a list that starts empty, so they can't share a session.
  ScopedSession session_{CurrentTestName()};
};

TEST_F(SwitchList, AddQueryChangeRemove) {
  SWCNTRL frame = Control(100, "Calculator");
  HSWITCH handle = WinAddSwitchEntry(&frame);
  ASSERT_NE(handle, NULLHANDLE);

  SWCNTRL read{};
  ASSERT_EQ(WinQuerySwitchEntry(handle, &read), 0u);
  EXPECT_EQ(read.hwnd, 100u);
  EXPECT_EQ(read.idProcess, static_cast<PID>(getpid())) << "a zero process id names the caller";
  EXPECT_EQ(read.uchVisibility, ULONG{SWL_VISIBLE});
  EXPECT_EQ(read.fbJump, ULONG{SWL_JUMPABLE});
  EXPECT_STREQ(read.szSwtitle, "Calculator");
  EXPECT_EQ(WinQuerySwitchHandle(100, 0), handle);
  // With no window given, the process id alone finds the entry.
  EXPECT_EQ(WinQuerySwitchHandle(NULLHANDLE, static_cast<PID>(getpid())), handle);

  // A change passes a whole control, not just the fields that differ, so the process id is given
  // again here.
  SWCNTRL changed = Control(100, "Calculator [2]", static_cast<PID>(getpid()));
  changed.uchVisibility = SWL_INVISIBLE;
  ASSERT_EQ(WinChangeSwitchEntry(handle, &changed), 0u);
  ASSERT_EQ(WinQuerySwitchEntry(handle, &read), 0u);
  EXPECT_STREQ(read.szSwtitle, "Calculator [2]");
  EXPECT_EQ(read.uchVisibility, ULONG{SWL_INVISIBLE});

  EXPECT_EQ(WinRemoveSwitchEntry(handle), 0u);
  // From here on the handle is stale: removing, querying and changing must each report failure,
  // and lookup by window must find nothing.
  EXPECT_NE(WinRemoveSwitchEntry(handle), 0u);
  EXPECT_NE(WinQuerySwitchEntry(handle, &read), 0u);
  EXPECT_NE(WinChangeSwitchEntry(handle, &changed), 0u);
  EXPECT_EQ(WinQuerySwitchHandle(100, 0), NULLHANDLE);
  EXPECT_EQ(WinQuerySwitchList(0, nullptr, 0), 0u);
  EXPECT_EQ(WinAddSwitchEntry(nullptr), NULLHANDLE);
}

TEST_F(SwitchList, RawBlockHoldsTheCountThenWholeEntriesInTheOrderAdded) {
  SWCNTRL first = Control(200, "First"), second = Control(201, "Second"), third = Control(202, "Third");
  second.uchVisibility = SWL_INVISIBLE;
  second.bProgType = 7;
  HSWITCH handles[] = {WinAddSwitchEntry(&first), WinAddSwitchEntry(&second), WinAddSwitchEntry(&third)};
  ASSERT_EQ(WinQuerySwitchList(0, nullptr, 0), 3u);
  ASSERT_EQ(WinQuerySwitchList(0, reinterpret_cast<PSWBLOCK>(&first), 0), 3u) << "cbBuf 0 only counts";

  // The filler is neither zero nor a plausible field value, so a byte the call failed to write
  // can't pass for a zero that it did write.
  std::vector<unsigned char> block(4 + 100 * 3, 0xAA);
  ASSERT_EQ(WinQuerySwitchList(0, reinterpret_cast<PSWBLOCK>(block.data()), block.size()), 3u);
  // Fields are copied out by byte offset, not through the declared structure, so the check pins
  // the layout itself.
  auto word = [&](size_t offset) {
    ULONG value;
    memcpy(&value, block.data() + offset, 4);
    return value;
  };
  EXPECT_EQ(word(0), 3u);
  const char* titles[] = {"First", "Second", "Third"};
  for (size_t i = 0; i < 3; ++i) {
    // For i = 1 the entry starts at 104, its title at 136 and its last word at 200, and the third
    // entry starts at 204.
    size_t entry = 4 + 100 * i;
    EXPECT_EQ(word(entry), handles[i]);
    EXPECT_EQ(word(entry + 4), 200 + i);                        // hwnd
    EXPECT_EQ(word(entry + 16), static_cast<ULONG>(getpid()));  // idProcess
    EXPECT_EQ(word(entry + 24), i == 1 ? ULONG{SWL_INVISIBLE} : ULONG{SWL_VISIBLE});
    EXPECT_EQ(word(entry + 28), ULONG{SWL_JUMPABLE});
    EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + entry + 32), titles[i]);
    EXPECT_EQ(word(entry + 96), i == 1 ? 7u : 0u);  // bProgType
  }

  // A block one byte short of three entries gets two, and nothing is written past them.
  std::vector<unsigned char> shorter(4 + 100 * 3 - 1, 0xAA);
  // 303 bytes less the count word leave 299, room for two whole entries of 100.
  ASSERT_EQ(WinQuerySwitchList(0, reinterpret_cast<PSWBLOCK>(shorter.data()), shorter.size()), 2u);
  EXPECT_EQ(shorter[0], 2);
  EXPECT_EQ(memcmp(shorter.data() + 4, block.data() + 4, 200), 0);
  // 204 is 4 + 2 * 100, the first byte after the second entry.
  for (size_t i = 204; i < shorter.size(); ++i) ASSERT_EQ(shorter[i], 0xAA) << i;
  unsigned char tiny[3] = {0xAA, 0xAA, 0xAA};
  // Three bytes can't hold even the count word, so the answer is 0 although the list has three
  // entries.
  EXPECT_EQ(WinQuerySwitchList(0, reinterpret_cast<PSWBLOCK>(tiny), sizeof tiny), 0u);
  EXPECT_EQ(tiny[0], 0xAA);
}

struct TitleCase {
  // Also the suffix of the generated test name, so it must be unique and made of letters and
  // digits.
  const char* name;
  std::string text;
  std::string expected;
};

// gtest finds this by argument lookup and prints the case name on failure instead of the
// structure's contents.
void PrintTo(const TitleCase& c, std::ostream* os) {
  *os << c.name;
}

class SwitchTitle : public SwitchList, public testing::WithParamInterface<TitleCase> {};

// The title field holds MAXNAMEL + 3 bytes of text; a longer title loses whole characters only.
TEST_P(SwitchTitle, IsCutOnACharacterBoundary) {
  const TitleCase& c = GetParam();
  SWCNTRL control = Control(300, "");
  // Copied raw, not through Control, so that 64 bytes of text leave the field without any NUL.
  // Shorter texts are ended by the zeros already there.
  memcpy(control.szSwtitle, c.text.data(), std::min(c.text.size(), sizeof control.szSwtitle));
  HSWITCH handle = WinAddSwitchEntry(&control);
  SWCNTRL read{};
  ASSERT_EQ(WinQuerySwitchEntry(handle, &read), 0u);
  EXPECT_EQ(std::string(read.szSwtitle), c.expected) << "added";
  // Another title goes in between, otherwise the one left by the add would satisfy the last check
  // even if the change did nothing.
  pm::shl::WindowTextChanged(300, "other");
  pm::shl::WindowTextChanged(300, c.text.c_str());
  ASSERT_EQ(WinQuerySwitchEntry(handle, &read), 0u);
  EXPECT_EQ(std::string(read.szSwtitle), c.expected) << "changed";
}

std::string Repeat(const std::string& unit, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += unit;
  return text;
}

// The limit is 63 bytes. 32 two-byte characters make 64, so one goes and 31 (62 bytes) stay; 21
// three-byte ones are exactly 63 and all stay; 16 four-byte ones make 64 and 15 (60 bytes) stay.
// In the mixed case the last character would need bytes 63 and 64, so it is dropped whole.
INSTANTIATE_TEST_SUITE_P(
    SwitchList, SwitchTitle,
    testing::Values(TitleCase{"Short", "Quorvel [3]", "Quorvel [3]"},
                    TitleCase{"Exactly63", Repeat("x", 63), Repeat("x", 63)},
                    TitleCase{"NoNulInTheField", Repeat("y", 64), Repeat("y", 63)},
                    TitleCase{"FarTooLong", Repeat("z", 200), Repeat("z", 63)},
                    TitleCase{"TwoByteCharacters", Repeat("\xC3\xA9", 32), Repeat("\xC3\xA9", 31)},
                    TitleCase{"ThreeByteCharacters", Repeat("\xE2\x82\xAC", 21), Repeat("\xE2\x82\xAC", 21)},
                    TitleCase{"FourByteCharacters", Repeat("\xF0\x9D\x84\x9E", 16),
                              Repeat("\xF0\x9D\x84\x9E", 15)},
                    TitleCase{"MixedAtTheEdge", Repeat("a", 62) + "\xC3\xA9", Repeat("a", 62)}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST_F(SwitchList, EntriesFollowTheirWindows) {
  // One window may own several entries, so a rename or destruction has to reach both of them and
  // leave window 401 alone.
  SWCNTRL a1 = Control(400, "A"), a2 = Control(400, "A again"), b = Control(401, "B");
  HSWITCH ha1 = WinAddSwitchEntry(&a1), ha2 = WinAddSwitchEntry(&a2), hb = WinAddSwitchEntry(&b);
  pm::shl::WindowTextChanged(400, "A renamed");
  Snapshot list = ReadList();
  EXPECT_EQ(list.handles, (std::vector<HSWITCH>{ha1, ha2, hb}));
  EXPECT_EQ(list.titles, (std::vector<std::string>{"A renamed", "A renamed", "B"}));
  pm::shl::WindowDestroyed(400);
  list = ReadList();
  EXPECT_EQ(list.handles, std::vector<HSWITCH>{hb});
  EXPECT_EQ(list.titles, std::vector<std::string>{"B"});
}

TEST_F(SwitchList, HoldsAFixedNumberOfEntries) {
  std::set<HSWITCH> handles;
  for (uint32_t i = 0; i < pm::shared::kSwitchCapacity; ++i) {
    SWCNTRL control = Control(1000 + i, "entry");
    HSWITCH handle = WinAddSwitchEntry(&control);
    ASSERT_NE(handle, NULLHANDLE) << i;
    handles.insert(handle);
  }
  // A set drops duplicates, so a full-sized set proves that all handles given out differ.
  EXPECT_EQ(handles.size(), pm::shared::kSwitchCapacity);
  SWCNTRL extra = Control(5000, "one too many");
  EXPECT_EQ(WinAddSwitchEntry(&extra), NULLHANDLE);
  ASSERT_EQ(WinRemoveSwitchEntry(*handles.begin()), 0u);
  HSWITCH again = WinAddSwitchEntry(&extra);
  EXPECT_NE(again, NULLHANDLE);
  // The set still contains the removed handle. If it were given out again at once, a program
  // holding the old one would reach the new entry.
  EXPECT_EQ(handles.count(again), 0u) << "a removed entry's handle is not the next one given";
  EXPECT_EQ(WinQuerySwitchList(0, nullptr, 0), pm::shared::kSwitchCapacity);
}

TEST_F(SwitchList, AnotherProcessesEntryIsSharedUntilItGoes) {
  SWCNTRL mine = Control(500, "Parent");
  HSWITCH parentEntry = WinAddSwitchEntry(&mine);
  Child child([](Channel& channel) {
    SWCNTRL control = Control(501, "Child");
    HSWITCH handle = WinAddSwitchEntry(&control);
    channel.Send(handle);
    channel.Send(WinQuerySwitchList(0, nullptr, 0));
    // The child waits here so that its entry exists while the parent looks. Exit code 2 means no
    // go-ahead came, 3 that the removal failed.
    if (!channel.Receive()) return 2;
    return WinRemoveSwitchEntry(handle) == 0 ? 0 : 3;
  });
  // Declarators in one declaration are evaluated left to right, so this matches the order in which
  // the child sends.
  std::optional<uint64_t> childEntry = child.Receive(), childSees = child.Receive();
  ASSERT_TRUE(childEntry && childSees);
  EXPECT_EQ(*childSees, 2u);
  SWCNTRL read{};
  ASSERT_EQ(WinQuerySwitchEntry(static_cast<HSWITCH>(*childEntry), &read), 0u);
  EXPECT_STREQ(read.szSwtitle, "Child");
  EXPECT_EQ(read.idProcess, static_cast<PID>(child.pid()));
  EXPECT_EQ(ReadList().handles, (std::vector<HSWITCH>{parentEntry, static_cast<HSWITCH>(*childEntry)}));
  child.Send(1);
  EXPECT_EQ(child.Join(), 0);
  EXPECT_EQ(ReadList().handles, std::vector<HSWITCH>{parentEntry});
}

TEST_F(SwitchList, AKilledProcessesEntriesAreGoneForTheNextReader) {
  SWCNTRL mine = Control(600, "Survivor");
  HSWITCH survivor = WinAddSwitchEntry(&mine);
  Child victim([](Channel& channel) {
    SWCNTRL first = Control(601, "Victim"), second = Control(602, "Victim's dialog");
    channel.Send(WinAddSwitchEntry(&first));
    channel.Send(WinAddSwitchEntry(&second));
    // Keeps the victim alive, with both entries listed, until it is killed.
    channel.Receive();
    return 0;
  });
  std::optional<uint64_t> first = victim.Receive(), second = victim.Receive();
  ASSERT_TRUE(first && second);
  ASSERT_EQ(WinQuerySwitchList(0, nullptr, 0), 3u);
  // Gone already while its parent has not reaped it.
  kill(victim.pid(), SIGKILL);
  siginfo_t info;
  // WNOWAIT waits for the death but leaves the process unreaped. Its id still exists then, so the
  // mere existence of the id can't be what keeps an entry.
  ASSERT_EQ(waitid(P_PID, victim.pid(), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(WinQuerySwitchHandle(601, 0), NULLHANDLE);
  victim.Kill();
  SWCNTRL read{};
  EXPECT_NE(WinQuerySwitchEntry(static_cast<HSWITCH>(*first), &read), 0u);
  EXPECT_EQ(WinQuerySwitchHandle(602, 0), NULLHANDLE);
  EXPECT_EQ(ReadList().handles, std::vector<HSWITCH>{survivor});
}

// A later process that got the id of an ended one does not keep the ended one's entries.
TEST_F(SwitchList, AnEntryIsGoneWithItsProcessAlsoWhenALaterOneGetsItsId) {
  // The first function runs in the process that ends, the second in the one that gets its id. The
  // id stored in the entry then names a running process again, so comparing ids alone would keep
  // the entry.
  int result = pmtest::WhileALaterProcessHasItsId(
      [] {
        SWCNTRL entry = Control(701, "Gone");
        return WinAddSwitchEntry(&entry) != NULLHANDLE ? 0 : 1;
      },
      [] { return WinQuerySwitchHandle(701, 0) != NULLHANDLE ? 1 : 0; });
  if (result == pmtest::kNoPidNamespace) GTEST_SKIP() << "no PID namespace of its own here";
  EXPECT_EQ(result, 0) << "1: the entry was kept for the later process";
}

TEST_F(SwitchList, ProcessesOfOtherSessionsSeeNoneOfIt) {
  SWCNTRL mine = Control(700, "Here");
  WinAddSwitchEntry(&mine);
  const std::string elsewhere = session_.name() + "-elsewhere";
  Child stranger([&elsewhere](Channel& channel) {
    // Set before the child's first call on the list, so that its entry goes to the other session.
    ScopedEnv session("PM_SESSION", elsewhere.c_str());
    SWCNTRL control = Control(701, "There");
    WinAddSwitchEntry(&control);
    channel.Send(WinQuerySwitchList(0, nullptr, 0));
    // Holds the other session and its entry in place while the parent reads its own list.
    channel.Receive();
    PmTestRemoveSession();
    return 0;
  });
  EXPECT_EQ(stranger.Receive(), 1u);
  EXPECT_EQ(ReadList().titles, std::vector<std::string>{"Here"});
  EXPECT_EQ(stranger.Join(), 0);
}

// A count out of range, as damage to the segment leaves it, is kept in range by the next reader.
TEST_F(SwitchList, ACountOutOfRangeIsKeptInRange) {
  SWCNTRL a = Control(800, "A");
  HSWITCH ha = WinAddSwitchEntry(&a);
  // Written straight into shared memory, past the API. ReadList sizes its block from the count, so
  // already the first query must return a sane one.
  pm::shared::Platform()->switchList.count = 0xFFFFFFFF;
  EXPECT_EQ(ReadList().handles, std::vector<HSWITCH>{ha});
  SWCNTRL b = Control(801, "B");
  HSWITCH hb = WinAddSwitchEntry(&b);
  // The add must succeed too: a list with a damaged count must not be taken for a full one.
  EXPECT_NE(hb, NULLHANDLE);
  EXPECT_EQ(ReadList().handles, (std::vector<HSWITCH>{ha, hb}));
}

// A holder that dies halfway through removing an entry leaves it doubled; the next locker mends that.
TEST_F(SwitchList, IsMendedAfterItsLockHolderDied) {
  SWCNTRL a = Control(800, "A"), b = Control(801, "B");
  HSWITCH ha = WinAddSwitchEntry(&a), hb = WinAddSwitchEntry(&b);
  Child holder([](Channel& channel) {
    pm::shared::PlatformSegment* platform = pm::shared::Platform();
    // Still held when the process is killed in Receive below, since a killed process runs no
    // destructors.
    pm::shared::Lock lock(&platform->mutex);
    pm::shared::SwitchList& list = platform->switchList;
    // With entries a, b and count 2, b is copied to slot 2 and the count becomes 3, so the list
    // reads a, b, b.
    list.entries[list.count] = list.entries[list.count - 1];
    ++list.count;
    // Sent only once the lock is held and the entry doubled, so the parent can't kill too early.
    channel.Send(1);
    channel.Receive();
    return 0;
  });
  ASSERT_EQ(holder.Receive(), 1u);
  holder.Kill();
  // Read in a child, so that a lock that never comes back ends there, not in a hung test.
  Child reader([](Channel& channel) {
    for (HSWITCH handle : ReadList().handles) channel.Send(handle);
    return 0;
  });
  EXPECT_EQ(reader.Join(), 0);
  std::vector<HSWITCH> seen;
  while (std::optional<uint64_t> handle = reader.Receive(0)) seen.push_back(static_cast<HSWITCH>(*handle));
  EXPECT_EQ(seen, (std::vector<HSWITCH>{ha, hb}));
  // Read again from this process, to show that the list stays mended and the lock usable after the
  // reader has gone.
  EXPECT_EQ(ReadList().handles, (std::vector<HSWITCH>{ha, hb}));
}

}  // namespace
