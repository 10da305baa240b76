// Internals of the notebook: its pages in order with their ids, where the book's parts lie, and
// how it is drawn. The pages and the layout are pure, tested without windows.
#pragma once

#include <pm/pmdef.h>

#include <string>
#include <vector>

namespace pm::win {

struct NotebookPage {
  ULONG id = 0;
  USHORT style = 0;  // BKA_MAJOR, BKA_STATUSTEXTON, BKA_AUTOPAGESIZE ...
  std::string tabText, statusText;
  HWND window = NULLHANDLE;
  bool Major() const;
};

// The pages in book order. Ids are never 0 and never used twice in one notebook.
class NotebookPages {
 public:
  // A page placed by BKA_FIRST, BKA_LAST, or BKA_NEXT / BKA_PREV of `reference`; 0 when the
  // reference is needed and unknown.
  ULONG Insert(ULONG reference, USHORT order, USHORT style);
  // The pages that BKA_SINGLE, BKA_TAB (the page and those after it up to the next major tab) or
  // BKA_ALL name, taken out of the book.
  std::vector<NotebookPage> Remove(ULONG id, USHORT how);
  // BKA_FIRST, BKA_LAST, BKA_NEXT or BKA_PREV of `reference`, among the major pages only when
  // `majorOnly`; 0 for none.
  ULONG Query(ULONG reference, USHORT order, bool majorOnly) const;
  NotebookPage* Find(ULONG id);
  const NotebookPage* Find(ULONG id) const;
  const std::vector<NotebookPage>& All() const { return pages_; }
  std::vector<NotebookPage>& All() { return pages_; }

 private:
  int IndexOf(ULONG id) const;  // -1 when absent
  std::vector<NotebookPage> pages_;
  ULONG nextId_ = 1;
};

// Where a notebook with major tabs at the right, back pages at the bottom right and the binding at
// the left puts its parts, in window coordinates.
struct NotebookLayout {
  RECTL page{};                      // the top page's outline
  RECTL binding{};                   // the band the binding is drawn in, across the page's left edge
  RECTL pageArea{};                  // where page windows go
  RECTL status{};                    // the status line, at the bottom of the page
  RECTL back{}, forward{};           // the page buttons, at the bottom right of the page
  LONG backPages = 0, backStep = 0;  // edges of the pages behind, each backStep further out
  std::vector<RECTL> tabs;           // one per major page, from the top
};

struct NotebookSizes {
  LONG tabCx = 0, tabCy = 0;
  LONG lineHeight = 0;  // of the notebook's font
  bool spiral = false;
};

NotebookLayout LayoutNotebook(LONG cx, LONG cy, size_t majorTabs, const NotebookSizes& sizes);

// ---- The window's state and its view ----------------------------------------------------------------

struct Notebook {
  NotebookPages pages;
  ULONG top = 0;  // the page on show
  LONG tabCx = 0, tabCy = 0;
  LONG pageRgb = -1, majorRgb = -1;  // -1 until set: the system's colours
};

NotebookLayout LayoutOf(HWND hwnd, const Notebook& nb);
void PaintNotebook(HWND hwnd, const Notebook& nb);

}  // namespace pm::win
