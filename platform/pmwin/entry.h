// Internals of the entry field and the dialog manager: the entry field's editing model and its
// layout, the dialog template builder shared by WinLoadDlg and WinMessageBox.
#pragma once

#include <pm/pmdlg.h>
#include <pm/pmentry.h>
#include <pm/pmres.h>
#include <pm/pmwin.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pm::gpi {
struct Font;
}

namespace pm::win {

// Registers the entry field and the dialog classes (once per process, from the standard classes).
void RegisterEntryDialogClasses(HAB hab);
void RegisterEntryFieldClass(HAB hab);

inline constexpr const char* kEntryFieldClass = "#6";

// The font a window draws with: its own or inherited presentation parameter, "" for the default.
std::string WindowFontName(HWND hwnd);

// ---- Text in characters --------------------------------------------------------------------------

std::u32string DecodeUtf8(std::string_view utf8);  // malformed bytes become U+FFFD
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(std::string* out, char32_t c);

// ---- The entry field's editing model ---------------------------------------------------------------

// The text, the selection (from the anchor to the caret) and the limit, with the edits the keys
// make. Positions are character indexes. Edits that would pass the limit change nothing.
struct EditModel {
  std::u32string text;
  size_t anchor = 0, caret = 0;
  size_t limit = 32;
  bool insertMode = true;

  size_t SelMin() const { return anchor < caret ? anchor : caret; }
  size_t SelMax() const { return anchor < caret ? caret : anchor; }
  bool HasSelection() const { return anchor != caret; }
  std::u32string Selected() const { return text.substr(SelMin(), SelMax() - SelMin()); }

  // Replaces the whole text, cut to the limit; the caret goes to the start.
  void SetText(std::u32string value);
  // Cuts the text to a new limit; true when it lost characters.
  bool SetLimit(size_t newLimit);
  void Select(size_t first, size_t after);  // clamped to the text
  void MoveTo(size_t position, bool extend);

  // Typing one character: replaces the selection, or in overtype mode the character at the caret.
  enum class Edit { Changed, Unchanged, Refused };
  Edit Type(char32_t c);
  // Inserts a text in place of the selection; `fitted` is set when it had to be cut to the limit.
  Edit Insert(std::u32string_view s, bool* fitted);
  Edit DeleteBackward();
  Edit DeleteForward();
  Edit DeleteSelection();

  // Word boundaries for Ctrl+Left / Ctrl+Right and double-click selection.
  size_t WordLeft(size_t from) const;
  size_t WordRight(size_t from) const;
  void SelectWordAt(size_t position);
};

// ---- The entry field's layout ---------------------------------------------------------------------

// Character edges in pixels for one font: edges[i] is where character i starts, edges[n] the end.
// Widths are cached per character, so a long text is measured once per font.
class TextMetrics {
 public:
  void SetFont(const std::string& fontNameSize);  // "" for the default font
  const std::vector<LONG>& Edges(const std::u32string& text);
  LONG LineHeight() const;
  LONG Descender() const;
  LONG CharWidth(char32_t c);

 private:
  std::string fontName_ = "\x01";  // never a valid name: the first SetFont always loads
  std::shared_ptr<const gpi::Font> font_;
  std::unordered_map<char32_t, LONG> widths_;
  std::u32string measured_;
  std::vector<LONG> edges_;
};

// ---- The entry field window -----------------------------------------------------------------------

inline constexpr LONG kEntryMargin = 3;

// The state of one entry field, hung on a window word from WM_CREATE to WM_DESTROY.
struct EntryField {
  EditModel model;
  TextMetrics metrics;
  size_t firstChar = 0;  // the first visible character
  bool focused = false;
  bool changed = false;  // since the last EM_QUERYCHANGED
  bool dragging = false;
};

// Where the characters stand: the text area inside the margin and the x of each character edge.
struct EntryView {
  RECTL area{};
  const std::vector<LONG>* edges = nullptr;
  size_t first = 0;
  LONG origin = 0;  // window x of edge `first`
  LONG X(size_t i) const { return origin + (*edges)[i] - (*edges)[first]; }
  size_t Length() const { return edges->size() - 1; }
};

EntryView MakeEntryView(HWND hwnd, EntryField& f);
// Scrolls so that the caret is in view and no room is wasted at the end; true when it scrolled.
bool ScrollToCaret(HWND hwnd, EntryField& f);
// The character boundary nearest to x (one step beyond the view when x lies outside it), and the
// character under x.
size_t EntryPositionAt(HWND hwnd, EntryField& f, LONG x);
size_t EntryCharAt(HWND hwnd, EntryField& f, LONG x);
void PaintEntryField(HWND hwnd, EntryField& f);

// ---- Dialogs ------------------------------------------------------------------------------------------

// Dialog units in pixels for a font: x units are a quarter of the average character width,
// y units an eighth of the line height.
POINTL DialogUnitsToPixels(const std::string& fontNameSize, LONG x, LONG y);

// A dialog is built in steps: its frame (hidden), its size, its items, then StartDialog, which hands
// it to its procedure with WM_INITDLG and shows it when asked.
HWND CreateDialogFrame(HWND hwndParent, HWND hwndOwner, const ResDialogItem& frame, HMODULE hmod,
                       ULONG idResources);
// Sizes the frame so that its inside is cx by cy; `clientOrigin` is where that inside starts.
void SizeDialogForClient(HWND dialog, LONG x, LONG y, LONG cx, LONG cy, POINTL* clientOrigin);
HWND CreateDialogItem(HWND dialog, const ResDialogItem& item, const RECTL& rect, PVOID ctlData);
// `focus` is the item to focus first; NULLHANDLE: the first tab stop.
HWND StartDialog(HWND dialog, PFNWP proc, PVOID createParams, bool show, HWND focus = NULLHANDLE);
// The whole of it from a template in dialog units.
HWND CreateDialogFromTemplate(HWND hwndParent, HWND hwndOwner, const ResDialog& tmpl, PFNWP proc,
                              HMODULE hmod, PVOID createParams);

// Whether hwnd was made by the dialog manager (and is not yet destroyed).
bool IsDialog(HWND hwnd);

// The item that gets the focus when the dialog gets it: the first tab stop that can take the focus.
HWND FirstFocusItem(HWND dialog);
// Gives an item the focus as the keyboard does: an entry field has its whole text selected.
void FocusDialogItem(HWND item);

// The message box's own window class.
void RegisterMessageBoxClasses(HAB hab);

}  // namespace pm::win
