// The client's layout arithmetic: two fields one above the other between 8-pixel margins, a
// 40-pixel button column on each side when the buttons are shown.
#include "layout.h"

ClientLayout LayOutClient(LONG cx, LONG hIn, LONG hOut, LONG buttons) {
  ClientLayout l{};
  // The buttons sit 16 pixels below the output field's top edge, centred on the gap between two
  // fields of equal height; they must fit between the bottom and top margins.
  l.yButtons = hOut - kMargin;
  if (l.yButtons < kMargin) {
    hOut = kMinFieldHeight;
    l.yButtons = kMargin;
  }
  l.clientHeight = hIn + hOut + 3 * kMargin;
  if (l.yButtons + kButtonSize > l.clientHeight - kMargin) {
    hIn = kMinFieldHeight;
    l.clientHeight = l.yButtons + kButtonSize + kMargin;
  }
  LONG side = (kButtonSize + kMargin) * buttons;
  LONG width = cx - 2 * side - 2 * kMargin;
  l.xCopyButton = cx - kButtonSize - kMargin;
  l.inField = FieldBox{side + kMargin, hOut + 2 * kMargin, width, hIn};
  l.outField = FieldBox{side + kMargin, kMargin, width, hOut};
  return l;
}

ClientLayout KeptAtTheTop(ClientLayout l, LONG cy) {
  LONG spare = cy - l.clientHeight;
  if (spare <= 0) return l;
  l.yButtons += spare;
  l.inField.y += spare;
  l.outField.y += spare;
  return l;
}
