// The information line's geometry: its height, the placing of its label and value pairs, and where
// a field puts its text. Pure functions, so that the layout can be checked apart from any window.
#pragma once

#include <brintel.h>

#include <span>
#include <vector>

namespace brintel {

inline constexpr LONG kDilMargin = 8;      // left margin, and the gap after every value field
inline constexpr LONG kDilLabelGap = 5;    // between a label that has a width and its value field
inline constexpr LONG kDilFieldY = 8;      // the fields' bottom edge; as much room stays above them
inline constexpr LONG kDilFieldExtra = 2;  // a field is this much taller than the font's line

LONG DilLineHeight(LONG maxBaselineExt);
LONG DilFieldHeight(LONG maxBaselineExt);

struct DilPairSize {
  LONG labelWidth;  // the label text's width in the line's font, 0 for none
  SHORT sWidth;     // the value field's width in average characters: > 0 fixed, else flexible
};

struct DilPairPlace {
  LONG labelX;
  LONG valueX;
  LONG valueWidth;
};

// Lays the pairs out from left to right on a line cx wide: fixed value fields take their width,
// the flexible ones share what is left equally, each keeping at least -sWidth characters.
std::vector<DilPairPlace> LayoutDilPairs(std::span<const DilPairSize> pairs, LONG aveCharWidth, LONG cx);

// Where a field `width` by `height` starts its text of the given size: the x by the alignment bits
// of its style, the baseline y that centres the text box vertically.
LONG FieldTextX(ULONG style, LONG width, LONG textWidth);
LONG FieldTextY(LONG height, LONG textHeight, LONG maxDescender);

}  // namespace brintel
