// The registry's order: groups, moves, focus between menus, balloons closed by any change, the
// draw floor.
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "support/picture_files.h"
#include "gui/menu2/base/global_lock.h"
#include "gui/menu2_fixture.h"

namespace {

using menu2_test::MakeWidget;
using menu2_test::Menu2Test;

// Checks how the registry orders widgets in groups, which of them has the focus, is drawn or gets
// input, and when a help balloon appears or closes. A new widget joins the top group at its front;
// the order calls then move one widget or a whole group, and a higher group number lies nearer the
// top. Order changes take effect at once, while focus notices, drawing, input and balloon timing
// need RunFrame. The balloon tests add GDI+ and a frame picture to the same set-up.
class WidgetsOrderTest : public Menu2Test {
 protected:
  void SetUp() override {
    Menu2Test::SetUp();
    StartDevice();
  }
};

TEST_F(WidgetsOrderTest, AWidgetMadeOverAnOpenMenuJoinsItsGroupAndLeadsIt) {
  const auto menu = MakeWidget();
  Registry().NewTopGroup(menu.get());
  const auto over = MakeWidget();
  EXPECT_EQ(over->group, menu->group);
  EXPECT_EQ(Registry().GetTop(), over.get());
  EXPECT_TRUE(over->IsTop());
  EXPECT_TRUE(over->IsGroupTop());
  EXPECT_FALSE(menu->IsGroupTop());
  // Focus belongs to the whole top group, so the menu keeps it although the newer widget now
  // leads.
  EXPECT_TRUE(menu->IsFocused());
}

TEST_F(WidgetsOrderTest, NewTopGroupRaisesTheWidgetAlone) {
  const auto below = MakeWidget();
  const auto raised = MakeWidget();
  const auto newest = MakeWidget();
  // Only this widget leaves the shared group. The two left behind keep their number, and the
  // newest of them still leads that group without having the focus.
  Registry().NewTopGroup(raised.get());
  EXPECT_GT(raised->group, below->group);
  EXPECT_EQ(newest->group, below->group);
  EXPECT_EQ(Registry().GetTop(), raised.get());
  EXPECT_TRUE(raised->IsFocused());
  EXPECT_FALSE(newest->IsFocused());
  EXPECT_FALSE(below->IsFocused());
  EXPECT_TRUE(newest->IsGroupTop());
}

TEST_F(WidgetsOrderTest, RaiseGroupTakesTheWholeGroupUpAndMovesTheWidgetToTheFront) {
  const auto a = MakeWidget();
  const auto b = MakeWidget();
  const auto c = MakeWidget();
  Registry().NewTopGroup(c.get());
  // At this point c stands alone on top and a shares the lower group with b. Both rise above c,
  // and a comes out in front although b is newer.
  Registry().RaiseGroup(a.get());
  EXPECT_EQ(a->group, b->group);
  EXPECT_GT(a->group, c->group);
  EXPECT_EQ(Registry().GetTop(), a.get());
}

TEST_F(WidgetsOrderTest, MoveToFrontRefusesADisabledWidgetAndAcceptsTheFirst) {
  const auto a = MakeWidget();
  const auto b = MakeWidget();
  a->SetEnabled(false);
  EXPECT_FALSE(Registry().MoveToFront(a.get()));
  EXPECT_EQ(Registry().GetTop(), b.get());
  // The widget is in front already, and the call still answers true; false is the answer for a
  // disabled widget.
  EXPECT_TRUE(Registry().MoveToFront(b.get()));
  EXPECT_EQ(Registry().GetTop(), b.get());
  a->SetEnabled(true);
  EXPECT_TRUE(Registry().MoveToFront(a.get()));
  EXPECT_EQ(Registry().GetTop(), a.get());
}

TEST_F(WidgetsOrderTest, FocusMovesBetweenMenusOfTheGroupByCreationOrderAndWraps) {
  const auto first = MakeWidget();
  const auto second = MakeWidget();
  const auto third = MakeWidget();
  const auto not_a_menu = MakeWidget();
  // The fourth widget keeps menu_control false, so the focus steps pass over it although it was in
  // front at the start.
  for (const auto& w : {first, second, third}) w->menu_control = true;
  EXPECT_EQ(Registry().FocusNext(third.get()), first.get());
  EXPECT_EQ(Registry().GetTop(), first.get());
  // With no widget given, the step starts from the one on top, which the call before made first.
  // Each step changes the front, yet the next target still follows creation order.
  EXPECT_EQ(Registry().FocusNext(nullptr), second.get());
  EXPECT_EQ(Registry().FocusNext(second.get()), third.get());
  EXPECT_EQ(Registry().FocusPrev(third.get()), second.get());
  EXPECT_EQ(Registry().FocusPrev(first.get()), third.get());
  second->SetEnabled(false);
  third->menu_control = false;
  // With second disabled and third no longer a menu, first is the only candidate and the search
  // wraps round to it.
  EXPECT_EQ(Registry().FocusNext(first.get()), first.get());
}

TEST_F(WidgetsOrderTest, FocusIsToldWhenAWidgetLeavesOrJoinsTheTopGroup) {
  const auto a = MakeWidget();
  RunFrame();
  ASSERT_EQ(a->focus_changes, std::vector<bool>({true}));
  const auto b = MakeWidget();
  Registry().NewTopGroup(b.get());
  // The notice goes out during the frame, not from NewTopGroup itself, so the frame must run
  // before the list is read.
  RunFrame();
  EXPECT_EQ(a->focus_changes, std::vector<bool>({true, false}));
  EXPECT_EQ(Registry().active_widget, b.get());
}

TEST_F(WidgetsOrderTest, AWidgetBelowTheDrawFloorIsNeitherDrawnNorFed) {
  const auto low = MakeWidget();
  const auto high = MakeWidget();
  Registry().NewTopGroup(high.get());
  Registry().draw_floor_group = high->group;
  Registry().NewTopGroup(low.get());
  // One above the highest group, so even the front widget lies below the floor.
  Registry().draw_floor_group = low->group + 1;
  RunFrame();
  Input().keys[VK_DOWN] = 0x80;
  // The first frame gives the widget its chance to be drawn and the second its chance to be fed;
  // it gets neither.
  RunFrame();
  EXPECT_TRUE(low->draws.empty());
  EXPECT_TRUE(low->events.empty());
  Registry().draw_floor_group = 0;
}

TEST_F(WidgetsOrderTest, OnlyWidgetsOfTheTopGroupThatWereDrawnLastFrameAreFed) {
  const auto below = MakeWidget();
  const auto top = MakeWidget();
  Registry().NewTopGroup(top.get());
  RunFrame();
  Input().keys[VK_DOWN] = 0x80;
  RunFrame();
  EXPECT_EQ(menu2_test::Count(top->events, menu2::Down), 1);
  EXPECT_TRUE(below->events.empty());
  const auto fresh = MakeWidget();
  // The newcomer is in the top group but has not been drawn yet, so the release in the next frame
  // passes it by. The older widget gets it, which makes two events with its earlier press.
  Registry().JoinGroup(fresh.get(), top.get());
  Input().keys[VK_DOWN] = 0;
  RunFrame();
  EXPECT_TRUE(fresh->events.empty());
  EXPECT_EQ(menu2_test::Count(top->events, menu2::Down), 2);
}

class BalloonTimingTest : public WidgetsOrderTest {
 protected:
  void SetUp() override {
    WidgetsOrderTest::SetUp();
    ASSERT_TRUE(GdiplusStartupShared());
    // The picture is copied into the program folder by the base SetUp, so that has to run first.
    CBalloon::SetFramePicturePath(test_support::U16Path(program() / "bmp" / "frame0.png"));
  }
  void TearDown() override {
    // Anything of GDI+ that the balloon or the fonts hold must be gone before GDI+ shuts down, and
    // the device goes last, in the base class.
    Registry().CloseBalloon();
    CBalloon::SetFramePicturePath(u"");
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    WidgetsOrderTest::TearDown();
  }
};

TEST_F(BalloonTimingTest, ABalloonShowsAfterBalloonTime) {
  const auto menu = MakeWidget();
  const float at[2] = {200.0f, 300.0f};
  const std::uint32_t id = Registry().ShowBalloon(u"Help", at, {7, 0, 1});
  ASSERT_NE(id, 0u);
  // Still hidden after 0.3 s and shown after 0.6 s, so the default waiting time lies between the
  // two.
  RunFrame(0.3);
  EXPECT_FALSE(Registry().shown_balloon);
  RunFrame(0.3);
  ASSERT_TRUE(Registry().shown_balloon);
  EXPECT_EQ(Registry().shown_balloon_id, id);
  EXPECT_NE(Registry().shown_balloon->flags & kBalloonOwnerDrawn, 0u);
  EXPECT_EQ(Registry().shown_balloon->anchor_x, 200);
}

// With plain drawing the balloon comes after the registry's 2D scope and its lock.
TEST_F(BalloonTimingTest, TheBalloonDrawsAfterTheLockAndTheTwoDScope) {
  const auto menu = MakeWidget();
  const float at[2] = {200.0f, 300.0f};
  ASSERT_NE(Registry().ShowBalloon(u"Help", at, {7, 0, 1}), 0u);
  RunFrame(1.0);
  ASSERT_TRUE(Registry().shown_balloon);
  // No real lock depth is negative, so a probe that was not called fails the check below instead
  // of passing by chance.
  LONG lock_depth = -1;
  DWORD cull = 0;
  menu2::test::SetBalloonDrawProbe([&] {
    // A recursion count of 0 means that no thread holds the critical section while the balloon
    // draws.
    lock_depth = menu2::global_lock()->RecursionCount;
    cull = Render(D3DRS_CULLMODE);
  });
  // Set outside the registry's frame; reading the same value in the probe shows that the balloon
  // draws under the caller's state.
  Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  RunFrame(0.0);
  // The probe refers to locals of this test, so it must be gone before they are.
  menu2::test::SetBalloonDrawProbe({});
  EXPECT_EQ(lock_depth, 0);
  EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_NONE));
}

TEST_F(BalloonTimingTest, PromotingTheFirstEnabledWidgetClosesTheBalloonEvenInPlace) {
  const auto menu = MakeWidget();
  const float at[2] = {200.0f, 300.0f};
  ASSERT_NE(Registry().ShowBalloon(u"Help", at, {7, 0, 1}), 0u);
  RunFrame(1.0);
  ASSERT_TRUE(Registry().shown_balloon);
  ASSERT_EQ(Registry().GetTop(), menu.get());
  // The only widget is on top already, so the order stays as it was; the balloon closes all the
  // same, at once and without a frame.
  Registry().PromoteFirstEnabled();
  EXPECT_FALSE(Registry().shown_balloon);
  EXPECT_EQ(Registry().shown_balloon_id, 0u);
}

TEST_F(BalloonTimingTest, APendingBalloonIsDroppedByAnyRegistryChange) {
  const auto menu = MakeWidget();
  const float at[2] = {200.0f, 300.0f};
  ASSERT_NE(Registry().ShowBalloon(u"Help", at, {7, 0, 1}), 0u);
  RunFrame(0.1);
  // Joining the registry is the change that counts here. The request is only 0.1 s old, so it is
  // still waiting, and the next frame drops it.
  const auto other = MakeWidget();
  RunFrame(0.1);
  EXPECT_FALSE(Registry().balloon_request);
  RunFrame(1.0);
  EXPECT_FALSE(Registry().shown_balloon);
  EXPECT_EQ(Registry().shown_balloon_id, 0u);
}

TEST_F(BalloonTimingTest, NoBalloonIsRequestedWhileBalloonsAreOff) {
  tovrane::Settings().BalloonEnable = 0;
  const float at[2] = {0.0f, 0.0f};
  // A refused request answers 0 straight away, with no frame needed; an accepted one has another
  // id.
  EXPECT_EQ(Registry().ShowBalloon(u"Help", at, {7, 0, 1}), 0u);
  tovrane::Settings().BalloonEnable = 1;
  EXPECT_EQ(Registry().ShowBalloon(u"", at, {7, 0, 1}), 0u);
}

}  // namespace
