// Test support: forked child processes that talk to the test over pipes, and private sessions.
#pragma once

#include <gtest/gtest.h>
#include <pm/pmtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace pmtest {

// Every wait on another process ends after this long, so that a fault fails the test instead of
// hanging it; a child that outlives it is ended by its own alarm.
inline constexpr int kWaitMs = 20000;
inline constexpr unsigned kChildLifetimeSeconds = 40;

// One end of a pair of pipes between the test and a child, carrying 64-bit values.
class Channel {
 public:
  Channel(int in, int out) : in_(in), out_(out) {}
  bool Send(uint64_t value) { return write(out_, &value, sizeof value) == sizeof value; }
  // nullopt when nothing came in time or the other side closed its end.
  std::optional<uint64_t> Receive(int timeoutMs = kWaitMs) {
    pollfd fd{in_, POLLIN, 0};
    uint64_t value;
    if (poll(&fd, 1, timeoutMs) != 1 || read(in_, &value, sizeof value) != sizeof value) return std::nullopt;
    return value;
  }
  void CloseOut() {
    if (out_ >= 0) close(out_);
    out_ = -1;
  }
  int in() const { return in_; }

 private:
  int in_;
  int out_;
};

// A forked copy of the test process running `body`, whose result becomes the child's exit status.
// The child never returns into the test framework: it leaves through _exit.
class Child {
 public:
  explicit Child(std::function<int(Channel&)> body) {
    int toChild[2], toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0) abort();
    pid_ = fork();
    if (pid_ < 0) abort();
    if (pid_ == 0) {
      alarm(kChildLifetimeSeconds);
      close(toChild[1]);
      close(toParent[0]);
      Channel channel(toChild[0], toParent[1]);
      _exit(body(channel));
    }
    close(toChild[0]);
    close(toParent[1]);
    channel_.emplace(toParent[0], toChild[1]);
  }
  ~Child() {
    if (pid_ > 0) Kill();
    close(channel_->in());
    channel_->CloseOut();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool Send(uint64_t value) { return channel_->Send(value); }
  std::optional<uint64_t> Receive(int timeoutMs = kWaitMs) { return channel_->Receive(timeoutMs); }

  // Closes the child's input, so that a Receive in the child fails, and waits for its end: the exit
  // status, or 128 + the signal that ended it.
  int Join() {
    channel_->CloseOut();
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Ends the child at once, as a crash would, and reaps it so that its process id is gone.
  void Kill() {
    kill(pid_, SIGKILL);
    Join();
  }

 private:
  pid_t pid_;
  std::optional<Channel> channel_;
};

// Sets an environment variable for the scope and restores the previous value after it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A desktop session of the test's own, removed at the end of the scope, so that a test starts from a
// fresh shared segment even when all tests run in one process.
class ScopedSession {
 public:
  explicit ScopedSession(const std::string& suffix)
      : name_(std::string(getenv("PM_SESSION") ? getenv("PM_SESSION") : "none") + "-" + suffix),
        env_("PM_SESSION", name_.c_str()) {
    PmTestRemoveSession();
  }
  ~ScopedSession() { PmTestRemoveSession(); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  ScopedEnv env_;
};

// The test's name, unique within the binary, to make session names from.
inline std::string CurrentTestName() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

}  // namespace pmtest
