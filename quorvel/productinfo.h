// The product-information dialog: loaded at its first showing, placed over the frame each time.
#pragma once

#include <pm/pm.h>

void ShowProductInfo(HWND hwndClient);

// Where the dialog goes: centred on the frame, its top edge 35 pixels below the frame's, kept on
// the screen (the right and top edges win when the dialog is larger than the screen).
POINTL PlaceProductInfo(const SWP& frame, LONG cxDialog, LONG cyDialog, LONG cxScreen, LONG cyScreen);
