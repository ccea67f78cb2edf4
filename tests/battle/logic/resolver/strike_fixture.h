// The player facing east at (3, 3) of a small open room, a quiet foe next to it, and a strike on
// the eight neighbours that the probe effect carries out (`applied` counts the uses, `on_apply`
// runs inside each). The strike's row acts twice when asked, and is marked plain when asked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/effect_factory.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/resolver/turn_routines.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/support/probe_effect.h"
#include "battle/logic/support/skill_rows.h"
#include "data/state/tables/game_tables.h"

namespace strike_test {

namespace act = tovrane::battle::act;
namespace logic = tovrane::battle::logic;

inline constexpr std::int32_t kStrike = 0x13000070;  // an attack on the eight neighbours
inline constexpr std::int32_t kAdjacent = 0x22000010;

class StrikeTest : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {"#######", "#11111#", "#11111#", "#11111#", "#11111#",
                                                             "#11111#", "#######"}));
    test_support::TaggedDocument ranges = test_support::TaggedDocument::Object();
    { range_test::RangeWriter(ranges, kAdjacent).Shape(1, 0, {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1}); }
    range_test::UseDocument(ranges);
    logic::test::extra_effect_maker() = logic_test::ProbeMaker({kStrike}, applied, on_apply);
    system.units.erase(ally->id);
    player->has_area_t::area = {3, 3, 4, 4};
    player->dir = 2;
    player->pc = std::make_shared<logic::pc_t>();
    foe = Npc(effect_test::kQuiet, 50.0, 0x100, {4, 3});
    tovrane::data::reset_latest_result();
  }
  void TearDown() override {
    logic::test::extra_effect_maker() = nullptr;
    logic::test::reset_range_table();
    tovrane::data::reset_latest_result();
    EffectTest::TearDown();
  }
  // The strike's row: a double action when `twice`, marked plain by bytes 85 and 86 when `plain`.
  void UseStrike(bool twice, bool plain = false) {
    logic_test::SkillRow row(kStrike, 2);
    row.Set<std::int32_t>(8, logic::double_action_motion).Set<std::int32_t>(12, kAdjacent).Set<std::int32_t>(16, 0);
    row.Set<std::uint8_t>(84, 0x20);
    if (twice) row.Bit(82, 7);
    if (plain) row.Bit(85, 0).Bit(86, 3);
    WriteTable("btSkill", test_support::Fld1(88, {row.Record()}));
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
  }
  // The motion of every act action among the orders, in order.
  std::vector<std::int32_t> Motions() const {
    std::vector<std::int32_t> motions;
    for (const auto& order : orders) {
      if (const auto* action = dynamic_cast<const act::action_t*>(order.get())) motions.push_back(action->motion_id);
    }
    return motions;
  }

  int applied = 0;
  std::function<void()> on_apply;
  logic::order_list orders;
  std::shared_ptr<effect_test::HpUnit> foe;
};

}  // namespace strike_test
