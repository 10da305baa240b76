// The slider driven by keys and the mouse: its scale from the creation data, positions in
// increments, the ends, dragging with snapping, steps by clicks on the shaft, and notifications.
#include "frame_fixture.h"

namespace frametest {
namespace {

constexpr USHORT kId = 18;

class SliderTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    owner = TopLevel(0, 0, 300, 200);
  }
  // At (10, 10), 200 x 24, 32 increments on scale 2 with ticks 6 long.
  HWND Slider(ULONG style = SLS_SNAPTOINCREMENT) {
    SLDCDATA data{sizeof(SLDCDATA), 0, 0, 32, 0};
    HWND slider = WinCreateWindow(owner, WC_SLIDER, nullptr, WS_VISIBLE | SLS_PRIMARYSCALE2 | style, 10, 10,
                                  200, 24, owner, HWND_TOP, kId, &data, nullptr);
    WinSendMsg(slider, SLM_SETTICKSIZE, MPFROM2SHORT(SMA_SETALLTICKS, 6), MPVOID);
    WinSetFocus(HWND_DESKTOP, slider);
    PmTestPumpMessages();
    std::lock_guard<std::mutex> lock(Spy::Get().mutex);
    Spy::Get().records.clear();
    return slider;
  }
  LONG Position(HWND slider) {
    return LONGFROMMR(WinSendMsg(slider, SLM_QUERYSLIDERINFO,
                                 MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPVOID));
  }
  void SetPosition(HWND slider, LONG increment) {
    WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
               MPFROMLONG(increment));
  }
  // The arm's middle on the desktop, from the arm's place in pixels and the whole range.
  POINTL ArmMiddle(HWND slider) {
    MRESULT r =
        WinSendMsg(slider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPVOID);
    LONG pixels = SHORT1FROMMR(r), range = SHORT2FROMMR(r);
    LONG home = (200 - range) / 2;  // the range is centred in the width
    return POINTL{10 + home + pixels, 10 + 20};
  }
  std::vector<USHORT> Notices() {
    std::vector<USHORT> out;
    for (const SpyRecord& r : Records(owner, WM_CONTROL)) {
      if (SHORT1FROMMP(r.mp1) == kId) out.push_back(SHORT2FROMMP(r.mp1));
    }
    return out;
  }
  void Key(ULONG vk) {
    PmTestKey(vk, 0);
    PmTestPumpMessages();
  }
  HWND owner = NULLHANDLE;
};

TEST_F(SliderTest, ScaleFromTheCreationDataWithTheEndsAtZeroAndThirtyOne) {
  HWND slider = Slider();
  EXPECT_EQ(Position(slider), 0);
  SetPosition(slider, 31);
  EXPECT_EQ(Position(slider), 31);
  SetPosition(slider, 45);
  EXPECT_EQ(Position(slider), 31) << "held on the scale";
  SetPosition(slider, 17);
  EXPECT_EQ(Position(slider), 17);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(slider, SLM_QUERYTICKSIZE, MPFROMSHORT(31), MPVOID)), 6u);
  WinSendMsg(slider, SLM_SETTICKSIZE, MPFROM2SHORT(3, 10), MPVOID);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(slider, SLM_QUERYTICKSIZE, MPFROMSHORT(3), MPVOID)), 10u);
  EXPECT_TRUE(Notices().empty()) << "the owner's own changes are not told back";
}

TEST_F(SliderTest, ArrowKeysStepHomeAndEndGoToTheEnds) {
  HWND slider = Slider();
  SetPosition(slider, 5);
  struct Step {
    ULONG key;
    LONG expected;
  } steps[] = {{VK_RIGHT, 6}, {VK_LEFT, 5}, {VK_END, 31}, {VK_RIGHT, 31}, {VK_HOME, 0}, {VK_LEFT, 0}};
  for (const Step& s : steps) {
    Key(s.key);
    EXPECT_EQ(Position(slider), s.expected) << "key " << s.key;
  }
  EXPECT_EQ(Notices(), (std::vector<USHORT>{SLN_CHANGE, SLN_CHANGE, SLN_CHANGE, SLN_CHANGE}))
      << "only moves that went somewhere";
}

TEST_F(SliderTest, DraggingTracksAndSnapsToTheNearestIncrementOnRelease) {
  HWND slider = Slider();
  POINTL arm = ArmMiddle(slider);
  // Each step is taken before the next arrives, as a hand moves the mouse.
  PmTestMouseButton(1, TRUE, arm.x, arm.y);
  PmTestPumpMessages();
  PmTestMouseMove(arm.x + 30, arm.y);
  PmTestPumpMessages();
  PmTestMouseMove(arm.x + 46, arm.y + 40);  // off the slider: the capture keeps the drag
  PmTestPumpMessages();
  PmTestMouseButton(1, FALSE, arm.x + 46, arm.y + 40);
  PmTestPumpMessages();
  // 189 pixels of range over 31 steps: 46 pixels are 7.5 increments, nearer to 8.
  EXPECT_EQ(Position(slider), 8);
  auto pixels = [&] {
    return SHORT1FROMMR(
        WinSendMsg(slider, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_RANGEVALUE), MPVOID));
  };
  USHORT released = pixels();
  SetPosition(slider, 8);
  EXPECT_EQ(pixels(), released) << "snapped onto the increment's own pixel";
  std::vector<USHORT> notices = Notices();
  ASSERT_GE(notices.size(), 3u);
  EXPECT_EQ(notices[0], SLN_SLIDERTRACK);
  EXPECT_EQ(notices.back(), SLN_CHANGE);
  EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(SliderTest, AClickOnTheShaftStepsOneIncrementTowardsThePointer) {
  HWND slider = Slider();
  SetPosition(slider, 10);
  POINTL arm = ArmMiddle(slider);
  PmTestClick(1, arm.x + 60, arm.y);
  PmTestPumpMessages();
  EXPECT_EQ(Position(slider), 11);
  PmTestClick(1, arm.x - 60, arm.y);
  PmTestClick(1, arm.x - 60, arm.y);
  PmTestPumpMessages();
  EXPECT_EQ(Position(slider), 9);
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), slider);
}

}  // namespace
}  // namespace frametest
