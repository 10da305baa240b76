// The side pane's lists: the contents in the library's order, and the index in alphabetical order,
// narrowed by what the reader types.
#include "helpmgr/viewer.h"

#include "common/utf8.h"

#include <algorithm>
#include <map>

namespace pm::help {
// Makes both lists afresh from the library on each call, as rows of label text and panel id. A
// panel of depth 0 is left out of the contents, and one of depth 3 is indented by 2 * (3 - 1) = 4
// spaces.
std::vector<NavItem> ContentsItems(const Library& library) {
  std::vector<NavItem> items;
  for (const Panel& p : library.panels) {
    if (p.depth == 0) continue;
    items.push_back(NavItem{std::string(2 * (p.depth - 1), ' ') + p.title, p.id});
  }
  return items;
}

std::vector<NavItem> IndexItems(const Library& library, const std::string& filter) {
  std::string wanted = utf8::LowerAscii(filter);
  std::map<std::string, int> uses;
  for (const IndexEntry& e : library.index) ++uses[utf8::LowerAscii(e.term)];
  std::vector<NavItem> items;
  for (const IndexEntry& e : library.index) {
    std::string key = utf8::LowerAscii(e.term);
    if (key.find(wanted) == std::string::npos) continue;
    const Panel* panel = library.Find(e.panel);
    if (!panel) continue;
    std::string text = e.term;
    // A term with several entries gets the panel's title added to tell them apart. The count
    // covers the whole index, so the label does not change as the filter does.
    if (uses[key] > 1) text += " \xE2\x80\x94 " + panel->title;
    items.push_back(NavItem{text, e.panel});
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const NavItem& a, const NavItem& b) { return utf8::LowerAscii(a.text) < utf8::LowerAscii(b.text); });
  return items;
}

}  // namespace pm::help
