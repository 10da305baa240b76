// Presentation parameters: set, query with inheritance from the parent chain, remove, and notify.
#include "pmwin/win.h"

#include "pmgpi/gpi.h"

#include <algorithm>
#include <cstring>

namespace pm::win {
namespace {

// Stores parameters on each window as raw bytes under an id and looks them up along the parent
// chain, so a window without its own value takes that of its nearest ancestor. Setting and
// removing change the window's own list under S().mutex; once that is released,
// WM_PRESPARAMCHANGED goes to the window and to the descendants that inherit from it. The search
// ends at the desktop and object windows, whose own parameters are not consulted.
PresParam* OwnParamLocked(Window* w, ULONG id) {
  for (PresParam& p : w->presParams) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// These are the ids whose stored index WinQueryPresParam can turn into an RGB value on request;
// other ids come back as stored.
bool IsIndexColorParam(ULONG id) {
  switch (id) {
    case PP_FOREGROUNDCOLORINDEX:
    case PP_BACKGROUNDCOLORINDEX:
    case PP_HILITEFOREGROUNDCOLORINDEX:
    case PP_HILITEBACKGROUNDCOLORINDEX:
    case PP_DISABLEDFOREGROUNDCOLORINDEX:
    case PP_DISABLEDBACKGROUNDCOLORINDEX:
    case PP_BORDERCOLORINDEX:
    case PP_ACTIVECOLORINDEX:
    case PP_INACTIVECOLORINDEX:
    case PP_ACTIVETEXTFGNDCOLORINDEX:
    case PP_ACTIVETEXTBGNDCOLORINDEX:
    case PP_INACTIVETEXTFGNDCOLORINDEX:
    case PP_INACTIVETEXTBGNDCOLORINDEX:
    case PP_MENUFOREGROUNDCOLORINDEX:
    case PP_MENUBACKGROUNDCOLORINDEX:
    case PP_MENUHILITEFGNDCOLORINDEX:
    case PP_MENUHILITEBGNDCOLORINDEX:
    case PP_MENUDISABLEDFGNDCOLORINDEX:
    case PP_MENUDISABLEDBGNDCOLORINDEX: return true;
    default: return false;
  }
}

// Windows below `w` that take the parameter from it: descendants without a value of their own,
// not looking below one that has its own.
void CollectInheritors(Window* w, ULONG id, std::vector<HWND>* out) {
  for (HWND child : w->children) {
    Window* c = Find(child);
    if (!c || OwnParamLocked(c, id)) continue;
    out->push_back(child);
    CollectInheritors(c, id, out);
  }
}

// Targets are gathered under the lock but messaged without it, because a handler is likely to
// query the new value and needs the lock for that.
void NotifyChanged(HWND hwnd, ULONG id) {
  std::vector<HWND> targets{hwnd};
  {
    Guard lock(S().mutex);
    if (Window* w = Find(hwnd)) CollectInheritors(w, id, &targets);
  }
  for (HWND target : targets) WinSendMsg(target, WM_PRESPARAMCHANGED, MPFROMLONG(id), MPVOID);
}

}  // namespace

// The pointer leads into the window's own list. Use it only while holding the lock, since adding
// or removing a parameter can move the entries.
const PresParam* FindPresParamLocked(const Window* w, ULONG id, bool inherit) {
  for (; w && w->hwnd != HWND_DESKTOP && w->hwnd != HWND_OBJECT; w = Find(w->parent)) {
    for (const PresParam& p : w->presParams) {
      if (p.id == id) return &p;
    }
    if (!inherit) break;
  }
  return nullptr;
}

std::string EffectiveFontLocked(const Window* w) {
  const PresParam* p = FindPresParamLocked(w, PP_FONTNAMESIZE, true);
  if (!p || p->data.empty()) return std::string();
  const char* text = reinterpret_cast<const char*>(p->data.data());
  // The stored bytes need not end in a zero, so the length stops at the first zero or at the end
  // of the data.
  return std::string(text, strnlen(text, p->data.size()));
}

}  // namespace pm::win

using namespace pm::win;

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam) {
  pthread_testcancel();
  // A null pointer with length zero is accepted and stores an empty value, which still hides an
  // inherited one.
  if (!pbParam && cbParam) return FALSE;
  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    const BYTE* bytes = static_cast<const BYTE*>(pbParam);
    std::vector<BYTE> value(bytes, bytes + cbParam);
    if (PresParam* own = OwnParamLocked(w, id)) {
      own->data = std::move(value);
    } else {
      w->presParams.push_back(PresParam{id, std::move(value)});
    }
  }
  NotifyChanged(hwnd, id);
  return TRUE;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG id) {
  pthread_testcancel();
  {
    Guard lock(S().mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    auto& params = w->presParams;
    auto it = std::find_if(params.begin(), params.end(), [&](const PresParam& p) { return p.id == id; });
    if (it == params.end()) return FALSE;
    params.erase(it);
  }
  NotifyChanged(hwnd, id);
  return TRUE;
}

ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs) {
  pthread_testcancel();
  Guard lock(S().mutex);
  const Window* w = Find(hwnd);
  if (!w || !pbBuf) return 0;
  bool inherit = !(fs & QPF_NOINHERIT);
  // Each window of the chain is asked for the first id, then the second, before its parent is.
  for (; w && w->hwnd != HWND_DESKTOP && w->hwnd != HWND_OBJECT; w = Find(w->parent)) {
    // A nearer window beats the order of the ids: with id1 set on the parent and id2 on the window
    // itself, id2 is returned.
    for (ULONG id : {id1, id2}) {
      if (!id) continue;
      const PresParam* p = FindPresParamLocked(w, id, false);
      if (!p) continue;
      bool asIndex = (id == id1 && (fs & QPF_ID1COLORINDEX)) || (id == id2 && (fs & QPF_ID2COLORINDEX));
      if (pulId) *pulId = id;
      if (asIndex && IsIndexColorParam(id) && p->data.size() >= sizeof(LONG) && cbBuf >= sizeof(ULONG)) {
        LONG index;
        // Copied because the byte buffer promises no alignment for a LONG.
        memcpy(&index, p->data.data(), sizeof index);
        ULONG rgb = index <= -6 ? pm::gpi::SystemColor(index) : pm::gpi::IndexColor(index);
        memcpy(pbBuf, &rgb, sizeof rgb);
        return sizeof rgb;
      }
      // A buffer that is too small gets a truncated value, and the result is the number of bytes
      // copied, not the stored size.
      ULONG n = std::min<ULONG>(cbBuf, static_cast<ULONG>(p->data.size()));
      memcpy(pbBuf, p->data.data(), n);
      return n;
    }
    if (!inherit) break;
  }
  return 0;
}
