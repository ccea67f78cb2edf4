// The HUD callbacks as the chains run them: nothing happens before a chain reaches its command,
// then the feeds clamp and compare as the party member's and the allies' panels need; the
// low-TP state, the log gate, the pop-ups, the marker mode and the radar's counters.
#include "battle/hud/callbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/hud/cockpit_fixture.h"
#include "battle/presentation/actor/actor.h"
#include "gui/widget/image_text.h"

namespace {

namespace ui = tovrane::Interface;
using tovrane::gameid::UNIT_ID;

// Runs HUD commands through callback chains and reads what they leave in the cockpit's drawers,
// the actors or a list of recorded calls. Making a command changes nothing; its effect comes when
// the chain reaches it, which the tests bring about by pushing it behind the root or by Run. Feeds
// look up their drawer or panel at that moment, so several tests send them before SetUpDrawers or
// after a panel's removal and expect no harm. The tables a test needs are written before the
// commands that read them run.
class HudCallbacksTest : public cockpit_fixture::CockpitTest {
 protected:
  // Gives 0xFFFFFFFF when no number is built, which no expected figure equals.
  static std::uint32_t ShownNumber(const std::shared_ptr<tovrane::widget::image_text_t>& text) {
    return text && text->number() ? text->number()->value : 0xFFFFFFFFu;
  }
  // Motion request 3 on the actor stands for low TP; an actor without a request set counts as not
  // low.
  static bool LowTp(const ui::actor_t& actor) {
    return actor.motion_requests && actor.motion_requests->count(3) != 0;
  }
};

TEST_F(HudCallbacksTest, AnHpFeedBehindAWaitChangesThePanelWhenItsChainReachesIt) {
  SetUpDrawers();
  const ui::pc_drawer_t& panel = *Cockpit().pc_drawer;
  // push returns the callback it was given, so the HP feed hangs behind the wait and not beside it
  // on the root.
  Hud().root()->push(Hud().wait_time(0.5))->push(Hud().hp_figures(120.0, 500.0, false));
  // The two runs end at 0.45 s and 0.55 s, on either side of the wait's 0.5 s.
  rig_->run(0.45);
  EXPECT_EQ(panel.hp.target, 500);
  rig_->run(0.1);
  EXPECT_EQ(panel.hp.target, 120);
  EXPECT_EQ(ShownNumber(panel.hp_number), 120u);
}

TEST_F(HudCallbacksTest, AFeedWhoseChainIsDroppedChangesNothing) {
  SetUpDrawers();
  // This chain is never pushed onto the root, so the local pointer is what holds it, and resetting
  // it drops the feed behind the wait as well.
  auto head = Hud().wait_time(0.5);
  head->push(Hud().hp_figures(120.0, 500.0, false));
  auto unpushed = Hud().level_text(9);
  head.reset();
  unpushed.reset();
  // One second is well past the wait, so a chain that had survived would have changed the HP by
  // now.
  rig_->run(1.0);
  EXPECT_EQ(Cockpit().pc_drawer->hp.target, 500);
  EXPECT_EQ(Cockpit().pc_drawer->level, 7);
}

TEST_F(HudCallbacksTest, AnEmptyFunctionFinishesAndStartsItsFollowers) {
  SetUpDrawers();
  const ui::callback_ptr empty = ui::make_callback(*Hud().impl, {});
  // The follower shows that a callback with nothing to call still passes control on instead of
  // blocking its chain.
  empty->push(Hud().level_text(9));
  Run(empty);
  EXPECT_TRUE(empty->finished());
  EXPECT_EQ(Cockpit().pc_drawer->level, 9);
}

TEST_F(HudCallbacksTest, HpFiguresTakeAWholeMaximumOfAtLeastOneAndAClampedTruncatedHp) {
  struct hp_case_t {
    double current, maximum;
    std::int32_t shown, shown_maximum;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const hp_case_t cases[] = {
      {250.0, 0.0, 1, 1}, {-5.0, 100.0, 0, 100}, {99.9, 100.7, 99, 100}, {700.0, 500.0, 500, 500}, {nan, nan, 0, 1},
  };
  SetUpDrawers();
  // The drawers are kept from case to case, so each feed starts from the figures of the one
  // before.
  for (const hp_case_t& c : cases) {
    Run(Hud().hp_figures(c.current, c.maximum, false));
    EXPECT_EQ(Cockpit().pc_drawer->hp.target, c.shown) << c.current << " of " << c.maximum;
    EXPECT_EQ(Cockpit().pc_drawer->maximum, c.shown_maximum) << c.current << " of " << c.maximum;
  }
}

TEST_F(HudCallbacksTest, TheSameHpFiguresAgainRebuildNothingButStillSetTheRollingValue) {
  SetUpDrawers();
  const ui::pc_drawer_t& panel = *Cockpit().pc_drawer;
  // True as the last argument lets the HP roll. After one step the figure lies between 500 and
  // 120, which the two assertions make sure of before the second feed.
  Run(Hud().hp_figures(120.0, 500.0, true));
  Step();
  const std::uint32_t rolling = ShownNumber(panel.hp_number);
  ASSERT_LT(rolling, 500u);
  ASSERT_GT(rolling, 120u);
  // Target and maximum are already 120 and 500, so this counts as no change and nothing is
  // rebuilt. The shown value still jumps to 120, and the next step brings it to the figure.
  Run(Hud().hp_figures(120.0, 500.0, false));
  EXPECT_EQ(panel.hp.shown, 120.0) << "the rolling value is set at once";
  EXPECT_EQ(ShownNumber(panel.hp_number), rolling) << "the figures are not rebuilt";
  Step();
  EXPECT_EQ(ShownNumber(panel.hp_number), 120u);
}

TEST_F(HudCallbacksTest, MpFiguresAreClampedToAMaximumOfAtLeastZero) {
  struct mp_case_t {
    std::int32_t current, maximum, shown, shown_maximum;
  };
  // The maximum is raised to 0 first and the MP is clamped to it, so 3 of -1 becomes 0 of 0 and
  // leaves no pips.
  const mp_case_t cases[] = {{7, 5, 5, 5}, {-2, 5, 0, 5}, {3, -1, 0, 0}, {2, 4, 2, 4}};
  SetUpDrawers();
  for (const mp_case_t& c : cases) {
    Run(Hud().mp_figures(c.current, c.maximum));
    EXPECT_EQ(Cockpit().mp_drawer->current, c.shown) << c.current << " of " << c.maximum;
    EXPECT_EQ(Cockpit().mp_drawer->maximum, c.shown_maximum) << c.current << " of " << c.maximum;
    EXPECT_EQ(Cockpit().mp_drawer->pips.size(), static_cast<std::size_t>(c.shown_maximum));
    EXPECT_EQ(Cockpit().mp_drawer->mp.shown, c.shown) << "never rolling";
  }
}

TEST_F(HudCallbacksTest, TpAboveItsMaximumShowsTheMaximumWhileTheLowTestReadsTheTpGiven) {
  struct tp_case_t {
    std::int32_t current, shown;
    bool low;
  };
  // Entry 27 of 0.2 puts the limit at 20 of 100, and the limit itself is low, unlike the HP's
  // strict comparison. A TP of 150 shows as 100, and -4 shows as 0 and is low.
  const tp_case_t cases[] = {{20, 20, true}, {21, 21, false}, {150, 100, false}, {-4, 0, true}, {0, 0, true}};
  WriteConfig({{27, 0.2}});
  SetUpDrawers();
  const std::shared_ptr<ui::actor_t> actor = Add(5, 2, 1, 1);
  ASSERT_TRUE(actor);
  for (const tp_case_t& c : cases) {
    Run(Hud().tp_figures(UNIT_ID{5}, c.current, 100, true));
    EXPECT_EQ(Cockpit().tp_drawer->tp.target, c.shown) << c.current;
    EXPECT_EQ(LowTp(*actor), c.low) << c.current;
  }
}

// SetUpDrawers is left out on purpose: the actor's low state must not depend on the TP drawer.
TEST_F(HudCallbacksTest, TheLowTpStateFollowsAlsoWithoutATpDrawer) {
  WriteConfig({{27, 0.2}});
  const std::shared_ptr<ui::actor_t> actor = Add(5, 2, 1, 1);
  ASSERT_TRUE(actor);
  Run(Hud().tp_figures(UNIT_ID{5}, 20, 100, false));
  EXPECT_TRUE(LowTp(*actor));
  // A later feed above the limit takes the request away again.
  Run(Hud().tp_figures(UNIT_ID{5}, 21, 100, false));
  EXPECT_FALSE(LowTp(*actor));
  Run(Hud().tp_figures(UNIT_ID{6}, 0, 100, false));  // a unit without actor: nothing
}

TEST_F(HudCallbacksTest, WithoutTheEntryTheTpIsLowOnlyAtZero) {
  // No configuration is written, so the limit falls to 0; being inclusive, it makes 0 low and 1
  // not.
  const std::shared_ptr<ui::actor_t> actor = Add(5, 2, 1, 1);
  ASSERT_TRUE(actor);
  Run(Hud().tp_figures(UNIT_ID{5}, 1, 100, false));
  EXPECT_FALSE(LowTp(*actor));
  Run(Hud().tp_figures(UNIT_ID{5}, 0, 100, false));
  EXPECT_TRUE(LowTp(*actor));
}

TEST_F(HudCallbacksTest, LevelFaceAndDpReachTheirDrawersAndNothingHappensWithoutThem) {
  Run(Hud().level_text(9));  // before the set-up: nothing to change
  Run(ui::make_pc_face_callback(Hud(), 3));
  Run(Hud().dp_gauge(40, false));
  EXPECT_EQ(Cockpit().dp_value, 40) << "kept for the gauge that comes with the first ally";
  // The same feeds are sent again, since those from before the set-up had no drawer to reach.
  SetUpDrawers();
  Run(Hud().level_text(9));
  Run(ui::make_pc_face_callback(Hud(), 3));
  EXPECT_EQ(Cockpit().pc_drawer->level, 9);
  EXPECT_EQ(Cockpit().pc_drawer->actor_id, 3);
}

TEST_F(HudCallbacksTest, AnHpFeedForARemovedAllyDoesNothing) {
  // The ally is known by two numbers, 11 for its panel and 3 for its unit, and there are feeds for
  // each.
  Run(Hud().add_valet_cockpit(11, UNIT_ID{3}, 4, 60.0, 80.0, 0, false));
  // This pointer keeps the panel readable after its removal, so the test can see that later feeds
  // leave it alone.
  const std::shared_ptr<ui::vl_drawer_t> panel = Cockpit().find_valet(3);
  ASSERT_TRUE(panel);
  Run(Hud().hp_gauge(11, 50.0, 80.0));
  EXPECT_EQ(panel->hp.target, 50);
  Run(Hud().hp_gauge_by_unit(UNIT_ID{3}, 40.0, 80.0));
  EXPECT_EQ(panel->hp.target, 40);
  Cockpit().remove_valet_panel(11, false);
  Run(Hud().hp_gauge(11, 5.0, 80.0));
  Run(Hud().hp_gauge_by_unit(UNIT_ID{3}, 5.0, 80.0));
  // The level feeds are tried by both numbers too; the panel keeps level 4.
  Run(ui::make_levelup_callback(Hud(), 11, 20));
  Run(ui::make_valet_level_by_unit_callback(Hud(), 3, 20));
  EXPECT_EQ(panel->hp.target, 40);
  EXPECT_EQ(panel->level, 4);
}

TEST_F(HudCallbacksTest, AGatedLogLineIsDroppedOnlyWhileItsGateIsSet) {
  ui::test::RecordCockpitCalls calls;
  const tovrane::wstring_t text = tovrane::to_basic_string_t(u"Hit");
  auto gate = std::make_shared<bool>(false);
  Run(Hud().log(1, 2, text));
  // A null gate means no gate, so the line is logged.
  Run(Hud().log_unless(3, 4, text, {}, nullptr));
  Run(Hud().log_unless(5, 6, text, {}, gate));
  *gate = true;
  // The gate is shared with the test, which has just set it, so this fourth line is missing from
  // the record.
  Run(Hud().log_unless(7, 8, text, {}, gate));
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"log 1 2 Hit", "log 3 4 Hit", "log 5 6 Hit"}));
}

TEST_F(HudCallbacksTest, PopUpsAskForTheirPictureOrActorOnlyWhenThereIsOne) {
  // Look 9 has a record of kind 'E', which asks for no pop-up, just like look 99 without a record.
  WriteLooks({actor_fixture::LookRecord(9, 'E', 0)});
  struct popup_case_t {
    const char* name;
    ui::callback_ptr command;
    std::vector<std::string> calls;
  };
  const tovrane::horizontal_t<int> cell{3, 4};
  // Four bits of the item word are added to picture 1015: 3 gives 1018 and 15 gives 1030.
  const popup_case_t cases[] = {
      {"item word bits 3", ui::make_popup_callback2(Hud(), 0x00312345u, cell), {"pop_picture 1018 3,4"}},
      {"item word 0", ui::make_popup_callback2(Hud(), 0, cell), {"pop_picture 1015 3,4"}},
      {"item word bits 15", ui::make_popup_callback2(Hud(), 0xFFFFFFFFu, cell), {"pop_picture 1030 3,4"}},
      {"mark", ui::make_popup_callback(Hud(), cell), {"pop_picture 1014 3,4"}},
      {"sprite look", ui::make_popup_callback3(Hud(), 2, cell), {"pop_actor 2 3,4"}},
      {"model look", ui::make_popup_callback3(Hud(), 1, cell), {"pop_actor 1 3,4"}},
      {"no record", ui::make_popup_callback3(Hud(), 99, cell), {}},
      {"another kind", ui::make_popup_callback3(Hud(), 9, cell), {}},
      {"exclamation", ui::make_exclamation_callback(Hud(), cell), {"pop_exclamation 3,4"}},
      {"item", Hud().pop_item(17, cell, 2), {"pop_item 17 3,4 2"}},
  };
  for (const popup_case_t& c : cases) {
    // A new recorder for each case keeps the calls of earlier commands out of the comparison.
    ui::test::RecordCockpitCalls calls;
    Run(c.command);
    EXPECT_EQ(calls.calls, c.calls) << c.name;
  }
}

TEST_F(HudCallbacksTest, OverlayAndCaptionFeedsReachTheCockpit) {
  SetUpDrawers();
  ui::test::RecordCockpitCalls calls;
  auto keeper = std::make_shared<int>(0);
  Run(Hud().scope(2, keeper, true));
  Run(Hud().alert(true));
  Run(Hud().anacoustic(false));
  Run(Hud().show_loss(true, false));
  Run(ui::make_miasma_callback(Hud(), 3, true));
  EXPECT_EQ(calls.calls, (std::vector<std::string>{"show_scope 2 1", "show_alert 1", "show_anacoustic 0",
                                                   "show_loss 1 0", "show_miasma 3 1"}));
  Run(Hud().caption(tovrane::to_basic_string_t(u"Flame Arrow"), keeper, false));
  ASSERT_EQ(Cockpit().captions[0]->queue.size(), 1u);
  EXPECT_TRUE(Cockpit().captions[1]->queue.empty());
  // An instant caption of the same line moves it from the narrow banner to the wide one.
  Run(Hud().caption(tovrane::to_basic_string_t(u"Flame Arrow"), keeper, true));
  // The test still holds the keeper, so the entry's link was cut by the move itself and not by the
  // keeper's end. The entry stays in the narrow banner's queue.
  EXPECT_TRUE(Cockpit().captions[0]->queue.front().keeper.expired());
  ASSERT_EQ(Cockpit().captions[1]->queue.size(), 1u);
  EXPECT_TRUE(Cockpit().captions[1]->queue.front().instant);
}

TEST_F(HudCallbacksTest, TheMarkerModeAndTheRadarsPingCountersAreSetWhenReached) {
  Run(Hud().marker_mode(0x21u));
  EXPECT_EQ(Hud().impl->mode, 0x21u);
  ui::radar_t& radar = *Cockpit().radar;
  // Filling the counters with 4 makes a cleared one stand out and shows that its neighbour is
  // untouched. Kind 13 is the last one; 14 and -1 must be ignored without writing outside the
  // array.
  radar.ping_counters.fill(4);
  Run(ui::make_radar_clear_callback(Hud(), 13));
  Run(ui::make_radar_clear_callback(Hud(), 14));  // no such kind
  Run(ui::make_radar_clear_callback(Hud(), -1));
  EXPECT_EQ(radar.ping_counters[13], 0);
  EXPECT_EQ(radar.ping_counters[12], 4);
}

TEST_F(HudCallbacksTest, TheMpFlashLightsThePipOfItsIndex) {
  SetUpDrawers();
  // The core's list of owned nodes is counted first, so that the flash can be recognised as the
  // one node added at its end.
  const std::size_t owned = rig_->core().holder_list().size();
  Run(ui::make_mp_flash_callback(Hud(), 3));
  ASSERT_EQ(rig_->core().holder_list().size(), owned + 1);
  const auto flasher = std::dynamic_pointer_cast<ui::mp_drawer_t::flasher_t>(rig_->core().holder_list().back());
  ASSERT_TRUE(flasher);
  // For index 3 the flash is centred on its position at (142, 21).
  EXPECT_EQ(flasher->picture->position(), D3DXVECTOR2(109.0f + 22.0f + 11.0f, 9.0f + 12.0f));
}

}  // namespace
