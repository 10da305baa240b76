// The dialog manager.
#include "pmwin/entry.h"
#include "pmwin/win.h"

namespace pm::win {

void RegisterEntryDialogClasses(HAB hab) { RegisterEntryFieldClass(hab); }

}  // namespace pm::win
