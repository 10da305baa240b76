// The information line's geometry: heights, the pairs' places and a field's text position.
#include "dillayout.h"

#include <algorithm>

namespace brintel {

LONG DilLineHeight(LONG maxBaselineExt) {
  return maxBaselineExt + kDilFieldExtra + 2 * kDilFieldY;
}

LONG DilFieldHeight(LONG maxBaselineExt) {
  return maxBaselineExt + kDilFieldExtra;
}

std::vector<DilPairPlace> LayoutDilPairs(std::span<const DilPairSize> pairs, LONG aveCharWidth, LONG cx) {
  // Measure: what the labels, the fixed fields and the gaps take, and how many fields share the rest.
  LONG x = kDilMargin;
  LONG flexible = 0;
  for (const DilPairSize& pair : pairs) {
    if (pair.labelWidth != 0) x += pair.labelWidth + kDilLabelGap;
    LONG w = aveCharWidth * pair.sWidth;
    if (w > 0) {
      x += w;
    } else {
      ++flexible;
    }
    x += kDilMargin;
  }
  LONG share = flexible ? (cx - x) / flexible : 0;

  std::vector<DilPairPlace> places;
  places.reserve(pairs.size());
  x = kDilMargin;
  for (const DilPairSize& pair : pairs) {
    DilPairPlace place{};
    place.labelX = x;
    if (pair.labelWidth != 0) x += pair.labelWidth + kDilLabelGap;
    LONG w = aveCharWidth * pair.sWidth;
    place.valueX = x;
    place.valueWidth = w > 0 ? w : std::max(share, -w);
    x += place.valueWidth + kDilMargin;
    places.push_back(place);
  }
  return places;
}

LONG FieldTextX(ULONG style, LONG width, LONG textWidth) {
  switch (style & 3) {
    case DILF_CENTER: return (width - textWidth) / 2;
    case DILF_RIGHT: return width - textWidth;
    default: return 0;
  }
}

LONG FieldTextY(LONG height, LONG textHeight, LONG maxDescender) {
  return (height - textHeight) / 2 + maxDescender;
}

}  // namespace brintel
