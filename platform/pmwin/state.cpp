// The shared window state and its lookups.
#include "pmwin/win.h"

#include <algorithm>

namespace pm::win {

// Answers questions about the window tree kept in one shared State: which window a handle names,
// which top-level window holds it, where it lies and which child covers a point. Windows refer to
// each other by handle, so each step of a walk goes through Find and stops at a handle that is
// unknown. None of these functions takes a lock; WinSetWindowText, for one, holds S().mutex around
// its lookups.
State& S() {
  static State* state = new State;  // never destroyed: threads may still run during exit
  return *state;
}

Window* Find(HWND hwnd) {
  auto& windows = S().windows;
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second.get();
}

HWND TopLevelOf(HWND hwnd) {
  Window* w = Find(hwnd);
  while (w && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT && w->parent != NULLHANDLE) {
    Window* parent = Find(w->parent);
    if (!parent) break;
    w = parent;
  }
  return w ? w->hwnd : NULLHANDLE;
}

HWND ActivationTargetOf(HWND hwnd) {
  HWND top = TopLevelOf(hwnd);
  // A popup hands activation to its owner's top-level window, as many levels as it takes.
  for (int depth = 0; depth < 16; ++depth) {
    Window* w = Find(top);
    // Owners that form a ring cannot hang this walk, because it gives up after 16 levels.
    if (!w || !w->noActivate || !w->owner || w->owner == HWND_DESKTOP) break;
    top = TopLevelOf(w->owner);
  }
  return top;
}

bool IsDescendant(HWND hwnd, HWND ancestor) {
  for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
    if (w->hwnd == ancestor) return true;
  }
  return false;
}

POINTL OriginInTopLevel(const Window* w) {
  POINTL p{0, 0};
  // Stops before adding the top-level window's own position, which OriginOnDesktop does add.
  while (w && w->parent != HWND_DESKTOP && w->parent != HWND_OBJECT && w->parent != NULLHANDLE) {
    p.x += w->x;
    p.y += w->y;
    w = Find(w->parent);
  }
  return p;
}

POINTL OriginOnDesktop(const Window* w) {
  POINTL p{0, 0};
  while (w && w->hwnd != HWND_DESKTOP && w->hwnd != HWND_OBJECT) {
    p.x += w->x;
    p.y += w->y;
    w = Find(w->parent);
  }
  return p;
}

namespace {

Window* ChildAt(const Window* parent, POINTL p, bool mouse) {
  for (HWND child : parent->children) {
    Window* c = Find(child);
    // The far edges are exclusive: x 10 with cx 5 covers 10 to 14.
    if (c && (c->style & WS_VISIBLE) && !(c->style & WS_MINIMIZED) && p.x >= c->x && p.y >= c->y &&
        p.x < c->x + c->cx && p.y < c->y + c->cy) {
      if (mouse && c->cls && c->cls->mouseThrough && c->cls->mouseThrough(c->style)) continue;
      return c;
    }
  }
  return nullptr;
}

}  // namespace

Window* ChildAtLocked(const Window* parent, POINTL p) {
  return ChildAt(parent, p, false);
}

Window* ChildUnderMouseLocked(const Window* parent, POINTL p) {
  return ChildAt(parent, p, true);
}

}  // namespace pm::win
