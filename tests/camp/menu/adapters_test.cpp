// The camp menus' adapters as the toolkit calls them: decide with and without a value, cancel,
// raw input with its replacement and fallbacks, shown and hidden, the re-show adapter, and
// every callback after its menu's end.
#include "camp/menu/adapters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camp/camp_fixture.h"

namespace {

using camp_test::test_menu_t;

// Fires the callbacks installed on a menu's widget directly, as the toolkit would, and checks what
// reaches the menu behind them. SetUp starts a camp, opens one test menu under the root menu and
// keeps strong references to both the menu and its widget. Holding the widget separately lets a
// test end the menu and still fire its callbacks. The test menu records inputs, cancels, filter
// calls and builds, which shows what got through, while accepts_input in the input state shows
// whether the input was used up.
class CampAdaptersTest : public camp_test::CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    facility_ = StartCamp();
    menu_ = facility_->root.lock()->open<test_menu_t>();
    widget_ = menu_->widget;
    ASSERT_TRUE(widget_);
  }
  void TearDown() override {
    menu_.reset();
    widget_.reset();
    CampTest::TearDown();
  }
  menu2::CMenu2& Control() { return widget_->control(); }

  std::shared_ptr<camp_test::test_facility_t> facility_;
  std::shared_ptr<test_menu_t> menu_;
  std::shared_ptr<tovrane::widget::menu::menu_t> widget_;
};

TEST_F(CampAdaptersTest, ADecideWithAValueGoesToTheMenusInput) {
  tovrane::inputter::state_t state = InputState();
  const any::CAny value(2);
  EXPECT_TRUE(widget_->on_decide(state, nullptr, &value, false));
  EXPECT_EQ(menu_->inputs, (std::vector<int>{2}));
  EXPECT_EQ(menu_->cancels, 0);
}

TEST_F(CampAdaptersTest, ADecideWithoutAValueCancelsOnlyWithTheDecideEmptyCancelsFlag) {
  tovrane::core::test::RecordSoundPlays sounds;
  tovrane::inputter::state_t state = InputState();
  // An empty payload and a null one both count as no value. With the flag clear, on_decide still
  // returns true for each, but the menu gets no cancel and the input stays available.
  const any::CAny empty;
  EXPECT_TRUE(widget_->on_decide(state, nullptr, &empty, false));
  EXPECT_TRUE(widget_->on_decide(state, nullptr, nullptr, false));
  EXPECT_EQ(menu_->cancels, 0);
  EXPECT_TRUE(state.accepts_input);
  // The same null payload now becomes a cancel: one reaches the menu, the input is used up and
  // se002 is the only sound.
  Control().decide_empty_cancels = 1;
  EXPECT_TRUE(widget_->on_decide(state, nullptr, nullptr, false));
  EXPECT_EQ(menu_->cancels, 1);
  EXPECT_FALSE(state.accepts_input);
  EXPECT_EQ(sounds.effects, (std::vector<std::u16string>{u"se002"}));
  EXPECT_TRUE(menu_->inputs.empty());
}

TEST_F(CampAdaptersTest, RawInputWhileDraggingAnswersNoneWithoutAskingTheMenu) {
  // The filter is primed with Decide, so a None can only come from the last argument, the dragging
  // flag.
  menu_->filter_answer = menu2::Decide;
  EXPECT_EQ(Control().input_map(Control(), menu2::Left, false, false, true), menu2::None);
  EXPECT_EQ(menu_->filter_calls, 0);
  EXPECT_EQ(Control().input_map(Control(), menu2::Left, false, false, false), menu2::Decide);
  EXPECT_EQ(menu_->filter_calls, 1);
}

TEST_F(CampAdaptersTest, RawInputTheMenuLeavesFallsBackToTheWidgetsOwnMapping) {
  EXPECT_EQ(Control().input_map(Control(), menu2::Left, false, false, false), menu2::None);
  // The first menu has one column, where Left maps to nothing. Two columns give Left a meaning,
  // PageUp, and the filter count of 1 shows that the menu was asked before the fallback.
  auto wide = menu_->open<test_menu_t>();
  wide->two_columns = true;
  wide->build();
  menu2::CMenu2& control = wide->widget->control();
  EXPECT_EQ(control.input_map(control, menu2::Left, false, false, false), menu2::PageUp);
  EXPECT_EQ(wide->filter_calls, 1);
}

TEST_F(CampAdaptersTest, ShowingRaisesTheMenuAndRebuildsOnlyInAFrameWithARememberedCursor) {
  // The root goes on top first, so the check below proves that showing moved this menu back up.
  facility_->root.lock()->push_active();
  const int builds = menu_->builds;
  EXPECT_TRUE(Control().on_active(Control(), true));
  EXPECT_EQ(tovrane::camp::active_menu_stack().back().lock(), menu_);
  EXPECT_EQ(menu_->builds, builds);  // no remembered cursor
  menu_->saved_cursor = 1;
  EXPECT_TRUE(Control().on_active(Control(), true));
  EXPECT_EQ(menu_->builds, builds);  // not inside a camp frame
  // One advance puts the camp inside a frame. The cursor is set again after it, so that both
  // conditions for a rebuild hold.
  CampBody()->advance(0.0);
  menu_->saved_cursor = 1;
  EXPECT_TRUE(Control().on_active(Control(), true));
  EXPECT_EQ(menu_->builds, builds + 1);
}

TEST_F(CampAdaptersTest, HidingHandsTheShownPanelsToTheCampsDeferredList) {
  ASSERT_FALSE(menu_->shown_panels.empty());
  // Only a weak reference is kept, so a panel that outlives shown_panels must be owned by the
  // graveyard.
  const std::weak_ptr<void> panel = menu_->shown_panels.front();
  const std::size_t parked = tovrane::camp::current_camp_system()->graveyard().size();
  Control().on_active(Control(), false);
  EXPECT_TRUE(menu_->shown_panels.empty());
  EXPECT_EQ(tovrane::camp::current_camp_system()->graveyard().size(), parked + 1);
  EXPECT_FALSE(panel.expired());
}

TEST_F(CampAdaptersTest, TheReshowAdapterShowsItsMenuWhileItLives) {
  const tovrane::camp::reshow_adapter_t reshow{menu_};
  const int builds = menu_->builds;
  reshow();
  EXPECT_EQ(menu_->builds, builds + 1);
  const tovrane::camp::reshow_adapter_t copy = reshow;  // copies share the reference
  menu_->suicide();
  // The fixture's own reference has to go too, or the menu would outlive its end. The two calls
  // after this have no expectation; they only have to return.
  menu_.reset();
  copy();
  reshow();
}

TEST_F(CampAdaptersTest, EveryCallbackAfterTheMenusEndDoesNothing) {
  tovrane::core::test::RecordSoundPlays sounds;
  const std::weak_ptr<test_menu_t> watch = menu_;
  menu_->suicide();
  menu_.reset();
  ASSERT_TRUE(watch.expired());
  tovrane::inputter::state_t state = InputState();
  const any::CAny value(1);
  // With this flag a null decide would normally cancel, so the silence below comes from the
  // missing menu and not from a cleared flag.
  Control().decide_empty_cancels = 1;
  EXPECT_TRUE(widget_->on_decide(state, nullptr, &value, false));
  EXPECT_TRUE(widget_->on_decide(state, nullptr, nullptr, false));
  EXPECT_TRUE(widget_->on_cancel(state, nullptr, nullptr, false));
  EXPECT_EQ(Control().input_map(Control(), menu2::Left, false, false, false), menu2::None);
  EXPECT_TRUE(Control().on_active(Control(), true));
  Control().on_cursor(Control(), menu2::CMenu2::grid_t{0, 1});
  EXPECT_TRUE(state.accepts_input);
  EXPECT_TRUE(sounds.effects.empty());
}

}  // namespace
