// Going on alone: when a shared segment can serve no longer (its lock stays taken, another process
// cut it short, its window handles are used up), the process puts private memory in its place.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>

#include "common/segment_file.h"

namespace pm::shared {
namespace {

// One line on stderr, put together and written without the C library's buffers or locks, so that it
// also serves in a signal handler.
void Say(std::initializer_list<const char*> pieces) {
  char line[512];
  size_t n = 0;
  for (const char* piece : pieces) {
    for (; *piece && n < sizeof line - 1; ++piece) line[n++] = *piece;
  }
  line[n++] = '\n';
  ssize_t written = write(STDERR_FILENO, line, n);
  (void)written;
}

// Puts private memory in place of the shared mapping, at its address and with the segment's initial
// values, so that every pointer into it stays good and the process goes on alone, as it does when no
// segment can be shared at all. Nothing here takes a lock or allocates: it serves the bus-error
// handler too.
bool GoPrivate(Mapping& m, const char* why) {
  if (m.fd < 0) return false;
  char* segment = static_cast<char*>(m.data) - kHeaderSize;
  void* fresh = mmap(segment, kHeaderSize + m.size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_FIXED,
                     -1, 0);
  if (fresh == MAP_FAILED) return false;
  Initialise(segment, m.size, m.layout, m.init);
  int fd = m.fd;
  m.fd = -1;
  close(fd);
  Say({"pm: shared memory segment ", m.name, " ", why, "; this process keeps its state to itself"});
  return true;
}

// Another process of the user may cut a segment short while this one has it mapped: the pages past
// the new end then fault. The process goes on alone and the faulting access is made again, on the
// private memory; a fault anywhere else is left to the handler that was there before.
struct sigaction gPreviousBusAction;

void OnBusError(int signal, siginfo_t* info, void* context) {
  size_t count = __atomic_load_n(&gMappings.count, __ATOMIC_ACQUIRE);
  for (size_t i = 0; i < count; ++i) {
    Mapping& m = gMappings.table[i];
    if (Holds(m, info->si_addr) && GoPrivate(m, "was cut short by another process")) return;
  }
  if ((gPreviousBusAction.sa_flags & SA_SIGINFO) && gPreviousBusAction.sa_sigaction) {
    gPreviousBusAction.sa_sigaction(signal, info, context);
  } else if (gPreviousBusAction.sa_handler != SIG_DFL && gPreviousBusAction.sa_handler != SIG_IGN) {
    gPreviousBusAction.sa_handler(signal);
  } else {
    ::signal(SIGBUS, SIG_DFL);  // the access faults again and ends the process as it would have
  }
}

}  // namespace

bool GoPrivateHolding(const void* address, const char* why) {
  std::lock_guard guard(gMappings.mutex);
  for (size_t i = 0; i < gMappings.count; ++i) {
    Mapping& m = gMappings.table[i];
    if (Holds(m, address)) return GoPrivate(m, why);
  }
  return false;
}

// A lock in a segment that stays taken far longer than any holder keeps it. When no other process
// uses the segment, no live holder can have it (its word is damaged), and the segment is started
// afresh where it is, still shared with whoever opens it next; otherwise a holder is stopped (a
// debugger, Ctrl+Z) and this process goes on with a private copy.
bool GiveUpOnLock(const void* lock) {
  std::lock_guard guard(gMappings.mutex);
  for (size_t i = 0; i < gMappings.count; ++i) {
    Mapping& m = gMappings.table[i];
    if (!Holds(m, lock)) continue;
    // A copy forked without exec shares its parent's mark, and cannot tell the parent's use from its own.
    if (m.fd >= 0 && m.pid == getpid()) {
      FileLock opening(m.fd);  // keeps openers out while it is made afresh
      if (opening && NobodyElseUses(m.fd)) {
        Initialise(static_cast<char*>(m.data) - kHeaderSize, m.size, m.layout, m.init);
        fprintf(stderr, "pm: shared memory segment %s stayed locked with no process using it; it is made afresh\n",
                m.name);
        return true;
      }
    }
    return GoPrivate(m, "stays locked by a holder that does not let go");
  }
  return false;
}

void CatchBusErrors() {
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &gPreviousBusAction);
}

}  // namespace pm::shared
