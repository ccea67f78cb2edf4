// The ally column: panels added in one frame are laid out once under the DP gauge, sliding in
// from the left in the order of their slot records; known allies are only updated; the column
// closes up when one goes and the DP gauge leaves with the last.
#include "battle/hud/valets.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "battle/hud/cockpit_fixture.h"

namespace {

namespace ui = tovrane::Interface;
using tovrane::gameid::UNIT_ID;

// Allies are added by running the cockpit's callbacks, and the column is normally laid out when
// the frame advances. So a test adds or removes first, calls Step for the layout, then reads the
// positions. Running on for a second lets the slides arrive.
class AllyColumn : public cockpit_fixture::CockpitTest {
 protected:
  // Counts the layouts still waiting in the core's holder list: one while a layout is pending,
  // none after it has run.
  std::size_t Relocaters() {
    std::size_t count = 0;
    for (const auto& node : rig_->core().holder_list())
      if (std::dynamic_pointer_cast<ui::valet_relocater_t>(node)) ++count;
    return count;
  }
  // Three allies filed with slot words 0, -1 and 1 (so the column reads 4, 6, 5), in one frame.
  void AddThree() {
    // The arguments start with the key and then the unit. The last two are the slot record, a word
    // and a flag, which decides the order in the column. Removal later goes by the key, 11 to 13,
    // and not by the unit.
    Run(Hud().add_valet_cockpit(11, UNIT_ID{4}, 1, 10.0, 20.0, 0, false));
    Run(Hud().add_valet_cockpit(12, UNIT_ID{5}, 2, 30.0, 40.0, -1, false));
    Run(Hud().add_valet_cockpit(13, UNIT_ID{6}, 3, 50.0, 60.0, 1, false));
  }
  // The unit must have a panel, since the result is dereferenced unchecked.
  ui::vl_drawer_t& Panel(std::int32_t unit) { return *Cockpit().find_valet(unit); }
  static float Y(const ui::movable_widgets_drawer_t& drawer) { return drawer.position.y; }
};

TEST_F(AllyColumn, ThreeAlliesAddedInOneFrameAreLaidOutOnceUnderTheDpGauge) {
  AddThree();
  EXPECT_EQ(Relocaters(), 1u) << "one relocation for the frame";
  EXPECT_TRUE(Cockpit().dp_drawer.expired()) << "nothing is laid out before the frame's advance";
  Step();
  EXPECT_EQ(Relocaters(), 0u);
  const std::shared_ptr<ui::dp_drawer_t> dp = Cockpit().dp_drawer.lock();
  ASSERT_TRUE(dp);
  EXPECT_EQ(dp->position, D3DXVECTOR2(0.0f, 50.0f));
  // The first panel lies 28 below the gauge's y of 50, and each further one 26 lower: 78, 104,
  // 130.
  EXPECT_EQ(Y(Panel(4)), 78.0f);
  EXPECT_EQ(Y(Panel(6)), 104.0f);
  EXPECT_EQ(Y(Panel(5)), 130.0f) << "slot word -1 reads as the largest";
  for (const std::int32_t unit : {4, 5, 6}) {
    ASSERT_TRUE(Panel(unit).glide) << unit;
    // A panel's position names its resting place at once, while glide carries the x that is still
    // moving. After one frame that x has hardly left -300.
    EXPECT_LT(Panel(unit).glide->x, -250.0) << "slides in from -300, one frame along";
    EXPECT_EQ(Panel(unit).glide->target_x, 0.0);
  }
  rig_->run(1.0);
  EXPECT_FALSE(Panel(5).glide) << "arrived";
  EXPECT_FALSE(dp->glide);
}

TEST_F(AllyColumn, AFlaggedSlotRecordComesAfterEveryClearOne) {
  // The flag weighs more than the word: unit 4 has the smallest word, 0, but its flag puts it
  // last, below both units with 7.
  Run(Hud().add_valet_cockpit(11, UNIT_ID{4}, 1, 10.0, 20.0, 0, true));
  Run(Hud().add_valet_cockpit(12, UNIT_ID{5}, 1, 10.0, 20.0, 7, false));
  Run(Hud().add_valet_cockpit(13, UNIT_ID{6}, 1, 10.0, 20.0, 7, false));
  Step();
  EXPECT_EQ(Y(Panel(5)), 78.0f);
  EXPECT_EQ(Y(Panel(6)), 104.0f) << "equal words: by unit";
  EXPECT_EQ(Y(Panel(4)), 130.0f);
}

TEST_F(AllyColumn, AnAllyAlreadyShownOnlyTakesItsLevelAndHp) {
  AddThree();
  Step();
  // The address is kept to show that the second add reuses the panel. A new one would have needed
  // a layout, and none is pending afterwards.
  ui::vl_drawer_t* const shown = &Panel(4);
  Run(Hud().add_valet_cockpit(11, UNIT_ID{4}, 8, 15.0, 20.0, 0, false));
  EXPECT_EQ(&Panel(4), shown);
  EXPECT_EQ(shown->level, 8);
  EXPECT_EQ(shown->hp.target, 15);
  EXPECT_EQ(Relocaters(), 0u);
  EXPECT_EQ(Cockpit().valets.size(), 3u);
}

TEST_F(AllyColumn, UnitZeroAddsNothing) {
  // Unit 0 stands for no unit, so neither a panel nor a key is filed and no layout is asked for.
  Run(Hud().add_valet_cockpit(11, UNIT_ID{0}, 1, 10.0, 20.0, 0, false));
  EXPECT_TRUE(Cockpit().valets.empty());
  EXPECT_TRUE(Cockpit().valet_keys.empty());
  EXPECT_EQ(Relocaters(), 0u);
}

TEST_F(AllyColumn, TheColumnClosesUpWhenAnAllyGoes) {
  AddThree();
  Step();
  // Held weakly, so the panel can end itself after its slide. It can still be locked below because
  // it stays alive while sliding out.
  const std::weak_ptr<ui::vl_drawer_t> leaving = Cockpit().find_valet(4);
  Cockpit().remove_valet_panel(11, false);
  EXPECT_FALSE(leaving.lock()->in_use);
  EXPECT_EQ(leaving.lock()->position, D3DXVECTOR2(-300.0f, 78.0f)) << "it leaves to the left";
  // The key is forgotten at the removal itself, long before the panel has left the screen.
  EXPECT_FALSE(Cockpit().find_valet_by_key(11));
  // The removal also asked for a layout, which moves the two that remain up by one place: unit 6
  // from 104 to 78 and unit 5 from 130 to 104.
  Step();
  EXPECT_EQ(Y(Panel(6)), 78.0f);
  EXPECT_EQ(Y(Panel(5)), 104.0f);
  rig_->run(1.0);
  EXPECT_TRUE(leaving.expired()) << "it ended itself on arrival";
}

TEST_F(AllyColumn, RemovingTheLastAllyHidesTheDpGaugeATenthOfASecondLater) {
  Run(Hud().add_valet_cockpit(11, UNIT_ID{4}, 1, 10.0, 20.0, 0, false));
  rig_->run(1.0);
  const std::weak_ptr<ui::dp_drawer_t> dp = Cockpit().dp_drawer;
  Cockpit().remove_valet_panel(11, false);
  Step();  // the layout: no ally left
  ASSERT_FALSE(dp.expired());
  // The layout that finds no ally starts a countdown and does not move the gauge yet.
  EXPECT_DOUBLE_EQ(dp.lock()->fade_clock, 0.1);
  // 0.05 s leaves half of the 0.1 s and the gauge stays. The 0.06 s that follow bring the total to
  // 0.11 s, so its target becomes x -300.
  Step(0.05);
  EXPECT_EQ(dp.lock()->position, D3DXVECTOR2(0.0f, 50.0f));
  Step(0.06);
  EXPECT_EQ(dp.lock()->position, D3DXVECTOR2(-300.0f, 50.0f));
  rig_->run(1.0);
  EXPECT_TRUE(dp.expired());
}

TEST_F(AllyColumn, RemovingTheLastAllyAtOnceHidesTheDpGaugeAtOnce) {
  Run(Hud().add_valet_cockpit(11, UNIT_ID{4}, 1, 10.0, 20.0, 0, false));
  rig_->run(1.0);
  const std::weak_ptr<ui::dp_drawer_t> dp = Cockpit().dp_drawer;
  // The true carries through to the gauge: the next layout sends it off with no countdown and the
  // frame after that ends it, with no slide to wait for.
  Cockpit().remove_valet_panel(11, true);
  Step();
  ASSERT_FALSE(dp.expired());
  EXPECT_EQ(dp.lock()->position, D3DXVECTOR2(-300.0f, 50.0f));
  EXPECT_EQ(dp.lock()->fade_clock, 0.0);
  Step();
  EXPECT_TRUE(dp.expired());
}

TEST_F(AllyColumn, RelocateValetsLaysTheColumnOutInTheSameFrame) {
  // The DP value is given before any ally is added, and the gauge found after the layout has it as
  // its target.
  Run(Hud().dp_gauge(150, false));
  AddThree();
  // Does the pending layout itself and drops the waiting relocater, so the next frame does not lay
  // out a second time. The panels go straight to x 0 without a slide.
  Run(Hud().relocate_valets());
  EXPECT_EQ(Relocaters(), 0u);
  EXPECT_TRUE(Cockpit().relocater.expired());
  EXPECT_EQ(Y(Panel(4)), 78.0f);
  EXPECT_EQ(Panel(4).position.x, 0.0f);
  EXPECT_FALSE(Panel(4).glide) << "at once";
  const std::shared_ptr<ui::dp_drawer_t> dp = Cockpit().dp_drawer.lock();
  ASSERT_TRUE(dp);
  EXPECT_EQ(dp->dp.target, 150);
}

TEST_F(AllyColumn, FilingASecondKeyAndReleasingTheFirstKeepsThePanel) {
  Run(Hud().add_valet_cockpit(11, UNIT_ID{4}, 1, 10.0, 20.0, 0, false));
  ui::cockpit_t& cockpit = Cockpit();
  std::int32_t unit = 4;
  // The unit is passed by reference and works both ways. Not 0, it files the key for that unit's
  // panel and gives the panel the slot record. At 0, it releases the key and receives the unit the
  // key stood for.
  cockpit.file_valet_panel(12, {3, false}, unit, false);
  const std::shared_ptr<ui::vl_drawer_t> panel = cockpit.find_valet(4);
  EXPECT_EQ(cockpit.find_valet_by_key(12), panel);
  EXPECT_EQ(panel->slot, 3);
  std::int32_t released = 0;
  // Key 11 goes and 4 comes back in released. Key 12 still names the panel, so it stays in the
  // column and in use.
  cockpit.file_valet_panel(11, {}, released, false);
  EXPECT_EQ(released, 4);
  EXPECT_FALSE(cockpit.find_valet_by_key(11));
  EXPECT_EQ(cockpit.find_valet_by_key(12), panel);
  EXPECT_EQ(cockpit.find_valet(4), panel);
  EXPECT_TRUE(panel->in_use);
  std::int32_t none = 0;
  cockpit.file_valet_panel(99, {}, none, false);  // a key not filed changes nothing
  EXPECT_EQ(none, 0);
}

TEST_F(AllyColumn, AnErasedActorTakesItsPanelOutOfTheColumn) {
  Run(Hud().add_valet_cockpit(11, UNIT_ID{4}, 1, 10.0, 20.0, 0, false));
  Step();
  ui::test::RecordCockpitCalls calls;
  // Held strongly, so in_use can still be read after the cockpit has forgotten the panel.
  const std::shared_ptr<ui::vl_drawer_t> panel = Cockpit().find_valet(4);
  ASSERT_TRUE(Add(4, 2, 1, 1));
  // Erasing goes by unit, yet key 11, under which the panel was filed, has to go as well. A key
  // left behind would name a panel that is no longer there.
  Facade().erase_actor(UNIT_ID{4});
  EXPECT_EQ(calls.calls.back(), "remove_unit_panel 4");
  EXPECT_FALSE(panel->in_use);
  EXPECT_TRUE(Cockpit().valets.empty());
  EXPECT_TRUE(Cockpit().valet_keys.empty());
  Facade().erase_actor(UNIT_ID{7});  // no panel: nothing
}

TEST_F(AllyColumn, AnUnfiledPanelOfAnErasedActorLeavesToo) {
  // Made directly on the cockpit, so no key is filed for it. The removal must find it by its unit.
  // This test adds no actor for unit 4 either, so the panel goes on the unit number alone.
  Cockpit().add_valet_panel(4, 1, false, 10.0, 20.0);
  Step();
  const std::shared_ptr<ui::vl_drawer_t> panel = Cockpit().find_valet(4);
  ASSERT_TRUE(panel);
  Facade().erase_actor(UNIT_ID{4});
  EXPECT_FALSE(panel->in_use);
  EXPECT_TRUE(Cockpit().valets.empty());
}

}  // namespace
