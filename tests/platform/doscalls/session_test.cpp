// Starting a session: our own executable as an independent process, and names that are refused.
#include <pm/doscalls.h>

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Starts the test executable again through DosStartSession and checks what the new process saw of
// its arguments, environment and session. The child knows itself by this flag while statics are
// being initialised, writes its findings to the marker file and exits before any test runs. The
// fixture owns a temporary directory for that file, fills in the start record, and reads the file
// only after the child has ended. The remaining tests pass names and records that must be refused.
constexpr char kChildFlag[] = "--dos-session-child";
constexpr int kBoundMs = 30'000;

// The kernel ends each argument with a NUL, so splitting there also keeps empty arguments. The
// file is read because main's argv is not yet at hand when the child check runs.
std::vector<std::string> OwnArguments() {
  std::ifstream file("/proc/self/cmdline");
  std::string cmdline((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::istringstream split(cmdline);
  for (std::string argument; std::getline(split, argument, '\0');) arguments.push_back(argument);
  return arguments;
}

std::string ExecutablePath() {
  char path[4096] = {};
  return readlink("/proc/self/exe", path, sizeof path - 1) > 0 ? path : "";
}

std::string BaseName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// Started by a test below as "<exe> --dos-session-child <marker> ...": the child writes what it
// sees into the marker file and ends before the test program's main.
[[maybe_unused]] const bool kIsSessionChild = [] {
  // This runs at each start of the program. In an ordinary test run the flag is absent and the
  // tests go on; the size is checked first because index 2 is read below.
  std::vector<std::string> arguments = OwnArguments();
  if (arguments.size() < 3 || arguments[1] != kChildFlag) return false;
  std::ofstream marker(arguments[2]);
  const char* token = getenv("DOS_SESSION_TOKEN");
  const char* home = getenv("DOS_SESSION_OTHER");
  // The reader picks lines by position, so an unset variable still gets its line and the file
  // always has six.
  marker << getpid() << '\n'
         << getsid(0) << '\n'
         << ExecutablePath() << '\n'
         << (token != nullptr ? token : "(unset)") << '\n'
         << (home != nullptr ? home : "(unset)") << '\n';
  for (size_t i = 3; i < arguments.size(); ++i) marker << arguments[i] << '|';
  marker << '\n';
  // _exit flushes no C++ streams, so the file must be closed first or its contents could be lost.
  marker.close();
  // Going on to main would run the tests in the child as well, and these would start further
  // children.
  _exit(0);
}();

// Waits, bounded, for a process that is not our child to end.
bool Ended(PID pid) {
  // waitpid works only on one's own children, whereas a pidfd can be polled for other processes
  // and becomes readable when the process ends.
  int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;  // gone already
  pollfd entry{fd, POLLIN, 0};
  // A timeout gives 0 and a failure -1, and both count as not ended.
  int ready = poll(&entry, 1, kBoundMs);
  close(fd);
  return ready == 1;
}

class Session : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so it needs a writable array.
    char pattern[] = "/tmp/dos-session-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    marker_ = dir_ + "/marker";
    // The double space is deliberate: it must not produce an empty argument, so the child is
    // expected to write "two|three|".
    inputs_ = std::string(kChildFlag) + " " + marker_ + " two  three";
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so the marker goes first. A test that started nothing
    // has no marker, and that failed removal is ignored.
    std::remove(marker_.c_str());
    rmdir(dir_.c_str());
  }

  // The record holds bare pointers to the name and to inputs_, so the caller's string must live
  // until the session has been started.
  STARTDATA Record(PCSZ name) const {
    STARTDATA sd{};
    sd.Length = 60;
    sd.Related = SSF_RELATED_INDEPENDENT;
    sd.FgBg = SSF_FGBG_FORE;
    sd.TraceOpt = SSF_TRACEOPT_NONE;
    sd.PgmName = name;
    sd.PgmInputs = inputs_.c_str();
    sd.InheritOpt = SSF_INHERTOPT_PARENT;
    sd.SessionType = SSF_TYPE_PM;
    sd.PgmControl = SSF_CONTROL_VISIBLE;
    return sd;
  }

  // The lines the child wrote: pid, session id, executable, two variables, arguments.
  std::vector<std::string> Started(STARTDATA sd) {
    ULONG session = 0;
    PID pid = 0;
    EXPECT_EQ(DosStartSession(&sd, &session, &pid), NO_ERROR);
    EXPECT_NE(session, 0u);
    // A child that has not ended may have written only part of the file. The empty list then fails
    // the caller's check for six lines.
    if (pid == 0 || !Ended(pid)) return {};
    std::ifstream file(marker_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    if (lines.size() == 6) {
      // A matching pid also proves that this child wrote the file, and that it was not left by an
      // earlier start in the same test.
      EXPECT_EQ(lines[0], std::to_string(pid));
      EXPECT_EQ(lines[1], lines[0]) << "the child leads a session of its own";
    }
    return lines;
  }

  std::string dir_, marker_, inputs_;
};

TEST_F(Session, OwnNameStartsOurOwnExecutableWithOurEnvironment) {
  // The record's Environment stays null here, so the child has to take over this variable from the
  // test process.
  setenv("DOS_SESSION_TOKEN", "inherited", 1);
  std::string exe = ExecutablePath();
  std::string names[] = {BaseName(exe), BaseName(exe) + ".EXE", exe};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::vector<std::string> lines = Started(Record(name.c_str()));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], exe);
    EXPECT_EQ(lines[3], "inherited");
    EXPECT_EQ(lines[5], "two|three|") << "inputs split at spaces";
  }
  std::vector<std::string> lines = Started(Record(nullptr));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], exe) << "no program name: our own";
}

TEST_F(Session, GivenEnvironmentReplacesOurs) {
  setenv("DOS_SESSION_OTHER", "ours", 1);
  // The block is a run of NUL-terminated strings closed by an empty one. The written NUL and the
  // literal's own make up the two at the end.
  static const char kEnvironment[] = "DOS_SESSION_TOKEN=given\0";
  STARTDATA sd = Record(nullptr);
  sd.Environment = kEnvironment;
  std::vector<std::string> lines = Started(sd);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "given");
  // The variable is set in this process but not in the block, so the block must replace the
  // environment and not be merged into it.
  EXPECT_EQ(lines[4], "(unset)");
}

TEST_F(Session, RefusesWhatItWouldHaveToSearchFor) {
  std::string plain = dir_ + "/plain";
  std::ofstream(plain) << "not a program\n";
  // Without an execute bit the file exists but cannot be started, which has to be told apart from
  // a missing file.
  chmod(plain.c_str(), 0644);
  std::string exe = ExecutablePath();
  struct {
    std::string name;
    APIRET rc;
  } rows[] = {
      {"sh", ERROR_FILE_NOT_FOUND},
      {"bin/sh", ERROR_FILE_NOT_FOUND},
      {"./" + BaseName(exe), ERROR_FILE_NOT_FOUND},
      {"C:\\BIN\\" + BaseName(exe) + ".EXE", ERROR_FILE_NOT_FOUND},
      {"", ERROR_FILE_NOT_FOUND},
      {dir_ + "/missing", ERROR_FILE_NOT_FOUND},
      {plain, ERROR_ACCESS_DENIED},
  };
  for (const auto& row : rows) {
    // The record lends this buffer for the name that could not be started, which must come back
    // exactly as it was given.
    char failed[256] = {};
    STARTDATA sd = Record(row.name.c_str());
    sd.ObjectBuffer = failed;
    sd.ObjectBuffLen = sizeof failed;
    ULONG session = 0;
    PID pid = 0;
    EXPECT_EQ(DosStartSession(&sd, &session, &pid), row.rc) << row.name;
    EXPECT_EQ(pid, 0u) << row.name;
    EXPECT_EQ(session, 0u) << row.name;
    EXPECT_EQ(failed, row.name);
  }
  // TearDown removes only the marker, so this file would keep the directory from being deleted.
  std::remove(plain.c_str());
}

TEST_F(Session, RefusesRecordsItCannotHonour) {
  // Each record differs in one field from the kind that the tests above start successfully.
  STARTDATA tooShort = Record(nullptr);
  tooShort.Length = 20;
  STARTDATA child = Record(nullptr);
  child.Related = SSF_RELATED_CHILD;
  STARTDATA traced = Record(nullptr);
  traced.TraceOpt = 1;
  for (STARTDATA* sd : {&tooShort, &child, &traced}) {
    EXPECT_EQ(DosStartSession(sd, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(DosStartSession(nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

}  // namespace
