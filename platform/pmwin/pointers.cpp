// Pointers: the system ones, images registered by the resource loader, and the one the desktop shows.
#include "pmwin/win.h"

#include <unordered_map>

namespace pm::win {

namespace {
// Hands out pointer handles and shows the chosen pointer through the display driver. Registered
// images get rising handles into a table, while a system pointer needs no entry because its handle
// carries its number in the low 16 bits. S().mutex guards both the table and the current pointer.
std::unordered_map<HPOINTER, PointerImage>& PointerImages() {
  static auto* images = new std::unordered_map<HPOINTER, PointerImage>;
  return *images;
}
HPOINTER nextPointerHandle = 0x100;
}  // namespace

HPOINTER RegisterPointerImage(PointerImage image) {
  Guard lock(S().mutex);
  HPOINTER handle = nextPointerHandle++;
  PointerImages()[handle] = std::move(image);
  return handle;
}

// The result outlives the lock because map entries do not move when others are added, and no code
// here erases them.
const PointerImage* FindPointerImage(HPOINTER hptr) {
  Guard lock(S().mutex);
  auto it = PointerImages().find(hptr);
  return it == PointerImages().end() ? nullptr : &it->second;
}

}  // namespace pm::win

using namespace pm::win;

namespace {
constexpr HPOINTER kSystemPointerBase = 0xFFFF0000u;
}

HPOINTER WinQuerySysPointer(HWND, LONG iptr, BOOL) {
  if (iptr < SPTR_ARROW || iptr > 0xFFFF) return NULLHANDLE;
  return kSystemPointerBase | static_cast<HPOINTER>(iptr);
}

BOOL WinSetPointer(HWND, HPOINTER hptrNew) {
  pthread_testcancel();
  {
    Guard lock(S().mutex);
    if (S().pointer == hptrNew) return TRUE;
    S().pointer = hptrNew;
  }
  pm::display::Driver* d = pm::display::Current();
  if (!d) return FALSE;
  // High bits all set mean a system pointer: 0xFFFF0003 is number 3. A handle found nowhere shows
  // the arrow.
  if ((hptrNew & kSystemPointerBase) == kSystemPointerBase) {
    d->SetPointer(static_cast<LONG>(hptrNew & 0xFFFF), nullptr, 0, 0, 0, 0);
  } else if (const PointerImage* image = FindPointerImage(hptrNew)) {
    d->SetPointer(0, image->argb.data(), image->width, image->height, image->hotX, image->hotY);
  } else {
    d->SetPointer(SPTR_ARROW, nullptr, 0, 0, 0, 0);
  }
  return TRUE;
}

HPOINTER WinQueryPointer(HWND) {
  Guard lock(S().mutex);
  return S().pointer;
}

BOOL WinQueryPointerPos(HWND, PPOINTL pptl) {
  pm::display::Driver* d = pm::display::Current();
  if (!d || !pptl) return FALSE;
  *pptl = d->PointerPosition();
  return TRUE;
}
