// Registers the standard control classes once per process, at the first WinInitialize.
#include "pmwin/win.h"

namespace pm::win {

// Each family of controls registers its own classes; a family not built in is simply absent.
void RegisterMenuClasses(HAB hab) __attribute__((weak));
void RegisterFrameClasses(HAB hab) __attribute__((weak));
void RegisterEntryDialogClasses(HAB hab) __attribute__((weak));

void RegisterStandardClasses(HAB hab) {
  static std::once_flag once;
  std::call_once(once, [hab] {
    if (RegisterFrameClasses) RegisterFrameClasses(hab);
    if (RegisterMenuClasses) RegisterMenuClasses(hab);
    if (RegisterEntryDialogClasses) RegisterEntryDialogClasses(hab);
  });
}

}  // namespace pm::win
