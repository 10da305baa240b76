// Characters, words and lines of a one-line text, for reading it by units.
#include "access/text_units.h"

#include <algorithm>
#include <vector>

namespace pm::access {
namespace {

bool WordChar(char32_t c) {
  if (c > 0x7F) return c != 0xA0 && c != 0x3000;
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.';
}

int Length(const std::u32string& text) { return static_cast<int>(text.size()); }

bool StartsWord(const std::u32string& t, int i) { return WordChar(t[i]) && (i == 0 || !WordChar(t[i - 1])); }
bool EndsWord(const std::u32string& t, int i) {
  return i > 0 && WordChar(t[i - 1]) && (i == Length(t) || !WordChar(t[i]));
}

// The boundaries of the text for words from their starts (each word with the blanks after it) or
// from their ends (each word with the blanks before it): the text's ends count as boundaries.
std::vector<int> WordBoundaries(const std::u32string& text, bool fromStarts) {
  std::vector<int> marks{0};
  for (int i = 1; i < Length(text); ++i) {
    if (fromStarts ? StartsWord(text, i) : EndsWord(text, i)) marks.push_back(i);
  }
  if (Length(text) > 0) marks.push_back(Length(text));
  return marks;
}

// Line boundaries: the start of each line, a line holding the break that ends it.
std::vector<int> LineBoundaries(const std::u32string& text) {
  std::vector<int> marks{0};
  for (int i = 0; i < Length(text); ++i) {
    if (text[i] == U'\n') marks.push_back(i + 1);
  }
  if (marks.back() != Length(text)) marks.push_back(Length(text));
  return marks;
}

Span Around(const std::vector<int>& marks, int offset, Where where) {
  if (marks.size() < 2) return {0, 0};
  // The unit that holds the offset: the last boundary at or before it, to the next one.
  auto next = std::upper_bound(marks.begin(), marks.end(), offset);
  if (next == marks.end()) --next;
  int index = static_cast<int>(next - marks.begin()) - 1;
  if (where == Where::Before) --index;
  if (where == Where::After) ++index;
  if (index < 0) return {marks.front(), marks.front()};
  if (index + 1 >= static_cast<int>(marks.size())) return {marks.back(), marks.back()};
  return {marks[index], marks[index + 1]};
}

}  // namespace

Span BoundaryUnit(const std::u32string& text, int offset, uint32_t boundary, Where where) {
  int length = Length(text);
  offset = std::clamp(offset, 0, length);
  switch (boundary) {
    case 0: {
      int at = offset + (where == Where::Before ? -1 : where == Where::After ? 1 : 0);
      if (at < 0 || at >= length) return {std::clamp(at, 0, length), std::clamp(at, 0, length)};
      return {at, at + 1};
    }
    case 1:
    case 2: return Around(WordBoundaries(text, boundary == 1), offset, where);
    default: return Around(LineBoundaries(text), offset, where);
  }
}

Span GranuleAt(const std::u32string& text, int offset, uint32_t granularity) {
  int length = Length(text);
  offset = std::clamp(offset, 0, length);
  if (granularity == 0) return offset < length ? Span{offset, offset + 1} : Span{offset, offset};
  if (granularity >= 3) {
    int first = offset, after = offset;
    while (first > 0 && text[first - 1] != U'\n') --first;
    while (after < length && text[after] != U'\n') ++after;
    return {first, after};
  }
  if (granularity != 1) return {0, length};
  if (offset == length || !WordChar(text[offset])) return {offset, offset};
  int first = offset, after = offset;
  while (first > 0 && WordChar(text[first - 1])) --first;
  while (after < length && WordChar(text[after])) ++after;
  return {first, after};
}

}  // namespace pm::access
