// The notebook's pages in book order, and the layout of its parts.
#include "pmwin/controls/notebook/notebook.h"

#include <pm/pmnotebook.h>

#include <algorithm>

namespace pm::win {

bool NotebookPage::Major() const {
  return style & BKA_MAJOR;
}

int NotebookPages::IndexOf(ULONG id) const {
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

NotebookPage* NotebookPages::Find(ULONG id) {
  int i = IndexOf(id);
  return i < 0 ? nullptr : &pages_[i];
}

const NotebookPage* NotebookPages::Find(ULONG id) const {
  int i = IndexOf(id);
  return i < 0 ? nullptr : &pages_[i];
}

ULONG NotebookPages::Insert(ULONG reference, USHORT order, USHORT style) {
  size_t at = pages_.size();
  if (order == BKA_FIRST) {
    at = 0;
  } else if (order == BKA_NEXT || order == BKA_PREV) {
    int i = IndexOf(reference);
    if (i < 0) return 0;
    at = static_cast<size_t>(order == BKA_NEXT ? i + 1 : i);
  } else if (order != BKA_LAST) {
    return 0;
  }
  NotebookPage page;
  page.id = nextId_++;
  page.style = style;
  pages_.insert(pages_.begin() + static_cast<long>(at), page);
  return page.id;
}

std::vector<NotebookPage> NotebookPages::Remove(ULONG id, USHORT how) {
  std::vector<NotebookPage> removed;
  if (how == BKA_ALL) {
    removed.swap(pages_);
    return removed;
  }
  int first = IndexOf(id);
  if (first < 0) return removed;
  auto end = pages_.begin() + first + 1;
  if (how == BKA_TAB) {
    while (end != pages_.end() && !end->Major()) ++end;
  } else if (how != BKA_SINGLE) {
    return removed;
  }
  removed.assign(pages_.begin() + first, end);
  pages_.erase(pages_.begin() + first, end);
  return removed;
}

ULONG NotebookPages::Query(ULONG reference, USHORT order, bool majorOnly) const {
  auto counts = [&](size_t i) { return !majorOnly || pages_[i].Major(); };
  int n = static_cast<int>(pages_.size());
  int from = 0, step = 1;
  switch (order) {
    case BKA_FIRST: from = 0, step = 1; break;
    case BKA_LAST: from = n - 1, step = -1; break;
    case BKA_NEXT:
    case BKA_PREV: {
      int at = IndexOf(reference);
      if (at < 0) return 0;
      step = order == BKA_NEXT ? 1 : -1;
      from = at + step;
      break;
    }
    default: return 0;
  }
  for (int i = from; i >= 0 && i < n; i += step) {
    if (counts(static_cast<size_t>(i))) return pages_[static_cast<size_t>(i)].id;
  }
  return 0;
}

NotebookLayout LayoutNotebook(LONG cx, LONG cy, size_t majorTabs, const NotebookSizes& sizes) {
  constexpr LONG kMargin = 2, kInset = 3;
  NotebookLayout l;
  l.backPages = 3;
  l.backStep = 2;
  LONG depth = l.backPages * l.backStep;
  LONG bindingWidth = sizes.spiral ? 16 : 6;
  l.binding = RECTL{kMargin, kMargin + depth, kMargin + bindingWidth, cy - kMargin};
  l.page =
      RECTL{kMargin + bindingWidth / 2, kMargin + depth, cx - kMargin - depth - sizes.tabCx, cy - kMargin};
  // The bottom row holds the status line and the page buttons.
  LONG row = std::max<LONG>(sizes.lineHeight + 4, 16);
  LONG button = row - 2;
  l.forward = RECTL{l.page.xRight - kInset - button, l.page.yBottom + kInset, l.page.xRight - kInset,
                    l.page.yBottom + kInset + button};
  l.back = RECTL{l.forward.xLeft - button - 1, l.forward.yBottom, l.forward.xLeft - 1, l.forward.yTop};
  LONG left = l.binding.xRight + kInset;
  l.status = RECTL{left, l.page.yBottom + kInset, l.back.xLeft - kInset, l.page.yBottom + kInset + row};
  l.pageArea = RECTL{left, l.status.yTop + 1, l.page.xRight - kInset, l.page.yTop - kInset};
  for (size_t i = 0; i < majorTabs; ++i) {
    LONG top = l.page.yTop - kInset - static_cast<LONG>(i) * sizes.tabCy;
    l.tabs.push_back(RECTL{l.page.xRight, top - sizes.tabCy, l.page.xRight + depth + sizes.tabCx, top});
  }
  return l;
}

}  // namespace pm::win
