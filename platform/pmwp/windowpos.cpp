// Stored window positions: a frame's place, size and state with the fonts and colours of the
// frame and the windows inside it, kept in the user profile as one record.
#include <pm/pmshapi.h>
#include <pm/pmwp.h>

#include "pmwin/win.h"

#include <algorithm>
#include <cstring>

namespace {

using pm::win::Find;
using pm::win::Guard;
using pm::win::S;
using pm::win::Window;

constexpr uint32_t kMagic = 0x50575030;  // "0PWP"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMinimized = 1, kMaximized = 2;
// Parse holds the counts and lengths it reads to these limits; the depth limit also stops
// CollectLocked.
constexpr uint32_t kMaxDepth = 16, kMaxWindows = 4096, kMaxParams = 64, kMaxParamBytes = 4096;

// Fonts and colours persist; other presentation parameters are the program's own business.
bool Persists(ULONG id) {
  return id == PP_FONTNAMESIZE || (id >= PP_FOREGROUNDCOLOR && id <= PP_MENUDISABLEDBGNDCOLORINDEX &&
                                   id != PP_FONTHANDLE && id != PP_RESERVED && id != PP_SHADOW);
}

class Writer {
 public:
  void U32(uint32_t v) { Bytes(&v, sizeof v); }
  void I32(int32_t v) { Bytes(&v, sizeof v); }
  // Values go out as their raw bytes in memory order, with no tags or padding between them. The
  // reader must therefore ask for the same fields in the same order and widths; a change to either
  // side needs a new kVersion.
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const BYTE*>(p);
    data.insert(data.end(), b, b + n);
  }
  std::vector<BYTE> data;
};

class Reader {
 public:
  explicit Reader(const std::vector<BYTE>& d) : data_(d) {}
  bool U32(uint32_t* v) { return Bytes(v, sizeof *v); }
  bool I32(int32_t* v) { return Bytes(v, sizeof *v); }
  bool Bytes(void* p, size_t n) {
    // offset_ never passes the end, so the subtraction cannot wrap, whereas offset_ + n could for
    // a huge n. A refused read moves nothing and leaves the target as it was.
    if (n > data_.size() - offset_) return false;
    memcpy(p, data_.data() + offset_, n);
    offset_ += n;
    return true;
  }
  bool AtEnd() const { return offset_ == data_.size(); }

 private:
  // Only a reference is held: the vector must outlive the reader and keep its size while being
  // read.
  const std::vector<BYTE>& data_;
  size_t offset_ = 0;
};

// One window's parameters, found by the ids on the way down from the frame.
struct StoredWindow {
  // Empty for the frame itself; otherwise one id per level, the frame's direct child first.
  std::vector<ULONG> path;
  std::vector<pm::win::PresParam> params;
};

// The caller must hold the S() mutex, since the walk follows bare Window pointers. A window is
// recorded before its children. The one path vector is shared by the whole recursion: each id
// pushed for a child is popped after it, so the caller gets the path back unchanged.
void CollectLocked(const Window* w, std::vector<ULONG>& path, std::vector<StoredWindow>* out) {
  StoredWindow stored{path, {}};
  for (const auto& p : w->presParams) {
    if (Persists(p.id)) stored.params.push_back(p);
  }
  if (!stored.params.empty()) out->push_back(std::move(stored));
  // A window 16 levels down is still recorded, but its children are not; Parse accepts a depth of
  // 16 and refuses 17.
  if (path.size() >= kMaxDepth) return;
  for (HWND child : w->children) {
    const Window* c = Find(child);
    if (!c) continue;
    path.push_back(c->id);
    CollectLocked(c, path, out);
    path.pop_back();
  }
}

// Walks down one id per level and gives up at the first one missing. An empty path yields the
// frame.
HWND FindByPath(HWND frame, const std::vector<ULONG>& path) {
  HWND current = frame;
  for (ULONG id : path) {
    current = WinWindowFromID(current, id);
    if (!current) return NULLHANDLE;
  }
  return current;
}

// Reads what WinStoreWindowPos writes: eight 4-byte fields, so 32 bytes when no window has
// parameters, then the windows. On FALSE the outputs may be partly filled and must be thrown away.
bool Parse(const std::vector<BYTE>& data, SWP* pos, uint32_t* state, std::vector<StoredWindow>* windows) {
  Reader r(data);
  uint32_t magic, version, count;
  int32_t x, y, cx, cy;
  if (!r.U32(&magic) || magic != kMagic || !r.U32(&version) || version != kVersion) return false;
  if (!r.I32(&x) || !r.I32(&y) || !r.I32(&cx) || !r.I32(&cy) || !r.U32(state) || !r.U32(&count)) return false;
  // The place itself may be negative or far off here, as KeepOnScreen corrects it later; only the
  // size must lie in 1 to 32767.
  if (cx <= 0 || cy <= 0 || cx > 0x7FFF || cy > 0x7FFF || count > kMaxWindows) return false;
  *pos = SWP{};
  pos->x = x;
  pos->y = y;
  pos->cx = cx;
  pos->cy = cy;
  for (uint32_t i = 0; i < count; ++i) {
    StoredWindow w;
    uint32_t depth, params;
    // Checked before the resize, so that a damaged number cannot ask for a huge allocation. The
    // parameter count and byte length below are held back in the same way.
    if (!r.U32(&depth) || depth > kMaxDepth) return false;
    w.path.resize(depth);
    for (ULONG& id : w.path) {
      if (!r.U32(&id)) return false;
    }
    if (!r.U32(&params) || params > kMaxParams) return false;
    for (uint32_t j = 0; j < params; ++j) {
      uint32_t id, cb;
      if (!r.U32(&id) || !r.U32(&cb) || cb > kMaxParamBytes) return false;
      pm::win::PresParam p{id, std::vector<BYTE>(cb)};
      if (!r.Bytes(p.data.data(), cb)) return false;
      w.params.push_back(std::move(p));
    }
    windows->push_back(std::move(w));
  }
  // Bytes left over mean the record does not have this layout, and it is refused whole.
  return r.AtEnd();
}

// A place stored on a larger screen, or beside it on a screen since gone, would open where the user
// cannot reach the window: it is brought whole onto this screen, and cut to its size.
void KeepOnScreen(SWP* pos) {
  LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  LONG cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  if (cxScreen <= 0 || cyScreen <= 0) return;
  // Size before place: once cut, the size cannot exceed the screen, so the upper bounds below are
  // never negative, as clamp requires. On a screen 1024 wide, a frame 800 wide at x 1500 moves to
  // 224; one 1280 wide is cut to 1024 and lands at 0.
  pos->cx = std::min(pos->cx, cxScreen);
  pos->cy = std::min(pos->cy, cyScreen);
  pos->x = std::clamp(pos->x, LONG{0}, cxScreen - pos->cx);
  pos->y = std::clamp(pos->y, LONG{0}, cyScreen - pos->cy);
}

}  // namespace

BOOL WinStoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd) {
  pthread_testcancel();
  if (!pszAppName || !pszKeyName) return FALSE;
  Writer out;
  {
    // Held only while the window tree is read into the record; the block ends before the profile
    // is written.
    Guard lock(S().mutex);
    const Window* w = Find(hwnd);
    if (!w) return FALSE;
    uint32_t state = (w->style & WS_MINIMIZED ? kMinimized : 0) | (w->style & WS_MAXIMIZED ? kMaximized : 0);
    // A minimised or maximised frame is stored with the place it goes back to.
    RECTL r = state ? w->restore : RECTL{w->x, w->y, w->cx, w->cy};
    // With no usable restore place the current one is stored. These RECTLs carry width in xRight
    // and height in yTop, not edges, which is the order x, y, cx, cy that Parse expects.
    if (r.xRight <= 0 || r.yTop <= 0) r = RECTL{w->x, w->y, w->cx, w->cy};
    std::vector<StoredWindow> windows;
    std::vector<ULONG> path;
    CollectLocked(w, path, &windows);
    out.U32(kMagic);
    out.U32(kVersion);
    out.I32(r.xLeft);
    out.I32(r.yBottom);
    out.I32(r.xRight);
    out.I32(r.yTop);
    out.U32(state);
    out.U32(static_cast<uint32_t>(windows.size()));
    for (const StoredWindow& sw : windows) {
      out.U32(static_cast<uint32_t>(sw.path.size()));
      for (ULONG id : sw.path) out.U32(id);
      out.U32(static_cast<uint32_t>(sw.params.size()));
      for (const auto& p : sw.params) {
        out.U32(p.id);
        out.U32(static_cast<uint32_t>(p.data.size()));
        out.Bytes(p.data.data(), p.data.size());
      }
    }
  }
  return PrfWriteProfileData(HINI_USERPROFILE, pszAppName, pszKeyName, out.data.data(),
                             static_cast<ULONG>(out.data.size()));
}

BOOL WinRestoreWindowPos(PCSZ pszAppName, PCSZ pszKeyName, HWND hwnd) {
  pthread_testcancel();
  if (!pszAppName || !pszKeyName || !WinIsWindow(NULLHANDLE, hwnd)) return FALSE;
  ULONG size = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, pszAppName, pszKeyName, &size) || size == 0 ||
      size > (1u << 20)) {
    return FALSE;
  }
  std::vector<BYTE> data(size);
  // The entry may have changed since its size was asked for; a different length now is treated as
  // failure.
  if (!PrfQueryProfileData(HINI_USERPROFILE, pszAppName, pszKeyName, data.data(), &size) ||
      size != data.size()) {
    return FALSE;
  }
  SWP pos;
  uint32_t state;
  std::vector<StoredWindow> windows;
  // The whole record is parsed before any window is touched, so a damaged one changes nothing.
  if (!Parse(data, &pos, &state, &windows)) return FALSE;
  for (const StoredWindow& sw : windows) {
    HWND target = FindByPath(hwnd, sw.path);
    // A window that no longer exists is passed over, and the rest still get their parameters.
    if (!target) continue;
    for (const auto& p : sw.params) {
      WinSetPresParam(target, p.id, static_cast<ULONG>(p.data.size()), const_cast<BYTE*>(p.data.data()));
    }
  }
  KeepOnScreen(&pos);
  // The normal place is set first and the state follows in a call of its own. Those later calls
  // pass zeros, which are ignored without SWP_MOVE and SWP_SIZE.
  WinSetWindowPos(hwnd, NULLHANDLE, pos.x, pos.y, pos.cx, pos.cy, SWP_MOVE | SWP_SIZE);
  if (state & kMinimized) WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
  if (state & kMaximized) WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
  return TRUE;
}
