// The scroll bar and the list box: their arithmetic as tables, and the windows driven by the mouse
// and the keys, heard through what they tell their owner.
#include <pm/pmlist.h>
#include <pm/pmscroll.h>

#include "pmwin/controls/listbox/listbox.h"
#include "pmwin/controls/scrollbar/scrollbar.h"
#include "win_fixture.h"

#include <string>
#include <vector>

namespace {

using pm::win::LayOutScroll;
using pm::win::ListModel;
using pm::win::PositionAtThumb;
using pm::win::ScrollParts;
using pm::win::ScrollRange;

// The range reads first, last, position, visible and total. With 0 for the last two the thumb gets
// a default length, 16 on this bar. The start and end expected are pixels along the bar.
struct ThumbCase {
  ScrollRange range;
  bool shown;
  LONG start, end;
};

// A bar 100 pixels long and 16 thick: arrows of 16, a shaft from 16 to 84.
TEST(ScrollBarModel, PlacesTheThumbByPositionAndSizesItByTheVisibleShare) {
  // A 16 pixel thumb leaves 68 - 16 = 52 pixels of travel, so position 5 of 0 to 10 starts at 16 +
  // 26 = 42. Position 99 is held at 10. With 34 of 68 visible the thumb takes half the shaft, 34
  // pixels; 1 of 1000 would come to nothing, so it stops at 8. A range of 3 to 3 has nowhere to go
  // and shows no thumb.
  const ThumbCase cases[] = {
      {{0, 10, 0, 0, 0}, true, 16, 32},   {{0, 10, 10, 0, 0}, true, 68, 84},  {{0, 10, 5, 0, 0}, true, 42, 58},
      {{0, 10, 99, 0, 0}, true, 68, 84},  {{0, 10, 0, 34, 68}, true, 16, 50}, {{0, 10, 0, 1, 1000}, true, 16, 24},
      {{-5, 5, 0, 0, 0}, true, 42, 58},   {{3, 3, 3, 0, 0}, false, 16, 16},
  };
  for (const ThumbCase& c : cases) {
    ScrollParts p = LayOutScroll(100, 16, c.range);
    EXPECT_EQ(p.shaftStart, 16);
    EXPECT_EQ(p.shaftEnd, 84);
    EXPECT_EQ(p.thumbShown, c.shown) << c.range.position;
    EXPECT_EQ(p.thumbStart, c.start) << c.range.position;
    EXPECT_EQ(p.thumbEnd, c.end) << c.range.position;
    // Turns the pixel back into a position, which must give the one laid out. The clamp is for the
    // row with position 99, which comes back as 10. A bar without a thumb has no travel to
    // convert.
    if (c.shown) EXPECT_EQ(PositionAtThumb(p, c.range, p.thumbStart), std::clamp(c.range.position, c.range.first, c.range.last));
  }
  ScrollParts p = LayOutScroll(100, 16, {0, 10, 0, 0, 0});
  EXPECT_EQ(PositionAtThumb(p, {0, 10, 0, 0, 0}, -40), 0) << "dragged past the start";
  EXPECT_EQ(PositionAtThumb(p, {0, 10, 0, 0, 0}, 500), 10) << "dragged past the end";
}

std::vector<std::string> TextsOf(const ListModel& m) {
  std::vector<std::string> out;
  for (const auto& item : m.items) out.push_back(item.text);
  return out;
}

TEST(ListBoxModel, InsertsInOrderAndKeepsTheSelectionOnItsItem) {
  ListModel m;
  for (const char* t : {"pear", "Apple", "fig"}) m.Insert(LIT_SORTASCENDING, t);
  EXPECT_EQ(TextsOf(m), (std::vector<std::string>{"Apple", "fig", "pear"}));
  // Set directly on the model: index 1 is fig.
  m.selected = 1;
  // An explicit index is taken as given, without sorting, and is returned. The list is now banana,
  // Apple, fig, pear, so the selection has to move up by one.
  EXPECT_EQ(m.Insert(0, "banana"), 0);
  EXPECT_EQ(m.selected, 2) << "still fig";
  // Four items allow no index 7. The insertion is refused and adds nothing, as the index of kiwi
  // below confirms.
  EXPECT_EQ(m.Insert(7, "x"), LIT_ERROR);
  // Removes fig, the selected item. The selection is dropped and does not pass to pear, which
  // slides into index 2.
  m.Delete(2);
  EXPECT_EQ(m.selected, LIT_NONE);
  EXPECT_EQ(m.Insert(LIT_END, "kiwi"), 3);
}

TEST(ListBoxModel, SearchesFromAnItemRoundTheEnd) {
  ListModel m;
  for (const char* t : {"sin", "sqrt", "Sum", "cos"}) m.Insert(LIT_END, t);
  EXPECT_EQ(m.Search("s", LSS_PREFIX, LIT_FIRST), 0);
  // The starting item is itself examined: sqrt at 1 is found at once.
  EXPECT_EQ(m.Search("s", LSS_PREFIX, 1), 1);
  EXPECT_EQ(m.Search("s", LSS_PREFIX, 3), 0) << "round the end";
  // With case respected, Sum at 2 no longer matches, nor does cos, so the search goes round to sin
  // at 0.
  EXPECT_EQ(m.Search("s", LSS_PREFIX | LSS_CASESENSITIVE, 2), 0);
  EXPECT_EQ(m.Search("OS", LSS_SUBSTRING, LIT_FIRST), 3);
  // Without a prefix or substring flag the whole text must match, though case is still ignored.
  EXPECT_EQ(m.Search("sum", 0, LIT_FIRST), 2);
  EXPECT_EQ(m.Search("tan", LSS_PREFIX, LIT_FIRST), LIT_NONE);
}

class ControlsTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    Spy::Get().records.clear();
    owner_ = TopLevel(100, 100, 200, 200);
  }
  // What the owner heard of a message, as (mp1, mp2) pairs.
  std::vector<std::pair<ULONG, ULONG>> Heard(ULONG msg) {
    std::vector<std::pair<ULONG, ULONG>> out;
    for (const SpyRecord& r : Spy::Get().records) {
      if (r.hwnd == owner_ && r.msg == msg) out.emplace_back(LONGFROMMP(r.mp1), LONGFROMMP(r.mp2));
    }
    return out;
  }
  // Takes coordinates from the owner's lower left corner, which is at (100, 100) on the desktop.
  // The controls in these tests sit at (0, 0) in the owner, so these are the control's own
  // coordinates too.
  void Click(LONG x, LONG y) {
    PmTestClick(1, 100 + x, 100 + y);
    PmTestPumpMessages();
  }
  HWND owner_ = NULLHANDLE;
};

TEST_F(ControlsTest, AScrollBarAsksItsOwnerForEveryStepAndMovesWhenTold) {
  // The range is 0 to 10 with the thumb at 5. On a bar 100 long and 16 thick this is the 42 to 58
  // case of the layout table.
  SBCDATA data{sizeof(SBCDATA), 0, 0, 10, 5, 0, 0};
  HWND bar = WinCreateWindow(owner_, WC_SCROLLBAR, nullptr, SBS_VERT | WS_VISIBLE, 0, 0, 16, 100, owner_, HWND_TOP, 9,
                             &data, nullptr);
  ASSERT_NE(bar, NULLHANDLE);
  // y counts up from the bottom, so 95 is 5 pixels from the top and inside the 16 pixel arrow.
  // Likewise 2 is in the lower arrow, and 25 is 75 from the top, between the thumb's end at 58 and
  // the arrow at 84.
  Click(8, 95);  // the up arrow at the top
  Click(8, 2);   // the down arrow
  Click(8, 25);  // the shaft below the thumb (at 42 to 58 from the top)
  // The low half of mp2 is a position and the high half the command. The position stays 5
  // throughout because the bar only asks and this owner never answers with SBM_SETPOS. Each click
  // closes with SB_ENDSCROLL.
  EXPECT_EQ(Heard(WM_VSCROLL), (std::vector<std::pair<ULONG, ULONG>>{
                                   {9, MAKEULONG(5, SB_LINEUP)},
                                   {9, MAKEULONG(0, SB_ENDSCROLL)},
                                   {9, MAKEULONG(5, SB_LINEDOWN)},
                                   {9, MAKEULONG(0, SB_ENDSCROLL)},
                                   {9, MAKEULONG(5, SB_PAGEDOWN)},
                                   {9, MAKEULONG(0, SB_ENDSCROLL)},
                               }));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, MPVOID, MPVOID)), 5) << "the owner moved nothing";

  Spy::Get().records.clear();
  // Desktop y 150 is 50 on the bar, halfway between 42 and 58.
  PmTestMouseButton(1, TRUE, 108, 150);  // the thumb's middle
  PmTestMouseMove(108, 124);             // 26 pixels down: half the shaft's room
  PmTestMouseButton(1, FALSE, 108, 124);
  PmTestPumpMessages();
  // 26 of the 52 pixels of travel are worth 5 positions, so the drag goes from 5 to 10. Tracking
  // reports it during the move, and the release reports the final position before the end of the
  // scroll.
  EXPECT_EQ(Heard(WM_VSCROLL), (std::vector<std::pair<ULONG, ULONG>>{
                                   {9, MAKEULONG(10, SB_SLIDERTRACK)},
                                   {9, MAKEULONG(10, SB_SLIDERPOSITION)},
                                   {9, MAKEULONG(0, SB_ENDSCROLL)},
                               }));
  WinSendMsg(bar, SBM_SETPOS, MPFROMSHORT(42), MPVOID);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, MPVOID, MPVOID)), 10) << "held within the range";
}

TEST_F(ControlsTest, AListBoxMovesItsSelectionByKeysLettersAndClicks) {
  HWND list = WinCreateWindow(owner_, WC_LISTBOX, nullptr, WS_VISIBLE, 0, 0, 150, 200, owner_, HWND_TOP, 4, nullptr,
                              nullptr);
  for (const char* t : {"alpha", "beta", "gamma", "delta"}) {
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(const_cast<char*>(t)));
  }
  // A fixed row height makes the click below independent of the font.
  WinSendMsg(list, LM_SETITEMHEIGHT, MPFROMLONG(20), MPVOID);
  WinSetFocus(HWND_DESKTOP, list);
  // The answer is unsigned, and the cast lets it compare equal to LIT_NONE, which is negative.
  auto selected = [&] { return static_cast<LONG>(LONGFROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID))); };
  EXPECT_EQ(selected(), LIT_NONE);
  Key(VK_DOWN);
  EXPECT_EQ(selected(), 0);
  Key(VK_END);
  EXPECT_EQ(selected(), 3);
  // The selection is on delta, the last item, so the search for a letter has to go round the end
  // to reach beta.
  CharKey('b', 0);
  EXPECT_EQ(selected(), 1);
  // Counted down from the top: 1 pixel of border, two rows of 20 and half a row, which makes 51.
  // The third row covers 41 to 61.
  Click(40, 200 - 1 - 2 * 20 - 10);  // the third row
  EXPECT_EQ(selected(), 2);
  // Drops the notices caused by the earlier selection changes, so that only the one for Enter is
  // left to compare.
  Spy::Get().records.clear();
  Key(VK_NEWLINE);
  EXPECT_EQ(Heard(WM_CONTROL), (std::vector<std::pair<ULONG, ULONG>>{{MAKEULONG(4, LN_ENTER), list}}));
  char text[16];
  WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(2, sizeof text), MPFROMP(text));
  EXPECT_STREQ(text, "gamma");
}

// The wheel scrolls the list whether the pointer is over its items or over its scroll bar, which leaves
// the step to the list; the selection stays where it was.
TEST_F(ControlsTest, TheWheelScrollsAListBoxOverItsItemsAndOverItsScrollBar) {
  HWND list = WinCreateWindow(owner_, WC_LISTBOX, nullptr, WS_VISIBLE, 0, 0, 150, 100, owner_, HWND_TOP, 4, nullptr,
                              nullptr);
  for (int i = 0; i < 10; ++i) {
    std::string text = "item " + std::to_string(i);
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text.data()));
  }
  // Ten rows of 20 need 200 pixels and the list has 100, so there is room to scroll past the three
  // steps taken below.
  WinSendMsg(list, LM_SETITEMHEIGHT, MPFROMLONG(20), MPVOID);
  // Item 1 is above the view once the top index reaches 2 or 3, so the last check shows that
  // scrolling does not drag the selection along.
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(1), MPFROMLONG(TRUE));
  PmTestPumpMessages();
  auto top = [&] { return static_cast<LONG>(LONGFROMMR(WinSendMsg(list, LM_QUERYTOPINDEX, MPVOID, MPVOID))); };
  PmTestWheel(100 + 40, 100 + 50, -3, 0);
  PmTestPumpMessages();
  EXPECT_EQ(top(), 3) << "three steps down over the items";
  // x is 10 pixels in from the list's right edge, which puts the pointer on the scroll bar. A
  // positive count scrolls up, from 3 to 2.
  PmTestWheel(100 + 150 - 10, 100 + 50, 1, 0);
  PmTestPumpMessages();
  EXPECT_EQ(top(), 2) << "a step up over the scroll bar";
  EXPECT_EQ(static_cast<LONG>(LONGFROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID))), 1);
}

}  // namespace
