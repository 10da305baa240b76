// The placing arithmetic without windows: slots, the line's band, title-bar buttons, the frame
// rectangles, tracking limits, the pairs of the information line and a field's text position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box.h"
#include "dillayout.h"
#include "framelayout.h"

namespace brintel {
namespace {

// SWP lists its members as fl, cy, cx, y, x. This helper takes them in the order x, y, cx, cy and
// leaves the flags 0, so flags found later were set by the placing code.
SWP Entry(LONG x, LONG y, LONG cx, LONG cy, HWND hwnd = 0) {
  return SWP{0, cy, cx, y, x, NULLHANDLE, hwnd, 0, 0};
}

using testsupport::Box;
using testsupport::BoxOf;

TEST(SlotsTest, ExchangeAnswersTheOldValueAndIgnoresIndexesOutsideTheRecord) {
  FRAMESLOTS slots{};
  EXPECT_EQ(ExchangeSlot(&slots, FSLOT_FIXEDHEIGHT, 1), 0u);
  EXPECT_EQ(ExchangeSlot(&slots, FSLOT_FIXEDHEIGHT, 1), 1u);
  EXPECT_EQ(ExchangeSlot(&slots, 35, 7), 0u);
  EXPECT_EQ(ExchangeSlot(&slots, 36, 9), 0u);
  // 36 is the first index past the record and 0xFFFF the largest that 16 bits can hold. Neither
  // may write anything, and slot 35 still holds its 7 afterwards.
  EXPECT_EQ(ExchangeSlot(&slots, 0xFFFF, 9), 0u);
  EXPECT_EQ(slots.aulSlot[35], 7u);
  // A null record answers 0, the answer a frame without a record gives to the slot message.
  EXPECT_EQ(ExchangeSlot(nullptr, 0, 1), 0u);
}

TEST(SlotsTest, ControlCountAddsTheLineVisibleOrNotAndEveryButtonEntry) {
  FRAMESLOTS slots{};
  EXPECT_EQ(FrameControlCount(4, slots), 4);
  // Any nonzero handle counts as a line; no window is asked whether it is visible. So 4 controls
  // become 5, and sixteen buttons bring them to 21.
  slots.aulSlot[FSLOT_DIL] = 77;
  EXPECT_EQ(FrameControlCount(4, slots), 5);
  slots.aulSlot[FSLOT_BUTTONCOUNT] = 16;
  EXPECT_EQ(FrameControlCount(4, slots), 21);
  // Only the low half is the count, and no more than 16 entries exist.
  slots.aulSlot[FSLOT_BUTTONCOUNT] = 0x00050003;
  EXPECT_EQ(ButtonCount(slots), 3u);
  slots.aulSlot[FSLOT_BUTTONCOUNT] = 40;
  // Limiting the count to 16 keeps the last entry at slots 34 and 35, inside the record.
  EXPECT_EQ(ButtonCount(slots), 16u);
}

// The indexes are written as plain numbers on purpose. Tests that use FSLOT_BUTTONS on both sides
// would still pass if the entries moved, whereas this one fixes their place.
TEST(SlotsTest, ButtonEntriesAreSideThenWindowFromSlotFour) {
  FRAMESLOTS slots{};
  slots.aulSlot[4] = 1;
  slots.aulSlot[5] = 500;
  slots.aulSlot[6] = 0;
  slots.aulSlot[7] = 600;
  EXPECT_EQ(ButtonAt(slots, 0).side, 1u);
  EXPECT_EQ(ButtonAt(slots, 0).hwnd, 500u);
  EXPECT_EQ(ButtonAt(slots, 1).side, 0u);
  EXPECT_EQ(ButtonAt(slots, 1).hwnd, 600u);
}

// Title-bar button entries by their placement codes: existing entries as (side, window), then the
// new button (window 9) entered with `placement`.
struct InsertCase {
  const char* name;
  std::vector<std::pair<ULONG, HWND>> before;
  // A positive code counts places from the right end and a negative one from the left; 0 means the
  // right side, innermost.
  LONG placement;
  std::vector<std::pair<ULONG, HWND>> after;
};

// Fills the slots directly instead of through InsertButton, so the starting state does not depend
// on the function under test.
FRAMESLOTS SlotsWith(const std::vector<std::pair<ULONG, HWND>>& entries) {
  FRAMESLOTS slots{};
  for (ULONG i = 0; i < entries.size(); ++i) {
    slots.aulSlot[FSLOT_BUTTONS + 2 * i] = entries[i].first;
    slots.aulSlot[FSLOT_BUTTONS + 2 * i + 1] = entries[i].second;
  }
  slots.aulSlot[FSLOT_BUTTONCOUNT] = static_cast<ULONG>(entries.size());
  return slots;
}

// Reads the entries back through ButtonCount and ButtonAt, in stored order, which is also the
// order from the outer end inwards on each side.
std::vector<std::pair<ULONG, HWND>> EntriesOf(const FRAMESLOTS& slots) {
  std::vector<std::pair<ULONG, HWND>> entries;
  for (ULONG i = 0; i < ButtonCount(slots); ++i) entries.emplace_back(ButtonAt(slots, i).side, ButtonAt(slots, i).hwnd);
  return entries;
}

class InsertButtonTest : public testing::TestWithParam<InsertCase> {};

TEST_P(InsertButtonTest, ThePlacementCodeChoosesTheSideAndThePlaceFromTheOuterEnd) {
  FRAMESLOTS slots = SlotsWith(GetParam().before);
  ASSERT_TRUE(InsertButton(&slots, GetParam().placement, 9));
  EXPECT_EQ(EntriesOf(slots), GetParam().after);
  // Compares the whole slot, where ButtonCount would look at the low half alone.
  EXPECT_EQ(slots.aulSlot[FSLOT_BUTTONCOUNT], GetParam().after.size()) << "the high half stays 0";
}

// Places are counted among entries of the same side. Code -2 skips the one left entry at index 1,
// passes the right one at 2 and goes in before the left one at 3. Code 5 with a single right
// button simply lands at the end.
INSTANTIATE_TEST_SUITE_P(
    Codes, InsertButtonTest,
    testing::Values(
        InsertCase{"OutermostLeft", {{0, 1}, {0, 2}}, -1, {{0, 9}, {0, 1}, {0, 2}}},
        InsertCase{"SecondRightBehindOne", {{1, 1}}, 2, {{1, 1}, {1, 9}}},
        InsertCase{"FarBeyondTheRightButtons", {{1, 1}}, 5, {{1, 1}, {1, 9}}},
        InsertCase{"ZeroIsRightInnermost", {{1, 1}, {0, 2}}, 0, {{1, 1}, {0, 2}, {1, 9}}},
        InsertCase{"SecondLeftAmongMixed", {{1, 1}, {0, 2}, {1, 3}, {0, 4}}, -2, {{1, 1}, {0, 2}, {1, 3}, {0, 9}, {0, 4}}},
        InsertCase{"FirstOfAnEmptyRecord", {}, 1, {{1, 9}}}),
    [](const testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.name); });

TEST(InsertButtonTest, RemovingKeepsTheOrderAndAFullRecordTakesNoMore) {
  FRAMESLOTS slots = SlotsWith({{1, 1}, {0, 2}, {1, 3}});
  EXPECT_TRUE(RemoveButton(&slots, 2));
  // The window is no longer in the record, so a second removal finds nothing and answers FALSE.
  EXPECT_FALSE(RemoveButton(&slots, 2));
  EXPECT_EQ(EntriesOf(slots), (std::vector<std::pair<ULONG, HWND>>{{1, 1}, {1, 3}}));
  EXPECT_EQ(slots.aulSlot[FSLOT_BUTTONCOUNT], 2u);

  std::vector<std::pair<ULONG, HWND>> sixteen;
  // Windows are numbered from 1, because 0 would stand for no window.
  for (HWND i = 1; i <= FSLOT_MAXBUTTONS; ++i) sixteen.emplace_back(i % 2, i);
  FRAMESLOTS full = SlotsWith(sixteen);
  // The full record refuses the button and keeps its sixteen entries in their order.
  EXPECT_FALSE(InsertButton(&full, 0, 99));
  EXPECT_EQ(EntriesOf(full), sixteen);
}

struct DilCase {
  bool top;
  Box line, client;
};

class PlaceDilTest : public testing::TestWithParam<DilCase> {};

// A line 20 high and a client at y 10 with cy 50.
TEST_P(PlaceDilTest, LineTakesItsBandFromTheClient) {
  // Entry 0 is an unrelated control, entry 1 the client, and entry 2 the next free place, which
  // holds just the line's window and height beforehand. Position and width have to come from the
  // client.
  std::vector<SWP> swps{Entry(0, 0, 10, 10, 1), Entry(4, 10, 200, 50, 2), SWP{}};
  swps[2].hwnd = 3;
  swps[2].cy = 20;
  // The arguments are the entries filled so far, the client's index and the edge. The answer is
  // the new number of entries.
  EXPECT_EQ(PlaceDil(swps.data(), 2, 1, GetParam().top), 3u);
  EXPECT_EQ(BoxOf(swps[2]), GetParam().line);
  EXPECT_EQ(swps[2].fl, ULONG{SWP_SIZE | SWP_MOVE});
  EXPECT_EQ(swps[2].hwnd, 3u);
  EXPECT_EQ(BoxOf(swps[1]), GetParam().client);
  EXPECT_EQ(swps[1].fl & (SWP_SIZE | SWP_MOVE), ULONG{SWP_SIZE | SWP_MOVE});
  // Controls other than the client keep their place.
  EXPECT_EQ(BoxOf(swps[0]), (Box{0, 0, 10, 10}));
}

// The client covers y 10 to 60. At the bottom the line takes 10 to 30 and the client is left with
// 30 to 60; at the top the client keeps 10 to 40 and the line takes 40 to 60.
INSTANTIATE_TEST_SUITE_P(Edges, PlaceDilTest,
                         testing::Values(DilCase{false, {4, 10, 200, 20}, {4, 30, 200, 30}},
                                         DilCase{true, {4, 40, 200, 20}, {4, 10, 200, 30}}),
                         [](const testing::TestParamInfo<DilCase>& info) {
                           return info.param.top ? "Top" : "Bottom";
                         });

// Puts buttons of the given sides and widths on a title bar, in entry order.
std::vector<SWP> PlaceButtons(SWP titleBar, std::vector<std::pair<ULONG, LONG>> buttons) {
  std::vector<SWP> swps{titleBar};
  ULONG n = 1;
  for (auto [side, width] : buttons) {
    // The 999s and the height 5 are meant to be overwritten; of a new entry's box, only the width
    // counts.
    swps.push_back(Entry(999, 999, width, 5));
    // n is the index of the entry being placed, and the answer is the count including it. Entry 0
    // is the title bar, which shrinks with each button that fits.
    n = PlaceTitleBarButton(swps.data(), n, 0, side);
  }
  EXPECT_EQ(n, swps.size());
  return swps;
}

TEST(TitleBarButtonTest, ButtonsPackFromEachEndInEntryOrder) {
  // The bar spans x 20 to 220. The right buttons go to 200 and 180, the left one to 20, and the
  // bar is left with 40 to 180.
  auto swps = PlaceButtons(Entry(20, 70, 200, 18), {{1, 20}, {1, 20}, {0, 20}});
  EXPECT_EQ(BoxOf(swps[1]), (Box{200, 70, 20, 18}));
  EXPECT_EQ(BoxOf(swps[2]), (Box{180, 70, 20, 18}));
  EXPECT_EQ(BoxOf(swps[3]), (Box{20, 70, 20, 18}));
  EXPECT_EQ(BoxOf(swps[0]), (Box{40, 70, 140, 18}));
  EXPECT_EQ(swps[0].fl & (SWP_SIZE | SWP_MOVE), ULONG{SWP_SIZE | SWP_MOVE});
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(swps[i].fl, ULONG{SWP_SIZE | SWP_MOVE});
}

TEST(TitleBarButtonTest, EitherSideOfAHundredPixelTitleBar) {
  auto right = PlaceButtons(Entry(10, 70, 100, 18), {{1, 20}});
  EXPECT_EQ(BoxOf(right[1]), (Box{90, 70, 20, 18}));
  EXPECT_EQ(BoxOf(right[0]), (Box{10, 70, 80, 18}));
  auto left = PlaceButtons(Entry(10, 70, 100, 18), {{0, 20}});
  EXPECT_EQ(BoxOf(left[1]), (Box{10, 70, 20, 18}));
  EXPECT_EQ(BoxOf(left[0]), (Box{30, 70, 80, 18}));
}

TEST(TitleBarButtonTest, ButtonGetsNoHeightUnlessThirtyTwoPixelsOfTitleBarRemain) {
  // Taking 20 from 40 would leave 20 pixels, fewer than 32. The button still gets its x and width
  // but a height of 0, and the title bar keeps its size and its flags of 0.
  auto shortBar = PlaceButtons(Entry(10, 70, 40, 18), {{1, 20}});
  EXPECT_EQ(BoxOf(shortBar[1]), (Box{30, 70, 20, 0}));
  EXPECT_EQ(BoxOf(shortBar[0]), (Box{10, 70, 40, 18}));
  EXPECT_EQ(shortBar[0].fl, 0u);
  // 52 - 20 leaves exactly 32, which is enough.
  auto justEnough = PlaceButtons(Entry(10, 70, 52, 18), {{1, 20}});
  EXPECT_EQ(BoxOf(justEnough[1]), (Box{42, 70, 20, 18}));
  EXPECT_EQ(BoxOf(justEnough[0]), (Box{10, 70, 32, 18}));
  // The earlier entry wins the room.
  auto crowded = PlaceButtons(Entry(0, 70, 60, 18), {{0, 20}, {1, 20}});
  EXPECT_EQ(BoxOf(crowded[1]), (Box{0, 70, 20, 18}));
  EXPECT_EQ(BoxOf(crowded[2]), (Box{40, 70, 20, 0}));
  EXPECT_EQ(BoxOf(crowded[0]), (Box{20, 70, 40, 18}));
}

// Mode 1 goes from frame to client and raises the bottom by the band, 0 goes back, and any other
// value changes nothing. The top edge never moves.
TEST(FrameRectTest, LineBandIsCountedAtTheBottomInTheDirectionAsked) {
  RECTL rect{0, 0, 300, 100};
  AddDilBand(&rect, 30, 1);
  EXPECT_EQ(rect.yBottom, 30);
  AddDilBand(&rect, 30, 0);
  EXPECT_EQ(rect.yBottom, 0);
  AddDilBand(&rect, 30, 2);
  EXPECT_EQ(rect.yBottom, 0);
  EXPECT_EQ(rect.yTop, 100);
}

TEST(TrackInfoTest, LockedAxesKeepTheirSizeAndFreeOnesRangeOverTheDesktop) {
  const RECTL desktop{0, 0, 800, 600};
  // After the frame's size and the desktop come the width lock, the height lock and the tracking
  // flags. A free axis may range from 1 pixel to the desktop's size.
  TRACKINFO free = FrameTrackInfo(300, 100, desktop, false, false, TF_RIGHT);
  EXPECT_EQ(free.ptlMinTrackSize.x, 1);
  EXPECT_EQ(free.ptlMinTrackSize.y, 1);
  EXPECT_EQ(free.ptlMaxTrackSize.x, 800);
  EXPECT_EQ(free.ptlMaxTrackSize.y, 600);
  EXPECT_EQ(free.fs, ULONG{TF_RIGHT});
  EXPECT_EQ(free.rclTrack.xRight, 300);
  EXPECT_EQ(free.rclTrack.yTop, 100);
  EXPECT_EQ(free.rclBoundary.xRight, 800);
  EXPECT_EQ(free.cxBorder, 4);
  EXPECT_EQ(free.cxGrid, 1);
  // The keyboard step is 8 pixels, the distance an arrow key moves an edge.
  EXPECT_EQ(free.cyKeyboard, 8);

  // A locked axis gets the same minimum and maximum, its present size, so tracking cannot change
  // it. The other axis stays free.
  TRACKINFO height = FrameTrackInfo(300, 100, desktop, false, true, TF_MOVE);
  EXPECT_EQ(height.ptlMinTrackSize.y, 100);
  EXPECT_EQ(height.ptlMaxTrackSize.y, 100);
  EXPECT_EQ(height.ptlMinTrackSize.x, 1);
  EXPECT_EQ(height.ptlMaxTrackSize.x, 800);
  TRACKINFO both = FrameTrackInfo(300, 100, desktop, true, true, TF_MOVE);
  EXPECT_EQ(both.ptlMinTrackSize.x, 300);
  EXPECT_EQ(both.ptlMaxTrackSize.x, 300);
}

// For a font 16 high, the line adds 18 and a field adds 2.
TEST(DilGeometryTest, HeightsFollowTheFont) {
  EXPECT_EQ(DilLineHeight(16), 34);
  EXPECT_EQ(DilFieldHeight(16), 18);
}

// cx is the line's width in pixels. A size gives the label's width in pixels and the value's in
// characters: positive is fixed, negative is flexible with that minimum, and 0 is flexible without
// one.
struct Pairs {
  const char* name;
  LONG cx;
  std::vector<DilPairSize> sizes;
  std::vector<DilPairPlace> places;
};

class DilPairsTest : public testing::TestWithParam<Pairs> {};

// Average character width 7 throughout.
TEST_P(DilPairsTest, PairsArePlacedFromTheLeft) {
  const Pairs& p = GetParam();
  // Fixed values take their characters times 7 and flexible ones share what is left. A negative
  // size sets a floor, so -5 never falls below 35 pixels even if the pairs then run past cx.
  std::vector<DilPairPlace> places = LayoutDilPairs(p.sizes, 7, p.cx);
  ASSERT_EQ(places.size(), p.places.size());
  for (size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(places[i].labelX, p.places[i].labelX) << "pair " << i;
    EXPECT_EQ(places[i].valueX, p.places[i].valueX) << "pair " << i;
    EXPECT_EQ(places[i].valueWidth, p.places[i].valueWidth) << "pair " << i;
  }
}

// Neighbouring pairs are 8 pixels apart. In the first shared case 8 + 70 + 8 puts the second pair
// at 86, and 86 + 99 + 8 puts the third at 193. In the label case the value starts at 8 + 30 + 5 =
// 43, and the next pair at 43 + 28 + 8 = 79.
INSTANTIATE_TEST_SUITE_P(
    Widths, DilPairsTest,
    testing::Values(
        // The calculator's single flexible pair spans from 8 to cx - 8.
        Pairs{"SingleFlexible", 300, {{0, -1}}, {{8, 8, 284}}},
        // Fixed 10, flexible at least 5, flexible: 8 + 70 + 8 + 8 + 8 = 102 taken, 198 shared.
        Pairs{"FixedAndShared", 300, {{0, 10}, {0, -5}, {0, 0}}, {{8, 8, 70}, {86, 86, 99}, {193, 193, 99}}},
        // No room left: the second keeps 5 characters, the third shrinks to nothing.
        Pairs{"NoRoomLeft", 100, {{0, 10}, {0, -5}, {0, 0}}, {{8, 8, 70}, {86, 86, 35}, {129, 129, 0}}},
        // A label with a width is followed by a gap of 5; an empty one takes no room at all.
        Pairs{"Labels", 200, {{30, 4}, {0, 2}}, {{8, 43, 28}, {79, 79, 14}}},
        // Three pixels shared by two: each gets one.
        Pairs{"TruncatedShare", 105, {{0, 10}, {0, 0}, {0, 0}}, {{8, 8, 70}, {86, 86, 1}, {95, 95, 1}}}),
    [](const testing::TestParamInfo<Pairs>& info) { return std::string(info.param.name); });

TEST(FieldTextTest, AlignmentBitsPlaceTheText) {
  EXPECT_EQ(FieldTextX(DILF_CENTER, 100, 40), 30);
  EXPECT_EQ(FieldTextX(DILF_RIGHT, 100, 40), 60);
  EXPECT_EQ(FieldTextX(DILF_LEFT, 100, 40), 0);
  // A code that is neither centre nor right falls back to the left edge, and higher bits do not
  // disturb the choice.
  EXPECT_EQ(FieldTextX(3, 100, 40), 0);
  EXPECT_EQ(FieldTextX(0x8000 | DILF_RIGHT, 100, 40), 60);
  // Half of 59 is cut to 29. In the next case -5 / 2 is cut towards zero, to -2.
  EXPECT_EQ(FieldTextX(DILF_CENTER, 100, 41), 29);
  EXPECT_EQ(FieldTextX(DILF_CENTER, 40, 45), -2);  // wider than the field: cut on both sides
}

TEST(FieldTextTest, BaselineCentresTheTextBox) {
  // The arguments are the field's height, the font's height and its descent. Half the spare height
  // plus the descent gives the baseline: (18 - 16) / 2 + 4 = 5. A spare height of 3 also halves to
  // 1, so a field of 19 gives the same 5.
  EXPECT_EQ(FieldTextY(18, 16, 4), 5);
  EXPECT_EQ(FieldTextY(19, 16, 4), 5);
  EXPECT_EQ(FieldTextY(10, 13, 3), 2);  // (-3) / 2 truncates to -1
}

}  // namespace
}  // namespace brintel
