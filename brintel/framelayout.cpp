// The extended frame's placing arithmetic: slots, the line's band, title-bar buttons, tracking.
#include "framelayout.h"

#include <algorithm>

namespace brintel {

ULONG ExchangeSlot(FRAMESLOTS* slots, ULONG index, ULONG value) {
  if (!slots || index >= FSLOT_COUNT) return 0;
  ULONG old = slots->aulSlot[index];
  slots->aulSlot[index] = value;
  return old;
}

// The count is clamped on each read because a slot can be given any value: 0x00010003 reads as 3
// entries and 40 as 16, so loops over the entries stay inside the record.
ULONG ButtonCount(const FRAMESLOTS& slots) {
  return std::min<ULONG>(LOUSHORT(slots.aulSlot[FSLOT_BUTTONCOUNT]), FSLOT_MAXBUTTONS);
}

ButtonEntry ButtonAt(const FRAMESLOTS& slots, ULONG index) {
  // The index is not checked, so it must be below FSLOT_MAXBUTTONS; entry 15 takes slots 34 and
  // 35, the last two. A non-zero side reads as 1, which lets InsertButton compare sides directly.
  const ULONG* entry = &slots.aulSlot[FSLOT_BUTTONS + 2 * index];
  return ButtonEntry{entry[0] ? 1U : 0U, entry[1]};
}

namespace {

ULONG* EntryAt(FRAMESLOTS* slots, ULONG index) {
  return &slots->aulSlot[FSLOT_BUTTONS + 2 * index];
}

void SetButtonCount(FRAMESLOTS* slots, ULONG count) {
  slots->aulSlot[FSLOT_BUTTONCOUNT] = count;  // the high half stays 0
}

}  // namespace

bool InsertButton(FRAMESLOTS* slots, LONG placement, HWND button) {
  const ULONG count = ButtonCount(*slots);
  if (count == FSLOT_MAXBUTTONS) return false;
  const ULONG side = placement >= 0 ? 1 : 0;
  // Negating as unsigned keeps the lowest LONG value free of signed overflow.
  const ULONG place = placement >= 0 ? static_cast<ULONG>(placement) : 0U - static_cast<ULONG>(placement);
  // The entry with which the count of this side's entries reaches the place number is pushed inwards.
  ULONG at = count, seen = 0;
  // With sides right, left, right and placement 2, the second right entry is at index 2, so the
  // new button goes there and the old one moves to 3. For place 0, `seen` is already 1 at its
  // first comparison, so nothing matches and the button is appended.
  for (ULONG i = 0; i < count; ++i) {
    if (ButtonAt(*slots, i).side == side && ++seen == place) {
      at = i;
      break;
    }
  }
  // Copying starts at the free end, since going upwards would overwrite entries not yet moved.
  for (ULONG i = count; i > at; --i) {
    EntryAt(slots, i)[0] = EntryAt(slots, i - 1)[0];
    EntryAt(slots, i)[1] = EntryAt(slots, i - 1)[1];
  }
  EntryAt(slots, at)[0] = side;
  EntryAt(slots, at)[1] = button;
  SetButtonCount(slots, count + 1);
  return true;
}

bool RemoveButton(FRAMESLOTS* slots, HWND button) {
  const ULONG count = ButtonCount(*slots);
  for (ULONG i = 0; i < count; ++i) {
    if (ButtonAt(*slots, i).hwnd != button) continue;
    for (ULONG j = i; j + 1 < count; ++j) {
      EntryAt(slots, j)[0] = EntryAt(slots, j + 1)[0];
      EntryAt(slots, j)[1] = EntryAt(slots, j + 1)[1];
    }
    SetButtonCount(slots, count - 1);
    return true;
  }
  return false;
}

USHORT FrameControlCount(USHORT frameCount, const FRAMESLOTS& slots) {
  ULONG count = frameCount + (slots.aulSlot[FSLOT_DIL] ? 1 : 0) + ButtonCount(slots);
  return static_cast<USHORT>(count);
}

ULONG PlaceDil(SWP* swps, ULONG n, ULONG client, bool top) {
  SWP& d = swps[n];
  SWP& c = swps[client];
  d.fl = SWP_SIZE | SWP_MOVE;
  d.x = c.x;
  d.cx = c.cx;
  // The line's place must be read before the client shrinks. For a client at y 0, 100 high, and a
  // line of 20, the bottom case gives the line y 0 and the client y 20; the top case gives the
  // line y 80 and leaves the client at 0. Either way the client keeps 80.
  d.y = top ? c.y + c.cy - d.cy : c.y;
  c.fl |= SWP_SIZE | SWP_MOVE;
  if (!top) c.y += d.cy;
  c.cy -= d.cy;
  return n + 1;
}

ULONG PlaceTitleBarButton(SWP* swps, ULONG n, ULONG titleBar, ULONG side) {
  SWP& b = swps[n];
  SWP& t = swps[titleBar];
  // A title bar of 100 and a button of 20 leave 80; a bar of 50 leaves 30, under the minimum. As
  // each placed button narrows the bar, the next one on that side lands further inwards, so the
  // outermost must come first.
  LONG rest = t.cx - b.cx;
  b.fl = SWP_SIZE | SWP_MOVE;
  b.x = t.x + (side ? rest : 0);
  b.y = t.y;
  if (rest >= kMinTitleBarRest) {
    b.cy = t.cy;
    t.fl |= SWP_SIZE | SWP_MOVE;
    if (!side) t.x += b.cx;
    t.cx -= b.cx;
  } else {
    b.cy = 0;
  }
  return n + 1;
}

void AddDilBand(RECTL* rect, LONG height, ULONG toClient) {
  if (toClient == 1) {
    rect->yBottom += height;
  } else if (toClient == 0) {
    rect->yBottom -= height;
  }
}

TRACKINFO FrameTrackInfo(LONG cx, LONG cy, const RECTL& desktop, bool fixedWidth, bool fixedHeight,
                         ULONG fs) {
  TRACKINFO ti{};
  ti.cxBorder = ti.cyBorder = 4;
  ti.cxGrid = ti.cyGrid = 1;
  ti.cxKeyboard = ti.cyKeyboard = 8;
  ti.rclTrack = RECTL{0, 0, cx, cy};
  ti.rclBoundary = desktop;
  // Equal minimum and maximum sizes are what hold a locked axis.
  ti.ptlMinTrackSize = POINTL{fixedWidth ? cx : 1, fixedHeight ? cy : 1};
  ti.ptlMaxTrackSize = POINTL{fixedWidth ? cx : desktop.xRight, fixedHeight ? cy : desktop.yTop};
  ti.fs = fs;
  return ti;
}

}  // namespace brintel
