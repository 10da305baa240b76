// Starting Xvfb on a free display, starting and reaping programs, and bounded waiting.
#include "xvfb_fixture.h"

#include <pm/pmtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

namespace xtest {
namespace {

constexpr Millis kPollInterval{20};

struct Pipes {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
};

// Standard input comes from pipes->in when given; output goes to pipes->out and pipes->err when
// given, to /dev/null when the launch is quiet, and to the test's own otherwise.
pid_t Spawn(const Launch& launch, Pipes* pipes) {
  if (pipes) {
    if (pipe2(pipes->in, O_CLOEXEC)) return -1;
    if (!launch.quiet && (pipe2(pipes->out, O_CLOEXEC) || pipe2(pipes->err, O_CLOEXEC))) return -1;
  }
  pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: its own process group, so that a kill reaches whatever it starts, and it ends with the
  // test even when the test crashes.
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  int null = open("/dev/null", O_RDWR);
  dup2(pipes ? pipes->in[0] : null, 0);
  if (launch.quiet) {
    dup2(null, 1);
    dup2(null, 2);
  } else if (pipes) {
    dup2(pipes->out[1], 1);
    dup2(pipes->err[1], 2);
  }
  unsetenv("PM_DRIVER");
  if (launch.display.empty()) {
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", launch.display.c_str(), 1);
  }
  std::vector<char*> argv;
  for (const std::string& arg : launch.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

bool WaitExit(pid_t pid, int* status, Millis timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pid_t done = waitpid(pid, status, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(Millis(5));
  }
}

void KillAndReap(pid_t pid, int signal) {
  if (pid <= 0) return;
  kill(-pid, signal);
  kill(pid, signal);
  int status;
  if (!WaitExit(pid, &status, Millis(5000))) {
    kill(-pid, SIGKILL);
    WaitExit(pid, &status, Millis(5000));
  }
}

// Where the server of a display number takes connections, and its lock file.
std::string SocketFile(int number) {
  return "/tmp/.X11-unix/X" + std::to_string(number);
}

std::string LockFile(int number) {
  return "/tmp/.X" + std::to_string(number) + "-lock";
}

bool Accepting(int number) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  snprintf(address.sun_path, sizeof address.sun_path, "%s", SocketFile(number).c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

// The server that holds a display number, as its lock file says.
pid_t LockHolder(int number) {
  FILE* lock = fopen(LockFile(number).c_str(), "r");
  if (!lock) return -1;
  long pid = -1;
  if (fscanf(lock, "%ld", &pid) != 1) pid = -1;
  fclose(lock);
  return static_cast<pid_t>(pid);
}

// A lock file left by a server that was killed outright names a process that is gone; a new server
// takes such a number over (it removes the lock itself), so only a live holder keeps it taken.
bool HeldByALiveProcess(int number) {
  pid_t holder = LockHolder(number);
  if (holder <= 0) return access(LockFile(number).c_str(), F_OK) == 0;
  return kill(holder, 0) == 0 || errno == EPERM;
}

// A server killed outright leaves its lock file and socket behind; they are removed while they are
// still known to be its own, so that runs on the same machine do not use the display numbers up.
void KillServerAndClearItsLock(pid_t server, int number, int signal) {
  if (server <= 0) return;
  KillAndReap(server, signal);
  if (LockHolder(number) != server) return;
  unlink(LockFile(number).c_str());
  unlink(SocketFile(number).c_str());
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

Result Run(const Launch& launch, Millis timeout) {
  Result result;
  Pipes pipes;
  pid_t pid = Spawn(launch, &pipes);
  if (pid < 0) return result;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  close(pipes.in[0]);
  (void)!write(pipes.in[1], launch.input.data(), launch.input.size());
  close(pipes.in[1]);
  if (!launch.quiet) {
    close(pipes.out[1]);
    close(pipes.err[1]);
    // Output is read until the program closes it or the time is up: a program that leaves a
    // background process holding it open (xclip does) must be run quiet.
    pollfd fds[2] = {{pipes.out[0], POLLIN, 0}, {pipes.err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
      auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || poll(fds, 2, static_cast<int>(left.count())) <= 0) break;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
        char buffer[4096];
        ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          sinks[i]->append(buffer, static_cast<size_t>(n));
        } else {
          close(fds[i].fd);
          fds[i].fd = -1;
          --open;
        }
      }
    }
    for (pollfd& fd : fds) {
      if (fd.fd >= 0) close(fd.fd);
    }
  }
  auto left =
      std::max(Millis(0), std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now()));
  result.finished = WaitExit(pid, &result.status, left);
  if (!result.finished) KillAndReap(pid, SIGKILL);
  return result;
}

bool Eventually(const std::function<bool()>& condition, Millis timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

void XvfbTest::SetUp() {
  // Parallel tests each take the first display number that nobody holds; a server that loses the
  // race for a number exits at once, and the next number is tried.
  for (int number = 90; number < 190 && server_ < 0; ++number) {
    if (HeldByALiveProcess(number)) continue;
    std::string display = ":" + std::to_string(number);
    // -noreset: by default the server resets whenever its last client leaves (each xdotool does),
    // and a program connecting during a reset is turned away. -dpi: the screen's physical size that
    // text sizes follow, the usual desktop's 96 dots per inch.
    Launch launch{
        {"Xvfb", display, "-screen", "0", "1024x768x24", "-dpi", "96", "-nolisten", "tcp", "-noreset"},
        "",
        "",
        true};
    pid_t pid = Spawn(launch, nullptr);
    ASSERT_GT(pid, 0);
    // Up and ours: the lock file names our server, and it accepts connections.
    bool exited = false;
    bool up = Eventually([&] {
      int status;
      exited = waitpid(pid, &status, WNOHANG) == pid;
      return exited || (LockHolder(number) == pid && Accepting(number));
    });
    if (up && !exited) {
      server_ = pid;
      display_ = display;
    } else if (!exited) {
      KillServerAndClearItsLock(pid, number, SIGKILL);
    }
  }
  ASSERT_GT(server_, 0) << "no X server could be started";
  RemoveDesktopSession(display_);
}

void XvfbTest::TearDown() {
  for (pid_t pid : children_) KillAndReap(pid, SIGKILL);
  children_.clear();
  if (!display_.empty()) {
    KillServerAndClearItsLock(server_, DisplayNumber(), SIGTERM);
    RemoveDesktopSession(display_);
  }
  for (const std::string& home : managerHomes_) std::filesystem::remove_all(home);
  managerHomes_.clear();
}

pid_t XvfbTest::Start(const std::vector<std::string>& argv, bool quiet) {
  Launch launch{argv, display_, "", quiet};
  pid_t pid = Spawn(launch, nullptr);
  if (pid > 0) children_.push_back(pid);
  return pid;
}

bool XvfbTest::StartWindowManager(WindowManager manager) {
  const char* program = manager == WindowManager::Openbox ? "openbox"
                        : manager == WindowManager::Fluxbox ? "fluxbox"
                                                            : "i3";
  Result version = xtest::Run(Launch{{program, "--version"}, "", "", true});
  if (!version.finished || !WIFEXITED(version.status) || WEXITSTATUS(version.status) != 0) return false;
  // Windows mapped while it is still starting up may be left unmanaged: openbox and i3 run a command
  // once they are ready; fluxbox names its check window on the root once it redirects the screen.
  std::string home = testing::TempDir() + "pm-wm-" + std::to_string(getpid()) + "-" + display_.substr(1);
  std::string ready = home + "-ready";
  unlink(ready.c_str());
  mkdir(home.c_str(), 0700);
  managerHomes_.push_back(home);
  auto write = [](const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "w");
    if (!f) return false;
    fputs(text.c_str(), f);
    return fclose(f) == 0;
  };
  switch (manager) {
    case WindowManager::Openbox:
      if (Start({"openbox", "--sm-disable", "--startup", "touch " + ready}, true) <= 0) return false;
      break;
    case WindowManager::Fluxbox: {
      // No wallpaper (its helper would put up a message window when it fails), and a home of its own
      // for the files it writes there. A configuration of the current version is not replaced by the
      // first start's defaults.
      std::string dir = home + "/.fluxbox", style = dir + "/style", init = dir + "/init";
      mkdir(dir.c_str(), 0700);
      if (!write(style, "background: none\n") || !write(dir + "/overlay", "background: none\n") ||
          !write(init, "session.configVersion: 13\nsession.styleFile: " + style +
                           "\nsession.screen0.rootCommand: true\n")) {
        return false;
      }
      if (Start({"env", "HOME=" + home, "fluxbox", "-rc", init}, true) <= 0) return false;
      return Eventually([&] {
        return Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") != std::string::npos;
      });
    }
    case WindowManager::I3: {
      std::string config = home + "/config";
      if (!write(config, "exec touch " + ready + "\n")) return false;
      if (Start({"i3", "-c", config}, true) <= 0) return false;
      break;
    }
  }
  bool up = Eventually([&] { return Exists(ready); });
  unlink(ready.c_str());
  return up;
}

void XvfbTest::Kill(pid_t pid) {
  KillAndReap(pid, SIGKILL);
  std::erase(children_, pid);
}

void XvfbTest::KillServer() {
  KillServerAndClearItsLock(server_, DisplayNumber(), SIGKILL);
  server_ = -1;
}

Result XvfbTest::Tool(const std::vector<std::string>& argv, const std::string& input, bool quiet) {
  return xtest::Run(Launch{argv, display_, input, quiet});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

void RemoveDesktopSession(const std::string& display) {
  std::string savedDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  std::string savedDriver = getenv("PM_DRIVER") ? getenv("PM_DRIVER") : "";
  setenv("DISPLAY", display.c_str(), 1);
  unsetenv("PM_DRIVER");
  PmTestRemoveSession();
  if (savedDisplay.empty()) {
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", savedDisplay.c_str(), 1);
  }
  if (!savedDriver.empty()) setenv("PM_DRIVER", savedDriver.c_str(), 1);
}

}  // namespace xtest
