// Registers the standard control classes once per process, on the first use of any class: a
// library's initialisation may superclass them before the program has called WinInitialize.
#include "pmwin/win.h"

#include <atomic>

namespace pm::win {

// Each family of controls registers its own classes; a family not built in is simply absent.
void RegisterMenuClasses(HAB hab) __attribute__((weak));
void RegisterFrameClasses(HAB hab) __attribute__((weak));
void RegisterEntryDialogClasses(HAB hab) __attribute__((weak));
void RegisterSpinButtonClass(HAB hab) __attribute__((weak));
void RegisterSliderClass(HAB hab) __attribute__((weak));
void RegisterNotebookClass(HAB hab) __attribute__((weak));

void RegisterStandardClasses() {
  static std::atomic<bool> done{false};
  static std::mutex mutex;
  thread_local bool registering = false;  // the registrations below come back through here
  if (done.load(std::memory_order_acquire) || registering) return;
  std::lock_guard<std::mutex> lock(mutex);
  if (done.load(std::memory_order_relaxed)) return;
  registering = true;
  if (RegisterFrameClasses) RegisterFrameClasses(NULLHANDLE);
  if (RegisterMenuClasses) RegisterMenuClasses(NULLHANDLE);
  if (RegisterEntryDialogClasses) RegisterEntryDialogClasses(NULLHANDLE);
  if (RegisterSpinButtonClass) RegisterSpinButtonClass(NULLHANDLE);
  if (RegisterSliderClass) RegisterSliderClass(NULLHANDLE);
  if (RegisterNotebookClass) RegisterNotebookClass(NULLHANDLE);
  registering = false;
  done.store(true, std::memory_order_release);
}

}  // namespace pm::win
