// What a start always runs of accessibility: the flag that telling looks at, the look at the
// environment before anything is loaded, and the declarations of programs and libraries.
#include <pm/pmaccess.h>
#include <pm/pmwin.h>

#include "access/access.h"
#include "access/bus.h"
#include "display/driver.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace pm::access {

std::atomic<bool> listening{false};

namespace {

struct Declarations {
  std::mutex mutex;
  std::unordered_map<std::string, Declared> classes;
  std::unordered_map<HWND, std::string> descriptions;
};

Declarations& D() {
  static Declarations* d = new Declarations;  // never destroyed: the bus thread may read it at exit
  return *d;
}

// A session without a message bus has no accessibility bus either; NO_AT_BRIDGE=1 is the desktop's
// way of keeping programs off it. The headless driver shows nothing to anybody.
bool SessionMayListen() {
  if (display::IsHeadless()) return false;
  const char* off = getenv("NO_AT_BRIDGE");
  if (off && strcmp(off, "1") == 0) return false;
  return getenv("AT_SPI_BUS_ADDRESS") || getenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace

void Begin() {
  static std::atomic<bool> begun{false};
  if (begun.exchange(true)) return;
  if (SessionMayListen()) StartBus();
}

Declared DeclaredFor(const std::string& className) {
  std::lock_guard<std::mutex> lock(D().mutex);
  auto it = D().classes.find(className);
  return it == D().classes.end() ? Declared{} : it->second;
}

std::string DescriptionOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(D().mutex);
  auto it = D().descriptions.find(hwnd);
  return it == D().descriptions.end() ? std::string() : it->second;
}

}  // namespace pm::access

using namespace pm::access;

BOOL PmSetClassAccessibility(PCSZ pszClassName, ULONG ulRole, ULONG fl) {
  if (!pszClassName || !*pszClassName || ulRole > ACCROLE_DOCUMENT) return FALSE;
  std::lock_guard<std::mutex> lock(D().mutex);
  D().classes[pszClassName] = Declared{ulRole, fl};
  return TRUE;
}

BOOL PmSetAccessibleDescription(HWND hwnd, PCSZ pszDescription) {
  if (!WinIsWindow(NULLHANDLE, hwnd)) return FALSE;
  std::lock_guard<std::mutex> lock(D().mutex);
  if (pszDescription && *pszDescription) {
    D().descriptions[hwnd] = pszDescription;
  } else {
    D().descriptions.erase(hwnd);
  }
  return TRUE;
}
