// Requests for windows of other processes: each process with a message queue takes datagrams on a
// socket of its own, named by its process id in the user's runtime directory, where no other user can
// bind the name first (without that directory, in the abstract namespace, named by user and process
// id). A request goes to every such socket of the user; only the process that owns the window, in the
// sender's desktop session, acts on it, on a thread of its own that hands it to the window's thread.
#include "pmwin/remote.h"

#include "common/shared.h"
#include "common/user_dirs.h"
#include "pmwin/win.h"

#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pm::win {
namespace {

constexpr uint32_t kMagic = 0x504d5257;  // "PMRW"
constexpr uint32_t kSetWindowPos = 1;

struct Request {
  uint32_t magic;
  uint32_t kind;
  uint64_t session;  // a hash of the sender's session name: window handles are unique within one
  HWND hwnd, behind;
  LONG x, y, cx, cy;
  ULONG fl;
};

constexpr char kSocketPrefix[] = "remote-";

std::string AbstractPrefix() {
  return "pm-remote-" + std::to_string(getuid()) + "-";
}

// Where the sockets are bound: the runtime directory, or "" for the abstract namespace.
std::string SocketDirectory() {
  return RuntimeDirectory();
}

std::string SocketFile(const std::string& directory, pid_t pid) {
  return directory + "/" + kSocketPrefix + std::to_string(pid);
}

// A process's socket address. An abstract name has no terminating NUL: its length counts.
socklen_t AddressOf(const std::string& directory, pid_t pid, sockaddr_un* address) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  if (!directory.empty()) {
    std::string file = SocketFile(directory, pid);
    if (file.size() >= sizeof address->sun_path) return 0;
    memcpy(address->sun_path, file.c_str(), file.size() + 1);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + file.size() + 1);
  }
  std::string name = AbstractPrefix() + std::to_string(pid);
  memcpy(address->sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

uint64_t SessionHash() {
  return std::hash<std::string>{}(shared::SessionName());
}

// Only the user's own processes are listened to.
bool FromThisUser(msghdr& header) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS) continue;
    ucred credentials;
    memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
    return credentials.uid == getuid();
  }
  return false;
}

bool OwnsWindow(HWND hwnd) {
  Guard lock(S().mutex);
  return hwnd != HWND_DESKTOP && hwnd != HWND_OBJECT && Find(hwnd) != nullptr;
}

void Carry(const Request& r) {
  if (r.magic != kMagic || r.session != SessionHash() || !OwnsWindow(r.hwnd)) return;
  if (r.kind == kSetWindowPos) WinSetWindowPos(r.hwnd, r.behind, r.x, r.y, r.cx, r.cy, r.fl);
}

void Listen(int fd) {
  for (;;) {
    Request request{};
    iovec data{&request, sizeof request};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    // MSG_TRUNC answers the datagram's whole length, so that a longer one, cut to the size of a
    // request, is not taken for one.
    ssize_t n = recvmsg(fd, &header, MSG_TRUNC);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return;
    if (n == sizeof request && !(header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) && FromThisUser(header)) {
      Carry(request);
    }
  }
}

void* ListenerThread(void* fd) {
  Listen(static_cast<int>(reinterpret_cast<intptr_t>(fd)));
  return nullptr;
}

// Started with every signal blocked, so that the program's signals go to its own threads.
bool StartListener(int fd) {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_t thread;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  bool started =
      pthread_create(&thread, &attributes, ListenerThread, reinterpret_cast<void*>(static_cast<intptr_t>(fd))) == 0;
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

// The ids of the processes whose sockets are bound: the socket files of the directory, or the abstract
// names the kernel lists with an '@'.
std::vector<pid_t> ListeningProcesses(const std::string& directory) {
  std::vector<pid_t> pids;
  auto add = [&pids](const char* digits) {
    pid_t pid = static_cast<pid_t>(atol(digits));
    if (pid > 0 && pid != getpid()) pids.push_back(pid);
  };
  if (!directory.empty()) {
    DIR* entries = opendir(directory.c_str());
    if (!entries) return pids;
    while (dirent* entry = readdir(entries)) {
      if (strncmp(entry->d_name, kSocketPrefix, strlen(kSocketPrefix)) == 0) add(entry->d_name + strlen(kSocketPrefix));
    }
    closedir(entries);
    return pids;
  }
  std::ifstream sockets("/proc/net/unix");
  const std::string prefix = "@" + AbstractPrefix();
  std::string line;
  while (std::getline(sockets, line)) {
    size_t at = line.rfind(' ');
    if (at == std::string::npos || line.compare(at + 1, prefix.size(), prefix) != 0) continue;
    add(line.c_str() + at + 1 + prefix.size());
  }
  return pids;
}

// The socket file this process bound, removed when it ends; one that a killed process left is removed
// by the next process that finds nobody behind it.
struct BoundFile {
  std::mutex mutex;
  pid_t pid = 0;
  std::string path;
};

BoundFile& TheBoundFile() {
  static auto* bound = new BoundFile;  // still used by the exit handler
  return *bound;
}

void RemoveBoundFile() {
  BoundFile& bound = TheBoundFile();
  std::lock_guard lock(bound.mutex);
  if (bound.pid == getpid() && !bound.path.empty()) unlink(bound.path.c_str());
}

struct OwnHandles {
  std::mutex mutex;
  pid_t pid = 0;  // a forked copy owns none of its parent's windows
  std::vector<std::pair<HWND, ULONG>> blocks;
};

OwnHandles& TheOwnHandles() {
  static auto* handles = new OwnHandles;
  return *handles;
}

bool IsOwnHandle(HWND hwnd) {
  OwnHandles& own = TheOwnHandles();
  std::lock_guard lock(own.mutex);
  if (own.pid != getpid()) return false;
  for (auto [first, count] : own.blocks) {
    if (hwnd >= first && hwnd - first < count) return true;
  }
  return false;
}

bool HandedOut(HWND hwnd) {
  shared::PlatformSegment* platform = shared::Platform();
  return platform && hwnd >= shared::kFirstWindowHandle &&
         hwnd < platform->nextWindowHandle.load(std::memory_order_relaxed);
}

}  // namespace

void NoteOwnHandles(HWND first, ULONG count) {
  if (first == NULLHANDLE) return;
  OwnHandles& own = TheOwnHandles();
  std::lock_guard lock(own.mutex);
  if (own.pid != getpid()) {
    own.pid = getpid();
    own.blocks.clear();
  }
  own.blocks.emplace_back(first, count);
}

void ListenForRemoteRequests() {
  static std::atomic<pid_t> listening{0};
  pid_t self = getpid();
  pid_t seen = listening.load();
  if (seen == self || !listening.compare_exchange_strong(seen, self)) return;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
  const std::string directory = SocketDirectory();
  sockaddr_un address;
  socklen_t length = AddressOf(directory, self, &address);
  // A file under this process's id can only be left by an ended process: nobody else can make one.
  if (!directory.empty()) unlink(address.sun_path);
  if (length == 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || !StartListener(fd)) {
    close(fd);
    return;
  }
  if (directory.empty()) return;
  BoundFile& bound = TheBoundFile();
  std::lock_guard lock(bound.mutex);
  if (bound.pid == 0) std::atexit(RemoveBoundFile);
  bound.pid = self;
  bound.path = address.sun_path;
}

namespace {

// Sends the request to every process of the user that listens; true when one took it.
bool Send(const Request& request) {
  if (!HandedOut(request.hwnd) || IsOwnHandle(request.hwnd)) return false;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = false;
  const std::string directory = SocketDirectory();
  for (pid_t pid : ListeningProcesses(directory)) {
    sockaddr_un address;
    socklen_t length = AddressOf(directory, pid, &address);
    if (length == 0) continue;
    if (sendto(fd, &request, sizeof request, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&address), length) ==
        static_cast<ssize_t>(sizeof request)) {
      sent = true;
    } else if (errno == ECONNREFUSED && !directory.empty() && kill(pid, 0) != 0 && errno == ESRCH) {
      unlink(address.sun_path);  // left by a process that was killed
    }
  }
  close(fd);
  return sent;
}

}  // namespace

bool ForwardSetWindowPos(HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  return Send(Request{kMagic, kSetWindowPos, SessionHash(), hwnd, behind, x, y, cx, cy, fl});
}

}  // namespace pm::win
