// A window of another process of the session is moved, restored and activated by asking the process
// that owns it; handles that no other process can own are refused here.
#include <pm/pm.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "child_process.h"
#include "role_process.h"
#include "win_fixture.h"

namespace {

constexpr LONG kAskedX = 123, kAskedY = 45;

// The owner: one top-level window, whose handle it reports; then it runs its loop until the window
// stands where the test asked, and reports 'M', the window's size and the largest a top-level window
// may have.
int PlayOwner(const std::string&) {
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "Owned", WinDefWindowProc, 0, 0);
  HWND window = WinCreateWindow(HWND_DESKTOP, "Owned", "owned", WS_VISIBLE, 10, 10, 50, 50, NULLHANDLE,
                                HWND_TOP, 1, nullptr, nullptr);
  if (!window || !roletest::ReportValue(window, 4)) return 1;
  while (roletest::Held()) {
    QMSG qmsg;
    while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
    SWP swp{};
    WinQueryWindowPos(window, &swp);
    if (swp.x == kAskedX && swp.y == kAskedY) {
      bool reported = roletest::Report('M') && roletest::ReportValue(swp.cx, 4) && roletest::ReportValue(swp.cy, 4) &&
                      roletest::ReportValue(WinQuerySysValue(HWND_DESKTOP, SV_CXMAXTRACK), 4) &&
                      roletest::ReportValue(WinQuerySysValue(HWND_DESKTOP, SV_CYMAXTRACK), 4);
      return reported ? 0 : 1;
    }
    usleep(2000);
  }
  return 2;
}

// The same, once the test lets it make its queue with SIGUSR1.
int PlayLateOwner(const std::string& role) {
  sigset_t start;
  sigemptyset(&start);
  sigaddset(&start, SIGUSR1);
  sigprocmask(SIG_BLOCK, &start, nullptr);
  if (!roletest::Report('W')) return 1;
  timespec wait{roletest::kWaitMs / 1000, 0};
  if (sigtimedwait(&start, nullptr, &wait) != SIGUSR1) return 3;
  return PlayOwner(role);
}

const bool kPlayedRole = roletest::PlayRoleIfAsked(
    "remote", [](const std::string& role) { return role == "late" ? PlayLateOwner(role) : PlayOwner(role); });

using RemoteTest = WinTest;

struct Reported {
  LONG cx, cy, cxMost, cyMost;
};

Reported ReadSizes(roletest::RoleChild& owner) {
  Reported r{};
  r.cx = static_cast<LONG>(owner.ReadValue(4));
  r.cy = static_cast<LONG>(owner.ReadValue(4));
  r.cxMost = static_cast<LONG>(owner.ReadValue(4));
  r.cyMost = static_cast<LONG>(owner.ReadValue(4));
  return r;
}

TEST_F(RemoteTest, AWindowOfAnotherProcessIsMovedByItsOwner) {
  roletest::RoleChild owner("remote:owner");
  HWND window = static_cast<HWND>(owner.ReadValue(4));
  ASSERT_NE(window, NULLHANDLE);
  EXPECT_FALSE(WinIsWindow(hab, window)) << "not a window of this process";
  EXPECT_TRUE(WinSetWindowPos(window, HWND_TOP, kAskedX, kAskedY, 0, 0, SWP_MOVE));
  ASSERT_EQ(owner.Read(), 'M');
  ReadSizes(owner);
  EXPECT_EQ(owner.Wait(), 0);
}

// A request as it travels between processes, and the socket of the process that takes it.
struct Request {
  uint32_t magic, kind;
  uint64_t session;
  HWND hwnd, behind;
  LONG x, y, cx, cy;
  ULONG fl;
};

// A process's socket, as a file of the user's runtime directory or, the name another user could take
// before it, in the abstract namespace.
socklen_t SocketOf(pid_t owner, bool abstract, sockaddr_un* address) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  if (abstract) {
    std::string name = "pm-remote-" + std::to_string(getuid()) + "-" + std::to_string(owner);
    memcpy(address->sun_path + 1, name.data(), name.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  }
  std::string file = std::string(getenv("XDG_RUNTIME_DIR")) + "/pm/remote-" + std::to_string(owner);
  memcpy(address->sun_path, file.c_str(), file.size() + 1);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + file.size() + 1);
}

bool SendDatagram(pid_t owner, const void* data, size_t size) {
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address;
  socklen_t length = SocketOf(owner, false, &address);
  bool sent = sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&address), length) == static_cast<ssize_t>(size);
  close(fd);
  return sent;
}

TEST_F(RemoteTest, SizesAskedThroughRequestsAreHeldAsTheOwnersOwnAre) {
  roletest::RoleChild owner("remote:owner");
  HWND window = static_cast<HWND>(owner.ReadValue(4));
  ASSERT_NE(window, NULLHANDLE);
  EXPECT_TRUE(WinSetWindowPos(window, HWND_TOP, kAskedX, kAskedY, 5000, 4000, SWP_MOVE | SWP_SIZE));
  ASSERT_EQ(owner.Read(), 'M');
  Reported r = ReadSizes(owner);
  EXPECT_EQ(r.cx, r.cxMost);
  EXPECT_EQ(r.cy, r.cyMost);
  EXPECT_EQ(owner.Wait(), 0);
}

// A datagram longer than a request, whose first bytes would make one, is not taken for one: the
// request that follows it finds the window as it was.
TEST_F(RemoteTest, ADatagramLongerThanARequestIsRefused) {
  roletest::RoleChild owner("remote:owner");
  HWND window = static_cast<HWND>(owner.ReadValue(4));
  ASSERT_NE(window, NULLHANDLE);
  const std::string session = std::string("headless-") + getenv("PM_SESSION");
  char padded[sizeof(Request) + 16] = {};
  Request cut{0x504d5257, 1, std::hash<std::string>{}(session), window, HWND_TOP, 0, 0, 77, 77, SWP_SIZE};
  memcpy(padded, &cut, sizeof cut);
  ASSERT_TRUE(SendDatagram(owner.pid(), padded, sizeof padded));
  EXPECT_TRUE(WinSetWindowPos(window, HWND_TOP, kAskedX, kAskedY, 0, 0, SWP_MOVE));
  ASSERT_EQ(owner.Read(), 'M');
  Reported r = ReadSizes(owner);
  EXPECT_EQ(r.cx, 50);
  EXPECT_EQ(r.cy, 50);
  EXPECT_EQ(owner.Wait(), 0);
}

// Another local user who binds a process's socket name before the process starts neither keeps the
// process from its requests nor receives them.
TEST_F(RemoteTest, AnotherUserCannotTakeAProcesssSocketFirst) {
  roletest::RoleChild owner("remote:late");
  ASSERT_EQ(owner.Read(), 'W');
  const pid_t victim = owner.pid();
  pmtest::Child squatter([victim](pmtest::Channel& channel) {
    sockaddr_un addresses[2];
    socklen_t lengths[2] = {SocketOf(victim, true, &addresses[0]), SocketOf(victim, false, &addresses[1])};
    if (setgid(65534) != 0 || setuid(65534) != 0) return 77;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    bool boundFile = false;
    for (bool abstract : {true, false}) {
      sockaddr_un& address = addresses[abstract ? 0 : 1];
      socklen_t length = lengths[abstract ? 0 : 1];
      bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
      if (!abstract) boundFile = bound;
      if (bound) fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);  // keeps the bound one open
    }
    channel.Send(boundFile);
    channel.Receive();  // holds the names until the test ends
    return 0;
  });
  std::optional<uint64_t> boundFile = squatter.Receive();
  if (!boundFile) GTEST_SKIP() << "no second user to squat as";
  EXPECT_EQ(*boundFile, 0u) << "another user bound the socket's file";
  kill(victim, SIGUSR1);
  HWND window = static_cast<HWND>(owner.ReadValue(4));
  ASSERT_NE(window, NULLHANDLE);
  EXPECT_TRUE(WinSetWindowPos(window, HWND_TOP, kAskedX, kAskedY, 0, 0, SWP_MOVE));
  EXPECT_EQ(owner.Read(), 'M') << "the request did not reach the owner";
  ReadSizes(owner);
  EXPECT_EQ(owner.Wait(), 0);
}

TEST_F(RemoteTest, HandlesThatNoOtherProcessOwnsAreRefused) {
  HWND mine = TopLevel(0, 0, 10, 10);
  ASSERT_NE(mine, NULLHANDLE);
  WinDestroyWindow(mine);
  EXPECT_FALSE(WinSetWindowPos(mine, HWND_TOP, 1, 1, 0, 0, SWP_MOVE)) << "a destroyed window of this process";
  EXPECT_FALSE(WinSetWindowPos(0x7FFFFF00, HWND_TOP, 1, 1, 0, 0, SWP_MOVE)) << "a handle not handed out";
}

}  // namespace
