// The HUD and state suborders: log lines one frame apart at moments 7 and 8, HP at once or at
// moment 7, level-ups without pop-up, costs with absent values and a truncated DP, the time
// stop's handle, the overlays and the condition icons at their moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "battle/act/suborders/suborders_fixture.h"

namespace hud_suborders_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using suborders_fixture::kFrame;
using suborders_fixture::UNIT_ID;

// The drawers are set up for every test, because the checks read what the cockpit was asked to
// draw: its recorded call lines, the HP target of its panel and its DP value. Suborders are run on
// track A; moments are checked through the wait nodes, and what appears by stepping the clock.
class HudSuborders : public suborders_fixture::SubordersTest {
 protected:
  void SetUp() override {
    SubordersTest::SetUp();
    SetUpDrawers();
  }
};

TEST_F(HudSuborders, ALineAtMomentEightComesOneFrameAfterTheLinesOfMomentSeven) {
  act::show_log_t<7> seventh(tovrane::wstring_t(u"seven"), std::weak_ptr<const void>());
  act::show_log_t<8> eighth(tovrane::wstring_t(u"eight"), std::weak_ptr<const void>());
  // Run first on purpose: the order on screen has to come from the waits and not from the order in
  // which the suborders ran.
  Run(eighth);
  Run(seventh);
  EXPECT_EQ(Followers(WaitA(1.2)), 1u);
  // There is no separate moment 8 in the timing; it is moment 7 plus 1/30 s, about 1.233.
  EXPECT_EQ(Followers(WaitA(1.2 + 1.0 / 30.0)), 1u);
  const double seven = CallTime("log 0 0 seven");
  const double eight = CallTime("log 0 0 eight");
  EXPECT_NEAR(seven, 1.2, 2 * kFrame);
  EXPECT_NEAR(eight - seven, 1.0 / 30.0, kFrame);
}

TEST_F(HudSuborders, AnImmediateHpShowsInTheStartFrameAndOtherwiseAtMomentSeven) {
  const auto walker = Walker(2);
  act::show_hp_t now;
  now.unit = UNIT_ID{2};
  now.display = 0x01;
  now.hp = std::make_shared<act::hp_ex>();
  now.hp->after = 250.0;
  now.hp->max = 500.0;
  now.immediate = true;
  Run(now);
  Step();
  // 250 of 500 gives 50 percent in the footer, and with the display bit set the panel gets the 250
  // itself.
  EXPECT_EQ(FooterPercent(walker), 50);
  EXPECT_EQ(Cockpit().pc_drawer->hp.target, 250);
  act::show_hp_t later;
  later.unit = UNIT_ID{2};
  // A copy, so that changing it leaves the first suborder's values alone: 100 of 500 makes 20
  // percent.
  later.hp = std::make_shared<act::hp_ex>(*now.hp);
  later.hp->after = 100.0;
  Run(later);
  EXPECT_NEAR(When([&] { return FooterPercent(walker) == 20; }), 1.2, 2 * kFrame);
  EXPECT_EQ(Cockpit().pc_drawer->hp.target, 250) << "no figures without the display bit";
}

TEST_F(HudSuborders, ALevelUpWithoutPopUpsStillRefreshesTheFooter) {
  const auto walker = Walker(2);
  act::show_levelup_t level;
  level.flags = 0x01;
  level.unit = UNIT_ID{2};
  level.cell = {3, 3, 4, 4};
  level.level = 8;
  level.hp = 300.0;
  level.hp_max = 600.0;
  Run(level);
  Steps(1.25);
  // 300 of 600 is 50 percent; the level-up reaches both the footer and the panel by moment 7, 1.2.
  EXPECT_EQ(FooterPercent(walker), 50);
  EXPECT_EQ(Cockpit().pc_drawer->hp.target, 300);
}

TEST_F(HudSuborders, ACostWithNothingPresentPushesOnlyItsWaitAndADpOfTwoPointNineShowsTwo) {
  act::show_consumed_t nothing;
  nothing.unit = UNIT_ID{2};
  Run(nothing);
  // The wait of moment 1 is asked for even when there is nothing to show, so it exists with no
  // followers.
  ASSERT_EQ(Ctx().a.waits.size(), 1u);
  EXPECT_EQ(Followers(WaitA(0.2)), 0u);

  act::show_consumed_t dp;
  dp.dp = 2.9f;
  // The list is empty but the pointer is set, and that is enough for the voice to be pushed, 0.25
  // s after moment 6.
  dp.voices = std::make_shared<const std::vector<tovrane::sound::voice_t>>();
  Run(dp);
  EXPECT_EQ(Followers(WaitA(0.2)), 1u);
  EXPECT_EQ(Followers(WaitA(1.0 + 0.25)), 1u) << "the voice";
  Steps(0.3);
  // The fraction is cut off and not rounded, since 2.9 rounded would show 3.
  EXPECT_EQ(Cockpit().dp_value, 2);
}

TEST_F(HudSuborders, TheTimeStopKeepsAHandedHandleAndIgnoresAnEmptyOne) {
  const auto kept = std::make_shared<const int>(5);
  std::shared_ptr<const void> slot = kept;
  act::time_stop_so::keep(&slot, nullptr);
  // An empty handle must not overwrite the slot, or whatever the slot keeps alive would be
  // dropped.
  EXPECT_EQ(slot, kept);
  act::time_stop_so::keep(nullptr, std::make_shared<const int>(6));  // no slot: nothing to keep it in
  act::time_stop_so stop;
  // The suborder stores only the slot's address and fills it at moment 6, so the slot has to
  // outlive the steps below.
  stop.holder = &slot;
  Run(stop);
  EXPECT_EQ(Followers(WaitA(1.0)), 1u);
  Steps(1.05);
  EXPECT_NE(slot, kept) << "the presentation's handle replaced the old one";
  EXPECT_TRUE(slot);
  slot.reset();
}

TEST_F(HudSuborders, TheOverlaysComeAtMomentThreeAndTheConditionsByTheirFlags) {
  act::show_alert_so alert;
  alert.on = true;
  act::show_anacoustic_so silence;
  silence.on = true;
  act::show_loss_so loss;
  act::show_dark_so dark;
  Run(alert);
  Run(silence);
  Run(loss);
  Run(dark);
  EXPECT_EQ(Followers(WaitA(0.6)), 4u);
  EXPECT_NEAR(CallTime("show_alert 1"), 0.6, 2 * kFrame);
  EXPECT_TRUE(Called("show_anacoustic 1"));

  act::actor_condition_so last, late, plain;
  last.last = true;
  last.late = true;
  late.late = true;
  Run(last);
  Run(late);
  Run(plain);
  // The flag last wins over late when both are set: last goes to moment 7, late alone to moment 6,
  // and neither to moment 4. One follower at each moment shows that none landed on another's.
  EXPECT_EQ(Followers(WaitA(1.2)), 1u);
  EXPECT_EQ(Followers(WaitA(1.0)), 1u);
  EXPECT_EQ(Followers(WaitA(0.8)), 1u);
}

TEST_F(HudSuborders, TheSingleCommandSubordersWaitForTheirMoments) {
  struct case_t {
    std::unique_ptr<act::suborder_t> suborder;
    double moment;
  };
  std::vector<case_t> cases;
  cases.push_back({std::make_unique<act::scope_so>(), 0.8});
  cases.push_back({std::make_unique<act::show_dp_t>(), 1.2});
  cases.push_back({std::make_unique<act::show_tp_t>(), 1.2});
  cases.push_back({std::make_unique<act::add_valet_cockpit_so>(), 0.8});
  cases.push_back({std::make_unique<act::change_aura_so>(), 0.8});
  cases.push_back({std::make_unique<act::change_face_so>(), 1.0});
  cases.push_back({std::make_unique<act::set_pasive_so>(), 0.6});
  for (const case_t& entry : cases) {
    const act::suborder_t& shown = *entry.suborder;
    // Several cases share a moment, so the count is compared with the one from before the run. At
    // 0.8, for example, it rises from 0 to 3 over the three cases.
    const std::size_t before = Followers(WaitA(entry.moment));
    Run(*entry.suborder);
    EXPECT_EQ(Followers(WaitA(entry.moment)), before + 1) << typeid(shown).name();
  }
  // Seven suborders use four distinct moments, 0.6, 0.8, 1.0 and 1.2, so suborders of the same
  // moment share one wait node.
  EXPECT_EQ(Ctx().a.waits.size(), 4u);
}

TEST_F(HudSuborders, TheAllyPanelOrderIsBlocking) {
  act::add_valet_cockpit_t panel(0);
  panel.panel.key = 4;
  panel.panel.unit = UNIT_ID{4};
  act::push_handle_t last;
  const act::push_handle_t after = Iface().root();
  // work reports through its first argument where the next order has to be attached. A blocking
  // order gives a node of its own there rather than the one it was started from, so that what
  // follows waits for it.
  panel.work(last, Iface(), after);
  EXPECT_NE(last, after);
}

}  // namespace hud_suborders_test
