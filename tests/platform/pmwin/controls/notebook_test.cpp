// The notebook with dialog pages: pages on show and hidden, sized to the page area, turned by
// message, tab click, arrows and Alt+PgDn, Tab into a page and back out, the owner's notices, and a
// page template whose slider takes its scale from the template's control data.
#include "frame_fixture.h"

namespace frametest {
namespace {

constexpr ULONG kPage1 = 200, kPage2 = 201, kPage3 = 202;
constexpr ULONG kCheckA = 10, kCheckB = 11, kSlider = 18, kCheckC = 12, kCheckD = 13;

// The body is empty because only the function's address is used: NotebookResources hands it over
// when it registers the resources.
void AnchorOfTheTestModule() {}

// WS_VISIBLE is added here, so callers pass only the styles that differ. Page builds its frame
// through this too, which makes the frame visible as well.
ResDialogItem Item(const char* cls, ULONG id, const char* text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                   std::vector<BYTE> ctlData = {}) {
  ResDialogItem item;
  item.className = cls;
  item.id = id;
  item.text = text;
  item.style = WS_VISIBLE | style;
  item.x = x, item.y = y, item.cx = cx, item.cy = cy;
  item.ctlData = std::move(ctlData);
  return item;
}

// The dialog and its frame share one id, the id that WinLoadDlg is later given. The order of the
// items matters, as the Tab key walks them in it.
ResDialog Page(ULONG id, std::vector<ResDialogItem> items) {
  ResDialog d;
  d.id = id;
  d.frame = Item(WC_FRAME, id, "", WS_CLIPSIBLINGS, 0, 0, 100, 60);
  d.frame.presParams = {ResPresParam::Text(PP_FONTNAMESIZE, "10.Helv")};
  d.items = std::move(items);
  return d;
}

HMODULE NotebookResources() {
  // The registration takes the address of r, so r has to be static. It is built once, while the
  // registration call below runs again for each test with the same name and address.
  static PmResources r = [] {
    PmResources res;
    // Only scale 2 is filled in, with 32 increments, so the positions run from 0 to 31. The slider
    // must carry SLS_PRIMARYSCALE2 to use that count.
    SLDCDATA scale{sizeof(SLDCDATA), 0, 0, 32, 0};
    res.dialogs = {
        Page(kPage1, {Item(WC_BUTTON, kCheckA, "A", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 5, 45, 60, 10),
                      Item(WC_BUTTON, kCheckB, "B", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 30, 60, 10),
                      Item(WC_SLIDER, kSlider, "", SLS_PRIMARYSCALE2 | WS_GROUP | WS_TABSTOP, 5, 5, 90, 12,
                           ResDialogItem::CtlData(scale))}),
        Page(kPage2, {Item(WC_BUTTON, kCheckC, "C", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 5, 45, 60, 10)}),
        Page(kPage3, {Item(WC_BUTTON, kCheckD, "D", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 5, 45, 60, 10)}),
    };
    return res;
  }();
  return PmRegisterResources("notebooktest", &r, reinterpret_cast<const void*>(&AnchorOfTheTestModule));
}

class NotebookTest : public FrameTest {
 protected:
  // A 344 x 300 notebook at the desktop's origin with three major pages; tabs are 80 x 25.
  void SetUp() override {
    FrameTest::SetUp();
    HMODULE module = NotebookResources();
    owner = TopLevel(0, 0, 400, 320);
    book = WinCreateWindow(owner, WC_NOTEBOOK, nullptr,
                           WS_VISIBLE | WS_TABSTOP | BKS_SPIRALBIND | BKS_MAJORTABRIGHT | BKS_BACKPAGESBR, 0,
                           0, 344, 300, owner, HWND_TOP, 7, nullptr, nullptr);
    for (ULONG id : {kPage1, kPage2, kPage3}) {
      // The book is both parent and owner of the dialog, so the page is placed in the book's
      // coordinates.
      HWND page = WinLoadDlg(book, book, WinDefDlgProc, module, id, nullptr);
      // Reference 0 with BKA_LAST appends, so the book's order is that of the loop. The page is
      // only an empty entry with an id until BKM_SETPAGEWINDOWHWND below ties the dialog to it.
      ULONG pageId =
          LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, MPVOID,
                                MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, BKA_LAST)));
      WinSendMsg(book, BKM_SETDIMENSIONS, MPFROM2SHORT(80, 25), MPFROMSHORT(BKA_MAJORTAB));
      WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(pageId), const_cast<char*>("Tab"));
      WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(pageId), MPFROMHWND(page));
      pages.push_back(page);
      ids.push_back(pageId);
    }
    // Set only after the pages are in, so notices sent while the book was being filled do not
    // reach selected and the tests can compare the whole list.
    Spy::Get().handlers[WM_CONTROL] = [this](HWND, MPARAM mp1, MPARAM mp2) {
      // The high half of mp1 is the notice code. Other notices pass through here unrecorded.
      if (SHORT2FROMMP(mp1) == BKN_PAGESELECTED) {
        auto* n = static_cast<PAGESELECTNOTIFY*>(mp2);
        selected.push_back({n->ulPageIdCur, n->ulPageIdNew});
        EXPECT_EQ(n->hwndBook, book);
        // This runs inside the notice, while the turn message is still being handled, so the book
        // must already answer with the new top page and that page's window must already be
        // visible.
        EXPECT_TRUE(WinIsWindowVisible(Top())) << "told after the turn";
      }
      return MRFROMLONG(0);
    };
    PmTestPumpMessages();
  }
  // Asks the book in two steps, the top page's id and then the window tied to that id. Shown looks
  // at the windows themselves, so the two together check that the book's record and the screen
  // agree.
  HWND Top() {
    ULONG id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_TOP, 0)));
    return HWND(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id), MPVOID)));
  }
  // One flag for each window in pages, in the order of insertion. A window whose page was deleted
  // from the book keeps its place here.
  std::vector<bool> Shown() {
    std::vector<bool> out;
    for (HWND p : pages) out.push_back(WinIsWindowVisible(p));
    return out;
  }
  void Key(ULONG vk, ULONG shift = 0) {
    PmTestKey(vk, shift);
    PmTestPumpMessages();
  }
  HWND Focus() { return WinQueryFocus(HWND_DESKTOP); }
  HWND owner = NULLHANDLE, book = NULLHANDLE;
  // pages[i] is the window of the page with id ids[i]. Both fill in the same loop and must stay in
  // step.
  std::vector<HWND> pages;
  std::vector<ULONG> ids;
  std::vector<std::pair<ULONG, ULONG>> selected;
};

using Shows = std::vector<bool>;

TEST_F(NotebookTest, TheFirstPageIsOnShowSizedToThePageAreaAndTheOthersHidden) {
  EXPECT_EQ(Shown(), (Shows{true, false, false}));
  EXPECT_EQ(Top(), pages[0]);
  SWP swp;
  WinQueryWindowPos(pages[0], &swp);
  EXPECT_EQ(WinQueryWindow(pages[0], QW_PARENT), book);
  // Positions are relative to the book, with y counted up from its bottom edge. The bounds are
  // loose on purpose of layout: x + cx must stay below 344 - 80 = 264, where the tab column
  // starts.
  EXPECT_GT(swp.x, 10) << "right of the binding";
  EXPECT_LT(swp.x + swp.cx, 344 - 80) << "left of the tabs";
  EXPECT_GT(swp.y, 20) << "above the status line";
  EXPECT_LT(swp.y + swp.cy, 300);
  // A reference of 0 goes with the orders that need no starting page. An expected 0 means there is
  // no such page, as with BKA_NEXT after ids[2].
  struct Query {
    ULONG reference;
    USHORT order;
    ULONG expected;
  } queries[] = {{0, BKA_FIRST, ids[0]},     {0, BKA_LAST, ids[2]}, {ids[0], BKA_NEXT, ids[1]},
                 {ids[1], BKA_PREV, ids[0]}, {ids[2], BKA_NEXT, 0}, {0, BKA_TOP, ids[0]}};
  for (const Query& q : queries) {
    EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(q.reference),
                                    MPFROM2SHORT(q.order, BKA_MAJOR))),
              q.expected)
        << q.order;
  }
  char text[8];
  // The length tells the book how much fits. The count that comes back leaves out the closing
  // zero, so "Tab" gives 3.
  BOOKTEXT bt{text, sizeof text};
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYTABTEXT, MPFROMLONG(ids[1]), &bt)), 3u);
  EXPECT_STREQ(text, "Tab");
}

TEST_F(NotebookTest, TurningByMessageShowsTheNewPageAndTellsTheOwnerAfterwards) {
  EXPECT_TRUE(WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(ids[2]), MPVOID));
  EXPECT_EQ(Shown(), (Shows{false, false, true}));
  // The first page is hidden by now but keeps its size, so it can be compared with the page that
  // has just been shown.
  SWP first, third;
  WinQueryWindowPos(pages[0], &first);
  WinQueryWindowPos(pages[2], &third);
  EXPECT_EQ(third.cx, first.cx) << "every page sized alike";
  EXPECT_EQ(third.cy, first.cy);
  // 999 is not the id of a page here. The turn is refused and the owner hears nothing, which is
  // why the list below holds a single pair.
  EXPECT_FALSE(WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(999), MPVOID));
  EXPECT_EQ(selected, (std::vector<std::pair<ULONG, ULONG>>{{ids[0], ids[2]}}));
}

TEST_F(NotebookTest, AClickOnATabTurnsToItsPageAndTheArrowsMoveBetweenTabs) {
  // Tabs stack down the right edge from near the top: the second one's middle is about 40 below it.
  PmTestClick(1, 300, 300 - 45);
  // The click at x 300 falls in the tab column, 264 to 344, and y 255 is 45 below the top edge
  // because y counts upwards.
  PmTestPumpMessages();
  EXPECT_EQ(Shown(), (Shows{false, true, false}));
  EXPECT_EQ(Focus(), book) << "the focus is on the tab";
  Key(VK_DOWN);
  EXPECT_EQ(Shown(), (Shows{false, false, true}));
  Key(VK_DOWN);
  EXPECT_EQ(Shown(), (Shows{false, false, true})) << "no page after the last";
  // Up and Left both go back one tab: from the third page to the second, then to the first.
  Key(VK_UP);
  Key(VK_LEFT);
  EXPECT_EQ(Shown(), (Shows{true, false, false}));
}

TEST_F(NotebookTest, TabGoesIntoThePageAndBackOutToTheTab) {
  WinSetFocus(HWND_DESKTOP, book);
  Key(VK_TAB);
  EXPECT_EQ(Focus(), WinWindowFromID(pages[0], kCheckA));
  // The page has three items, so two presses lead from A over B to the slider.
  Key(VK_TAB);
  Key(VK_TAB);
  EXPECT_EQ(Focus(), WinWindowFromID(pages[0], kSlider));
  Key(VK_TAB);
  EXPECT_EQ(Focus(), book) << "past the page's last item: back to the tab";
  Key(VK_TAB, KC_SHIFT);
  EXPECT_EQ(Focus(), WinWindowFromID(pages[0], kSlider)) << "backwards into the page's last item";
  Key(VK_TAB, KC_SHIFT);
  Key(VK_TAB, KC_SHIFT);
  EXPECT_EQ(Focus(), WinWindowFromID(pages[0], kCheckA));
  Key(VK_TAB, KC_SHIFT);
  EXPECT_EQ(Focus(), book);
}

TEST_F(NotebookTest, AltPageDownFromInsideAPageTurnsAndTheFocusLeavesTheHiddenPage) {
  // The focus starts on a button inside the page, so the key has to find its way from there to the
  // notebook.
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(pages[0], kCheckB));
  Key(VK_PAGEDOWN, KC_ALT);
  EXPECT_EQ(Shown(), (Shows{false, true, false}));
  // The button that had the focus is now on a hidden page, so the focus has to move to the book.
  EXPECT_EQ(Focus(), book);
  // From the second page to the third and back again, this time with the focus on the book itself.
  Key(VK_PAGEDOWN, KC_ALT);
  Key(VK_PAGEUP, KC_ALT);
  EXPECT_EQ(Shown(), (Shows{false, true, false}));
  Key(VK_PAGEDOWN);  // without Alt: not the notebook's key
  EXPECT_EQ(Shown(), (Shows{false, true, false}));
}

TEST_F(NotebookTest, DeletingThePageOnShowBringsUpTheNextOne) {
  // BKA_SINGLE takes out just this page. Its successor becomes the top page without a turn
  // message.
  EXPECT_TRUE(WinSendMsg(book, BKM_DELETEPAGE, MPFROMLONG(ids[0]), MPFROMSHORT(BKA_SINGLE)));
  EXPECT_EQ(Top(), pages[1]);
  EXPECT_EQ(Shown(), (Shows{false, true, false}));
  EXPECT_TRUE(WinIsWindow(NULLHANDLE, pages[0])) << "the page window stays the application's";
  EXPECT_EQ(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGECOUNT, MPVOID, MPVOID)), 2u);
}

TEST_F(NotebookTest, APageTemplatesSliderTakesItsScaleFromTheControlData) {
  HWND slider = WinWindowFromID(pages[0], kSlider);
  // Shared by the set and the query, so both speak of the arm in increments and not in pixels.
  MPARAM where = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE);
  WinSendMsg(slider, SLM_SETSLIDERINFO, where, MPFROMLONG(31));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(slider, SLM_QUERYSLIDERINFO, where, MPVOID)), 31u);
  // 40 lies past the end and is held at 31, the last of 32 increments counted from 0. The limit
  // can only have come through the template, as the test itself sets no scale.
  WinSendMsg(slider, SLM_SETSLIDERINFO, where, MPFROMLONG(40));
  EXPECT_EQ(LONGFROMMR(WinSendMsg(slider, SLM_QUERYSLIDERINFO, where, MPVOID)), 31u) << "32 increments";
}

}  // namespace
}  // namespace frametest
