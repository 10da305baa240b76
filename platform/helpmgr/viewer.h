// Internals of the help window: where the reader has been, the lists of its side pane, and its two
// private window classes, the page of text and the window that holds the page, the buttons and the
// side pane.
#pragma once

#include "helpmgr/document.h"
#include "helpmgr/textlayout.h"

#include <pm/pmdef.h>

#include <string>
#include <vector>

namespace pm::help {

// ---- Where the reader has been (history.cpp) ----------------------------------------------------------

struct Location {
  const Library* library = nullptr;
  uint32_t panel = 0;
  LONG scroll = 0;  // how far down the page was when the reader left it
};

class History {
 public:
  // Goes to a new place: the current one, with its scroll, goes behind; what lay ahead is dropped.
  void Visit(Location to, LONG scrollOfCurrent);
  bool CanGoBack() const { return !back_.empty(); }
  bool CanGoForward() const { return !forward_.empty(); }
  // Steps back or forward, keeping the current place with its scroll on the other side.
  bool GoBack(LONG scrollOfCurrent);
  bool GoForward(LONG scrollOfCurrent);
  const Location* Current() const { return current_.library ? &current_ : nullptr; }

 private:
  std::vector<Location> back_, forward_;
  Location current_;
};

// ---- The side pane's lists (navigation.cpp) ---------------------------------------------------------------

struct NavItem {
  std::string text;
  uint32_t panel = 0;
};
// The panels listed in the contents, indented by their level.
std::vector<NavItem> ContentsItems(const Library& library);
// The index sorted without regard to case, narrowed to the terms that contain `filter` (any case);
// a term that leads to several panels is shown with each panel's title.
std::vector<NavItem> IndexItems(const Library& library, const std::string& filter);

// ---- The page of text (textview.cpp) -------------------------------------------------------------------------

inline constexpr const char* kTextViewClass = "#HelpText";
// What the page tells its owner through WM_CONTROL: a link was followed (mp2 = the panel id).
inline constexpr USHORT kLinkFollowed = 1;

void SetPage(HWND text, const Library* library, const Panel* panel, const std::string& heading, LONG scroll);
LONG PageScroll(HWND text);
MRESULT EXPENTRY TextViewWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The fonts of the page, by role.
const char* FontNameOf(FontRole role);

// ---- The help window (viewer.cpp) --------------------------------------------------------------------------------

inline constexpr const char* kViewerClass = "#HelpViewer";
MRESULT EXPENTRY ViewerWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace pm::help
