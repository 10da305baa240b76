// Internals of the list box: its items and selection, and the searches it answers, pure and tested
// without windows.
#pragma once

#include <pm/pmdef.h>

#include <string>
#include <vector>

namespace pm::win {

struct ListItem {
  std::string text;
  ULONG handle = 0;
};

struct ListModel {
  std::vector<ListItem> items;
  LONG selected = -1;  // LIT_NONE
  LONG top = 0;        // the first item shown

  LONG Count() const { return static_cast<LONG>(items.size()); }
  bool Valid(LONG index) const { return index >= 0 && index < Count(); }
  // Inserts at an index, at the end (LIT_END) or in order of the text ignoring case
  // (LIT_SORTASCENDING, LIT_SORTDESCENDING); answers the index it got, LIT_ERROR for a bad index.
  LONG Insert(LONG where, std::string text);
  bool Delete(LONG index);
  // The first item from `start` on (round the end) that the text matches as LSS_* flags say;
  // LIT_NONE for none. With LIT_FIRST the search starts at the first item.
  LONG Search(const std::string& text, ULONG flags, LONG start) const;
  // Keeps the top where `index` is in view with `rows` whole rows shown.
  void ScrollIntoView(LONG index, LONG rows);
  // The highest top that still fills the view.
  LONG MaxTop(LONG rows) const;
};

}  // namespace pm::win
