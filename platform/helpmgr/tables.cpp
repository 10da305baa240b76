// Help tables: a window's entry names a subtable of item panels and an extended-help panel.
#include "helpmgr/help.h"

namespace pm::help {

// Turns a window id and an optional item id into a panel number. LoadHelpTables copies one table
// and the subtables its entries name out of the resources; LookUp then searches that copy, first
// by window and then by item. The entry returned here points into `entries`, so it lasts only
// while that vector is unchanged.
const ResHelpItem* HelpTables::EntryFor(ULONG windowId) const {
  for (const ResHelpItem& e : entries) {
    if (e.windowId == windowId) return &e;
  }
  return nullptr;
}

std::optional<ULONG> HelpTables::PanelFor(const ResHelpItem& entry, ULONG item) const {
  auto sub = subtables.find(entry.subtableId);
  if (sub == subtables.end()) return std::nullopt;
  for (const auto& [id, panel] : sub->second) {
    if (id == item) return panel;
  }
  return std::nullopt;
}

std::optional<HelpTables> LoadHelpTables(const PmResources* resources, ULONG tableId) {
  if (!resources) return std::nullopt;
  for (const ResHelpTable& table : resources->helpTables) {
    if (table.id != tableId) continue;
    HelpTables t;
    t.entries = table.items;
    for (const ResHelpItem& e : table.items) {
      for (const ResHelpSubtable& sub : resources->helpSubtables) {
        if (sub.id == e.subtableId) t.subtables[sub.id] = sub.itemToPanel;
      }
    }
    return t;
  }
  return std::nullopt;
}

Lookup LookUp(const HelpTables& tables, ULONG windowId, std::optional<ULONG> item) {
  const ResHelpItem* entry = tables.EntryFor(windowId);
  if (!entry) return Lookup{};
  Lookup l;
  // Filled in before the item is tried, so a caller told ItemNotFound still has a panel to fall
  // back on, as when the entry's subtable is absent.
  l.extended = entry->extendedHelpPanel;
  if (!item) {
    l.outcome = Lookup::Outcome::Panel;
    l.panel = entry->extendedHelpPanel;
  } else if (std::optional<ULONG> panel = tables.PanelFor(*entry, *item)) {
    l.outcome = Lookup::Outcome::Panel;
    l.panel = *panel;
  } else {
    l.outcome = Lookup::Outcome::ItemNotFound;
  }
  return l;
}

}  // namespace pm::help
