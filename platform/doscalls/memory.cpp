// Memory blocks: private and unnamed shared pages, and the test hook that fails the next request.
#include "doscalls/dos.h"

#include <pm/pmtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

namespace pm::dos {
namespace {

constexpr ULONG kAccess = PAG_READ | PAG_WRITE | PAG_EXECUTE;
// PAG_COMMIT and OBJ_TILE are accepted but change nothing, since Protection reads only the three
// access bits.
constexpr ULONG kPrivateFlags = kAccess | PAG_COMMIT | OBJ_TILE;
constexpr ULONG kSharedFlags = kPrivateFlags | OBJ_GETTABLE | OBJ_GIVEABLE;

// The mutex guards the map; failNext is atomic and is used without it.
struct Blocks {
  std::mutex mutex;
  std::map<const void*, size_t> sizes;  // by base address
  std::atomic<bool> failNext{false};
};

Blocks& TheBlocks() {
  static Blocks* blocks = new Blocks;  // lives for the whole process, also past exit handlers
  return *blocks;
}

// Rounds up to whole pages: with 4096-byte pages, 1 gives 4096 and 4097 gives 8192.
size_t PageRounded(ULONG cb) {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (static_cast<size_t>(cb) + page - 1) / page * page;
}

int Protection(ULONG flag) {
  return ((flag & PAG_READ) ? PROT_READ : 0) | ((flag & PAG_WRITE) ? PROT_WRITE : 0) |
         ((flag & PAG_EXECUTE) ? PROT_EXEC : 0);
}

APIRET Allocate(PPVOID ppb, ULONG cb, ULONG flag, ULONG allowedFlags, int sharing) {
  if (ppb == nullptr || cb == 0 || (flag & ~allowedFlags) != 0 || (flag & kAccess) == 0) {
    return ERROR_INVALID_PARAMETER;
  }
  Blocks& blocks = TheBlocks();
  // The exchange disarms the hook as it reads it, so one arming fails one request. Invalid
  // arguments are refused earlier and leave it armed.
  if (blocks.failNext.exchange(false)) return ERROR_NOT_ENOUGH_MEMORY;
  size_t size = PageRounded(cb);
  void* block = mmap(nullptr, size, Protection(flag), sharing | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
  std::lock_guard<std::mutex> lock(blocks.mutex);
  blocks.sizes[block] = size;
  *ppb = block;
  return NO_ERROR;
}

}  // namespace

// Matches base addresses only; a pointer into the middle of a block gives 0.
ULONG BlockSize(const void* address) {
  Blocks& blocks = TheBlocks();
  std::lock_guard<std::mutex> lock(blocks.mutex);
  auto it = blocks.sizes.find(address);
  return it != blocks.sizes.end() ? static_cast<ULONG>(it->second) : 0;
}

}  // namespace pm::dos

using namespace pm::dos;

APIRET DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag) {
  // Cancellation is taken here, before there is a block that a cancelled thread would leave
  // behind.
  pthread_testcancel();
  return Allocate(ppb, cb, flag, kPrivateFlags, MAP_PRIVATE);
}

APIRET DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag) {
  pthread_testcancel();
  // Named blocks are refused, and an unnamed one must be gettable, giveable or both.
  if (pszName != nullptr || (flag & (OBJ_GETTABLE | OBJ_GIVEABLE)) == 0) return ERROR_INVALID_PARAMETER;
  return Allocate(ppb, cb, flag, kSharedFlags, MAP_SHARED);
}

APIRET DosFreeMem(PVOID pb) {
  pthread_testcancel();
  Blocks& blocks = TheBlocks();
  std::lock_guard<std::mutex> lock(blocks.mutex);
  auto it = blocks.sizes.find(pb);
  if (it == blocks.sizes.end()) return ERROR_INVALID_ADDRESS;
  // Unmapped and erased under one lock: a concurrent Allocate may get the same address from mmap,
  // but can record it only after the old entry is gone.
  munmap(pb, it->second);
  blocks.sizes.erase(it);
  return NO_ERROR;
}

// Arming twice before a request still fails just one, private or shared.
void PmTestFailNextAllocation() {
  TheBlocks().failNext.store(true);
}
