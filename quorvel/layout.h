// The client's layout: where the fields and buttons go for a client width and the fields' heights,
// and how high the client must be.
#pragma once

#include <pm/pm.h>

struct FieldBox {
  LONG x, y, cx, cy;
};

struct ClientLayout {
  LONG yButtons;     // both buttons' lower edge
  LONG xCopyButton;  // the copy button's left edge (the paste button's is 8)
  FieldBox inField;
  FieldBox outField;
  LONG clientHeight;  // the fields' heights plus the margins
};

inline constexpr LONG kMargin = 8;
inline constexpr LONG kButtonSize = 40;
inline constexpr LONG kMinFieldHeight = 16;

// cx: the client's width; hIn, hOut: the fields' current heights; buttons: 1 when the clipboard
// buttons take room, else 0. A field lower than the buttons allow is raised to 16 pixels.
ClientLayout LayOutClient(LONG cx, LONG hIn, LONG hOut, LONG buttons);

// The layout in a client `cy` high, which a window manager may hold above the fields' own height (a
// tiled window): the fields and buttons stay under the title bar and the margin below fills the rest.
ClientLayout KeptAtTheTop(ClientLayout l, LONG cy);
