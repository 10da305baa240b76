// The units that assistive technology reads a text by (characters, words, lines), as spans of
// character offsets. Pure functions.
#pragma once

#include <cstdint>
#include <string>

namespace pm::access {

struct Span {
  int first = 0, after = 0;
  bool operator==(const Span&) const = default;
};

// Boundaries as the bus numbers them: a character (0), a word from its start (1) or its end (2),
// a sentence (3, 4) or a line (5, 6). A sentence is read as a line; a line holds its line break.
enum class Where { At, Before, After };
Span BoundaryUnit(const std::u32string& text, int offset, uint32_t boundary, Where where);

// Granularities: a character (0), a word (1), a sentence (2: the whole text), a line or a paragraph
// (3, 4: the line without its break): the unit that holds the offset, a word without the blanks
// after it.
Span GranuleAt(const std::u32string& text, int offset, uint32_t granularity);

}  // namespace pm::access
