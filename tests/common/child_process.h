// Test support: forked child processes that talk to the test over pipes, and private sessions.
#pragma once

#include <gtest/gtest.h>
#include <pm/pmtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

// Process ids that come round again. InOwnPidNamespace runs `body` as the first process of a PID
// namespace of its own, with a /proc of its own, where no other process takes ids; there
// ForkWithId(id, life) starts a child running `life` under an id that an ended and reaped process had.
// The result is the body's, or kNoPidNamespace where the system allows no such namespace.
inline constexpr int kNoPidNamespace = 77;

// A process's start time counts clock ticks since boot: the later process starts a tick after the
// call at least, as it does when ids come round for real, long after.
inline long long BootTicks() {
  timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (now.tv_sec * 1000000000LL + now.tv_nsec) / (1000000000LL / sysconf(_SC_CLK_TCK));
}

inline pid_t ForkWithId(pid_t id, const std::function<int()>& life) {
  for (long long called = BootTicks(); BootTicks() <= called;) sched_yield();
  FILE* last = fopen("/proc/sys/kernel/ns_last_pid", "w");
  if (!last) return -1;
  fprintf(last, "%d", id - 1);
  if (fclose(last) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) _exit(life());
  return pid;
}

inline int ExitStatusOf(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What this process writes on stderr while the object lives, kept in a pipe to be read back.
class CapturedStderr {
 public:
  CapturedStderr() {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) abort();
    read_ = ends[0];
    saved_ = dup(STDERR_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
  }
  ~CapturedStderr() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(read_);
  }
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;

  // Everything written so far.
  const std::string& Text() {
    char buffer[4096];
    ssize_t n;
    while ((n = read(read_, buffer, sizeof buffer)) > 0) text_.append(buffer, static_cast<size_t>(n));
    return text_;
  }
  bool Says(const char* words) { return Text().find(words) != std::string::npos; }

 private:
  int read_ = -1, saved_ = -1;
  std::string text_;
};

inline int InOwnPidNamespace(const std::function<int()>& body) {
  Child outer([&body](Channel&) {
    if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) return kNoPidNamespace;
    pid_t first = fork();  // the namespace's first process
    if (first < 0) return kNoPidNamespace;
    if (first == 0) {
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("proc", "/proc", "proc", 0, nullptr) != 0) {
        _exit(kNoPidNamespace);
      }
      _exit(body());
    }
    return ExitStatusOf(first);
  });
  return outer.Join();
}

// Runs `ended` in a process that ends with it, then `check` while a later process that got the ended
// one's id runs: the result is check's, 2 when `ended` failed, or kNoPidNamespace.
inline int WhileALaterProcessHasItsId(const std::function<int()>& ended, const std::function<int()>& check) {
  return InOwnPidNamespace([&] {
    pid_t gone = fork();
    if (gone == 0) _exit(ended());
    if (ExitStatusOf(gone) != 0) return 2;
    pid_t later = ForkWithId(gone, [] {
      pause();
      return 0;
    });
    if (later != gone) return later < 0 ? kNoPidNamespace : 3;
    int result = check();
    kill(later, SIGKILL);
    ExitStatusOf(later);
    return result;
  });
}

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
