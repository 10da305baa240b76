// The accessibility bus thread: finding the bus, joining the desktop's registry, and serving calls
// and events until the process ends.
#include "access/bus.h"

#include "access/access.h"
#include "access/message.h"
#include "access/methods.h"
#include "access/objects.h"
#include "pmwin/win.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pm::access {
namespace {

constexpr int kCallTimeoutMs = 5000;

struct Bus {
  const DBusLibrary* d = nullptr;
  DBusConnection* connection = nullptr;
  std::string name;
  int wakeFd = -1;
  std::mutex mutex;
  std::vector<DBusMessage*> outgoing;
};

Bus& B() {
  static Bus* bus = new Bus;  // never destroyed: other threads may still tell changes during exit
  return *bus;
}

DBusMessage* Call(DBusConnection* c, const char* service, const char* path, const char* interface,
                  const char* method, const char* a = nullptr, const char* b = nullptr) {
  const DBusLibrary& d = *B().d;
  DBusMessage* call = d.dbus_message_new_method_call(service, path, interface, method);
  if (!call) return nullptr;
  Writer w(d, call);
  if (a) w.Str(a);
  if (b) w.Str(b);
  DBusError error;
  d.dbus_error_init(&error);
  DBusMessage* reply = d.dbus_connection_send_with_reply_and_block(c, call, kCallTimeoutMs, &error);
  d.dbus_message_unref(call);
  d.dbus_error_free(&error);
  return reply;
}

// The desktop says through its session bus whether assistive technology is wanted; nothing when
// it has no accessibility bus to say it.
std::optional<bool> StatusOn(DBusConnection* session) {
  bool answered = false, on = false;
  for (const char* property : {"IsEnabled", "ScreenReaderEnabled"}) {
    DBusMessage* reply = Call(session, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get",
                              "org.a11y.Status", property);
    if (!reply) continue;
    Reader r(*B().d, reply);
    double value = r.VariantNumber();
    answered = answered || r.ok();
    on = on || (r.ok() && value != 0);
    B().d->dbus_message_unref(reply);
  }
  if (!answered) return std::nullopt;
  return on;
}

// Waits, without waking, until the desktop turns its accessibility on (a screen reader started
// after the program); false when the session ends first.
bool WaitUntilOn(DBusConnection* session) {
  const DBusLibrary& d = *B().d;
  DBusError error;
  d.dbus_error_init(&error);
  d.dbus_bus_add_match(session,
                       "type='signal',sender='org.a11y.Bus',path='/org/a11y/bus',"
                       "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'",
                       &error);
  bool failed = d.dbus_error_is_set(&error);
  d.dbus_error_free(&error);
  if (failed) return false;
  while (d.dbus_connection_read_write(session, -1)) {
    while (DBusMessage* m = d.dbus_connection_pop_message(session)) {
      bool changed = d.dbus_message_is_signal(m, "org.freedesktop.DBus.Properties", "PropertiesChanged");
      d.dbus_message_unref(m);
      if (changed && StatusOn(session).value_or(false)) return true;
    }
  }
  return false;
}

std::string BusAddress() {
  if (const char* address = getenv("AT_SPI_BUS_ADDRESS"); address && *address) return address;
  const DBusLibrary& d = *B().d;
  DBusError error;
  d.dbus_error_init(&error);
  DBusConnection* session = d.dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  d.dbus_error_free(&error);
  if (!session) return "";
  d.dbus_connection_set_exit_on_disconnect(session, FALSE);
  std::string address;
  std::optional<bool> on = StatusOn(session);
  if (on && (*on || WaitUntilOn(session))) {
    if (DBusMessage* reply = Call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")) {
      address = Reader(d, reply).Str();
      d.dbus_message_unref(reply);
    }
  }
  d.dbus_connection_close(session);
  d.dbus_connection_unref(session);
  return address;
}

bool Connect(const std::string& address) {
  const DBusLibrary& d = *B().d;
  DBusError error;
  d.dbus_error_init(&error);
  DBusConnection* c = d.dbus_connection_open_private(address.c_str(), &error);
  if (c && !d.dbus_bus_register(c, &error)) {
    d.dbus_connection_close(c);
    d.dbus_connection_unref(c);
    c = nullptr;
  }
  d.dbus_error_free(&error);
  if (!c) return false;
  d.dbus_connection_set_exit_on_disconnect(c, FALSE);
  B().connection = c;
  B().name = d.dbus_bus_get_unique_name(c);
  return true;
}

// The registry lists the program among the desktop's applications once it is embedded.
void Embed() {
  const DBusLibrary& d = *B().d;
  DBusMessage* call = d.dbus_message_new_method_call("org.a11y.atspi.Registry", kRootPath,
                                                    "org.a11y.atspi.Socket", "Embed");
  Writer(d, call).Ref(B().name, kRootPath);
  d.dbus_connection_send(B().connection, call, nullptr);
  d.dbus_message_unref(call);
}

// A program is usually on show before its connection is made: assistive technology is told which
// of its windows is active and what has the focus, as if it had listened from the start.
void TellWhereTheUserIs() {
  HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  if (!active) return;
  win::RunOnOwner(active, [active] {
    Deliver(active, Change::Activated);
    if (HWND focus = WinQueryFocus(HWND_DESKTOP)) Deliver(focus, Change::Focus);
  });
}

void SendOutgoing() {
  std::vector<DBusMessage*> batch;
  {
    std::lock_guard<std::mutex> lock(B().mutex);
    batch.swap(B().outgoing);
  }
  for (DBusMessage* m : batch) {
    B().d->dbus_connection_send(B().connection, m, nullptr);
    B().d->dbus_message_unref(m);
  }
}

void AnswerIncoming() {
  const DBusLibrary& d = *B().d;
  while (DBusMessage* m = d.dbus_connection_pop_message(B().connection)) {
    if (d.dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
      if (DBusMessage* reply = Answer(m)) {
        if (!d.dbus_message_get_no_reply(m)) d.dbus_connection_send(B().connection, reply, nullptr);
        d.dbus_message_unref(reply);
      }
    }
    d.dbus_message_unref(m);
  }
}

void Serve() {
  const DBusLibrary& d = *B().d;
  int fd = -1;
  d.dbus_connection_get_unix_fd(B().connection, &fd);
  while (d.dbus_connection_get_is_connected(B().connection)) {
    SendOutgoing();
    d.dbus_connection_flush(B().connection);
    AnswerIncoming();
    pollfd fds[2] = {{fd, POLLIN, 0}, {B().wakeFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) {
      uint64_t n;
      [[maybe_unused]] ssize_t drained = read(B().wakeFd, &n, sizeof n);
    }
    d.dbus_connection_read_write(B().connection, 0);
  }
  listening = false;
}

void Run() {
  // Signals are for the threads that wait for them; this one only serves the bus.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  B().d = LoadDBus();
  if (!B().d) return;
  std::string address = BusAddress();
  if (address.empty() || !Connect(address)) return;
  B().wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (B().wakeFd < 0) return;
  listening = true;
  Embed();
  TellWhereTheUserIs();
  Serve();
}

}  // namespace

void StartBus() {
  std::thread(Run).detach();
}

const DBusLibrary& Lib() { return *B().d; }
const std::string& OwnName() { return B().name; }

void Send(DBusMessage* signal) {
  {
    std::lock_guard<std::mutex> lock(B().mutex);
    B().outgoing.push_back(signal);
  }
  uint64_t one = 1;
  [[maybe_unused]] ssize_t woken = write(B().wakeFd, &one, sizeof one);
}

}  // namespace pm::access
