// The session's shared segments: naming, creation by one of many openers, robust locking, handles.
#include <gtest/gtest.h>
#include <pm/pmshared.h>
#include <pm/pmtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "common/shared.h"

namespace {

using pm::shared::AllocateHandleBlock;
using pm::shared::kFirstWindowHandle;
using pm::shared::Lock;
using pm::shared::Platform;
using pm::shared::PlatformSegment;
using pm::shared::SessionName;
using pmtest::CapturedStderr;
using pmtest::Channel;
using pmtest::Child;
using pmtest::CurrentTestName;
using pmtest::ScopedEnv;
using pmtest::ScopedSession;

// The layout of the tests' own segments; the platform's segment "pm" has kPlatformLayout.
constexpr ULONG kLayout = 1;
// Taken in the test process before any child is forked, so a child that uses it names the test's
// main thread, not itself. On Linux that thread's id equals the process id.
const pid_t kTestPid = getpid();

// The path follows the session and environment in force at the call, so a test that needs the path
// of another session takes it before it switches.
std::string SegmentFile(const std::string& base, ULONG layout = kLayout) {
  return pm::shared::SegmentFile(base.c_str(), layout);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// ---- Session names ---------------------------------------------------------------------------------------

struct SessionCase {
  // A null driver, display or session leaves that variable unset, which is not the same input as
  // an empty string.
  const char* driver;
  const char* display;
  const char* session;
  const char* expected;
};

// GoogleTest prints a parameter through this function; without it a failure would show the raw
// bytes of the struct.
void PrintTo(const SessionCase& c, std::ostream* os) {
  *os << c.expected;
}

class SessionNameTest : public testing::TestWithParam<SessionCase> {};

TEST_P(SessionNameTest, NamesTheDesktop) {
  const SessionCase& c = GetParam();
  ScopedEnv driver("PM_DRIVER", c.driver);
  ScopedEnv display("DISPLAY", c.display);
  ScopedEnv session("PM_SESSION", c.session);
  EXPECT_EQ(SessionName(), c.expected);
}

// The headless driver ignores DISPLAY, and an X display ignores PM_SESSION. With neither driver
// nor display the session is headless. The screen number is dropped, so ":0", ":0.0" and
// "unix:0.1" are all one desktop "x:0", while a remote host stays in the name.
INSTANTIATE_TEST_SUITE_P(Shared, SessionNameTest,
                         testing::Values(SessionCase{"headless", ":0", "t1", "headless-t1"},
                                         SessionCase{"headless", ":0", nullptr, "headless"},
                                         SessionCase{"headless", ":0", "", "headless"},
                                         SessionCase{nullptr, nullptr, "t1", "headless-t1"},
                                         SessionCase{nullptr, ":0", "t1", "x:0"},
                                         SessionCase{nullptr, ":0.0", nullptr, "x:0"},
                                         SessionCase{nullptr, "unix:0.1", nullptr, "x:0"},
                                         SessionCase{"x11", ":1", nullptr, "x:1"},
                                         SessionCase{nullptr, "remote:10.0", nullptr, "xremote:10"}));

TEST(Sessions, AreApart) {
  // Escaping keeps sessions whose names differ only in characters a segment name cannot hold apart.
  const std::string base = std::string(getenv("PM_SESSION")) + "-" + CurrentTestName();
  // Turning "/" into "_" would merge the second name with the fourth, and writing it as "%2F"
  // without escaping "%" itself would merge it with the third.
  const std::vector<std::string> sessions = {base + "-a", base + "-a/b", base + "-a%2Fb", base + "-a_b"};
  // PmTestRemoveSession works on the session that PM_SESSION names, so each name is set in turn.
  // The call before the loop clears what an interrupted run may have left.
  auto removeAll = [&] {
    for (const std::string& name : sessions) {
      ScopedEnv session("PM_SESSION", name.c_str());
      PmTestRemoveSession();
    }
  };
  removeAll();
  // The first round makes every session and the second comes back to it. If two names shared a
  // segment, the later one would already get kFirstWindowHandle + 1 in round 0.
  for (uint32_t round = 0; round < 2; ++round) {
    for (const std::string& name : sessions) {
      ScopedEnv session("PM_SESSION", name.c_str());
      EXPECT_EQ(AllocateHandleBlock(1), kFirstWindowHandle + round) << name;
    }
  }
  removeAll();
}

// ---- Window handles --------------------------------------------------------------------------------------

using Block = std::pair<HWND, uint32_t>;  // first handle, count

// The blocks come by value because they are sorted here. Once they are in order of first handle,
// comparing neighbours is enough to find an overlap.
void ExpectDisjoint(std::vector<Block> blocks) {
  std::sort(blocks.begin(), blocks.end());
  for (size_t i = 0; i < blocks.size(); ++i) {
    ASSERT_GE(blocks[i].first, kFirstWindowHandle);
    if (i > 0) {
      // Blocks may touch: after {h, 5} the next may start at h + 5, but h + 4 fails.
      ASSERT_GE(blocks[i].first, blocks[i - 1].first + blocks[i - 1].second) << "block " << i;
    }
  }
}

TEST(HandleBlocks, FollowEachOtherFromTheFirstFreeHandle) {
  ScopedSession session(CurrentTestName());
  // A request for no handles leaves the counter alone, as the next block still starts at the first
  // handle.
  EXPECT_EQ(AllocateHandleBlock(0), NULLHANDLE);
  EXPECT_EQ(AllocateHandleBlock(5), kFirstWindowHandle);
  EXPECT_EQ(AllocateHandleBlock(1), kFirstWindowHandle + 5);
  EXPECT_EQ(AllocateHandleBlock(3), kFirstWindowHandle + 6);
}

// Once the session's handles are used up, its counter never wraps: a process that needs more goes on
// alone, with handles of its own, and says so.
TEST(HandleBlocks, UsedUpTheyComeFromTheProcesssOwnCounter) {
  ScopedSession session(CurrentTestName());
  HWND first = AllocateHandleBlock(1);
  // The counter now stands at first + 1, so this many handles remain, UINT32_MAX included.
  uint32_t left = UINT32_MAX - first;  // first + 1 .. UINT32_MAX
  EXPECT_EQ(AllocateHandleBlock(UINT32_MAX), NULLHANDLE) << "more than there can be";
  // The refused request above took nothing, so the whole rest is still there. Taking it moves the
  // 32-bit counter to 0, the value that stands for used up.
  EXPECT_EQ(AllocateHandleBlock(left), first + 1);
  // The child counts in its own memory, so the handle it takes does not move this process's own
  // counter, which starts at kFirstWindowHandle further down.
  Child next([](Channel&) {
    CapturedStderr said;
    HWND handle = AllocateHandleBlock(1);
    return handle == kFirstWindowHandle && said.Says("has no window handles left") ? 0 : 1;
  });
  EXPECT_EQ(next.Join(), 0);
  Child opener([](Channel&) {
    PlatformSegment* platform = static_cast<PlatformSegment*>(PmOpenSessionSegment(
        "pm", sizeof(PlatformSegment), pm::shared::kPlatformLayout, nullptr, nullptr));
    // Read straight from the segment, since AllocateHandleBlock would fall back to the process's
    // own counter and hide the value.
    return platform && platform->nextWindowHandle.load() == 0 ? 0 : 1;
  });
  EXPECT_EQ(opener.Join(), 0) << "the session's counter stays used up";
  EXPECT_EQ(AllocateHandleBlock(2), kFirstWindowHandle);
  EXPECT_EQ(AllocateHandleBlock(1), kFirstWindowHandle + 2);
}

TEST(HandleBlocks, ThreadsAllocatingAtOnceNeverShare) {
  constexpr int kThreads = 4, kBlocks = 2000;
  std::vector<std::vector<Block>> results(kThreads);
  // The threads spin on this until all of them have been started, so that they really allocate at
  // the same time.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int b = 0; b < kBlocks; ++b) {
        // Sizes run from 1 to 7, so a counter that moved by anything but the requested count would
        // make blocks overlap.
        uint32_t count = b % 7 + 1;
        // Each thread appends only to its own vector, and the outer one is already at full size,
        // so no lock is needed.
        results[t].emplace_back(AllocateHandleBlock(count), count);
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  std::vector<Block> all;
  for (const auto& result : results) all.insert(all.end(), result.begin(), result.end());
  ExpectDisjoint(all);
}

TEST(HandleBlocks, ProcessesAllocatingAtOnceNeverShare) {
  constexpr int kChildren = 3, kBlocks = 1500;
  std::vector<std::unique_ptr<Child>> children;
  for (int c = 0; c < kChildren; ++c) {
    children.push_back(std::make_unique<Child>([](Channel& channel) {
      // The return codes tell the failures apart in Join: 2 for no start signal, 3 for no handle.
      if (!channel.Receive()) return 2;  // everybody starts at once
      std::vector<uint64_t> blocks;
      for (int b = 0; b < kBlocks; ++b) {
        uint32_t count = b % 5 + 1;
        HWND first = AllocateHandleBlock(count);
        if (first == NULLHANDLE) return 3;
        // One message holds the whole block: the first handle in the upper 32 bits, the count in
        // the lower. The parent splits it the same way.
        blocks.push_back(uint64_t{first} << 32 | count);
      }
      // Sent only after the last allocation, so that the channel does not slow the race down.
      for (uint64_t block : blocks) channel.Send(block);
      return 0;
    }));
  }
  for (auto& child : children) child->Send(1);
  std::vector<Block> all;
  // The test process allocates too, while the children do, so it is a fourth competitor.
  for (int b = 0; b < kBlocks; ++b) all.emplace_back(AllocateHandleBlock(2), 2);
  for (auto& child : children) {
    // Exactly as many messages are read as the child sends, before Join; kBlocks has to stay the
    // same on both sides.
    for (int b = 0; b < kBlocks; ++b) {
      std::optional<uint64_t> block = child->Receive();
      ASSERT_TRUE(block);
      all.emplace_back(static_cast<HWND>(*block >> 32), static_cast<uint32_t>(*block));
    }
    EXPECT_EQ(child->Join(), 0);
  }
  ExpectDisjoint(all);
}

// ---- Segments --------------------------------------------------------------------------------------------

struct Counter {
  std::atomic<uint32_t> initialised;
  uint32_t magic;
};

// The magic word is written last, so an opener let in before the end could still find it 0.
void InitCounter(void* data) {
  auto* counter = new (data) Counter{};
  counter->initialised.fetch_add(1);
  counter->magic = 0xC0FFEE;
}

// Released together through shared memory rather than pipes, the openers reach each segment within
// microseconds of each other, so that a creation race would show.
struct StartLine {
  // Both fields are read and written by several processes at once, so they are atomics in a
  // mapping that all of them share.
  std::atomic<int> arrived;
  std::atomic<bool> go;
};

// Polls rather than sleeps, to react within microseconds, and gives up after kWaitMs. The steady
// clock keeps a change of the system time from moving the deadline.
bool WaitFor(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(pmtest::kWaitMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(Segments, OneOfManySimultaneousOpenersCreatesEach) {
  ScopedSession session(CurrentTestName());
  constexpr int kChildren = 4, kSegments = 12;
  // Mapped before the children are forked, so they inherit it at the same address and can use the
  // pointer they capture. A private mapping would give each child its own copy, and none would see
  // go.
  void* shared = mmap(nullptr, sizeof(StartLine), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* start = new (shared) StartLine{};
  std::vector<std::unique_ptr<Child>> children;
  for (int c = 0; c < kChildren; ++c) {
    children.push_back(std::make_unique<Child>([start](Channel& channel) {
      start->arrived.fetch_add(1);
      if (!WaitFor([start] { return start->go.load(); })) return 2;
      uint64_t created = 0, wrong = 0;
      for (int s = 0; s < kSegments; ++s) {
        BOOL isNew = FALSE;
        std::string name = "race" + std::to_string(s);
        auto* counter = static_cast<Counter*>(
            PmOpenSessionSegment(name.c_str(), sizeof(Counter), kLayout, InitCounter, &isNew));
        if (!counter) return 3;
        // Bit s is set if this child created segment s, so 12 segments fit in one message.
        created |= uint64_t{isNew} << s;
        if (counter->initialised.load() != 1 || counter->magic != 0xC0FFEE) ++wrong;
      }
      channel.Send(created);
      channel.Send(wrong);
      return 0;
    }));
  }
  // The start is given only when every child has arrived; a child still being forked would miss
  // the race.
  ASSERT_TRUE(WaitFor([start] { return start->arrived.load() == kChildren; }));
  start->go = true;
  std::vector<int> creators(kSegments);
  for (auto& child : children) {
    // Received in the order the child sends them: the mask first, then the count of wrong
    // segments.
    std::optional<uint64_t> created = child->Receive(), wrong = child->Receive();
    ASSERT_TRUE(created && wrong);
    // Adds up the creators of each segment. Masks 0b01 and 0b10 from two children give 1 and 1; a
    // segment made twice would count 2, one that nobody claimed 0.
    for (int s = 0; s < kSegments; ++s) creators[s] += (*created >> s) & 1;
    EXPECT_EQ(*wrong, 0u) << "a child saw a segment before it was initialised, or initialised twice";
    EXPECT_EQ(child->Join(), 0);
  }
  EXPECT_EQ(creators, std::vector<int>(kSegments, 1));
  munmap(shared, sizeof(StartLine));
  // Starts as TRUE, so the check below also fails if the call leaves it unwritten. The children
  // returned instead of calling exit(), so their segments are still there.
  BOOL created = TRUE;
  auto* counter =
      static_cast<Counter*>(PmOpenSessionSegment("race0", sizeof(Counter), kLayout, InitCounter, &created));
  ASSERT_NE(counter, nullptr);
  EXPECT_FALSE(created);
  EXPECT_EQ(counter->initialised.load(), 1u);
}

// A creator whose initialisation stops halfway, after its first step, until the test lets it go on.
Channel* gCreatorChannel = nullptr;
// Globals, because the initialiser is handed nothing but the segment's memory. They are set inside
// the child, so each creator has its own.
void (*gFirstStep)(void*) = nullptr;

// The message tells the test that the first step is done. Receive then keeps the initialisation
// open until the test answers or kills the process.
void InitHalfway(void* data) {
  gFirstStep(data);
  gCreatorChannel->Send(1);
  gCreatorChannel->Receive();
}

Child StartCreator(const char* name, void (*firstStep)(void*)) {
  return Child([name, firstStep](Channel& channel) {
    gCreatorChannel = &channel;
    gFirstStep = firstStep;
    return PmOpenSessionSegment(name, sizeof(Counter), kLayout, InitHalfway, nullptr) ? 0 : 1;
  });
}

TEST(Segments, AnOpenerArrivingDuringInitialisationWaitsForIt) {
  ScopedSession session(CurrentTestName());
  Child creator = StartCreator("slow", InitCounter);
  // Only from here on is the creator known to be inside its initialiser, so the opener starts
  // after this.
  ASSERT_EQ(creator.Receive(), 1u);
  Child opener([](Channel& channel) {
    // Sent just before the open, so the test lets the creator go only once the opener is on its
    // way. The next two messages are whether it created the segment and the count it found.
    channel.Send(0);
    BOOL created = FALSE;
    auto* counter =
        static_cast<Counter*>(PmOpenSessionSegment("slow", sizeof(Counter), kLayout, InitCounter, &created));
    if (!counter) return 3;
    channel.Send(created);
    channel.Send(counter->initialised.load());
    return 0;
  });
  ASSERT_EQ(opener.Receive(), 0u);
  creator.Send(1);
  EXPECT_EQ(opener.Receive(), 0u) << "the opener took the segment for its own";
  EXPECT_EQ(opener.Receive(), 1u) << "initialised once";
  EXPECT_EQ(creator.Join(), 0);
  EXPECT_EQ(opener.Join(), 0);
}

TEST(Segments, ACreatorThatDiesWhileInitialisingLeavesTheWorkToTheNext) {
  ScopedSession session(CurrentTestName());
  // The mark 0xDEAD shows whether anything of the dead creator's state survives.
  Child creator = StartCreator("halfmade", [](void* data) { new (data) Counter{1, 0xDEAD}; });
  ASSERT_EQ(creator.Receive(), 1u);
  // Killed inside InitHalfway, so the segment exists but was never finished. The next opener has
  // to notice this rather than wait, and counts as its creator.
  creator.Kill();
  BOOL created = FALSE;
  auto* counter = static_cast<Counter*>(
      PmOpenSessionSegment("halfmade", sizeof(Counter), kLayout, InitCounter, &created));
  ASSERT_NE(counter, nullptr);
  EXPECT_TRUE(created);
  EXPECT_EQ(counter->initialised.load(), 1u) << "started over from zeros, not from the dead creator's state";
  EXPECT_EQ(counter->magic, 0xC0FFEEu);
}

TEST(Segments, RefuseBadNamesAndAnotherSizeOnceMapped) {
  ScopedSession session(CurrentTestName());
  // The cast gives the list one element type. The names are null, empty, with a capital, with a
  // dash, with a slash, and one of 35 characters.
  for (const char* name : {static_cast<const char*>(nullptr), "", "Upper", "has-dash", "a/b",
                           "a_name_that_is_longer_than_32_chars"}) {
    EXPECT_EQ(PmOpenSessionSegment(name, 64, kLayout, nullptr, nullptr), nullptr) << (name ? name : "(null)");
  }
  EXPECT_EQ(PmOpenSessionSegment("zero", 0, kLayout, nullptr, nullptr), nullptr);
  ASSERT_NE(PmOpenSessionSegment("sized", 64, kLayout, nullptr, nullptr), nullptr);
  // This process already has the segment mapped at 64 bytes, so another size is refused. A process
  // that has not mapped it gets a fresh one instead, as the next test shows.
  EXPECT_EQ(PmOpenSessionSegment("sized", 128, kLayout, nullptr, nullptr), nullptr);
}

// A newer build beside an older one (another layout) has a segment of its own. A segment under the
// name whose header this build does not make (another size, a damaged magic word) is set aside and a
// fresh one made, which every later opener shares.
TEST(Segments, AnotherLayoutIsAnotherSegmentAndADamagedOneIsMadeAfresh) {
  ScopedSession session(CurrentTestName());
  // Made in a child so that this process has not mapped it; its own later open then has to judge
  // the file it finds.
  Child older([](Channel&) { return PmOpenSessionSegment("kept", 64, kLayout, nullptr, nullptr) ? 0 : 1; });
  ASSERT_EQ(older.Join(), 0);
  BOOL created = FALSE;
  EXPECT_NE(PmOpenSessionSegment("kept", 64, kLayout + 1, nullptr, &created), nullptr);
  EXPECT_TRUE(created);
  EXPECT_TRUE(Exists(SegmentFile("kept", kLayout)) && Exists(SegmentFile("kept", kLayout + 1)));

  Child sized([](Channel&) { return PmOpenSessionSegment("sized", 64, kLayout, nullptr, nullptr) ? 0 : 1; });
  ASSERT_EQ(sized.Join(), 0);
  Child damaged(
      [](Channel&) { return PmOpenSessionSegment("damaged", 64, kLayout, nullptr, nullptr) ? 0 : 1; });
  ASSERT_EQ(damaged.Join(), 0);
  {
    // Mode r+b changes bytes in place and keeps the file's length, so only the magic word, bytes 4
    // to 7, is damaged.
    FILE* file = fopen(SegmentFile("damaged").c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    fseek(file, 4, SEEK_SET);  // the magic word follows the ready flag
    fputs("junk", file);
    fclose(file);
  }
  for (const char* name : {"sized", "damaged"}) {
    // "sized" was made with 64 bytes and is asked for with 128. "damaged" keeps its size, so only
    // its header can give it away.
    const ULONG size = std::string(name) == "sized" ? 128 : 64;
    auto* fresh = static_cast<Counter*>(PmOpenSessionSegment(name, size, kLayout, InitCounter, &created));
    ASSERT_NE(fresh, nullptr) << name;
    EXPECT_TRUE(created) << name;
    EXPECT_EQ(fresh->magic, 0xC0FFEEu) << name;
    // No initialiser is passed, so the magic value can only come from the segment that was just
    // made afresh.
    Child later([name, size](Channel&) {
      BOOL made = TRUE;
      auto* seen = static_cast<Counter*>(PmOpenSessionSegment(name, size, kLayout, nullptr, &made));
      return seen && !made && seen->magic == 0xC0FFEEu ? 0 : 1;
    });
    EXPECT_EQ(later.Join(), 0) << name << ": a later opener does not share the fresh segment";
  }
}

TEST(Segments, AreTheOwnersAlone) {
  ScopedSession session(CurrentTestName());
  // With no umask, the 0600 checked below has to come from the code that makes the files and not
  // from the environment.
  mode_t old = umask(0);
  ASSERT_NE(Platform(), nullptr);
  ASSERT_NE(PmOpenSessionSegment("modes", 8, kLayout, nullptr, nullptr), nullptr);
  umask(old);
  for (const auto& [base, layout] :
       {std::pair<const char*, ULONG>{"pm", pm::shared::kPlatformLayout}, {"modes", kLayout}}) {
    struct stat st;
    ASSERT_EQ(stat(SegmentFile(base, layout).c_str(), &st), 0) << SegmentFile(base, layout);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << base;
    EXPECT_EQ(st.st_uid, geteuid());
  }
}

// Another local user who makes the names of this user's session before it starts, where they were
// kept or where they are kept now, neither splits the session nor takes its state.
TEST(Segments, AnotherUserCannotTakeTheSessionsNamesFirst) {
  ScopedSession session(CurrentTestName());
  const std::string file = SegmentFile("pm", pm::shared::kPlatformLayout);
  // The same file name in the system-wide directory, the other place where a name could be taken
  // first.
  const std::string systemWide = "/dev/shm" + file.substr(file.rfind('/'));
  Child squatter([&](Channel& channel) {
    // The group goes first, because after setuid the process may no longer change it. Without the
    // right to switch users the child returns 77 and sends nothing, and the test is skipped.
    if (setgid(65534) != 0 || setuid(65534) != 0) return 77;
    int planted = open(systemWide.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    // The message says whether the second user could make the file in the place now in use; 0 is
    // expected.
    channel.Send(open(file.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666) >= 0);
    if (planted >= 0) ftruncate(planted, 4096);
    return 0;
  });
  std::optional<uint64_t> planted = squatter.Receive();
  int squatted = squatter.Join();
  if (squatted == 77) GTEST_SKIP() << "no second user to squat as";
  EXPECT_EQ(planted, 0u) << "another user made the segment's file";
  // The session's processes share one segment all the same, and none goes on alone.
  for (HWND expected : {kFirstWindowHandle, kFirstWindowHandle + 1}) {
    // Each copy is a new process. The second gets kFirstWindowHandle + 1 only if it shares the
    // counter the first one moved.
    Child copy([expected](Channel&) {
      CapturedStderr said;
      return AllocateHandleBlock(1) == expected && !said.Says("keeps its state to itself") ? 0 : 1;
    });
    EXPECT_EQ(copy.Join(), 0) << "the copy that was to have " << expected;
  }
  unlink(systemWide.c_str());
}

// Without a runtime directory of the user's alone the segments go to the system-wide place, and the
// process says so.
TEST(Segments, WithoutAPrivateRuntimeDirectoryTheyGoToTheSystemWidePlaceAndSaySo) {
  ScopedSession session(CurrentTestName());
  const std::string open = "/tmp/pm-open-runtime-" + std::to_string(getpid());
  // Mode 0755 lets others into the directory, so it is not the user's alone and must be passed
  // over like an unset variable.
  mkdir(open.c_str(), 0755);
  for (const char* runtime : {static_cast<const char*>(nullptr), open.c_str()}) {
    Child child([runtime](Channel&) {
      CapturedStderr said;
      // Set inside the child, so the test process keeps its own runtime directory. SegmentFile has
      // to come after it to give the fallback path.
      ScopedEnv variable("XDG_RUNTIME_DIR", runtime);
      const std::string file = SegmentFile("fallback");
      bool made = PmOpenSessionSegment("fallback", 8, kLayout, nullptr, nullptr) != nullptr;
      // The rfind from 0 is a test for the prefix. Both checks come before the file is unlinked.
      bool systemWide = file.rfind("/dev/shm/", 0) == 0 && Exists(file);
      unlink(file.c_str());
      return made && systemWide && said.Says("XDG_RUNTIME_DIR is") ? 0 : 1;
    });
    EXPECT_EQ(child.Join(), 0) << (runtime ? runtime : "unset");
  }
  rmdir(open.c_str());
}

TEST(Segments, AHolderKilledWithTheLockLeavesItUsable) {
  ScopedSession session(CurrentTestName());
  Child holder([](Channel& channel) {
    Lock lock(&Platform()->mutex);
    channel.Send(lock ? 1 : 0);
    // Keeps the lock held until the process is killed, so it never gets to release it.
    channel.Receive();
    return 0;
  });
  ASSERT_EQ(holder.Receive(), 1u);
  holder.Kill();
  // The next locker runs in a child, so that a lock that never comes back ends there, not in a hung test.
  Child next([](Channel& channel) {
    {
      // The first lock after the death has to repair the mutex as well as take it. The block
      // releases it again, and the second lock below shows that the repair lasted: it succeeds
      // with nothing to recover.
      Lock first(&Platform()->mutex);
      channel.Send(static_cast<bool>(first));
      channel.Send(first.Recovered());
    }
    Lock second(&Platform()->mutex);
    channel.Send(static_cast<bool>(second));
    channel.Send(second.Recovered());
    return 0;
  });
  EXPECT_EQ(next.Receive(), 1u);
  EXPECT_EQ(next.Receive(), 1u) << "the first locker learns that the holder died";
  EXPECT_EQ(next.Receive(), 1u);
  EXPECT_EQ(next.Receive(), 0u);
  EXPECT_EQ(next.Join(), 0);
  Lock lock(&Platform()->mutex);
  EXPECT_TRUE(lock);
  EXPECT_FALSE(lock.Recovered());
}

TEST(Segments, RemovingTheSessionUnlinksEverySegmentOfItAndNoOther) {
  ASSERT_NE(Platform(), nullptr);
  // Taken before the session changes, since the same call afterwards gives the path in the new
  // session.
  const std::string outer = SegmentFile("pm", pm::shared::kPlatformLayout);
  ScopedSession session(CurrentTestName());
  ASSERT_NE(Platform(), nullptr);
  ASSERT_NE(PmOpenSessionSegment("mine", 8, kLayout, nullptr, nullptr), nullptr);
  // Never mapped by this process, so removal has to find the session's files themselves and not
  // just what the caller has open.
  Child other([](Channel&) { return PmOpenSessionSegment("theirs", 8, kLayout, nullptr, nullptr) ? 0 : 1; });
  ASSERT_EQ(other.Join(), 0);
  const std::vector<std::string> files = {SegmentFile("pm", pm::shared::kPlatformLayout), SegmentFile("mine"),
                                          SegmentFile("theirs")};
  for (const std::string& file : files) EXPECT_TRUE(Exists(file)) << file;
  PmTestRemoveSession();
  for (const std::string& file : files) EXPECT_FALSE(Exists(file)) << file;
  EXPECT_TRUE(Exists(outer));
  // The next use starts a fresh session.
  EXPECT_EQ(AllocateHandleBlock(1), kFirstWindowHandle);
}

TEST(Segments, AProcessEndingRemovesWhatNoOtherProcessUses) {
  ScopedSession session(CurrentTestName());
  // Kept mapped here while the child ends, so the child must leave this one and remove only
  // "alone".
  ASSERT_NE(PmOpenSessionSegment("shared", 8, kLayout, nullptr, nullptr), nullptr);
  Child ending([](Channel&) {
    bool opened = PmOpenSessionSegment("shared", 8, kLayout, nullptr, nullptr) &&
                  PmOpenSessionSegment("alone", 8, kLayout, nullptr, nullptr);
    exit(opened ? 0 : 1);  // a normal end, through the exit handlers
    // Not reached; it gives the lambda its return type.
    return 1;
  });
  ASSERT_EQ(ending.Join(), 0);
  EXPECT_TRUE(Exists(SegmentFile("shared"))) << "still used by this process";
  EXPECT_FALSE(Exists(SegmentFile("alone")));
  // A process that comes later makes it afresh.
  Child later([](Channel&) { return PmOpenSessionSegment("alone", 8, kLayout, nullptr, nullptr) ? 0 : 1; });
  // This child returns and does not run the exit handlers, so its segment stays for the check
  // below until the session is removed.
  EXPECT_EQ(later.Join(), 0);
  EXPECT_TRUE(Exists(SegmentFile("alone")));
  PmTestRemoveSession();
}

// A process stopped while it holds a segment's lock (a debugger, Ctrl+Z), or a lock word that damage
// left naming a live thread, holds up the next locker a short time only: it goes on alone, with the
// segment's private copy, and says so.
enum class Stuck { kHolderStopped, kWordDamaged };

class StuckLockTest : public testing::TestWithParam<Stuck> {};

TEST_P(StuckLockTest, HoldsTheNextLockerUpAShortTimeOnly) {
  ScopedSession session(CurrentTestName());
  // Declared outside the branch so that the stopped holder lasts as long as the test. It is not
  // joined, since a stopped process does not end.
  std::optional<Child> holder;
  if (GetParam() == Stuck::kHolderStopped) {
    holder.emplace([](Channel& channel) {
      Lock lock(&Platform()->mutex);
      channel.Send(lock ? 1 : 0);
      // Stops with the lock still in scope. The process is not dead, so the mutex does not pass on
      // as it does after a kill, and only a time limit helps the next locker.
      raise(SIGSTOP);
      return 0;
    });
    ASSERT_EQ(holder->Receive(), 1u);
  } else {
    ASSERT_NE(Platform(), nullptr);
    // The lock word of a robust mutex names its holder's thread: here the test's own main thread.
    memcpy(&Platform()->mutex, &kTestPid, sizeof kTestPid);
  }
  Child next([](Channel& channel) {
    CapturedStderr said;
    Lock lock(&Platform()->mutex);
    // The lock is expected to succeed even here, on the private copy; a false value would mean
    // that the locker gave up.
    channel.Send(static_cast<bool>(lock));
    channel.Send(said.Says("keeps its state to itself"));
    return 0;
  });
  EXPECT_EQ(next.Receive(), 1u) << "the next locker never got a lock";
  EXPECT_EQ(next.Receive(), 1u) << "nothing said on stderr";
  EXPECT_EQ(next.Join(), 0);
}

// The last argument names the cases in the test output, which would otherwise be numbered 0 and 1.
INSTANTIATE_TEST_SUITE_P(Segments, StuckLockTest, testing::Values(Stuck::kHolderStopped, Stuck::kWordDamaged),
                         [](const testing::TestParamInfo<Stuck>& info) {
                           return info.param == Stuck::kHolderStopped ? "HolderStopped" : "WordDamaged";
                         });

// A lock word that damage left naming a live thread, in a segment that no process uses: the next
// process makes the segment afresh, and shares it with those that come after it.
TEST(Segments, ALockDamagedInASegmentNobodyUsesIsMadeAfreshAndShared) {
  ScopedSession session(CurrentTestName());
  // The test process must not open the platform segment itself, or it would be in use when the
  // next process looks. The id written is the test's own, so it still names a live thread after
  // this child has ended.
  Child damager([](Channel&) {
    if (!Platform()) return 1;
    memcpy(&Platform()->mutex, &kTestPid, sizeof kTestPid);
    return 0;
  });
  ASSERT_EQ(damager.Join(), 0);
  Child next([](Channel& channel) {
    CapturedStderr said;
    Lock lock(&Platform()->mutex);
    channel.Send(static_cast<bool>(lock));
    channel.Send(said.Says("it is made afresh"));
    return 0;
  });
  EXPECT_EQ(next.Receive(), 1u) << "the next locker never got a lock";
  EXPECT_EQ(next.Receive(), 1u) << "nothing said on stderr";
  EXPECT_EQ(next.Join(), 0);
  // A silent start shows that the repaired segment was found: making it afresh once more, or going
  // on alone, would put a "pm:" line on stderr.
  Child later([](Channel&) {
    CapturedStderr said;
    Lock lock(&Platform()->mutex);
    return lock && !said.Says("pm:") ? 0 : 1;
  });
  EXPECT_EQ(later.Join(), 0) << "the segment made afresh is not the one shared";
}

// Another process of the user cuts the live segment short: the pages past its new end would fault in
// every process that has it mapped. They go on alone instead, and say so.
TEST(Segments, ASegmentCutShortUnderAProcessLeavesItAlone) {
  ScopedSession session(CurrentTestName());
  Child user([](Channel& channel) {
    CapturedStderr said;
    PlatformSegment* platform = Platform();
    // A block of 100 moves the shared counter well on, so getting kFirstWindowHandle again later
    // can only mean a fresh start.
    if (!platform || AllocateHandleBlock(100) != kFirstWindowHandle) return 2;
    channel.Send(1);
    if (!channel.Receive()) return 3;
    {
      // Uses the pointer taken before the cut. The first touch of a page past the file's end
      // raises SIGBUS, and the address must stay usable after that.
      Lock lock(&platform->mutex);
      if (!lock) return 4;
    }
    channel.Send(AllocateHandleBlock(1) == kFirstWindowHandle);
    channel.Send(said.Says("was cut short by another process"));
    return 0;
  });
  ASSERT_EQ(user.Receive(), 1u);
  // Only the child has the segment mapped. Cutting the file to 0 leaves its mapping in place but
  // with nothing behind it.
  ASSERT_EQ(truncate(SegmentFile("pm", pm::shared::kPlatformLayout).c_str(), 0), 0);
  user.Send(1);
  EXPECT_EQ(user.Receive(), 1u) << "not started afresh";
  EXPECT_EQ(user.Receive(), 1u) << "nothing said on stderr";
  EXPECT_EQ(user.Join(), 0) << "128 + 7 is SIGBUS";
}

// Processes that end at the same moment, as at the end of a desktop session, each leave the removal
// to the others unless the last of them to look finds none left.
TEST(Segments, ProcessesEndingAtTheSameMomentLeaveNothingBehind) {
  ScopedSession session(CurrentTestName());
  constexpr int kChildren = 4, kRounds = 12;
  void* shared = mmap(nullptr, sizeof(StartLine), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  const std::vector<std::string> files = {SegmentFile("pm", pm::shared::kPlatformLayout), SegmentFile("together")};
  for (int round = 0; round < kRounds; ++round) {
    // Built anew each round to clear both fields. The children of the round before have been
    // joined, so nobody is still reading them.
    auto* start = new (shared) StartLine{};
    std::vector<std::unique_ptr<Child>> children;
    for (int c = 0; c < kChildren; ++c) {
      children.push_back(std::make_unique<Child>([start](Channel&) {
        if (!PmOpenSessionSegment("together", 8, kLayout, nullptr, nullptr)) return 2;
        // Counted only after the open, so when the test says go every child is using the segment
        // and none is still to come.
        start->arrived.fetch_add(1);
        if (!WaitFor([start] { return start->go.load(); })) return 3;
        // Returning would skip the exit handlers, and with them the removal under test.
        exit(0);  // a normal end, through the exit handlers
        return 1;
      }));
    }
    ASSERT_TRUE(WaitFor([start] { return start->arrived.load() == kChildren; }));
    start->go = true;
    for (auto& child : children) EXPECT_EQ(child->Join(), 0);
    // Checked after every round, since a file left behind would already be there when the next
    // round starts.
    for (const std::string& file : files) ASSERT_FALSE(Exists(file)) << file << " after round " << round;
  }
  munmap(shared, sizeof(StartLine));
}

}  // namespace
