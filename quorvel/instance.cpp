// The instance title against the session's switch list.
#include "instance.h"

#include <cstdio>

namespace {

std::string NumberedTitle(const std::string& appName, LONG instance) {
  if (instance == 1) return appName;
  char title[100];
  std::snprintf(title, sizeof title, "%s [%ld]", appName.c_str(), long(instance));
  return title;
}

}  // namespace

InstanceTitle ChooseInstanceTitle(const std::string& appName, const std::vector<TaskEntry>& tasks) {
  InstanceTitle result{appName, 1};
  // A match starts the scan over: a later candidate may be carried by an entry seen earlier.
  for (size_t i = 0; i < tasks.size();) {
    if (tasks[i].visible && tasks[i].title == result.title) {
      result.title = NumberedTitle(appName, ++result.instance);
      i = 0;
    } else {
      ++i;
    }
  }
  return result;
}

std::vector<TaskEntry> ReadTaskList(HAB hab) {
  std::vector<TaskEntry> tasks;
  ULONG count = WinQuerySwitchList(hab, nullptr, 0);
  if (count == 0) return tasks;
  ULONG size = offsetof(SWBLOCK, aswentry) + count * sizeof(SWENTRY);
  PVOID block = nullptr;
  if (DosAllocMem(&block, size, PAG_READ | PAG_WRITE | PAG_COMMIT) != NO_ERROR) return tasks;
  auto* list = static_cast<PSWBLOCK>(block);
  count = WinQuerySwitchList(hab, list, size);
  for (ULONG i = 0; i < count; ++i) {
    const SWCNTRL& entry = list->aswentry[i].swctl;
    tasks.push_back({std::string(entry.szSwtitle), (entry.uchVisibility & SWL_INVISIBLE) == 0, entry.hwnd});
  }
  DosFreeMem(block);
  return tasks;
}
