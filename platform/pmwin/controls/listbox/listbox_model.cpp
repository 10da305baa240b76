// The list box's items: insertion in place or in order, deletion, search and the view's first row.
#include "pmwin/controls/listbox/listbox.h"

#include <pm/pmlist.h>

#include "common/utf8.h"

#include <algorithm>

namespace pm::win {
namespace {

bool Matches(const std::string& item, const std::string& wanted, ULONG flags) {
  std::string a = (flags & LSS_CASESENSITIVE) ? item : utf8::LowerAscii(item);
  std::string b = (flags & LSS_CASESENSITIVE) ? wanted : utf8::LowerAscii(wanted);
  if (flags & LSS_SUBSTRING) return a.find(b) != std::string::npos;
  if (flags & LSS_PREFIX) return a.compare(0, b.size(), b) == 0;
  return a == b;
}

}  // namespace

LONG ListModel::Insert(LONG where, std::string text) {
  LONG at = where;
  if (where == LIT_END) {
    at = Count();
  } else if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
    std::string key = utf8::LowerAscii(text);
    auto it = std::find_if(items.begin(), items.end(), [&](const ListItem& item) {
      std::string other = utf8::LowerAscii(item.text);
      return where == LIT_SORTASCENDING ? key < other : key > other;
    });
    at = static_cast<LONG>(it - items.begin());
  } else if (where < 0 || where > Count()) {
    return LIT_ERROR;
  }
  items.insert(items.begin() + at, ListItem{std::move(text), 0});
  if (selected >= at) ++selected;
  return at;
}

bool ListModel::Delete(LONG index) {
  if (!Valid(index)) return false;
  items.erase(items.begin() + index);
  if (selected == index) {
    selected = LIT_NONE;
  } else if (selected > index) {
    --selected;
  }
  top = std::clamp<LONG>(top, 0, std::max<LONG>(Count() - 1, 0));
  return true;
}

LONG ListModel::Search(const std::string& text, ULONG flags, LONG start) const {
  LONG n = Count();
  if (n == 0) return LIT_NONE;
  LONG from = start == LIT_FIRST ? 0 : std::clamp<LONG>(start, 0, n - 1);
  for (LONG k = 0; k < n; ++k) {
    LONG i = (from + k) % n;
    if (Matches(items[i].text, text, flags)) return i;
  }
  return LIT_NONE;
}

LONG ListModel::MaxTop(LONG rows) const {
  return std::max<LONG>(Count() - std::max<LONG>(rows, 1), 0);
}

void ListModel::ScrollIntoView(LONG index, LONG rows) {
  rows = std::max<LONG>(rows, 1);
  if (index < top) top = index;
  if (index >= top + rows) top = index - rows + 1;
  top = std::clamp<LONG>(top, 0, MaxTop(rows));
}

}  // namespace pm::win
