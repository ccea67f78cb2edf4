// The DP drawer: its three stacked bars, the percentage, the loss opacity, its clamps and its
// delayed hide.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "battle/hud/dp_maximum.h"
#include "battle/hud/status_drawers.h"
#include "gui/widget/gauges.h"
#include "gui/widget/image_box.h"
#include "gui/widget/image_text.h"
#include "battle/hud/hud_fixture.h"

namespace {

namespace ui = tovrane::Interface;

// Builds the drawer through make_dp_drawer, feeds it with set_dp and reads the outcome back from
// its widgets. Each of the three bars owns three gauges, so gauge k belongs to bar k / 3. Tests
// that need a certain percentage base or maximum set it before Make(). Glides, the rolling number
// and the delayed hide move only when a test calls advance() with running time.
class DpDrawer : public hud_test::HudTest {
 protected:
  // The maximum is set outside the drawer, so it is put back here; the test that lowers it to 2
  // would otherwise change the bars of the tests after it.
  void TearDown() override {
    ui::test::SetDpMaximum(std::nullopt);
    HudTest::TearDown();
  }
  // The owner list matters: show() does nothing for a drawer without one, and a hidden drawer ends
  // by leaving it.
  std::shared_ptr<ui::dp_drawer_t> Make(double opacity = 1.0) {
    auto drawer = ui::make_dp_drawer(Core(), opacity);
    tovrane::suicider::adopt(Core().holder_list(), drawer);  // as the ally column owns it
    return drawer;
  }
  // Each bar's alpha.
  static std::vector<double> BarAlphas(const ui::dp_drawer_t& drawer) {
    return {drawer.bars[0]->alpha(), drawer.bars[1]->alpha(), drawer.bars[2]->alpha()};
  }
  // How full gauge `k` shows.
  static double Fill(const ui::dp_drawer_t& drawer, int k) {
    const auto& gauge = *drawer.gauges[k];
    // A value beyond the gauge's own range gives a ratio below 0 or above 1; the clamp reads these
    // as empty and full.
    return std::clamp(tovrane::widget::fill_ratio(gauge.value(), gauge.minimum(), gauge.maximum()), 0.0, 1.0);
  }
  static void ExpectBar(const ui::dp_drawer_t& drawer, int bar, float x, float y, float scale) {
    EXPECT_EQ(drawer.bars[bar]->position(), D3DXVECTOR2(x, y)) << "bar " << bar;
    EXPECT_EQ(drawer.bars[bar]->scale(), D3DXVECTOR2(scale, scale)) << "bar " << bar;
    // The gauges must move and shrink together with their bar, or the fill would slip out of its
    // picture.
    for (int k = bar * 3; k < bar * 3 + 3; ++k) {
      EXPECT_EQ(drawer.gauges[k]->position(), D3DXVECTOR2(x, y)) << "gauge " << k;
      EXPECT_EQ(drawer.gauges[k]->scale(), D3DXVECTOR2(scale, scale)) << "gauge " << k;
    }
  }
};

TEST_F(DpDrawer, ItsWidgetsInDrawOrderWithTheirPicturesAndRanges) {
  WriteConfig({{42, 100}});
  const auto dp = Make();
  // The children are compared by address and in sequence: each bar comes before its three gauges,
  // and the number follows the last of them.
  std::vector<const void*> order{dp->frame.get()};
  for (int b = 0; b < 3; ++b) {
    order.push_back(dp->bars[b].get());
    for (int k = b * 3; k < b * 3 + 3; ++k) order.push_back(dp->gauges[k].get());
  }
  order.push_back(dp->number.get());
  std::vector<const void*> children;
  for (const auto& child : dp->children()) children.push_back(child.lock().get());
  EXPECT_EQ(children, order);
  EXPECT_EQ(dp->frame->image_id(), 1107);
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(dp->gauges[k]->image_id(), 1203 + k);
    // Whole-number division makes the thirds 0-33, 33-66 and 66-100. Multiplying before dividing
    // lets neighbours share a bound and each bar end on a full hundred.
    EXPECT_EQ(dp->gauges[k]->minimum(), 100 * k / 3);
    EXPECT_EQ(dp->gauges[k]->maximum(), 100 * (k + 1) / 3);
  }
  EXPECT_EQ(dp->bars[2]->image_id(), 1202);
  EXPECT_EQ(dp->number->position(), D3DXVECTOR2(100.0f, 10.0f));
  EXPECT_EQ(dp->number->scale(), 0.8f);
  EXPECT_EQ(dp->matrix->_41, -300.0f) << "it waits out of sight";
  EXPECT_EQ(dp->matrix->_42, 50.0f);
}

TEST_F(DpDrawer, TheBarsStackFromTheHighestHoldingDp) {
  WriteConfig({{42, 100}});
  const auto dp = Make();
  // Exactly 100 still belongs to the first bar; the second appears only from 101. The first value
  // is shown at once even without the flag, while later ones need it to skip the roll.
  dp->set_dp(100, false);
  EXPECT_EQ(BarAlphas(*dp), (std::vector<double>{1.0, 0.0, 0.0})) << "one full bar";
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Fill(*dp, k), 1.0);
  ExpectBar(*dp, 0, 65.0f, 16.0f, 1.0f);

  dp->set_dp(101, true);
  EXPECT_EQ(BarAlphas(*dp), (std::vector<double>{1.0, 1.0, 0.0}));
  // Each bar in front pushes a bar back and takes 0.1 off its scale, so the first goes from 1.0 to
  // 0.9 and then, below, to 0.8.
  ExpectBar(*dp, 0, 78.0f, 20.0f, 0.9f);
  ExpectBar(*dp, 1, 64.0f, 14.0f, 1.0f);
  EXPECT_DOUBLE_EQ(Fill(*dp, 3), 1.0 / 33.0) << "the front bar holds 1 of its 100";
  EXPECT_EQ(Fill(*dp, 4), 0.0);

  dp->set_dp(300, true);
  EXPECT_EQ(BarAlphas(*dp), (std::vector<double>{1.0, 1.0, 1.0}));
  ExpectBar(*dp, 0, 91.0f, 22.0f, 0.8f);
  ExpectBar(*dp, 1, 77.0f, 17.0f, 0.9f);
  ExpectBar(*dp, 2, 63.0f, 11.0f, 1.0f);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(Fill(*dp, k), 1.0) << k;
  EXPECT_EQ(dp->number->number()->value, 300u);
  EXPECT_EQ(dp->number->number()->suffix, 10) << "glyph 10 after the digits";
}

TEST_F(DpDrawer, NoDpShowsTheFirstBarEmptyAtFullSize) {
  WriteConfig({{42, 100}});
  const auto dp = Make();
  // Starting from three full bars shows that the upper two go out again and the first returns to
  // its single-bar place.
  dp->set_dp(300, false);
  dp->set_dp(0, true);
  EXPECT_EQ(BarAlphas(*dp), (std::vector<double>{1.0, 0.0, 0.0}));
  ExpectBar(*dp, 0, 65.0f, 16.0f, 1.0f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Fill(*dp, k), 0.0);
  EXPECT_EQ(dp->number->number()->value, 0u);
}

TEST_F(DpDrawer, TheNumberIsAPercentageOfTheConfiguredBase) {
  struct case_t {
    double base;
    bool present;
    std::uint32_t shown;
  };
  // 150 DP is 300 per cent of a base of 50 and 150 per cent of 100. With no entry for the base,
  // 100 is used.
  for (const case_t& c : {case_t{50, true, 300}, case_t{100, true, 150}, case_t{0, false, 150}}) {
    if (c.present) WriteConfig({{42, c.base}});
    else WriteConfig({{26, 0.25}});
    const auto dp = Make();
    dp->set_dp(150, false);
    EXPECT_EQ(dp->number->number()->value, c.shown) << c.base;
  }
}

TEST_F(DpDrawer, AValueAboveTheMaximumShowsTheMaximumAndLaterValuesRoll) {
  const auto dp = Make();
  dp->set_dp(5000, false);
  // The target is held between 0 and 300, so -20 below becomes 0 and not a huge unsigned number.
  EXPECT_EQ(dp->dp.target, 300);
  EXPECT_EQ(dp->number->number()->value, 300u);
  dp->set_dp(-20, false);
  EXPECT_EQ(dp->dp.target, 0);
  EXPECT_EQ(dp->number->number()->value, 300u) << "it rolls down";
  for (int i = 0; i < 120; ++i) dp->advance(Running());
  EXPECT_EQ(dp->number->number()->value, 0u);
}

TEST_F(DpDrawer, MadeDuringALossItTakesTheLossButNeverFadesItsFrame) {
  const auto dp = Make(0.4);
  dp->set_dp(50, false);
  // The loss opacity dims only what is lit: the first bar shows 0.4 while the two unused ones
  // remain at 0.
  EXPECT_EQ(BarAlphas(*dp), (std::vector<double>{0.4, 0.0, 0.0}));
  EXPECT_EQ(dp->gauges[0]->alpha(), 0.4);
  EXPECT_EQ(dp->number->alpha(), 0.4);
  EXPECT_EQ(dp->frame->alpha(), 1.0);
}

TEST_F(DpDrawer, ASmallMaximumAndAZeroBaseDrawWithoutAFault) {
  ui::test::SetDpMaximum(2);
  WriteConfig({{42, 0}});
  const auto dp = Make();
  // A third of 2 is 0 in whole numbers, so the bar size is held at 1, and 2 DP then light two
  // bars. A base of 0 is replaced by 100 before it is used as a divisor.
  EXPECT_EQ(dp->bar_size, 1);
  EXPECT_EQ(dp->percent_base, 100);
  dp->set_dp(2, false);
  EXPECT_EQ(BarAlphas(*dp), (std::vector<double>{1.0, 1.0, 0.0}));
  EXPECT_EQ(dp->number->number()->value, 2u) << "2 x 100 div 100";
}

TEST_F(DpDrawer, ShownItGlidesIntoTheColumnAndHiddenItLeavesItsOwner) {
  std::weak_ptr<ui::dp_drawer_t> watched;
  {
    const auto dp = Make();
    dp->show(false);
    // A clock of -1 means that no hide is pending.
    EXPECT_EQ(dp->fade_clock, -1.0);
    for (int i = 0; i < 120 && dp->glide; ++i) dp->advance(Running());
    EXPECT_EQ(dp->matrix->_41, 0.0f);
    EXPECT_EQ(dp->matrix->_42, 50.0f);
    // The jump out of sight is immediate, but the drawer stays in its owner's list until the next
    // running advance.
    dp->hide(true);
    EXPECT_EQ(dp->matrix->_41, -300.0f);
    watched = dp;
  }
  watched.lock()->advance(Running());
  EXPECT_TRUE(watched.expired());
}

TEST_F(DpDrawer, ADrawerWithoutAnOwnerListIsNeverShown) {
  const auto dp = ui::make_dp_drawer(Core(), 1.0);
  dp->show(true);
  // show() returned before touching the clock, which would otherwise read -1, and the drawer stays
  // at its waiting place.
  EXPECT_EQ(dp->fade_clock, 0.0);
  EXPECT_EQ(dp->matrix->_41, -300.0f);
}

TEST_F(DpDrawer, ADelayedHideCountsOnlyRunningTimeAndAShowCancelsIt) {
  constexpr double frame = 1.0 / 64.0;  // exact in binary
  const auto dp = Make();
  dp->show(true);
  dp->fade_clock = 0.1;
  // The 30 paused frames last 0.46875 s, far beyond the 0.1 s left, yet use up none of it. Six
  // running frames are 0.09375 s and the seventh passes the end, which starts the glide out.
  for (int i = 0; i < 30; ++i) dp->advance(Paused(frame));
  for (int i = 0; i < 6; ++i) dp->advance(Running(frame));
  EXPECT_GT(dp->fade_clock, 0.0);
  EXPECT_FALSE(dp->glide) << "0.09375 s of 0.1";
  dp->advance(Running(frame));
  EXPECT_EQ(dp->fade_clock, 0.0);
  ASSERT_TRUE(dp->glide);
  EXPECT_EQ(dp->glide->target_x, -300.0);
  EXPECT_TRUE(dp->glide->suicide_when_done);

  const auto kept = Make();
  kept->show(true);
  kept->fade_clock = 0.1;
  for (int i = 0; i < 3; ++i) kept->advance(Running(frame));
  // Showing it again puts the clock back to -1. The drawer already stands in its place, so no
  // glide starts either.
  kept->show(false);
  for (int i = 0; i < 30; ++i) kept->advance(Running(frame));
  EXPECT_EQ(kept->fade_clock, -1.0);
  EXPECT_FALSE(kept->glide);
  EXPECT_EQ(kept->matrix->_41, 0.0f);
}

}  // namespace
