// Chooses the display driver of the process: headless when PM_DRIVER says so, else X11.
#include "display/driver.h"

#include "display/headless/headless_driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace pm::display {

// Provided by the X11 driver when it is built in; answers nullptr when no display can be opened.
Driver* CreateX11Driver() __attribute__((weak));

namespace {

struct Choice {
  std::once_flag once;
  Driver* driver = nullptr;
  bool headless = false;
};

Choice& TheChoice() {
  static Choice* choice = new Choice;  // never destroyed: windows may outlive static destructors
  return *choice;
}

void Choose(Choice& choice) {
  const char* forced = getenv("PM_DRIVER");
  if (forced && strcmp(forced, "headless") == 0) {
    choice.driver = new HeadlessDriver;
    choice.headless = true;
    return;
  }
  if (CreateX11Driver) {
    choice.driver = CreateX11Driver();
    return;
  }
  const char* display = getenv("DISPLAY");
  fprintf(stderr, "cannot open display %s: no display driver is available\n", display ? display : "(unset)");
}

}  // namespace

Driver* Current() {
  Choice& choice = TheChoice();
  std::call_once(choice.once, Choose, std::ref(choice));
  return choice.driver;
}

bool IsHeadless() {
  Current();
  return TheChoice().headless;
}

HeadlessDriver* Headless() {
  return IsHeadless() ? static_cast<HeadlessDriver*>(Current()) : nullptr;
}

}  // namespace pm::display
