// Internals of the entry field: its editing model, its layout and its state, and the text in
// characters it edits.
#pragma once

#include <pm/pmentry.h>
#include <pm/pmwin.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pm::gpi {
struct Font;
}

namespace pm::win {

// ---- The entry field's editing model ---------------------------------------------------------------

// A text with its selection, as kept for undoing a change.
struct Snapshot {
  std::u32string text;
  size_t anchor = 0, caret = 0;
};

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
  // Takes the text and selection of `other`, which gets the present ones: undo and redo in turn.
  void Restore(Snapshot* other);

  // Word boundaries for Ctrl+Left / Ctrl+Right and double-click selection.
  size_t WordLeft(size_t from) const;
  size_t WordRight(size_t from) const;
  void SelectWordAt(size_t position);
};

// A text as one line for a single-line field: each run of line breaks, tabs and other control
// characters becomes one space, and blanks at either end go.
std::u32string OneLine(std::u32string_view text);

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

// The clipboard as the entry field uses it: the start of its text that can give `maxChars` characters
// of one line, or nothing when it holds none.
std::optional<std::string> EntryClipboardText(HWND hwnd, size_t maxChars);
bool EntryClipboardSetText(HWND hwnd, const std::string& utf8);

inline constexpr LONG kEntryMargin = 3;

// The state of one entry field, hung on a window word from WM_CREATE to WM_DESTROY.
struct EntryField {
  EditModel model;
  TextMetrics metrics;
  size_t firstChar = 0;  // the first visible character
  bool focused = false;
  bool changed = false;  // since the last EM_QUERYCHANGED
  bool dragging = false;
  std::optional<Snapshot> undo;  // before the last change made in the field
  bool typing = false;           // the last change typed characters, which the next typed one joins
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

}  // namespace pm::win
