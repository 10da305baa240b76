// The process as PM describes it: its executable and arguments, and the thread and process
// information blocks.
#include "doscalls/dos.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#ifdef PM_DOS_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

// Collects what describes the process and its threads and hands it out through DosGetInfoBlocks.
// The executable path and arguments are read once from /proc and shared by the accessors and by
// ThePib, which packs them with the environment into one block for the process. TheTib fills one
// block per thread on that thread's first call and renews only the priority later. The process
// data is never freed, so pointers to it stay good until the process ends; a thread's block goes
// with its thread.
extern char** environ;

namespace pm::dos {
namespace {

std::string ReadWholeFile(const char* path) {
  // open, read and close are cancellation points: a kill between them would leak the descriptor.
  NoCancel noCancel;
  std::string text;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

struct Process {
  std::string executable;
  std::vector<std::string> arguments;
};

const Process& TheProcess() {
  static const Process* process = [] {
    auto* p = new Process;
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) p->executable.assign(path, static_cast<size_t>(n));
    std::string cmdline = ReadWholeFile("/proc/self/cmdline");
    // Empty arguments are kept: "a\0\0b\0" gives "a", "" and "b". A last argument without its null
    // byte still counts.
    for (size_t start = 0; start < cmdline.size();) {
      size_t end = cmdline.find('\0', start);
      if (end == std::string::npos) end = cmdline.size();
      p->arguments.push_back(cmdline.substr(start, end - start));
      start = end + 1;
    }
    return p;
  }();
  return *process;
}

struct ProcessBlock {
  std::string command;
  std::string environment;
  PIB pib{};
};

PIB* ThePib() {
  static ProcessBlock* block = [] {
    auto* b = new ProcessBlock;
    const Process& process = TheProcess();
    b->command = process.executable;
    b->command.push_back('\0');
    for (size_t i = 1; i < process.arguments.size(); ++i) {
      if (i > 1) b->command.push_back(' ');
      b->command += process.arguments[i];
    }
    // With arguments x and y the buffer holds the path, a null, "x y" and two nulls; the second
    // null ends the list.
    b->command.append(2, '\0');
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
      b->environment += *variable;
      b->environment.push_back('\0');
    }
    b->environment.push_back('\0');
    b->pib.pib_ulpid = CurrentPid();
    b->pib.pib_ulppid = static_cast<PID>(getppid());
    b->pib.pib_hmte = MainModule();
    // Taken only after the last append, since a growing string may move its buffer.
    b->pib.pib_pchcmd = b->command.data();
    b->pib.pib_pchenv = b->environment.data();
    return b;
  }();
  return &block->pib;
}

struct ThreadBlocks {
  TIB tib{};
  TIB2 tib2{};
  bool filled = false;
};

thread_local ThreadBlocks tBlocks;

PTIB TheTib() {
  ThreadBlocks& b = tBlocks;
  if (!b.filled) {
    pthread_attr_t attr;
    void* stack = nullptr;
    size_t size = 0;
    NoCancel noCancel;  // the initial thread's stack is found by reading /proc/self/maps
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      pthread_attr_getstack(&attr, &stack, &size);
      pthread_attr_destroy(&attr);
    }
    // When the attributes cannot be read, both limits stay null.
    b.tib.tib_pstack = stack;
    b.tib.tib_pstacklimit = static_cast<char*>(stack) + size;
    b.tib.tib_ptib2 = &b.tib2;
    b.tib.tib_ordinal = static_cast<ULONG>(gettid());
    b.tib2.tib2_ultid = CurrentTid();
    b.filled = true;
  }
  // Another thread may have changed this thread's priority since the last call.
  b.tib2.tib2_ulpri = PackPriority(ThreadPriority(b.tib2.tib2_ultid));
  return &b.tib;
}

}  // namespace

#ifdef PM_DOS_ADDRESS_SANITIZER
void ClearStackShadowBelow(const void* frame) {
  // The frames of a wait are small; the window stays inside this thread's stack.
  constexpr size_t kWindow = 64 * 1024;
  auto top = reinterpret_cast<uintptr_t>(frame);
  // The stack grows down, so the region under the frame is where its calls ran. The test on top
  // keeps the subtraction from wrapping, and tib_pstack keeps the region from leaving the stack:
  // with the base 16 KiB below the frame, only those 16 KiB are cleared.
  auto low = std::max(reinterpret_cast<uintptr_t>(TheTib()->tib_pstack), top > kWindow ? top - kWindow : 0);
  if (low < top) __asan_unpoison_memory_region(reinterpret_cast<const void*>(low), top - low);
}
#endif

const std::string& ExecutablePath() {
  return TheProcess().executable;
}

const std::vector<std::string>& ProgramArguments() {
  return TheProcess().arguments;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace pm::dos

using namespace pm::dos;

APIRET DosGetInfoBlocks(PTIB* pptib, PPIB* pppib) {
  pthread_testcancel();
  if (pptib != nullptr) *pptib = TheTib();
  if (pppib != nullptr) *pppib = ThePib();
  return NO_ERROR;
}
