// The instance title: the first of "Quorvel", "Quorvel [2]", "Quorvel [3]", ... that no visible
// task-list entry carries.
#pragma once

#include <pm/pm.h>

#include <string>
#include <vector>

struct TaskEntry {
  std::string title;
  bool visible;
  HWND hwnd = NULLHANDLE;  // the entry's window
};

struct InstanceTitle {
  std::string title;
  LONG instance;  // 1 for the bare application name
};

// Each candidate is compared whole and case-sensitively; entries marked invisible never count.
InstanceTitle ChooseInstanceTitle(const std::string& appName, const std::vector<TaskEntry>& tasks);

// A visible, jumpable switch entry of this process for `frame`.
SWCNTRL SwitchEntryOf(HWND frame, const std::string& title);

// Chooses the frame's instance title and adds its switch entry in one step of the session's switch
// list, so that copies started together never share a title.
InstanceTitle AddInstanceSwitchEntry(HWND frame, const std::string& appName);

// The session's task list, read from the switch list.
std::vector<TaskEntry> ReadTaskList(HAB hab);
