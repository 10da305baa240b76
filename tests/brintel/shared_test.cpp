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
#include "shared.h"

extern char** environ;

namespace brinteltest {
namespace {

using brintel::SharedData;

constexpr char kRoleVariable[] = "BRINTEL_TEST_ROLE";
constexpr char kPeerVariable[] = "BRINTEL_TEST_PEER";
constexpr int kReportFd = 3;  // the child writes its progress here
constexpr int kHoldFd = 4;    // and, in the first role, waits here until the parent lets it go
constexpr int kWaitMs = 30000;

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
    if (write(kReportFd, "R", 1) != 1) return Fail("first", "cannot report");
    pollfd hold{kHoldFd, POLLIN, 0};
    poll(&hold, 1, kWaitMs);
  }
  if (role == "damaged") {  // as damage leaves it: the library's unload must not go by these counts
    data->cProcesses = 0xFFFFFFFF;
    data->cHookKeys = 0xFFFFFFFF;
  }
  if (role == "second") {
    const char* peer = getenv(kPeerVariable);
    if (!peer || !Counted(data, static_cast<pid_t>(atol(peer)))) return Fail("second", "first not counted");
    if (data->cProcesses != 2) return Fail("second", "not two processes counted");
    if (data->fHookEnabled != 0) return Fail("second", "the first process's mark is missing");
  }
  return 0;
}

const bool kPlayedRole = [] {
  if (const char* role = getenv(kRoleVariable)) exit(PlayRole(role));
  return false;
}();

// A copy of this program in a role, with its report and hold pipes.
class Child {
 public:
  Child(const std::string& role, const std::string& peer = "") {
    int report[2], hold[2];
    if (pipe2(report, O_CLOEXEC) != 0 || pipe2(hold, O_CLOEXEC) != 0) return;
    reportFd_ = report[0];
    holdFd_ = hold[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
    posix_spawn_file_actions_adddup2(&actions, hold[0], kHoldFd);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kRoleVariable) + "=" + role);
    if (!peer.empty()) env.push_back(std::string(kPeerVariable) + "=" + peer);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char program[] = "/proc/self/exe";
    char* argv[] = {program, nullptr};
    if (posix_spawn(&pid_, program, &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    close(hold[0]);
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (reportFd_ >= 0) close(reportFd_);
    Release();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  // The next report byte, or 0 when the child ended or did not report in time.
  char Read() {
    pollfd p{reportFd_, POLLIN, 0};
    char c = 0;
    if (poll(&p, 1, kWaitMs) != 1 || read(reportFd_, &c, 1) != 1) return 0;
    return c;
  }
  void Release() {
    if (holdFd_ >= 0) close(holdFd_);
    holdFd_ = -1;
  }
  // The exit status, once the report pipe shows the child's end; -1 if it does not end in time.
  int Wait() {
    while (Read() != 0) {
    }
    if (pid_ <= 0) return -1;
    pollfd p{reportFd_, POLLIN, 0};
    if (poll(&p, 1, 0) != 1) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int reportFd_ = -1, holdFd_ = -1;
};

TEST(SharedDataTest, ProcessesThatLoadTheLibrarySeeOneSegment) {
  Child first("first");
  ASSERT_GT(first.pid(), 0);
  ASSERT_EQ(first.Read(), 'R');

  // This process loaded the library before its session was chosen, so it is not counted here. Its
  // look at the segment also keeps it from being removed when the children end.
  BOOL created = TRUE;
  SharedData* data = View(&created);
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(created);

  Child second("second", std::to_string(first.pid()));
  EXPECT_EQ(second.Wait(), 0);
  first.Release();
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(data->cProcesses, 0u);
  EXPECT_EQ(data->fHookEnabled, 0u);

  // Damaged counts do not bring a process down when it unloads the library.
  Child damaged("damaged");
  EXPECT_EQ(damaged.Wait(), 0);

  // With every process gone, the next load starts from the initial values.
  Child fresh("fresh");
  EXPECT_EQ(fresh.Wait(), 0);
  EXPECT_EQ(data->fHookEnabled, 1u);
}

}  // namespace
}  // namespace brinteltest
