// Resource loading: each module's tables registered under its name, strings and messages,
// pointers and bitmaps made from pixel art.
#include "pmwin/resources.h"

#include "common/utf8.h"
#include "doscalls/dos.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace pm::win {
namespace {

// The 16 colours of the pixel art, by their character '0'..'F'.
constexpr uint32_t kArtColors[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                     0x808000, 0xCCCCCC, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                     0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Either letter case works: 'A' and 'a' both pick entry 10, 0x00FF00. A character outside the
// sixteen digits gives no colour, and PixelArtImage then leaves that pixel transparent.
std::optional<uint32_t> ArtColor(char c) {
  if (c >= '0' && c <= '9') return kArtColors[c - '0'];
  if (c >= 'A' && c <= 'F') return kArtColors[c - 'A' + 10];
  if (c >= 'a' && c <= 'f') return kArtColors[c - 'a' + 10];
  return std::nullopt;
}

// A linear search in which the first of several entries with the same id wins. The result points
// into the vector, so it holds only while the table is neither changed nor freed.
template <typename T>
const T* FindById(const std::vector<T>& table, ULONG id) {
  auto it = std::find_if(table.begin(), table.end(), [id](const T& entry) { return entry.id == id; });
  return it == table.end() ? nullptr : &*it;
}

// Pictures already registered, so that loading one again answers the same handle.
struct LoadedPictures {
  // Guards both maps; LoadPicture takes it whichever map it is given.
  std::mutex mutex;
  // Two maps, because a pointer and a bitmap of one module may carry the same id.
  std::map<std::pair<HMODULE, ULONG>, HPOINTER> pointers, bitmaps;
};

LoadedPictures& Pictures() {
  static auto* pictures = new LoadedPictures;  // handles stay valid for the life of the process
  return *pictures;
}

// The cache must be one of the maps in Pictures(), as that is the mutex taken here. The lock is
// held from the search to the insertion, so two threads that load the same picture at once
// register it once and get the same handle.
HPOINTER LoadPicture(std::map<std::pair<HMODULE, ULONG>, HPOINTER>& cache, HMODULE hmod, ULONG id,
                     const ResPixelArt* art) {
  std::lock_guard<std::mutex> lock(Pictures().mutex);
  auto key = std::make_pair(hmod, id);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // A miss is not remembered, so the same id can still load once the module has registered its
  // resources.
  if (!art) return NULLHANDLE;
  HPOINTER handle = RegisterPointerImage(PixelArtImage(*art));
  cache[key] = handle;
  return handle;
}

const std::string* FindText(const std::vector<ResText>& table, ULONG id) {
  const ResText* entry = FindById(table, id);
  return entry ? &entry->text : nullptr;
}

// A text that is not there loads as an empty one.
LONG CopyText(const std::string* text, LONG cchMax, PSZ buffer) {
  // Leaves the buffer untouched, and keeps a negative size from turning into a huge size_t below.
  if (cchMax <= 0) return 0;
  return static_cast<LONG>(utf8::CopyPrefix(text ? std::string_view(*text) : std::string_view(), buffer,
                                            static_cast<size_t>(cchMax)));
}

}  // namespace

// A handle given outright is taken as it is, without a check that such a module exists.
HMODULE ResolveModule(HMODULE hmod, const void* caller) {
  if (hmod != NULLHANDLE) return hmod;
  // A caller inside a module that registered nothing (the platform itself) means the program.
  HMODULE module = pm::dos::ModuleFromAddress(caller);
  return module != NULLHANDLE && pm::dos::ModuleData(module) ? module : pm::dos::MainModule();
}

// The cast relies on PmRegisterResources, which stores a PmResources pointer as the module's data.
const PmResources* ResourcesOf(HMODULE hmod) {
  return static_cast<const PmResources*>(pm::dos::ModuleData(hmod));
}

// The image is as wide as the longest row. Shorter rows are not an error: their missing right end
// stays transparent.
PointerImage PixelArtImage(const ResPixelArt& art) {
  PointerImage image;
  image.height = static_cast<LONG>(art.rows.size());
  for (const std::string& row : art.rows) image.width = std::max(image.width, static_cast<LONG>(row.size()));
  // Zero is alpha 0, so every pixel starts transparent and only those with a colour are written
  // below.
  image.argb.assign(static_cast<size_t>(image.width) * image.height, 0);
  for (LONG y = 0; y < image.height; ++y) {
    const std::string& row = art.rows[y];
    for (LONG x = 0; x < static_cast<LONG>(row.size()); ++x) {
      if (auto rgb = ArtColor(row[x]))
        image.argb[static_cast<size_t>(y) * image.width + x] = 0xFF000000u | *rgb;
    }
  }
  image.hotX = art.hotX;
  // Turns the row count from the bottom into one from the top: in art 32 rows high, hotY 0 becomes
  // 31 and hotY 31 becomes 0. Art without rows gets 0 instead of a negative row.
  image.hotY = image.height > 0 ? image.height - 1 - art.hotY : 0;
  return image;
}

HBITMAP LoadBitmapHandle(HMODULE resolvedModule, ULONG id) {
  const PmResources* res = ResourcesOf(resolvedModule);
  return LoadPicture(Pictures().bitmaps, resolvedModule, id, res ? FindById(res->bitmaps, id) : nullptr);
}

HPOINTER LoadProgramPointer(ULONG id) {
  return WinLoadPointer(HWND_DESKTOP, pm::dos::MainModule(), id);
}

}  // namespace pm::win

using namespace pm::win;

// A module that could not be registered gets no data, and the caller sees NULLHANDLE.
HMODULE PmRegisterResources(PCSZ moduleName, const PmResources* resources, const void* addressInModule) {
  HMODULE module = pm::dos::RegisterModule(moduleName, addressInModule);
  if (module != NULLHANDLE) pm::dos::SetModuleData(module, resources);
  return module;
}

// The return address has to be taken here, in the exported function: taken in a helper, it would
// lie in this library and not in the module that called.
const PmResources* PmQueryResources(HMODULE hmod) {
  return ResourcesOf(ResolveModule(hmod, __builtin_return_address(0)));
}

LONG WinLoadString(HAB, HMODULE hmod, ULONG idString, LONG cchBufferMax, PSZ pchBuffer) {
  pthread_testcancel();
  const PmResources* res = ResourcesOf(ResolveModule(hmod, __builtin_return_address(0)));
  return CopyText(res ? FindText(res->strings, idString) : nullptr, cchBufferMax, pchBuffer);
}

LONG WinLoadMessage(HAB, HMODULE hmod, ULONG idMessage, LONG cchBufferMax, PSZ pchBuffer) {
  pthread_testcancel();
  const PmResources* res = ResourcesOf(ResolveModule(hmod, __builtin_return_address(0)));
  return CopyText(res ? FindText(res->messages, idMessage) : nullptr, cchBufferMax, pchBuffer);
}

HPOINTER WinLoadPointer(HWND, HMODULE hmod, ULONG idres) {
  pthread_testcancel();
  // The resolved module is the cache key, so a load with NULLHANDLE and one with the module's own
  // handle share one picture.
  HMODULE module = ResolveModule(hmod, __builtin_return_address(0));
  const PmResources* res = ResourcesOf(module);
  return LoadPicture(Pictures().pointers, module, idres, res ? FindById(res->pointers, idres) : nullptr);
}

// Frees nothing: the answer only tells whether the handle is known, and the handle can be used
// afterwards.
BOOL WinDestroyPointer(HPOINTER hptr) {
  // Loaded pointers are shared by every load of the same resource and live with the process.
  return FindPointerImage(hptr) != nullptr;
}
