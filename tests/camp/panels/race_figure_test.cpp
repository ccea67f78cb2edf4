// The race figure's shared holder: one holder per race while it is held, the delay restarted
// by every request before the figure is made, nothing made for a holder dropped early.
#include <gtest/gtest.h>

#include <memory>

#include "camp/camp_fixture.h"
#include "camp/panels/race_figure.h"
#include "camp/system/system.h"

namespace race_figure_test {

namespace camp = tovrane::camp;

class RaceFigureTest : public camp_test::CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    StartCamp();
    system_ = camp::current_camp_system();
    ASSERT_NE(system_, nullptr);
  }
  void TearDown() override {
    system_.reset();
    CampTest::TearDown();
  }
  // Advances the holder's list entries for `seconds` of active frame time in one frame.
  void Frame(double seconds, bool active = true) {
    tovrane::advancer::state_t state;
    state.active = active;
    state.running = active;
    state.frame_time = seconds;
    state.delta = seconds;
    system_->advance_list().advance(state);
  }
  static tovrane::gameid::RACE_ID Race(std::int32_t id) { return static_cast<tovrane::gameid::RACE_ID>(id); }

  std::shared_ptr<camp::system_t> system_;
};

TEST_F(RaceFigureTest, RaceZeroGivesNothing) { EXPECT_EQ(camp::show_figure(*system_, Race(0)), nullptr); }

TEST_F(RaceFigureTest, SecondRequestSharesTheHolderAndRestartsTheDelay) {
  const double delay = camp::race_figure_delay();
  EXPECT_DOUBLE_EQ(delay, 0.04 + 0.1);  // no keyboard: the default repeat interval
  const auto first = camp::show_figure(*system_, Race(0x11000001));
  ASSERT_NE(first, nullptr);
  Frame(0.1);
  const auto second = camp::show_figure(*system_, Race(0x11000001));
  EXPECT_EQ(second, first);
  EXPECT_DOUBLE_EQ(first->delay(), delay);
  Frame(0.1);
  EXPECT_FALSE(first->made());
  Frame(0.1, false);  // an inactive frame counts no time
  EXPECT_FALSE(first->made());
  Frame(0.05);
  EXPECT_TRUE(first->made());
  EXPECT_EQ(first->figure(), nullptr);  // the race has no actor record
  // Made once: later frames and requests change nothing.
  Frame(1.0);
  EXPECT_EQ(camp::show_figure(*system_, Race(0x11000001)), first);
  EXPECT_LE(first->delay(), 0.0);
  EXPECT_NE(camp::show_figure(*system_, Race(0x11000002)), first);
}

TEST_F(RaceFigureTest, DroppedHolderMakesNothingAndIsForgotten) {
  std::weak_ptr<camp::race_figure_holder_t> dropped = camp::show_figure(*system_, Race(0x11000003));
  EXPECT_TRUE(dropped.expired());
  Frame(1.0);
  const auto again = camp::show_figure(*system_, Race(0x11000003));
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->made());
  EXPECT_DOUBLE_EQ(again->delay(), camp::race_figure_delay());
}

TEST_F(RaceFigureTest, ValetTokenSharesTheRaceHolder) {
  EXPECT_EQ(camp::valet_view_token(*system_, 0), nullptr);
  const auto holder = camp::show_figure(*system_, Race(0x10000005));
  const std::shared_ptr<void> token = camp::valet_view_token(*system_, 0x10000005);
  EXPECT_EQ(token.get(), static_cast<void*>(holder.get()));
}

}  // namespace race_figure_test
