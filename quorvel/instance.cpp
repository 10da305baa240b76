// The instance title against the session's switch list.
#include "instance.h"

#include "textbuf.h"

#include <cstdio>

namespace {

// Picks a title no visible switch-list entry carries and registers the frame under it.
// AddInstanceSwitchEntry hands ChooseUnderLock to PmAddChosenSwitchEntry; the callback turns the
// raw entries it receives into TaskEntry values, runs the title search over them and writes the
// winner into the entry being added. The same title travels back to the caller through Choice.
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
      // With visible entries "Quorvel [2]" and "Quorvel", the second matches first; only the
      // restart lets "Quorvel [2]" match at index 0, giving "Quorvel [3]".
      i = 0;
    } else {
      ++i;
    }
  }
  return result;
}

namespace {

// Passed through the callback's untyped context: appName is borrowed from the caller, title
// carries the result out.
struct Choice {
  const std::string* appName;
  InstanceTitle title;
};

std::vector<TaskEntry> TasksOf(const SWENTRY* entries, ULONG count) {
  std::vector<TaskEntry> tasks;
  for (ULONG i = 0; i < count; ++i) {
    const SWCNTRL& entry = entries[i].swctl;
    tasks.push_back({std::string(entry.szSwtitle), (entry.uchVisibility & SWL_INVISIBLE) == 0, entry.hwnd});
  }
  return tasks;
}

VOID ChooseUnderLock(const SWENTRY* entries, ULONG count, PSWCNTRL entry, PVOID context) {
  auto* choice = static_cast<Choice*>(context);
  choice->title = ChooseInstanceTitle(*choice->appName, TasksOf(entries, count));
  CopyText(entry->szSwtitle, sizeof entry->szSwtitle, choice->title.title.c_str());
}

}  // namespace

SWCNTRL SwitchEntryOf(HWND frame, const std::string& title) {
  SWCNTRL entry{};
  entry.hwnd = frame;
  WinQueryWindowProcess(frame, &entry.idProcess, nullptr);
  entry.uchVisibility = SWL_VISIBLE;
  entry.fbJump = SWL_JUMPABLE;
  CopyText(entry.szSwtitle, sizeof entry.szSwtitle, title.c_str());
  return entry;
}

InstanceTitle AddInstanceSwitchEntry(HWND frame, const std::string& appName) {
  SWCNTRL entry = SwitchEntryOf(frame, appName);
  Choice choice{&appName, InstanceTitle{appName, 1}};
  if (!PmAddChosenSwitchEntry(&entry, ChooseUnderLock, &choice)) {
    // Without a switch list there is nobody to tell apart from.
    return InstanceTitle{appName, 1};
  }
  return choice.title;
}

std::vector<TaskEntry> ReadTaskList(HAB hab) {
  std::vector<TaskEntry> tasks;
  ULONG count = WinQuerySwitchList(hab, nullptr, 0);
  if (count == 0) return tasks;
  // SWBLOCK already declares room for an entry, so the size counts from the array's offset instead
  // of sizeof(SWBLOCK).
  ULONG size = offsetof(SWBLOCK, aswentry) + count * sizeof(SWENTRY);
  PVOID block = nullptr;
  if (DosAllocMem(&block, size, PAG_READ | PAG_WRITE | PAG_COMMIT) != NO_ERROR) return tasks;
  auto* list = static_cast<PSWBLOCK>(block);
  count = WinQuerySwitchList(hab, list, size);
  // TasksOf copies the titles into strings, so the result outlives the block freed next.
  tasks = TasksOf(list->aswentry, count);
  DosFreeMem(block);
  return tasks;
}
