// The turn end over the effect fixture: unit services that run the battle logic's condition
// advance, conditions granting the passives the turn end reads (step lengthening, regeneration,
// poison, the aura, factors, dormancy, alternation), the texts of its lines, and a dump of its
// orders.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/support/report_order_dump.h"
#include "battle/system/battle_flags.h"
#include "data/state/tables/floor_state.h"

namespace turn_end_test {

namespace battle = tovrane::battle;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using test_support::FldRecord;

// Conditions and what they grant.
enum : std::int32_t {
  kPoison = 0x24000001,     // kind 23 on itself: -0.05 of the base HP in every column
  kWhole = 0x24000004,      // loses a whole step under kHalving
  kBound = 0x24000007,
  kHalving = 0x24000009,
  kHeld = 0x24000019,       // the dormant enemy's condition
  kBossPair = 0x24000037,
  kBossBlock = 0x24000038,
  kBossUp = 0x2400002D,
  kPlain = 0x24000340,      // no rule of its own
  kLengthen = 0x24000341,   // kind 56 naming kPlain, 0.5
  kLinked = 0x24000342,     // party-linked (byte 0x34 bit 0x04)
  kNever = 0x24000343,      // never runs out by time (byte 0x32 bit 0x20)
  kRegrant = 0x24000344,    // kind 135 naming kPlain
  kDormancy = 0x24000345,   // kind 84, chance 1.0 in the second column
  kAlternating = 0x24000346,  // kind 28, parameter 1
  kPoisonHeals = 0x24000347,  // kind 124
  kTurnsPoison = 0x24000348,  // kind 44 under kPoison: -1.0
  kRegen = 0x24000349,      // kind 22 on itself: 0.4 in column 0, 2.5 in column 1
  kAuraA = 0x2400034A,      // kind 23 under the aura key: 0.1
  kAuraB = 0x2400034B,      // kind 23 under the aura key: 0.3 and -0.02
  kHurt = 0x2400034C,       // kind 22 on itself: -10 in every column
  kWaking = 0x2400034D,     // removes the held condition (byte 0x33 bit 0x04)
};

// Texts of category 2.
inline std::string TurnEndTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kAlly)).String("Aide");
  text.Key(std::to_string(unit_test::kEnemy)).String("Ogre");
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {3, "<unit> grows."}, {4, "<unit> shrinks."}, {14, "<unit> HP-<num>"}, {15, "<unit> poison -<num>"},
           {16, "<unit> HP+<num>"}, {22, "Rage! <str>"}, {110, "<unit> falls."}, {111, "<unit> is beaten."},
           {138, "<unit> whole +<num>"}, {146, "<unit> breaks."}, {156, "<unit> squeezed -<num>"},
           {164, "<unit> poison +<num>"}, {165, "<unit> mirrored -<num>"}, {166, "<unit> spikes -<num>"},
           {287, "<unit> flames -<num>"}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

// Unit services whose condition advances are the battle logic's own.
class AdvancingServices : public unit_test::RecordingServices {
 public:
  void advance_unit_conditions(unit::unit_t& unit, unit::advance_conditions_result_t& result) override {
    battle::unit_services_t::advance_unit_conditions(unit, result);
  }
  void advance_player_conditions(unit::player_unit_t& player, unit::advance_conditions_result_ex& result) override {
    battle::unit_services_t::advance_player_conditions(player, result);
  }
};

class TurnEndTest : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    system.services = &advancing;
    const auto rates = [](FldRecord record, float a, float b, float c) {
      return record.Set(32, a).Set(36, b).Set(40, c);
    };
    WriteTable("btPassive", test_support::Fld1(48, {
        rates(Passive(kPoison, 23, kPoison), -0.05f, -0.05f, -0.05f), Passive(kWhole, 200, 0),
        Passive(kBound, 200, 0), Passive(kHalving, 200, 0), Passive(kHeld, 200, 0), Passive(kBossPair, 200, 0),
        Passive(kBossBlock, 200, 0), Passive(kBossUp, 200, 0), Passive(kPlain, 200, 0),
        Passive(kLengthen, 56, kPlain).Set(32, 0.5f), Passive(kLinked, 200, 0), Passive(kNever, 200, 0),
        Passive(kRegrant, 135, kPlain), Passive(kDormancy, 84, 0).Set(36, 1.0f), Passive(kAlternating, 28, 1),
        Passive(kPoisonHeals, 124, 0), Passive(kTurnsPoison, 44, 0).Set(20, kPoison).Set(32, -1.0f),
        rates(Passive(kRegen, 22, kRegen), 0.4f, 2.5f, 0.0f), rates(Passive(kAuraA, 23, -3), 0.1f, 0.1f, 0.1f),
        rates(Passive(kAuraB, 23, -3), 0.3f, 0.3f, 0.3f), rates(Passive(kAuraB, 23, -3), -0.02f, -0.02f, -0.02f),
        rates(Passive(kHurt, 22, kHurt), -10.0f, -10.0f, -10.0f), Passive(kWaking, 200, 0)}));
    std::vector<FldRecord> conditions;
    for (const std::int32_t id : {kPoison, kWhole, kBound, kHalving, kHeld, kBossPair, kBossBlock, kBossUp, kPlain,
                                  kLengthen, kRegrant, kDormancy, kAlternating, kPoisonHeals, kTurnsPoison, kRegen,
                                  kAuraA, kAuraB, kHurt}) {
      conditions.push_back(FldRecord(54).Set(0, id));
    }
    conditions.push_back(FldRecord(54).Set(0, kLinked).Set<std::uint8_t>(0x34, 0x04));
    conditions.push_back(FldRecord(54).Set(0, kNever).Set<std::uint8_t>(0x32, 0x20));
    conditions.push_back(FldRecord(54).Set(0, kWaking).Set<std::uint8_t>(0x33, 0x04));
    WriteTable("btCondition", test_support::Fld1(54, conditions));
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    WriteLoose("data/btText.dat", TurnEndTexts());
    tovrane::invalidate_bt_text();
    system.flags = std::make_unique<battle::battle_flags_t>(tovrane::info::default_difficulty());
  }

  // Gives the unit every entry of the condition with `turns` left.
  static void Give(unit::unit_t& holder, std::int32_t id, double turns) {
    const tovrane::info::conditioninf_t* condition = tovrane::info::conditioninf_find(id);
    for (const auto& record : tovrane::info::passiveinf_run(id)) {
      holder.conditions_for_change().insert(tovrane::info::passive{record.passive_kind()},
                                            {id, 0, &record, condition, turns});
    }
    holder.drop_caches();
  }
  static double TurnsOf(const unit::unit_t& holder, std::int32_t id) {
    for (const auto& entry : holder.copy_conditions()) {
      if (entry.condition_id == id) return entry.turns;
    }
    return -1000.0;
  }
  void Difficulty(std::uint8_t flags) {
    WriteTable("btDifficulty", test_support::Fld1(196, {FldRecord(196).Set(0, 0).Set<std::uint8_t>(192, flags)}));
    tovrane::info::reset_current_difficulty();
  }

  std::string Orders() const { return order_dump::dump_report_orders(orders); }
  battle::battle_flags_t& Flags() { return *system.flags; }

  AdvancingServices advancing;
  logic::order_list orders;
};

}  // namespace turn_end_test
