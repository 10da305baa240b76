// Internals of the font and colour palettes: their samples and how they are kept, the palette
// window that shows them and drags them, and the one palette of each kind in the session.
#pragma once

#include <pm/doscalls.h>
#include <pm/pmwin.h>
#include <pm/pmwp.h>

#include <memory>
#include <string>
#include <vector>

namespace pm::wp {

enum class PaletteKind { Font = 0, Color = 1 };
inline constexpr int kPaletteKinds = 2;

// The user profile's place for the palettes' samples.
inline constexpr const char* kProfileApp = "PM_Palettes";
inline constexpr const char* kFontsKey = "Fonts";    // "size.Face" texts, each ended by a NUL
inline constexpr const char* kColorsKey = "Colors";  // 0xRRGGBB values, 4 bytes each

// The samples: what the profile holds, else the defaults; a sample is stored when edited.
std::vector<std::string> LoadFontSamples();
void StoreFontSamples(const std::vector<std::string>& fonts);
std::vector<ULONG> LoadColorSamples();
void StoreColorSamples(const std::vector<ULONG>& colors);
const std::vector<std::string>& DefaultFontSamples();
const std::vector<ULONG>& DefaultColorSamples();

// One kind of palette: its samples, how each is drawn and what dropping it sets, and its editor.
class PaletteContent {
 public:
  virtual ~PaletteContent() = default;
  virtual size_t Count() const = 0;
  virtual int Columns() const = 0;
  virtual SIZEL CellSize() const = 0;
  virtual const char* EditCommand() const = 0;
  virtual void DrawSample(HPS hps, size_t index, const RECTL& cell) const = 0;
  // The presentation parameter a drop of sample `index` sets with the keys `keys` (KC_*) held, and
  // its value as WinSetPresParam takes it.
  virtual ULONG DropParam(size_t index, ULONG keys, std::string* value) const = 0;
  // The drag pointer's picture of a sample: 32 x 32 ARGB, rows from the top.
  virtual std::vector<uint32_t> DragPicture(size_t index) const = 0;
  // Runs the editor on sample `index`, modal to `owner`; true when the user changed it.
  virtual bool Edit(HWND owner, size_t index) = 0;
};
std::unique_ptr<PaletteContent> MakeFontPalette();
std::unique_ptr<PaletteContent> MakeColorPalette();

// Puts an editor's dialog beside the palette it edits, on the screen.
void PlaceEditor(HWND dialog, HWND palette);

// The palette window: a frame titled `title` showing the samples, with the edit command below them.
HWND CreatePaletteWindow(PaletteKind kind, const char* title);

// The open palette of each kind in the session (a frame of this process or of another one).
struct OpenPalette {
  int pid = 0;
  HWND frame = NULLHANDLE;
  ULONGLONG start = 0;  // when the process started, which tells it from a later one that got its id
};
// The palette of `kind` that is open in the session, if any; a palette of a process that has ended
// counts as closed.
OpenPalette FindOpenPalette(PaletteKind kind);
// Claims the kind for a frame of this process: false when another one holds it.
bool ClaimPalette(PaletteKind kind, HWND frame);
// Gives the kind up when `frame` holds it.
void ReleasePalette(PaletteKind kind, HWND frame);

}  // namespace pm::wp
