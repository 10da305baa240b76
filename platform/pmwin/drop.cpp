// Presentation parameters dropped on windows: by a palette of this program, or by one of another
// program of the session, whose drop arrives here through the driver. Either way the window under
// the point takes the parameter as WinSetPresParam would set it.
#include "pmwin/win.h"

namespace pm::win {

namespace {

// Font names as presentation parameters spell them are short; a longer one is no font.
constexpr size_t kMaxFontName = 256;

}  // namespace

bool IsDroppable(ULONG id, const std::string& value) {
  switch (id) {
    case PP_FONTNAMESIZE:
      return value.size() >= 2 && value.size() <= kMaxFontName && value.back() == '\0' &&
             value.find('\0') == value.size() - 1;
    case PP_BACKGROUNDCOLOR:
    case PP_FOREGROUNDCOLOR: return value.size() == sizeof(ULONG);
    default: return false;
  }
}

bool ApplyDroppedPresParam(POINTL at, ULONG id, const std::string& value) {
  HWND target = WinWindowFromPoint(HWND_DESKTOP, &at, TRUE);
  if (!target || target == HWND_DESKTOP) return false;
  std::string bytes = value;
  return WinSetPresParam(target, id, static_cast<ULONG>(bytes.size()), bytes.data());
}

bool DropPresParam(POINTL at, ULONG id, const std::string& value) {
  display::Driver* driver = display::Current();
  switch (driver ? driver->DropSiteAt(at) : display::DropSite::Own) {
    case display::DropSite::Own: return ApplyDroppedPresParam(at, id, value);
    case display::DropSite::Other: return driver->DropOnOther(at, id, value);
    case display::DropSite::Nothing: return false;
  }
  return false;
}


}  // namespace pm::win
