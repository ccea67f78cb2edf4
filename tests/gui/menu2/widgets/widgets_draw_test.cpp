// The registry's Draw: plain for one group, layered with the stencil for several (references
// by group, the focused group highest), the device's states given back, and a golden picture
// of two overlapping framed widgets of different groups.
#include "core/core_device_fixture.h"
#include "gui/framed_test_widget.h"
#include "gui/menu2_fixture.h"

namespace {

using menu2_test::MakeWidget;
using menu2_test::Menu2Test;

class WidgetsDrawTest : public Menu2Test {};

// One stencil bit leaves only the references 0 and 1, so both lower groups share 0 and the focused
// one takes 1. A layered frame draws each widget twice, and the vectors hold one entry per pass.
// In the second pass a lower widget needs its reference to be at least the stored value: 0 fails
// where 1 is stored, but passes over the other lower group.
TEST_F(WidgetsDrawTest, WithD15S1LowerGroupsUseReferenceZeroAndTheFocusedGroupOne) {
  StartDevice(1280, 720, D3DFMT_D15S1);
  const auto lowest = MakeWidget();
  const auto lower = MakeWidget();
  Registry().NewTopGroup(lower.get());
  const auto top = MakeWidget();
  Registry().NewTopGroup(top.get());
  RunFrame();
  EXPECT_EQ(Registry().stencil_maximum, 1);
  EXPECT_EQ(lowest->draws, std::vector<bool>({true, false}));
  EXPECT_EQ(lowest->stencil_refs, std::vector<DWORD>({0, 0}));
  EXPECT_EQ(lower->stencil_refs, std::vector<DWORD>({0, 0}));
  EXPECT_EQ(top->stencil_refs[0], 1u);
  EXPECT_EQ(lower->stencil_funcs[1], static_cast<DWORD>(D3DCMP_GREATEREQUAL));
  EXPECT_EQ(top->stencil_funcs[1], static_cast<DWORD>(D3DCMP_ALWAYS));
}

// Eight bits reach 255. The focused group takes that and the groups below count down from it, 254
// and 253, so here the lower groups can be told apart as well.
TEST_F(WidgetsDrawTest, WithD24S8EachHigherGroupTakesAHigherReference) {
  StartDevice();
  const auto lowest = MakeWidget();
  const auto lower = MakeWidget();
  Registry().NewTopGroup(lower.get());
  const auto top = MakeWidget();
  Registry().NewTopGroup(top.get());
  RunFrame();
  EXPECT_EQ(lowest->stencil_refs, std::vector<DWORD>({253, 253}));
  EXPECT_EQ(lower->stencil_refs, std::vector<DWORD>({254, 254}));
  EXPECT_EQ(top->stencil_refs[0], 255u);
}

// D24X8 has no stencil bits, so even two groups take the plain path: one draw each, with false.
// The older widget comes first, so the newer top one lands over it.
TEST_F(WidgetsDrawTest, OneGroupOrNoStencilDrawsPlainlyFromTheLastEntryUp) {
  StartDevice(1280, 720, D3DFMT_D24X8);
  std::vector<int> order;
  const auto older = MakeWidget();
  const auto newer = MakeWidget();
  older->on_draw = [&order] { order.push_back(1); };
  newer->on_draw = [&order] { order.push_back(2); };
  Registry().NewTopGroup(newer.get());
  RunFrame();
  EXPECT_EQ(Registry().stencil_state, -1);
  EXPECT_EQ(older->draws, std::vector<bool>({false}));
  EXPECT_EQ(order, std::vector<int>({1, 2}));
}

TEST_F(WidgetsDrawTest, AWidgetIsDrawnOncePerFrameEvenWhenTheRegistryChangesWhileDrawing) {
  StartDevice();
  const auto a = MakeWidget();
  const auto b = MakeWidget();
  std::shared_ptr<menu2_test::test_widget_t> made;
  // Makes a widget in the middle of the frame, and only once. All the widgets are in one group, so
  // a single draw each is expected, and the new one gets its draw in the same frame.
  a->on_draw = [&made] {
    if (!made) made = MakeWidget();
  };
  RunFrame();
  EXPECT_EQ(a->draws.size(), 1u);
  EXPECT_EQ(b->draws.size(), 1u);
  EXPECT_EQ(made->draws.size(), 1u);
}

TEST_F(WidgetsDrawTest, EveryDeviceStateComesBackAfterALayeredDraw) {
  StartDevice();
  const auto a = std::make_shared<menu2_test::framed_widget_t>(100.0f, 100.0f, 300.0f, 200.0f);
  const auto b = std::make_shared<menu2_test::framed_widget_t>(200.0f, 150.0f, 300.0f, 200.0f);
  // The second group is what brings in the layered path, which changes the stencil states that
  // must be given back.
  Registry().NewTopGroup(b.get());
  const device_snapshot_t before = device_snapshot_t::Of(Device());
  RunFrame();
  EXPECT_TRUE(device_snapshot_t::Of(Device()) == before);
}

TEST_F(WidgetsDrawTest, TwoOverlappingWidgetsOfDifferentGroupsDrawnWithTheStencil) {
  StartDevice();
  const auto lower = std::make_shared<menu2_test::framed_widget_t>(200.0f, 150.0f, 600.0f, 400.0f);
  const auto upper = std::make_shared<menu2_test::framed_widget_t>(480.0f, 300.0f, 600.0f, 400.0f);
  Registry().NewTopGroup(upper.get());
  // An even background and an emptied stencil: any difference between the two pixels read below
  // can then come only from the lower widget.
  Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFFE0E0E0, 1.0f, 0);
  RunFrame();
  const test_support::Picture frame = Frame();
  // Inside the upper widget's translucent fill the lower one does not show through.
  const std::uint32_t over_both = frame.pixels[500 * 1280 + 700];
  // The upper widget covers x 480 to 1080 and y 300 to 700, the lower one x 200 to 800 and y 150
  // to 550. So (1000, 600) is in the upper one alone, while (700, 500) is in both.
  const std::uint32_t over_upper_only = frame.pixels[600 * 1280 + 1000];
  EXPECT_EQ(over_both, over_upper_only);
  EXPECT_TRUE(test_support::MatchesGolden(frame, "menu2_widgets_stencil.png", 4, 1.0 / 1000));
}

}  // namespace
