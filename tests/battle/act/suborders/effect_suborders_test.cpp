// The sound, shake and effect suborders: the shake's early start, the moments of single effects
// and sounds, effects aimed at their own area's centre, and the item pop-up at its moment.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/suborders/suborders_fixture.h"
#include "battle/stratum/grid.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "support/fld_writer.h"

namespace effect_suborders_test {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using orders_fixture::EffectOf;
using suborders_fixture::kFrame;
using suborders_fixture::UNIT_ID;

// Each test runs its suborders against the shared context, then either counts the followers of a
// track A wait node before the clock moves, or steps the clock until the effect, sound or request
// shows up. The first way proves when a command is due, the second that it really does its work.
class EffectSuborders : public suborders_fixture::SubordersTest {
 protected:
  void TearDown() override {
    tovrane::master_table<ui::effectinf_t>().reset();
    SubordersTest::TearDown();
  }
  // A "btEffect" record `id` that plays effect `effect` from the origin toward its target.
  void WriteEffect(std::int32_t id, std::int32_t effect) {
    // Only the offsets 0, 4 and 12 are set here. The file is written first and the table reset
    // after it, so that the next lookup reads the new record rather than rows loaded earlier.
    test_support::FldRecord record(92);
    record.Set(0, id).Set(4, effect).Set(12, 1.0f);
    WriteLoose("data/btEffect.dat", test_support::Fld1(92, {record}).Bytes());
    tovrane::master_table<ui::effectinf_t>().reset();
  }
};

TEST_F(EffectSuborders, AShakeStartsItsLeadTimesItsDurationBeforeItsMoment) {
  act::shake_so shake, late;
  shake.strength = 2.0;
  shake.duration = 0.4;
  shake.lead = 0.5;
  late = shake;
  late.late = true;
  Run(shake);
  Run(late);
  // The lead is a fraction of the duration: 0.5 * 0.4 = 0.2 s, so the shakes start at 0.6 - 0.2 =
  // 0.4 and 0.8 - 0.2 = 0.6. Waits are looked up by their exact double, so the expression is
  // repeated here instead of writing the rounded result.
  EXPECT_EQ(Followers(WaitA(timing.moment3 - 0.5 * 0.4)), 1u);
  EXPECT_EQ(Followers(WaitA(timing.moment4 - 0.5 * 0.4)), 1u);
  EXPECT_NEAR(timing.moment3 - 0.5 * 0.4, 0.4, 1e-12);
}

TEST_F(EffectSuborders, SingleEffectsComeAtMomentThreeOrSevenShiftedByTheirOffset) {
  Walker(2);
  act::singly_so early;
  early.effect_id = 25;
  early.origin = early.target = {3, 3, 4, 4};
  early.figure = UNIT_ID{2};
  early.offset = 0.1;
  act::flash_unit_so late;
  // Copies just the singly_so part, so the late effect shares the id, cells and figure, and its
  // own flag and offset are set afterwards.
  static_cast<act::singly_so&>(late) = early;
  late.late = true;
  late.offset = 0.0;
  Run(early);
  Run(late);
  // Moment 3 plus the offset is 0.6 + 0.1 = 0.7; the late one has offset 0 and comes at moment 7,
  // 1.2.
  EXPECT_NEAR(When([&] { return EffectCount(EffectOf(25)) == 1; }), 0.7, 2 * kFrame);
  EXPECT_NEAR(When([&] { return EffectCount(EffectOf(25)) == 2; }), 1.2, 2 * kFrame);
}

TEST_F(EffectSuborders, ASoundComesAtMomentThreeOrFourAndAnEmptyNameAsksNothing) {
  act::sound_so sound, late, nameless;
  sound.sound = tovrane::u8string_t(u8"sa002");
  sound.volume = 0.5f;
  late = sound;
  late.late = true;
  Run(sound);
  Run(late);
  Run(nameless);
  // Three suborders ran, yet the moments 3 and 4 hold one follower each, so the nameless one added
  // nothing to either.
  EXPECT_EQ(Followers(WaitA(0.6)), 1u);
  EXPECT_EQ(Followers(WaitA(0.8)), 1u);
  const double heard = When([&] { return !rig_->sounds.plays.empty(); });
  EXPECT_NEAR(heard, 0.6, 2 * kFrame);
  EXPECT_EQ(rig_->sounds.plays.front().name, u"sa002");
  EXPECT_EQ(rig_->sounds.plays.front().volume, 0.5f);
}

TEST_F(EffectSuborders, TwoEffectsAimEachAtTheCentreOfItsOwnArea) {
  WriteEffect(7, 130);
  act::effect_so first, second;
  first.effect_id = second.effect_id = 7;
  first.area = {2, 2, 4, 4};
  second.area = {6, 1, 7, 2};
  // The offset keeps the two requests apart in time, so that the loop below can match request 0 to
  // the first area and request 1 to the second.
  second.offset = 0.1;
  Run(first);
  Run(second);
  Steps(0.8);
  ASSERT_EQ(Requests().size(), 2u);
  const auto centre = [](const tovrane::h_rect_t<int>& area) {
    return tovrane::stratum::fpoint_to_world(tovrane::stratum::grid_rect_center(area));
  };
  for (std::size_t i = 0; i < 2; ++i) {
    const D3DXVECTOR3 expected = centre(i == 0 ? first.area : second.area);
    EXPECT_FLOAT_EQ(Requests()[i].request.position.x, expected.x) << i;
    EXPECT_FLOAT_EQ(Requests()[i].request.position.z, expected.z) << i;
  }
}

TEST_F(EffectSuborders, AnItemPopsUpAtItsMomentInTheStyleOfItsState) {
  SetUpDrawers();
  act::burn_item_t<3> burnt;
  burnt.burnt = 1;
  burnt.item = orders_fixture::kNoWaitKind;
  burnt.cell = {3, 4};
  act::burn_item_t<6> plain;
  plain.item = orders_fixture::kNoWaitKind;
  Run(burnt);
  Run(plain);
  EXPECT_EQ(burnt.moment, 3u);
  EXPECT_EQ(Followers(WaitA(0.6)), 1u);
  EXPECT_EQ(Followers(WaitA(1.0)), 1u);
  Steps(1.1);
  std::vector<std::string> styles;
  for (const std::string& call : cockpit_calls.calls)
    if (call.rfind("pop_item ", 0) == 0) styles.push_back(call.substr(call.size() - 1));
  EXPECT_EQ(styles, (std::vector<std::string>{"2", "1"}));
}

}  // namespace effect_suborders_test
