// The clipboard API on the headless driver: text round trips, emptiness, format information,
// the open/close discipline and one opener at a time.
#include "win_fixture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Hands text to the clipboard in shared blocks and reads it back in this program, through the
// driver as another program would, and from other threads. Put and Get each run a whole cycle from
// open to close, so a test calls them while it does not hold the clipboard itself. Tests of the
// open and close rules make the single calls instead. The thread tests signal through atomic flags
// and wait for them with a deadline.
class ClipboardTest : public WinTest {
 protected:
  // Text in a giveable shared block, as programs hand it to the clipboard.
  static uintptr_t SharedText(const char* utf8) {
    PVOID block = nullptr;
    // The extra byte holds the terminating zero, so even an empty string asks for a block of one
    // byte.
    EXPECT_EQ(DosAllocSharedMem(&block, nullptr, static_cast<ULONG>(strlen(utf8) + 1),
                                PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE),
              0u);
    strcpy(static_cast<char*>(block), utf8);
    // The block is the caller's until WinSetClipbrdData accepts it; from then on it belongs to the
    // clipboard.
    return reinterpret_cast<uintptr_t>(block);
  }

  // A failed ASSERT leaves only this function; the calling test goes on.
  void Put(const char* utf8) {
    ASSERT_TRUE(WinOpenClipbrd(hab));
    ASSERT_TRUE(WinEmptyClipbrd(hab));
    ASSERT_TRUE(WinSetClipbrdData(hab, SharedText(utf8), CF_TEXT, CFI_POINTER));
    ASSERT_TRUE(WinCloseClipbrd(hab));
  }

  std::string Get() {
    EXPECT_TRUE(WinOpenClipbrd(hab));
    uintptr_t data = WinQueryClipbrdData(hab, CF_TEXT);
    std::string text = data ? reinterpret_cast<const char*>(data) : "<none>";
    EXPECT_TRUE(WinCloseClipbrd(hab));
    return text;
  }
};

TEST_F(ClipboardTest, TextRoundTripsIntactThroughTheDriver) {
  // Covers plain digits, characters of two, three and four UTF-8 bytes, an empty text and a line
  // break.
  const char* samples[] = {"42", "Gr\u00FC\u00DFe, \u4E16\u754C \U0001F600", "", "two\nlines"};
  for (const char* sample : samples) {
    Put(sample);
    EXPECT_EQ(Get(), sample);
    char seen[64] = "";
    ASSERT_TRUE(PmTestQueryClipboardText(seen, sizeof seen));
    EXPECT_STREQ(seen, sample);
  }
  // Another program's text is read the same way.
  PmTestSetClipboardText("from elsewhere \xE2\x82\xAC");
  EXPECT_EQ(Get(), "from elsewhere \xE2\x82\xAC");
}

TEST_F(ClipboardTest, TheHandedOverBlockBelongsToTheClipboard) {
  uintptr_t block = SharedText("given away");
  ASSERT_TRUE(WinOpenClipbrd(hab));
  ASSERT_TRUE(WinSetClipbrdData(hab, block, CF_TEXT, CFI_POINTER));
  ASSERT_TRUE(WinCloseClipbrd(hab));
  // The program can no longer free a block it gave away, and the read below shows that the refused
  // call did no harm to the text.
  EXPECT_EQ(DosFreeMem(reinterpret_cast<PVOID>(block)), static_cast<APIRET>(ERROR_INVALID_ADDRESS));
  EXPECT_EQ(Get(), "given away");
}

TEST_F(ClipboardTest, QueriedPointerStaysValidUntilClose) {
  Put("stable");
  ASSERT_TRUE(WinOpenClipbrd(hab));
  uintptr_t first = WinQueryClipbrdData(hab, CF_TEXT);
  ASSERT_NE(first, 0u);
  // The change arrives while this thread has the clipboard open; it shows only after the next
  // open.
  PmTestSetClipboardText("changed by another program");
  EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), first);
  EXPECT_STREQ(reinterpret_cast<const char*>(first), "stable");
  ASSERT_TRUE(WinCloseClipbrd(hab));
  EXPECT_EQ(Get(), "changed by another program");
}

TEST_F(ClipboardTest, EmptyClipboardAnswersZeroAndFalse) {
  PmTestSetClipboardText(nullptr);
  // Starts nonzero, so the check for 0 proves that the call writes its output even when it answers
  // FALSE.
  ULONG info = 0xFFFF;
  EXPECT_FALSE(WinQueryClipbrdFmtInfo(hab, CF_TEXT, &info));
  EXPECT_EQ(info, 0u);
  ASSERT_TRUE(WinOpenClipbrd(hab));
  EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), 0u);
  ASSERT_TRUE(WinCloseClipbrd(hab));

  // The same answers are due when the program itself empties the clipboard.
  Put("soon gone");
  ASSERT_TRUE(WinOpenClipbrd(hab));
  ASSERT_TRUE(WinEmptyClipbrd(hab));
  EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), 0u);
  ASSERT_TRUE(WinCloseClipbrd(hab));
  EXPECT_FALSE(WinQueryClipbrdFmtInfo(hab, CF_TEXT, &info));
}

TEST_F(ClipboardTest, FormatInformationTellsWhetherTextIsThereWithoutOpening) {
  ULONG info = 0;
  Put("text");
  EXPECT_TRUE(WinQueryClipbrdFmtInfo(hab, CF_TEXT, &info));
  EXPECT_EQ(info, static_cast<ULONG>(CFI_POINTER));
  EXPECT_FALSE(WinQueryClipbrdFmtInfo(hab, 2, &info));  // no other format is ever there
  // Refused for want of an output variable, although text is there.
  EXPECT_FALSE(WinQueryClipbrdFmtInfo(hab, CF_TEXT, nullptr));
  PmTestSetClipboardText(nullptr);
  EXPECT_FALSE(WinQueryClipbrdFmtInfo(hab, CF_TEXT, &info));
  PmTestSetClipboardText("back");
  EXPECT_TRUE(WinQueryClipbrdFmtInfo(hab, CF_TEXT, &info));
}

TEST_F(ClipboardTest, DataCallsNeedTheClipboardOpenAndTextAsAPointer) {
  Put("kept");
  uintptr_t block = SharedText("refused");
  // Put has closed the clipboard, so this call and the three after it must fail, the last being a
  // close without an open.
  EXPECT_FALSE(WinSetClipbrdData(hab, block, CF_TEXT, CFI_POINTER));
  EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), 0u);
  EXPECT_FALSE(WinEmptyClipbrd(hab));
  EXPECT_FALSE(WinCloseClipbrd(hab));
  ASSERT_TRUE(WinOpenClipbrd(hab));
  // Each of these three calls breaks one condition: the format, the pointer flag, then the data
  // itself.
  EXPECT_FALSE(WinSetClipbrdData(hab, block, 2, CFI_POINTER));
  EXPECT_FALSE(WinSetClipbrdData(hab, block, CF_TEXT, 0));
  EXPECT_FALSE(WinSetClipbrdData(hab, 0, CF_TEXT, CFI_POINTER));
  EXPECT_EQ(WinQueryClipbrdData(hab, 2), 0u);
  ASSERT_TRUE(WinCloseClipbrd(hab));
  EXPECT_EQ(DosFreeMem(reinterpret_cast<PVOID>(block)), 0u);  // refused blocks stay the caller's
  EXPECT_EQ(Get(), "kept");
}

// Waits for a flag with a deadline, so that a broken exclusion fails the test instead of hanging it.
bool WaitFor(const std::atomic<bool>& flag) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!flag.load()) {
    // Ten seconds is the limit, after which the caller is told that the flag never came.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST_F(ClipboardTest, ASecondThreadWaitsUntilTheHolderCloses) {
  ASSERT_TRUE(WinOpenClipbrd(hab));
  std::atomic<bool> starting{false}, closing{false}, opened{false}, openedAfterClose{false};
  std::thread other([&] {
    HAB otherHab = WinInitialize(0);
    // Set before the open, since that call is expected to block while the test holds the
    // clipboard.
    starting = true;
    if (WinOpenClipbrd(otherHab)) {
      // Read before opened is set, so the test sees the final value once it sees opened.
      openedAfterClose = closing.load();
      opened = true;
      WinCloseClipbrd(otherHab);
    }
    WinTerminate(otherHab);
  });
  ASSERT_TRUE(WaitFor(starting));
  // Raised before the close: if exclusion holds, the other thread cannot get in until this is
  // true.
  closing = true;
  ASSERT_TRUE(WinCloseClipbrd(hab));
  bool done = WaitFor(opened);
  if (done) {
    other.join();
  } else {
    // Joining a thread still blocked in the open would hang the test, and destroying a joinable
    // std::thread ends the program. The ASSERT that may return therefore comes after this.
    other.detach();
  }
  ASSERT_TRUE(done);
  EXPECT_TRUE(openedAfterClose);
}

TEST_F(ClipboardTest, AThreadEndingWithTheClipboardOpenReleasesIt) {
  std::thread holder([] {
    HAB holderHab = WinInitialize(0);
    WinOpenClipbrd(holderHab);
  });
  // The holder has ended before the next thread tries, so only its ending can have released the
  // clipboard.
  holder.join();
  std::atomic<bool> opened{false};
  std::thread opener([&] {
    HAB openerHab = WinInitialize(0);
    if (WinOpenClipbrd(openerHab)) {
      WinCloseClipbrd(openerHab);
      opened = true;
    }
  });
  bool done = WaitFor(opened);
  if (done) {
    opener.join();
  } else {
    opener.detach();
  }
  EXPECT_TRUE(done);
}

}  // namespace
