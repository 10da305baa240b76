// The entry field's editing model and text measurement, apart from its window.
#include "common/utf8.h"
#include "pmgpi/gpi.h"
#include "pmwin/controls/entryfield/entryfield.h"

#include <algorithm>

namespace pm::win {

// ---- Editing ----------------------------------------------------------------------------------------

namespace {

enum class CharClass { Space, Word, Punctuation };

// The two wide blanks must be tested first, because both lie above 0x80 and would otherwise count
// as word characters. Everything else from 0x80 up is Word, so accented letters and ideographs
// stay together in one run.
CharClass ClassOf(char32_t c) {
  if (c == U' ' || c == U'\t' || c == U'\u00A0' || c == U'\u3000') return CharClass::Space;
  if ((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_' ||
      c >= 0x80) {
    return CharClass::Word;
  }
  return CharClass::Punctuation;
}

}  // namespace

void EditModel::SetText(std::u32string value) {
  // Cutting before the store keeps the text within the limit, which Insert relies on when it works
  // out the room left.
  if (value.size() > limit) value.resize(limit);
  text = std::move(value);
  anchor = caret = 0;
}

bool EditModel::SetLimit(size_t newLimit) {
  limit = newLimit;
  if (text.size() <= limit) return false;
  text.resize(limit);
  // The selection may reach into the part just cut off, and positions past the end would break the
  // substr and replace calls.
  anchor = std::min(anchor, text.size());
  caret = std::min(caret, text.size());
  return true;
}

void EditModel::Select(size_t first, size_t after) {
  anchor = std::min(first, text.size());
  caret = std::min(after, text.size());
}

void EditModel::MoveTo(size_t position, bool extend) {
  caret = std::min(position, text.size());
  if (!extend) anchor = caret;
}

EditModel::Edit EditModel::Type(char32_t c) {
  // Overtyping swaps one character for another, so it works even when the text is at its limit.
  // With a selection, or at the end of the text, Insert does the work and checks the limit.
  if (!HasSelection() && !insertMode && caret < text.size()) {
    text[caret] = c;
    anchor = ++caret;
    return Edit::Changed;
  }
  return Insert(std::u32string_view(&c, 1), nullptr);
}

// With limit 5, text "abcd" and "bc" selected, inserting "wxyz" keeps 2 characters and has room
// for 3, giving "awxyd" with the caret at 4 and `fitted` true. An empty `s` deletes the selection.
EditModel::Edit EditModel::Insert(std::u32string_view s, bool* fitted) {
  size_t first = SelMin(), selected = SelMax() - first;
  size_t kept = text.size() - selected;
  // The sizes are unsigned, so the comparison keeps the subtraction from wrapping round.
  size_t room = kept < limit ? limit - kept : 0;
  size_t take = std::min(s.size(), room);
  if (fitted) *fitted = take < s.size();
  if (take == 0 && selected == 0) return s.empty() ? Edit::Unchanged : Edit::Refused;
  text.replace(first, selected, s.substr(0, take));
  anchor = caret = first + take;
  return Edit::Changed;
}

// The present state is copied before the text is moved in, so a second call with the same snapshot
// brings it back.
void EditModel::Restore(Snapshot* other) {
  Snapshot now{text, anchor, caret};
  text = std::move(other->text);
  anchor = std::min(other->anchor, text.size());
  caret = std::min(other->caret, text.size());
  *other = std::move(now);
}

// "\r\n a\tb\n" first becomes "  a b " and is then trimmed to "a b". Ordinary spaces inside the
// text are kept, however many there are.
std::u32string OneLine(std::u32string_view text) {
  std::u32string line;
  bool control = false;
  for (char32_t c : text) {
    bool isControl = c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
    if (isControl && !control) line.push_back(U' ');
    if (!isControl) line.push_back(c);
    control = isControl;
  }
  size_t first = line.find_first_not_of(U' ');
  if (first == std::u32string::npos) return U"";
  return line.substr(first, line.find_last_not_of(U' ') + 1 - first);
}

EditModel::Edit EditModel::DeleteSelection() {
  if (!HasSelection()) return Edit::Unchanged;
  size_t first = SelMin();
  text.erase(first, SelMax() - first);
  anchor = caret = first;
  return Edit::Changed;
}

EditModel::Edit EditModel::DeleteBackward() {
  if (HasSelection()) return DeleteSelection();
  if (caret == 0) return Edit::Unchanged;
  text.erase(--caret, 1);
  anchor = caret;
  return Edit::Changed;
}

EditModel::Edit EditModel::DeleteForward() {
  if (HasSelection()) return DeleteSelection();
  if (caret >= text.size()) return Edit::Unchanged;
  text.erase(caret, 1);
  return Edit::Changed;
}

// Skips blanks to the left, then one run of a single class. In "foo, bar", position 5 goes to 3
// and then to 0.
size_t EditModel::WordLeft(size_t from) const {
  size_t i = std::min(from, text.size());
  while (i > 0 && ClassOf(text[i - 1]) == CharClass::Space) --i;
  if (i == 0) return 0;
  CharClass cls = ClassOf(text[i - 1]);
  while (i > 0 && ClassOf(text[i - 1]) == cls) --i;
  return i;
}

// Skips the run at the position and then the blanks after it, so it lands on the start of the next
// run: in "foo, bar", 0 goes to 3 and then to 5.
size_t EditModel::WordRight(size_t from) const {
  size_t i = std::min(from, text.size());
  if (i < text.size() && ClassOf(text[i]) != CharClass::Space) {
    CharClass cls = ClassOf(text[i]);
    while (i < text.size() && ClassOf(text[i]) == cls) ++i;
  }
  while (i < text.size() && ClassOf(text[i]) == CharClass::Space) ++i;
  return i;
}

void EditModel::SelectWordAt(size_t position) {
  if (text.empty()) {
    anchor = caret = 0;
    return;
  }
  // A position at or past the end picks the last character, so a double-click behind the text
  // selects its final run.
  size_t i = std::min(position, text.size() - 1);
  CharClass cls = ClassOf(text[i]);
  size_t first = i, after = i + 1;
  while (first > 0 && ClassOf(text[first - 1]) == cls) --first;
  while (after < text.size() && ClassOf(text[after]) == cls) ++after;
  anchor = first;
  caret = after;
}

// ---- Measuring ------------------------------------------------------------------------------------

void TextMetrics::SetFont(const std::string& fontNameSize) {
  // Without a loaded font the same name is tried again. A real change drops the widths and edges,
  // which belong to the old font.
  if (fontNameSize == fontName_ && font_) return;
  fontName_ = fontNameSize;
  font_ = gpi::FindFont(fontNameSize);
  if (!font_) font_ = gpi::FindFont("");
  widths_.clear();
  measured_.clear();
  edges_.clear();
}

LONG TextMetrics::CharWidth(char32_t c) {
  auto it = widths_.find(c);
  if (it != widths_.end()) return it->second;
  std::string bytes;
  utf8::Append(&bytes, c);
  LONG width = font_ ? font_->Width(bytes) : 0;
  widths_.emplace(c, width);
  return width;
}

// The reference is to a member that the next call with another text, or a font change, rewrites.
// Widths of 6 and 8 give edges 0, 6, 14; an empty text gives a single 0, so an empty vector means
// not measured yet.
const std::vector<LONG>& TextMetrics::Edges(const std::u32string& text) {
  if (!edges_.empty() && text == measured_) return edges_;
  measured_ = text;
  edges_.assign(text.size() + 1, 0);
  for (size_t i = 0; i < text.size(); ++i) edges_[i + 1] = edges_[i] + CharWidth(text[i]);
  return edges_;
}

LONG TextMetrics::LineHeight() const {
  return font_ ? font_->metrics.lMaxBaselineExt : 0;
}
LONG TextMetrics::Descender() const {
  return font_ ? font_->metrics.lMaxDescender : 0;
}

}  // namespace pm::win
