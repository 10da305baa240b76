// Test support: fresh copies of the test program started in a role. A role runs before the tests
// (from a static initialiser, once the libraries are loaded) and ends the copy with its result; the
// copy reports on one pipe and, if it wants, waits on another until the test lets it go.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace roletest {

inline constexpr char kRoleVariable[] = "PM_TEST_ROLE";
inline constexpr char kPeerVariable[] = "PM_TEST_PEER";
inline constexpr int kReportFd = 3;  // the copy writes its progress here
inline constexpr int kHoldFd = 4;    // and may wait here until the test lets it go
inline constexpr int kWaitMs = 30000;

// For the copy: its report, and its wait until the test lets it go (or kWaitMs pass).
inline bool Report(char c) {
  return write(kReportFd, &c, 1) == 1;
}
inline void Hold() {
  pollfd hold{kHoldFd, POLLIN, 0};
  poll(&hold, 1, kWaitMs);
}
inline bool Held() {
  pollfd hold{kHoldFd, POLLIN, 0};
  return poll(&hold, 1, 0) == 0;
}
inline const char* Peer() {
  return getenv(kPeerVariable);
}

// Runs the role this copy was started in when it is one of `family` ("family:role"): `play(role)`
// answers the exit status. Each test file that has roles names its own family, since the order in
// which their initialisers run is not known.
template <typename Play>
bool PlayRoleIfAsked(const std::string& family, Play play) {
  const char* role = getenv(kRoleVariable);
  const std::string prefix = family + ":";
  if (role && std::string(role).rfind(prefix, 0) == 0) exit(play(std::string(role).substr(prefix.size())));
  return false;
}

// A copy of this program in a role, with its report and hold pipes; killed if still running at the end.
class RoleChild {
 public:
  explicit RoleChild(const std::string& role, const std::string& peer = "") {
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
  ~RoleChild() {
    Kill();
    if (reportFd_ >= 0) close(reportFd_);
    Release();
  }
  RoleChild(const RoleChild&) = delete;
  RoleChild& operator=(const RoleChild&) = delete;

  pid_t pid() const { return pid_; }

  // The next report byte, or 0 when the copy ended or did not report in time.
  char Read() {
    pollfd p{reportFd_, POLLIN, 0};
    char c = 0;
    if (poll(&p, 1, kWaitMs) != 1 || read(reportFd_, &c, 1) != 1) return 0;
    return c;
  }
  // The next `n` report bytes as one value (little-endian), or 0.
  uint64_t ReadValue(size_t n) {
    uint64_t value = 0;
    for (size_t i = 0; i < n; ++i) value |= static_cast<uint64_t>(static_cast<unsigned char>(Read())) << (8 * i);
    return value;
  }
  void Release() {
    if (holdFd_ >= 0) close(holdFd_);
    holdFd_ = -1;
  }
  // The exit status, once the report pipe shows the copy's end; -1 if it does not end in time.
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
  // Ends the copy at once, as a crash would, and reaps it.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int reportFd_ = -1, holdFd_ = -1;
};

// Writes a value for the test as `n` report bytes, little-endian.
inline bool ReportValue(uint64_t value, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (!Report(static_cast<char>((value >> (8 * i)) & 0xFF))) return false;
  }
  return true;
}

}  // namespace roletest
