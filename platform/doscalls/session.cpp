// Starting another program as an independent session.
#include "doscalls/dos.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace pm::dos {
namespace {

// Offsets of the record's fields in its original layout with 32-bit pointers; Length says
// which of them the caller filled.
constexpr USHORT kLengthThroughTermQ = 24;
constexpr USHORT kLengthThroughEnvironment = 28;
constexpr USHORT kLengthThroughObjectBuffer = 60;

std::atomic<ULONG> nextSessionId{1};

// A program's own name compares without case and without ".exe", as PM programs write it.
std::string ProgramKey(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  return name;
}

bool IsOwnName(const std::string& name) {
  std::string key = ProgramKey(name);
  const std::vector<std::string>& arguments = ProgramArguments();
  return key == ProgramKey(BaseName(ExecutablePath())) ||
         (!arguments.empty() && key == ProgramKey(BaseName(arguments[0])));
}

struct Program {
  APIRET error = NO_ERROR;
  std::string path;
};

Program ResolveProgram(PCSZ pgmName) {
  std::string name = pgmName != nullptr ? pgmName : "";
  if (pgmName == nullptr || (name.find_first_of("/\\") == std::string::npos && IsOwnName(name))) {
    if (ExecutablePath().empty()) return {ERROR_FILE_NOT_FOUND, name};
    return {NO_ERROR, ExecutablePath()};
  }
  // Never a search: a bare or relative name could find someone else's program.
  if (name.empty() || name[0] != '/') return {ERROR_FILE_NOT_FOUND, name};
  if (access(name.c_str(), F_OK) != 0) return {ERROR_FILE_NOT_FOUND, name};
  if (access(name.c_str(), X_OK) != 0) return {ERROR_ACCESS_DENIED, name};
  return {NO_ERROR, name};
}

std::vector<std::string> SplitAtSpaces(PCSZ text) {
  std::vector<std::string> words;
  if (text == nullptr) return words;
  std::string word;
  for (const char* p = text;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else {
      word.push_back(*p);
    }
  }
  return words;
}

std::vector<std::string> EnvironmentBlock(PCSZ block) {
  std::vector<std::string> variables;
  for (const char* p = block; *p != '\0'; p += strlen(p) + 1) variables.emplace_back(p);
  return variables;
}

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The started program is our child until it ends; a small detached thread collects its exit
// status so that no zombie stays behind. Should this process end first, init adopts it.
void* Reap(void* arg) {
  pid_t pid = static_cast<pid_t>(reinterpret_cast<intptr_t>(arg));
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

void ReapLater(pid_t pid) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  // Signals meant for the process's other threads never land on the reaper.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_t reaper;
  pthread_create(&reaper, &attr, Reap, reinterpret_cast<void*>(static_cast<intptr_t>(pid)));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  pthread_attr_destroy(&attr);
}

APIRET Spawn(const std::string& path, std::vector<std::string> arguments, PCSZ environmentBlock, pid_t* pid) {
  std::vector<char*> argv = PointersTo(arguments);
  std::vector<std::string> variables;
  std::vector<char*> envp;
  if (environmentBlock != nullptr) {
    variables = EnvironmentBlock(environmentBlock);
    envp = PointersTo(variables);
  }
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  if (posix_spawnattr_init(&attr) != 0) return ERROR_NOT_ENOUGH_MEMORY;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attr);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  // A session of its own, a clean signal state, and none of our descriptors but the standard ones.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  int rc = posix_spawn(pid, path.c_str(), &actions, &attr, argv.data(),
                       environmentBlock != nullptr ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  switch (rc) {
    case 0: return NO_ERROR;
    case ENOENT:
    case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case ENOEXEC: return ERROR_ACCESS_DENIED;
    default: return ERROR_NOT_ENOUGH_MEMORY;
  }
}

void ReportFailedProgram(const STARTDATA& sd, const std::string& name) {
  if (sd.Length < kLengthThroughObjectBuffer || sd.ObjectBuffer == nullptr || sd.ObjectBuffLen == 0) return;
  size_t n = std::min<size_t>(name.size(), sd.ObjectBuffLen - 1);
  memcpy(sd.ObjectBuffer, name.data(), n);
  sd.ObjectBuffer[n] = '\0';
}

}  // namespace
}  // namespace pm::dos

using namespace pm::dos;

APIRET DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid) {
  pthread_testcancel();
  if (psd == nullptr || psd->Length < kLengthThroughTermQ || psd->Related != SSF_RELATED_INDEPENDENT ||
      psd->TraceOpt != SSF_TRACEOPT_NONE) {
    return ERROR_INVALID_PARAMETER;
  }
  Program program = ResolveProgram(psd->PgmName);
  if (program.error != NO_ERROR) {
    ReportFailedProgram(*psd, program.path);
    return program.error;
  }
  std::vector<std::string> arguments = SplitAtSpaces(psd->PgmInputs);
  arguments.insert(arguments.begin(), program.path);
  PCSZ environment = psd->Length >= kLengthThroughEnvironment ? psd->Environment : nullptr;

  pid_t pid = 0;
  APIRET rc;
  {
    NoCancel noCancel;  // once started, the program must be reaped and reported
    rc = Spawn(program.path, std::move(arguments), environment, &pid);
    if (rc == NO_ERROR) ReapLater(pid);
  }
  if (rc != NO_ERROR) {
    ReportFailedProgram(*psd, program.path);
    return rc;
  }
  if (pidSession != nullptr) *pidSession = nextSessionId.fetch_add(1);
  if (ppid != nullptr) *ppid = static_cast<PID>(pid);
  return NO_ERROR;
}
