// Memory blocks: private and shared pages, their flags, freeing, and the failure hook.
#include <pm/doscalls.h>
#include <pm/pmtest.h>

#include "doscalls/dos.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace {

// Runs DosAllocMem and DosAllocSharedMem through one parameterised fixture, so both have to zero,
// round up, free and fail alike. The tests take a block, look at it through its bytes or
// pm::dos::BlockSize, and give it back with DosFreeMem, which must refuse an address that does not
// start a live block. Malformed requests and a write to a read-only block are covered on their
// own. Sizes are reckoned in the page size the kernel reports at run time.
const ULONG kPage = static_cast<ULONG>(sysconf(_SC_PAGESIZE));

bool AllZero(const void* block, ULONG size) {
  auto* bytes = static_cast<const unsigned char*>(block);
  return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

// The pointer has DosAllocMem's signature. DosAllocSharedMem takes a name as well, so its row
// wraps it in a lambda without captures, which converts to such a pointer.
struct Allocator {
  const char* name;
  APIRET (*allocate)(PPVOID, ULONG, ULONG);
  ULONG flags;  // what a program asks for: committed and writable
};

const Allocator kAllocators[] = {
    {"DosAllocMem", DosAllocMem, PAG_READ | PAG_WRITE | PAG_COMMIT},
    {"DosAllocSharedMem",
     [](PPVOID ppb, ULONG cb, ULONG flag) { return DosAllocSharedMem(ppb, nullptr, cb, flag); },
     PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE},
};

// googletest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const Allocator& a, std::ostream* os) {
  *os << a.name;
}

class EachAllocator : public testing::TestWithParam<Allocator> {};

TEST_P(EachAllocator, GivesZeroedWholePagesThatFreeOnce) {
  PVOID block = nullptr;
  // With pages of 4096 bytes this asks for 4196, which has to come back as two pages, 8192 bytes.
  ASSERT_EQ(GetParam().allocate(&block, kPage + 100, GetParam().flags), NO_ERROR);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kPage, 0u);
  EXPECT_EQ(pm::dos::BlockSize(block), 2 * kPage);
  EXPECT_TRUE(AllZero(block, 2 * kPage));
  static_cast<char*>(block)[2 * kPage - 1] = 'x';  // the whole last page is the program's

  // This address is page-aligned too, so alignment alone must not make it freeable. The refusal
  // has to leave the block alive for the real free that follows.
  EXPECT_EQ(DosFreeMem(static_cast<char*>(block) + kPage), ERROR_INVALID_ADDRESS) << "inside the block";
  EXPECT_EQ(DosFreeMem(block), NO_ERROR);
  EXPECT_EQ(DosFreeMem(block), ERROR_INVALID_ADDRESS) << "freed twice";
  EXPECT_EQ(pm::dos::BlockSize(block), 0u);
}

TEST_P(EachAllocator, FailsOnceWhenTheHookSaysSo) {
  PVOID block = nullptr;
  // The hook applies to one allocation only: the same request is made twice, and the second must
  // succeed.
  PmTestFailNextAllocation();
  EXPECT_EQ(GetParam().allocate(&block, 128, GetParam().flags), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(block, nullptr);
  ASSERT_EQ(GetParam().allocate(&block, 128, GetParam().flags), NO_ERROR);
  EXPECT_EQ(DosFreeMem(block), NO_ERROR);
}

INSTANTIATE_TEST_SUITE_P(Memory, EachAllocator, testing::ValuesIn(kAllocators),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Memory, RefusesMalformedRequests) {
  struct {
    const char* what;
    bool shared;
    PCSZ name;
    ULONG cb;
    ULONG flag;
  } rows[] = {
      {"no size", false, nullptr, 0, PAG_READ | PAG_WRITE},
      {"no access", false, nullptr, 64, PAG_COMMIT},
      {"guard page", false, nullptr, 64, PAG_READ | PAG_WRITE | PAG_GUARD},
      {"unknown flag", false, nullptr, 64, PAG_READ | 0x8000},
      {"sharing flag on private memory", false, nullptr, 64, PAG_READ | OBJ_GIVEABLE},
      {"shared but neither giveable nor gettable", true, nullptr, 64, PAG_READ | PAG_COMMIT},
      {"named shared memory", true, "\\SHAREMEM\\X", 64, PAG_READ | OBJ_GETTABLE},
  };
  for (const auto& row : rows) {
    PVOID block = nullptr;
    APIRET rc = row.shared ? DosAllocSharedMem(&block, row.name, row.cb, row.flag)
                           : DosAllocMem(&block, row.cb, row.flag);
    EXPECT_EQ(rc, ERROR_INVALID_PARAMETER) << row.what;
    EXPECT_EQ(block, nullptr) << row.what;
  }
  EXPECT_EQ(DosAllocMem(nullptr, 64, PAG_READ), ERROR_INVALID_PARAMETER);
  int local = 0;
  EXPECT_EQ(DosFreeMem(&local), ERROR_INVALID_ADDRESS);
  EXPECT_EQ(DosFreeMem(nullptr), ERROR_INVALID_ADDRESS);
}

TEST(MemoryDeathTest, ReadOnlyBlocksRefuseWrites) {
  // The threadsafe style runs the test program afresh for the child, which repeats this test up to
  // the death statement and so allocates a block of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  PVOID block = nullptr;
  ASSERT_EQ(DosAllocMem(&block, 64, PAG_READ | PAG_COMMIT), NO_ERROR);
  EXPECT_TRUE(AllZero(block, 64));
  // volatile keeps the compiler from dropping a store that nobody reads. The write happens in the
  // child, so the parent's block is still there to be freed.
  EXPECT_DEATH(*static_cast<volatile char*>(block) = 1, "");
  EXPECT_EQ(DosFreeMem(block), NO_ERROR);
}

}  // namespace
