// Internals of resource loading: the lookups that menus, accelerators, dialogs and frames share.
#pragma once

#include <pm/pmres.h>

#include "pmwin/win.h"

namespace pm::win {

// The module meant by `hmod`: NULLHANDLE is the module holding `caller` (an address inside the
// calling module, such as __builtin_return_address(0) taken in the public entry point), or the
// main program when no registered module holds it.
HMODULE ResolveModule(HMODULE hmod, const void* caller);
const PmResources* ResourcesOf(HMODULE hmod);  // already resolved; null when none registered

// A picture of pixel art as ARGB (transparent where the art has '.'); the hot spot comes from the
// art's lower-left origin and is stored counted from the top-left corner, as the image rows run.
PointerImage PixelArtImage(const ResPixelArt& art);
// Bitmap id of the module as a handle whose pixels FindPointerImage gives; loading it again answers
// the same handle. NULLHANDLE when the module has no such bitmap.
HBITMAP LoadBitmapHandle(HMODULE resolvedModule, ULONG id);
HPOINTER LoadProgramPointer(ULONG id);  // a pointer of the main program's resources

}  // namespace pm::win
