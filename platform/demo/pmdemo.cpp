// pmdemo: shows the demo window on the display, lists the switch list, or renders a picture of the
// window without a display.
#include "demo_window.h"

#include <pm/pmtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Options {
  bool listSwitch = false;
  const char* png = nullptr;
};

bool Parse(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--list-switch") == 0) {
      options->listSwitch = true;
    } else if (strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      options->png = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

// The titles of the session's switch list, one per line.
int ListSwitchEntries() {
  ULONG count = WinQuerySwitchList(NULLHANDLE, nullptr, 0);
  std::vector<BYTE> buffer(offsetof(SWBLOCK, aswentry) + sizeof(SWENTRY) * (count + 1));
  auto* block = reinterpret_cast<PSWBLOCK>(buffer.data());
  ULONG written = WinQuerySwitchList(NULLHANDLE, block, static_cast<ULONG>(buffer.size()));
  for (ULONG i = 0; i < written; ++i) puts(block->aswentry[i].swctl.szSwtitle);
  return 0;
}

// Renders the window with some text typed into it and writes its image.
int WritePicture(HWND hwnd, const char* path) {
  PmTestPumpMessages();
  PmTestType("Hello, w\xC3\xB6rld");
  PmTestPumpMessages();
  if (!PmTestWritePNG(hwnd, path, FALSE)) {
    fprintf(stderr, "pmdemo: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

int RunMessageLoop(HAB hab) {
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, &options)) {
    fprintf(stderr, "usage: pmdemo [--list-switch | --png FILE]\n");
    return 2;
  }
  if (options.listSwitch) return ListSwitchEntries();
  if (options.png) setenv("PM_DRIVER", "headless", 1);

  // Without a display the platform has already said so.
  HAB hab = WinInitialize(0);
  if (!hab) return 1;
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  HWND hwnd = hmq ? CreateDemoWindow(hab) : NULLHANDLE;
  int status = 1;
  if (hwnd) status = options.png ? WritePicture(hwnd, options.png) : RunMessageLoop(hab);
  if (hwnd) WinDestroyWindow(hwnd);
  if (hmq) WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return status;
}
