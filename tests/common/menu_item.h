// Items of menu templates that tests register as resources.
#pragma once

#include <pm/pm.h>
#include <pm/pmres.h>

#include <utility>
#include <vector>

namespace testsupport {

// A text item; with a submenu it opens that submenu.
inline ResMenuItem MenuItem(const char* text, ULONG id, ULONG attributes = 0,
                            std::vector<ResMenuItem> submenu = {}) {
  ResMenuItem item;
  item.text = text;
  item.id = id;
  item.style = MIS_TEXT | (submenu.empty() ? 0 : MIS_SUBMENU);
  item.attributes = attributes;
  item.submenu = std::move(submenu);
  return item;
}

}  // namespace testsupport
