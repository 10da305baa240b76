// Processes that load the library share one segment of its data in their desktop session, started
// from its initial values while no process has the library loaded. The test starts copies of its own
// program, which inherit its session, in the roles below.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "brintel_fixture.h"
#include "child_process.h"
#include "role_process.h"
#include "shared.h"

namespace brinteltest {
namespace {

using brintel::SharedData;

// This process's view of the library's segment in its session.
SharedData* View(BOOL* created) {
  return static_cast<SharedData*>(PmOpenSessionSegment(brintel::kSharedSegmentName, sizeof(SharedData),
                                                       brintel::kSharedLayout, nullptr, created));
}

bool Counted(const SharedData* data, pid_t pid) {
  for (ULONG i = 0; i < data->cProcesses; ++i) {
    if (data->processes[i] == static_cast<PID>(pid)) return true;
  }
  return false;
}

int Fail(const char* role, const char* what) {
  fprintf(stderr, "%s: %s\n", role, what);
  return 1;
}

// Runs before the tests, after the library was loaded into this process.
int PlayRole(const std::string& role) {
  BOOL created = TRUE;
  SharedData* data = View(&created);
  if (!data) return Fail(role.c_str(), "no segment");
  if (created) return Fail(role.c_str(), "the library did not make the segment at its load");
  if (!Counted(data, getpid())) return Fail(role.c_str(), "this process is not counted in");
  if (role == "first" || role == "fresh") {
    if (data->fHookEnabled != 1 || data->cHookKeys != 0) return Fail(role.c_str(), "not the initial values");
    if (data->cProcesses != 1) return Fail(role.c_str(), "other processes counted");
  }
  if (role == "first") {
    data->fHookEnabled = 0;  // a mark for the second process
    if (!roletest::Report('R')) return Fail("shared:first", "cannot report");
    roletest::Hold();
  }
  if (role == "damaged") {  // as damage leaves it: the library's unload must not go by these counts
    data->cProcesses = 0xFFFFFFFF;
    data->cHookKeys = 0xFFFFFFFF;
  }
  if (role == "second") {
    const char* peer = roletest::Peer();
    if (!peer || !Counted(data, static_cast<pid_t>(atol(peer)))) return Fail("shared:second", "first not counted");
    if (data->cProcesses != 2) return Fail("shared:second", "not two processes counted");
    if (data->fHookEnabled != 0) return Fail("shared:second", "the first process's mark is missing");
  }
  return 0;
}

const bool kPlayedRole = roletest::PlayRoleIfAsked("shared", PlayRole);

using Child = roletest::RoleChild;

TEST(SharedDataTest, ProcessesThatLoadTheLibrarySeeOneSegment) {
  // A session of the test's own, in which this process, whatever earlier tests did, is not counted.
  pmtest::ScopedSession session(pmtest::CurrentTestName());
  Child first("shared:first");
  ASSERT_GT(first.pid(), 0);
  ASSERT_EQ(first.Read(), 'R');

  // This process only looks at the segment, which also keeps it from being removed when the children
  // end.
  BOOL created = TRUE;
  SharedData* data = View(&created);
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(created);

  Child second("shared:second", std::to_string(first.pid()));
  EXPECT_EQ(second.Wait(), 0);
  first.Release();
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(data->cProcesses, 0u);
  EXPECT_EQ(data->fHookEnabled, 0u);

  // Damaged counts do not bring a process down when it unloads the library.
  Child damaged("shared:damaged");
  EXPECT_EQ(damaged.Wait(), 0);

  // With every process gone, the next load starts from the initial values.
  Child fresh("shared:fresh");
  EXPECT_EQ(fresh.Wait(), 0);
  EXPECT_EQ(data->fHookEnabled, 1u);
}

// A copy stopped while it holds the data's lock (a debugger, Ctrl+Z) holds up the next copy a short
// time only, at its load and after: that one goes on alone with a private copy of the data.
int PlayLockRole(const std::string& role) {
  SharedData* data = View(nullptr);
  APIRET rc = data ? PmRequestSegmentLock(&data->lock) : ERROR_INVALID_HANDLE;
  const bool locked = rc == NO_ERROR || rc == ERROR_SEM_OWNER_DIED;
  if (role == "holder") {
    if (!locked || !roletest::Report('H')) return 1;
    raise(SIGSTOP);
    return 0;
  }
  return roletest::Report(locked ? 'L' : 'N') ? 0 : 1;
}

const bool kPlayedLockRole = roletest::PlayRoleIfAsked("lock", PlayLockRole);

TEST(SharedDataTest, ACopyStoppedWithTheLockHoldsTheNextOneUpAShortTimeOnly) {
  Child holder("lock:holder");
  ASSERT_EQ(holder.Read(), 'H');
  Child next("lock:next");
  EXPECT_EQ(next.Read(), 'L');
  EXPECT_EQ(next.Wait(), 0);
}

}  // namespace
}  // namespace brinteltest
