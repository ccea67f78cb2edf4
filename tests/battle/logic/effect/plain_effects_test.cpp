// The effect classes without work of their own, made by the factory and run through the before
// pass and a hand-driven per-target loop (the resolver's order: the hit test when the row asks
// for it, then the per-target step).
#include "battle/logic/effect/classes/plain_effects.h"

#include <deque>

#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/effect/effect_rows.h"
#include "data/state/tables/global_object.h"

namespace plain_effects_test {

using namespace effect_test;

namespace {

constexpr std::int32_t kSkillRowId = 0x13800030;

class PlainEffects : public EffectTest {
 protected:
  // The act order's subjects after the per-target loop over `targets` for every action: the hit
  // test when the row's byte 0x55 has bit 0x10, then `apply`; an affected target counts as hit.
  void RunTargets(const logic::effect_list_t& effects, const logic::snapshot_list_t& targets) {
    for (const auto& target : targets) {
      act::subject_t& subject = act_order.subjects.emplace_back(*target->unit);
      for (const auto& effect : effects) {
        subject.result = 2;
        auto* const hit_test = dynamic_cast<logic::has_is_hit_t*>(effect.get());
        if ((effect->record->bytes[0x55] & 0x10) != 0 && hit_test != nullptr && !hit_test->is_hit(*target)) {
          subject.result = 0;
          continue;
        }
        if (!effect->apply(subject, *target, targets)) subject.result = 0;
      }
    }
  }
  // An effect keeps a pointer to its row: the rows are kept in the fixture for the test's length.
  logic::effect_list_t Made(const std::vector<tovrane::info::skillinf_t>& rows, logic::status_snapshot_t& user) {
    logic::effect_list_t effects;
    for (const auto& row : rows) {
      const tovrane::info::skillinf_t& kept = kept_rows_.emplace_back(row);
      if (auto made = logic::make_effect(act_order, user, shared, request, kept, nullptr)) effects.push_back(std::move(made));
    }
    return effects;
  }

 private:
  std::deque<tovrane::info::skillinf_t> kept_rows_;  // a deque: its rows never move
};

TEST_F(PlainEffects, RowsOfTypesWithoutAClassApplyNothing) {
  auto user = Snap(ally);
  const auto target = Npc(unit_test::kEnemy, 40.0);
  logic::snapshot_list_t targets;
  targets.push_back(Snap(target));
  std::vector<tovrane::info::skillinf_t> rows;
  for (const std::int32_t type : {10, 33, 39, 85}) rows.push_back(SkillRow(kSkillRowId, type).Row());
  const logic::effect_list_t effects = Made(rows, *user);
  EXPECT_TRUE(effects.empty());
  logic::run_before_compute(act_order, effects, targets);
  RunTargets(effects, targets);
  EXPECT_EQ(act_order.result, 0);
  EXPECT_EQ(target->hp, 40.0);
  EXPECT_TRUE(act_order.suborders.empty());
}

TEST_F(PlainEffects, TheHitTestAndNothingCountTheTargetAsAffectedAndChangeNothing) {
  auto user = Snap(ally);
  const auto target = Npc(unit_test::kEnemy, 40.0);
  logic::snapshot_list_t targets;
  targets.push_back(Snap(target));
  const struct {
    const char* name;
    SkillRow row;
    std::int32_t result;
  } cases[] = {
      {"hit test asked", SkillRow(kSkillRowId, 30).Bit(0x55, 4), 2},
      {"hit test not asked", SkillRow(kSkillRowId, 30), 2},
      {"nothing", SkillRow(kSkillRowId, 91), 2},
      {"mutant: the default", SkillRow(kSkillRowId, 24), 0},
      {"usage rate: the default", SkillRow(kSkillRowId, 65), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    act_order.subjects.clear();
    const logic::effect_list_t effects = Made({c.row.Row()}, *user);
    ASSERT_EQ(effects.size(), 1u);
    logic::run_before_compute(act_order, effects, targets);
    RunTargets(effects, targets);
    EXPECT_EQ(act_order.subjects[0].result, c.result);
    EXPECT_EQ(target->hp, 40.0);
    EXPECT_FALSE(act_order.subjects[0].hp);
  }
}

TEST_F(PlainEffects, AReservationFilesItsKindOnceBeforeTheTargets) {
  auto user = Snap(ally);
  logic::snapshot_list_t targets;
  targets.push_back(Snap(Npc(unit_test::kEnemy, 40.0)));
  targets.push_back(Snap(Npc(unit_test::kEnemy, 40.0)));
  const tovrane::info::skillinf_t row = SkillRow(kSkillRowId, 88).Set(32, 0x22000100).Set(36, 3).Set(40, 7).Row();
  const logic::effect_list_t effects = Made({row}, *user);
  ASSERT_EQ(effects.size(), 1u);
  logic::run_before_compute(act_order, effects, targets);
  EXPECT_EQ(act_order.result, 2) << "it counts as a result";
  RunTargets(effects, targets);
  const auto& reservations = tovrane::data::global_object().reservations;
  ASSERT_EQ(reservations.size(), 1u);
  EXPECT_EQ(reservations.begin()->first, 2);
  EXPECT_EQ(reservations.begin()->second->reserve_id, ally->id);
  EXPECT_EQ(act_order.subjects[0].result, 0) << "it works on no target";
  EXPECT_EQ(act_order.subjects[1].result, 0);
}

}  // namespace
}  // namespace plain_effects_test
