// The profile when the desktop session ends while another program holds it locked: the program still
// ends at once, says on standard error what it could not store, and asks nobody about it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pm/pm.h>
#include <pm/pmshapi.h>
#include <pm/pmtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "child_process.h"
#include "pmshapi/shl.h"

namespace {

namespace fs = std::filesystem;
using pmtest::Channel;
using pmtest::Child;
using pmtest::ScopedEnv;

enum class End { kSignal, kDisplayLost };

constexpr uint64_t kReady = 1, kAsked = 99;

Channel* gChannel = nullptr;

// As a message box would, the reporter never answers: the program would stay until somebody did.
void AskAndWait(const char*) {
  gChannel->Send(kAsked);
  for (;;) pause();
}

// Whether the process has ended, leaving it to be reaped.
bool Ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Whether the process has its handler for SIGTERM in place.
bool CatchesTermination(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
  }
  return false;
}

class ProfileAtSessionEnd : public testing::TestWithParam<End> {
 protected:
  ProfileAtSessionEnd() {
    char pattern[] = "/tmp/pm-profile-end-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ / "profile.sqlite";
    env_ = std::make_unique<ScopedEnv>("PM_PROFILE", path_.c_str());
  }
  ~ProfileAtSessionEnd() override {
    env_.reset();
    fs::remove_all(dir_);
  }

  fs::path dir_, path_;
  std::unique_ptr<ScopedEnv> env_;
};

TEST_P(ProfileAtSessionEnd, TheProgramEndsAndSaysOnStandardErrorWhatWasNotStored) {
  ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "App", "WindowPos", "before"));
  pm::shl::ReleaseProfile();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  const fs::path errors = dir_ / "stderr";
  const End end = GetParam();
  Child program([&](Channel& channel) {
    int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) return 2;
    gChannel = &channel;
    pm::shl::SetProfileProblemReporter(AskAndWait);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Program", WS_VISIBLE, 0, 0, 200, 100, NULLHANDLE,
                                 HWND_TOP, 1, nullptr, nullptr);
    if (!frame) return 3;
    if (end == End::kDisplayLost) PmTestLoseDisplay();
    channel.Send(kReady);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
    // As a program stores its window's place once its loop has ended.
    PrfWriteProfileString(HINI_USERPROFILE, "App", "WindowPos", "after");
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    std::exit(0);
  });
  ASSERT_EQ(program.Receive(), kReady);
  if (end == End::kSignal) {
    for (int tries = 0; tries < 2000 && !CatchesTermination(program.pid()); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(CatchesTermination(program.pid()));
    kill(program.pid(), SIGTERM);
  }
  // The other program keeps its lock all the while: the program ends without it. Its end closes its
  // pipe, and it has ended a moment later.
  std::optional<uint64_t> heard = program.Receive();
  EXPECT_FALSE(heard) << "the program asked about the settings it could not store";
  bool ended = Ended(program.pid());
  for (int tries = 0; tries < 500 && !ended; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ended = Ended(program.pid());
  }
  EXPECT_TRUE(ended) << "the program is still waiting for the profile";
  if (ended) {
    // Without its display the program ends with a failure status, at the end of its anchor block.
    EXPECT_EQ(program.Join(), end == End::kDisplayLost ? 1 : 0);
  } else {
    program.Kill();
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  std::ifstream in(errors);
  std::string said(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(said.find("stayed locked by another program; changed settings were not saved (App WindowPos)"),
            std::string::npos)
      << said;
}

INSTANTIATE_TEST_SUITE_P(Ends, ProfileAtSessionEnd, testing::Values(End::kSignal, End::kDisplayLost),
                         [](const testing::TestParamInfo<End>& info) {
                           return info.param == End::kSignal ? "Signal" : "DisplayLost";
                         });

}  // namespace
