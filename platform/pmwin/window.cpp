// Creating and destroying windows, the window tree, window words, subclassing and the process and
// thread a window belongs to.
#include "pmwin/global_keys.h"
#include "pmwin/remote.h"
#include "pmwin/win.h"

#include "access/access.h"
#include "common/shared.h"
#include "pmshapi/shl.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace pm::win {
namespace {

// Handles come from the shared allocator in runs of this many, so most creations need no shared
// call. A block starting at 256 serves 256 to 319, and the next request fetches another block.
constexpr uint32_t kHandleBlock = 64;
// The class style bits that WinCreateWindow adds to the caller's flags. Other class bits, such as
// CS_SIZEREDRAW, stay on the class.
constexpr ULONG kStyleFromClass =
    WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_PARENTCLIP | WS_SAVEBITS | WS_SYNCPAINT;

// NULLHANDLE when no handle can be had. A process that went on alone hands out handles from the first
// again: those its windows still hold are passed over.
HWND AllocateHandleLocked() {
  State& s = S();
  for (;;) {
    // Zero means that no block has been had yet. A failed allocation leaves nextHandle at
    // NULLHANDLE, so the next call asks again.
    if (s.nextHandle == 0 || s.nextHandle >= s.handleLimit) {
      s.nextHandle = pm::shared::AllocateHandleBlock(kHandleBlock);
      if (s.nextHandle == NULLHANDLE) return NULLHANDLE;
      s.handleLimit = s.nextHandle + kHandleBlock;
      NoteOwnHandles(s.nextHandle, kHandleBlock);
    }
    HWND hwnd = s.nextHandle++;
    if (!Find(hwnd)) return hwnd;
  }
}

// The data is a ULONG byte count, which leaves out its own four bytes, followed by records of id,
// length and value. With one 8-byte value the count is 16: the record starts at offset 4, the next
// offset is 20, and the loop ends because 28 exceeds 20. The memcpy reads cope with a header left
// unaligned by a value of odd length.
void ParsePresParams(Window* w, const void* data) {
  if (!data) return;
  const auto* bytes = static_cast<const BYTE*>(data);
  ULONG total;
  memcpy(&total, bytes, sizeof total);
  ULONG offset = sizeof(ULONG);
  while (offset + 2 * sizeof(ULONG) <= total + sizeof(ULONG)) {
    ULONG id, cb;
    memcpy(&id, bytes + offset, sizeof id);
    memcpy(&cb, bytes + offset + sizeof(ULONG), sizeof cb);
    const BYTE* value = bytes + offset + 2 * sizeof(ULONG);
    w->presParams.push_back(PresParam{id, std::vector<BYTE>(value, value + cb)});
    offset += 2 * sizeof(ULONG) + cb;
  }
}

void InsertChildLocked(Window* parent, HWND hwnd, HWND behind) {
  auto& kids = parent->children;
  if (behind == HWND_BOTTOM) {
    kids.push_back(hwnd);
  } else if (behind == HWND_TOP || behind == NULLHANDLE) {
    kids.insert(kids.begin(), hwnd);
  } else {
    // A sibling that is not in the list puts the window at the bottom. With children A, B, C and
    // behind = A, the result is A, the new window, B, C.
    auto it = std::find(kids.begin(), kids.end(), behind);
    kids.insert(it == kids.end() ? kids.end() : it + 1, hwnd);
  }
}

// Finds the list through w->parent, so it must run before that field is changed. The field itself
// is left alone.
void UnlinkLocked(Window* w) {
  if (Window* parent = Find(w->parent)) {
    auto& kids = parent->children;
    kids.erase(std::remove(kids.begin(), kids.end(), w->hwnd), kids.end());
  }
}

// At most four bytes of the value count against the class's size, so an 8-byte pointer fits a slot
// declared as four. With cbWindowData 4, a pointer at index 0 passes (0 + 4 <= 4) and its upper
// half lands in the padding that WinCreateWindow adds to `words`; index 1 is refused.
bool ValidIndex(const Window* w, LONG index, size_t size) {
  return w->cls && index >= 0 &&
         static_cast<size_t>(index) + std::min<size_t>(size, 4) <= w->cls->cbWindowData;
}

// The class's window data at a non-negative index; false, and nothing read or written, outside it.
template <typename T>
bool ReadWord(const Window* w, LONG index, T* value) {
  if (!ValidIndex(w, index, sizeof(T))) return false;
  // The index need not be aligned for T, hence memcpy rather than a cast.
  memcpy(value, w->words.data() + index, sizeof(T));
  return true;
}

template <typename T>
bool WriteWord(Window* w, LONG index, T value) {
  if (!ValidIndex(w, index, sizeof(T))) return false;
  memcpy(w->words.data() + index, &value, sizeof(T));
  return true;
}

}  // namespace

bool IsTopLevel(const Window* w) {
  return w->parent == HWND_DESKTOP;
}

// Returns true at once for a child window or one that already has its image, so it can be called
// without checking first. The size is limited before the image is made from it, and the image
// comes before the display surface, so a failure leaves no surface behind. Without a display
// driver the image alone is made.
bool AttachSurfaceLocked(Window* w) {
  if (w->image || !IsTopLevel(w)) return true;
  LimitTopLevelSize(&w->cx, &w->cy);
  if (!ResizeImageLocked(w, w->cx, w->cy)) return false;
  if (display::Driver* d = display::Current()) {
    // The surface is given the top-level window that contains the owner, as the owner itself may
    // be a child control. The desktop as owner counts as none.
    HWND ownerTop = w->owner && w->owner != HWND_DESKTOP ? TopLevelOf(w->owner) : NULLHANDLE;
    d->CreateSurface(w->hwnd, w->cls ? w->cls->surfaceKind : display::SurfaceKind::Frame, ownerTop,
                     RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy});
    d->SetSurfaceTitle(w->hwnd, w->text);
  }
  return true;
}

// The image marks a window that has a surface, so the call does nothing for a child window.
void DetachSurfaceLocked(Window* w) {
  if (!w->image) return;
  if (display::Driver* d = display::Current()) d->DestroySurface(w->hwnd);
  cairo_surface_destroy(w->image);
  w->image = nullptr;
  w->hasDirty = false;
}

// An unregistered name is ignored. The kind is read when a surface is created, so a later change
// does not reach surfaces that already exist.
void SetClassSurfaceKind(const char* className, display::SurfaceKind kind) {
  Guard lock(S().mutex);
  auto it = S().classes.find(className);
  if (it != S().classes.end()) it->second->surfaceKind = kind;
}

void SetClassMouseThrough(const char* className, MouseThrough mouseThrough) {
  Guard lock(S().mutex);
  auto it = S().classes.find(className);
  if (it != S().classes.end()) it->second->mouseThrough = mouseThrough;
}

void SetNoActivate(HWND hwnd, bool noActivate) {
  Guard lock(S().mutex);
  if (Window* w = Find(hwnd)) w->noActivate = noActivate;
}

}  // namespace pm::win

using namespace pm::win;

// Builds the window under the lock, then releases it for WM_CREATE, WM_SIZE and showing, each of
// which can run program code. After such calls the window is looked up again instead of keeping
// the pointer.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams) {
  pthread_testcancel();
  Queue* q = CurrentQueue();
  // The calling thread must have a queue, since the window takes its queue and thread id from it.
  if (!q || !pszClass) return NULLHANDLE;
  // Must come before the lock is taken: on first use it sets class properties through functions
  // that take the same non-recursive mutex.
  RegisterStandardClasses();
  HWND hwnd;
  {
    Guard lock(S().mutex);
    auto cls = S().classes.find(pszClass);
    Window* parent = Find(hwndParent);
    if (cls == S().classes.end() || !parent) return NULLHANDLE;
    // A missing owner is dropped and creation goes on, whereas a missing parent or class ends it.
    if (hwndOwner && !Find(hwndOwner)) hwndOwner = NULLHANDLE;
    hwnd = AllocateHandleLocked();
    if (hwnd == NULLHANDLE) return NULLHANDLE;
    auto w = std::make_unique<Window>();
    w->hwnd = hwnd;
    w->cls = cls->second.get();
    w->proc = w->cls->proc;
    // WS_VISIBLE stays in the style through WM_CREATE, which may take it away; the window is
    // shown properly once it has been created.
    w->style = flStyle | (w->cls->style & kStyleFromClass);
    w->id = id;
    w->parent = hwndParent;
    w->owner = hwndOwner;
    w->x = x;
    w->y = y;
    w->cx = std::max<LONG>(cx, 0);
    w->cy = std::max<LONG>(cy, 0);
    w->text = pszName ? pszName : "";
    // The window data starts as zeros. The extra pointer width is the padding ValidIndex relies
    // on.
    w->words.assign(w->cls->cbWindowData + sizeof(void*), 0);
    w->queue = q;
    w->tid = q->tid;
    ParsePresParams(w.get(), pPresParams);
    // A top-level window whose back buffer cannot be had is not made at all.
    if (!AttachSurfaceLocked(w.get())) return NULLHANDLE;
    // Attaching may have reduced the size, so the values passed on in CREATESTRUCT and WM_SIZE are
    // taken from the window.
    if (IsTopLevel(w.get())) {
      cx = w->cx;
      cy = w->cy;
    }
    // The window enters the table only once its surface exists, so the failure above has nothing
    // to unlink, and before WM_CREATE, so its procedure can use the handle. `parent` stays valid
    // when the map grows, because the map holds pointers to the windows.
    S().windows[hwnd] = std::move(w);
    InsertChildLocked(parent, hwnd, hwndInsertBehind);
  }
  // The initialisers are positional and follow the structure's order, with cy before cx and y
  // before x.
  CREATESTRUCT cs{pPresParams, pCtlData, id,      hwndInsertBehind, hwndOwner, cy,        cx,
                  y,           x,        flStyle, pszName,          pszClass,  hwndParent};
  // A nonzero answer refuses the window. Destroying it sends WM_DESTROY, so a procedure must cope
  // with that message after a WM_CREATE it refused.
  if (CallProc(hwnd, WM_CREATE, MPFROMP(pCtlData), MPFROMP(&cs))) {
    WinDestroyWindow(hwnd);
    return NULLHANDLE;
  }
  bool show;
  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w) return NULLHANDLE;
    w->created = true;
    // The visible bit is remembered and cleared so that WinShowWindow starts from a hidden window.
    show = w->style & WS_VISIBLE;
    w->style &= ~WS_VISIBLE;
  }
  if (hwndParent == HWND_DESKTOP) pm::access::Begin();
  pm::access::Tell(hwnd, pm::access::Change::Created);
  if (cx > 0 || cy > 0) CallProc(hwnd, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(cx, cy));
  if (show) WinShowWindow(hwnd, TRUE);
  // The size and show steps may have ended in the window's destruction, so the handle is returned
  // only if it still exists.
  Guard lock(S().mutex);
  return Find(hwnd) ? hwnd : NULLHANDLE;
}

// Takes focus, capture and activation away, sends WM_DESTROY, destroys the children and the owned
// top-level windows, and only then removes the window from the table. The window's own procedure
// therefore hears WM_DESTROY before those of its children.
BOOL WinDestroyWindow(HWND hwnd) {
  pthread_testcancel();
  if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return FALSE;
  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    // The destroying flag makes a second call, such as one from the WM_DESTROY handler, return
    // FALSE instead of starting over.
    if (!w || w->destroying) return FALSE;
    // A window is destroyed on the thread that owns its queue. The lock is released first because
    // RunOnOwner waits for that thread; if the window has gone by then, result stays FALSE.
    if (w->queue && w->queue != CurrentQueue()) {
      lock.unlock();
      BOOL result = FALSE;
      RunOnOwner(hwnd, [&] { result = WinDestroyWindow(hwnd); });
      return result;
    }
    w->destroying = true;
  }
  // Whatever had the focus inside the window loses it first.
  HWND focus;
  {
    Guard lock(S().mutex);
    // The focus may be on a descendant rather than on the window itself.
    focus = IsDescendant(S().focus, hwnd) ? S().focus : NULLHANDLE;
  }
  if (focus) {
    CallProc(focus, WM_SETFOCUS, MPFROMHWND(NULLHANDLE), MPFROMLONG(FALSE));
    Guard lock(S().mutex);
    // The procedure may have moved the focus elsewhere in answer to the message, and that choice
    // is kept.
    if (S().focus == focus) S().focus = NULLHANDLE;
  }
  {
    Guard lock(S().mutex);
    if (IsDescendant(S().capture, hwnd)) S().capture = NULLHANDLE;
    if (S().active == hwnd) S().active = NULLHANDLE;
    Window* w = Find(hwnd);
    // A visible child uncovers part of its parent, so that area is repainted. The rectangle is in
    // the parent's coordinates, as x and y are.
    if (w && (w->style & WS_VISIBLE) && !IsTopLevel(w)) {
      if (Window* parent = Find(w->parent)) {
        InvalidateLocked(parent, RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy}, true);
      }
    }
  }
  pm::access::Tell(hwnd, pm::access::Change::Destroyed);
  CallProc(hwnd, WM_DESTROY, MPVOID, MPVOID);

  // The handles are copied first because each destruction changes both the child list and the
  // window table. Owned windows that are not top-level are left out: they live on and lose their
  // owner below.
  std::vector<HWND> dependents;
  {
    Guard lock(S().mutex);
    if (Window* w = Find(hwnd)) dependents = w->children;
    for (auto& [other, ow] : S().windows) {
      if (ow->owner == hwnd && IsTopLevel(ow.get())) dependents.push_back(other);
    }
  }
  for (HWND dependent : dependents) WinDestroyWindow(dependent);

  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w) return TRUE;
    UnlinkLocked(w);
    RemoveTimersLocked(hwnd);
    if (Queue* q = w->queue) {
      auto& posted = q->posted;
      // Drops messages still posted for this window, so the message loop does not receive them for
      // a dead handle.
      posted.erase(
          std::remove_if(posted.begin(), posted.end(), [&](const QMSG& m) { return m.hwnd == hwnd; }),
          posted.end());
    }
    DetachSurfaceLocked(w);
    for (auto& [other, ow] : S().windows) {
      if (ow->owner == hwnd) ow->owner = NULLHANDLE;
    }
    // This frees the Window, so the surface must be detached before it and w must not be used
    // after it.
    S().windows.erase(hwnd);
  }
  pm::shl::WindowDestroyed(hwnd);  // the task list drops the window's entries
  ForgetGlobalKeys(hwnd);
  return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd) {
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  // A window stays in the table while it is being destroyed but already counts as gone here.
  return w && !w->destroying;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return NULLHANDLE;
  // Steps through the parent's z-order, topmost first. Among A, B, C the next of A is B, and the
  // previous of A is NULLHANDLE.
  auto sibling = [&](int step) -> HWND {
    Window* parent = Find(w->parent);
    if (!parent) return NULLHANDLE;
    auto& kids = parent->children;
    auto it = std::find(kids.begin(), kids.end(), hwnd);
    if (it == kids.end()) return NULLHANDLE;
    if (step > 0) return (it + 1 == kids.end()) ? NULLHANDLE : *(it + 1);
    return it == kids.begin() ? NULLHANDLE : *(it - 1);
  };
  switch (cmd) {
    case QW_NEXT: return sibling(+1);
    case QW_PREV: return sibling(-1);
    case QW_TOP: return w->children.empty() ? NULLHANDLE : w->children.front();
    case QW_BOTTOM: return w->children.empty() ? NULLHANDLE : w->children.back();
    case QW_OWNER: return w->owner;
    case QW_PARENT: return w->parent;
    case QW_NEXTTOP: return sibling(+1);
    case QW_PREVTOP: return sibling(-1);
    case QW_FRAMEOWNER: return w->owner;
    default: return NULLHANDLE;
  }
}

BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  Window* parent = Find(hwndNewParent);
  // IsDescendant counts the window itself, so neither it nor anything inside it can become its
  // parent, which would make a loop in the tree.
  if (!w || !parent || IsDescendant(hwndNewParent, hwnd)) return FALSE;
  if (w->parent == hwndNewParent) return TRUE;
  if (hwndNewParent == HWND_DESKTOP) {
    // Becoming top-level needs a back buffer: without one the window stays where it was.
    HWND oldParent = std::exchange(w->parent, HWND_DESKTOP);
    bool attached = AttachSurfaceLocked(w);
    w->parent = oldParent;
    if (!attached) return FALSE;
  }
  // Tests the old parent: a child leaves a gap there to repaint, while a window on the desktop
  // does not.
  if ((w->style & WS_VISIBLE) && !IsTopLevel(w)) {
    if (Window* old = Find(w->parent))
      InvalidateLocked(old, RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy}, true);
  }
  UnlinkLocked(w);
  w->parent = hwndNewParent;
  InsertChildLocked(parent, hwnd, HWND_TOP);
  if (IsTopLevel(w)) {
    if (w->style & WS_VISIBLE) {
      if (pm::display::Driver* d = pm::display::Current()) d->ShowSurface(hwnd, true);
    }
  } else {
    // Releases the surface of a window that leaves the desktop; a move between two ordinary
    // parents has none to release.
    DetachSurfaceLocked(w);
  }
  if (w->style & WS_VISIBLE) InvalidateLocked(w, RECTL{0, 0, w->cx, w->cy}, true);
  return TRUE;
}

BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  w->owner = hwndNewOwner;
  return TRUE;
}

// Searches direct children only, from the top of the z-order, so of several with the same id the
// topmost is returned. Children being destroyed are passed over.
HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* parent = Find(hwndParent);
  if (!parent) return NULLHANDLE;
  for (HWND child : parent->children) {
    Window* c = Find(child);
    if (c && c->id == id && !c->destroying) return child;
  }
  return NULLHANDLE;
}

HWND WinQueryDesktopWindow(HAB, HDC) {
  return HWND_DESKTOP;
}
HWND WinQueryObjectWindow(HWND) {
  return HWND_OBJECT;
}

BOOL WinIsChild(HWND hwnd, HWND hwndParent) {
  Guard lock(S().mutex);
  return IsDescendant(hwnd, hwndParent);
}

BOOL WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // The table holds this process's windows, so the process id is its own. Either output pointer
  // may be null.
  if (ppid) *ppid = static_cast<PID>(getpid());
  if (ptid) *ptid = w->tid;
  return TRUE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  // The procedure is a field of the window, not part of its data, so this index is handled before
  // ReadWord. An index outside the data gives nullptr, just as a stored null pointer does.
  if (index == QWP_PFNWP) return reinterpret_cast<PVOID>(w->proc);
  PVOID p = nullptr;
  ReadWord(w, index, &p);
  return p;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (index == QWP_PFNWP) {
    w->proc = reinterpret_cast<PFNWP>(p);
    return TRUE;
  }
  return WriteWord(w, index, p);
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case QWL_STYLE: return w->style;
    case QWL_HMQ: return w->queue ? w->queue->hmq : 0;
    default: break;
  }
  ULONG value = 0;
  ReadWord(w, index, &value);
  return value;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (index == QWL_STYLE) {
    // Only the stored bits change: setting WS_VISIBLE here neither shows the window nor repaints
    // it.
    w->style = ul;
    return TRUE;
  }
  return WriteWord(w, index, ul);
}

namespace {

// The restore and minimise positions as 16-bit window words; nullptr for other indexes.
LONG* PositionWord(Window* w, LONG index) {
  // In `restore`, xRight and yTop hold the width and height rather than the far corner.
  switch (index) {
    case QWS_XRESTORE: return &w->restore.xLeft;
    case QWS_YRESTORE: return &w->restore.yBottom;
    case QWS_CXRESTORE: return &w->restore.xRight;
    case QWS_CYRESTORE: return &w->restore.yTop;
    case QWS_XMINIMIZE: return &w->minimized.x;
    case QWS_YMINIMIZE: return &w->minimized.y;
    default: return nullptr;
  }
}

}  // namespace

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  // Only the low 16 bits are returned: an id of 0x12345 reads as 0x2345.
  if (index == QWS_ID) return static_cast<USHORT>(w->id);
  if (LONG* word = PositionWord(w, index)) return static_cast<USHORT>(*word);
  USHORT value = 0;
  ReadWord(w, index, &value);
  return value;
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (index == QWS_ID) {
    w->id = us;
    return TRUE;
  }
  // The cast through SHORT keeps negative positions: 0xFFF6 is stored as -10, and reading it back
  // gives 0xFFF6 again.
  if (LONG* word = PositionWord(w, index)) {
    *word = static_cast<SHORT>(us);
    return TRUE;
  }
  return WriteWord(w, index, us);
}

BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask) {
  ULONG value = WinQueryWindowULong(hwnd, index);
  // Bits outside the mask keep their value. With 0x0F stored, data 0x30 and mask 0x3C, 0x03 is
  // kept and 0x30 added, giving 0x33.
  return WinSetWindowULong(hwnd, index, (value & ~flMask) | (flData & flMask));
}

// Replaces the procedure of this one window; the class keeps its own for later windows. The old
// one is returned so that the new one can pass messages on to it. A null pfnwp changes nothing.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  pthread_testcancel();
  Guard lock(S().mutex);
  Window* w = Find(hwnd);
  if (!w || !pfnwp) return nullptr;
  PFNWP old = w->proc;
  w->proc = pfnwp;
  return old;
}
