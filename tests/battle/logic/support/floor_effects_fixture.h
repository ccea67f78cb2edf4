// The floor-wide effects over the effect fixture: a flag record on the battle system, passives of
// darkness (kind 131) and of periodic drops (kind 14) held through conditions, and battle texts
// for every line these effects and timers log, with the names of the detection bits.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/support/floor_effect_dump.h"
#include "battle/system/battle_flags.h"
#include "data/state/tables/floor_state.h"

namespace floor_effects_test {

namespace battle = tovrane::battle;

// Conditions granting the passives.
enum : std::int32_t {
  kDarkness = 0x24000310,  // kind 131
  kDropEvery5 = 0x24000311,  // kind 14: period 5, batch 3, cap 4
  kDropEvery3 = 0x24000312,  // kind 14: period 3, batch 1, cap 9
};

// Builds the text document with three sibling objects: "0" holds joining patterns and category
// names, "1" the unit names by unit kind, "2" the log lines. Numeric ids become string keys, so
// 297 is stored as "297".
inline std::string FloorEffectTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("0").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {297, "%s and %s"}, {298, "%s, %s"}, {299, "%s, and %s"}, {300, "items"}, {301, "stairs"},
           {302, "traps"}, {303, "snares"}, {304, "foes"}, {305, "gold"}}) {
    text.Key(std::to_string(id)).String(line);
  }
  // Each inner object is closed before the next key is written; otherwise "1" would end up nested
  // inside "0".
  text.Close();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kAlly)).String("Aide");
  text.Key(std::to_string(unit_test::kEnemy)).String("Ogre");
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {7, "You sense the floor."}, {147, "Alert renewed."}, {148, "Alert!"}, {149, "Alert over."},
           {150, "The bell rings."}, {200, "<unit> loses more."}, {201, "<unit> loses."}, {202, "<unit> recovers."},
           {244, "<unit> stops time longer."}, {245, "<unit> stops time."}, {246, "Time flows for <unit>."},
           {261, "Silence renewed."}, {262, "Silence!"}, {263, "Silence over."}, {292, "You sense <str>."}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

class FloorEffectsTest : public effect_test::EffectTest {
 protected:
  // The base set-up runs first, then the passive and condition tables, the texts and the flags are
  // replaced, so the values written here are the ones a test sees.
  void SetUp() override {
    EffectTest::SetUp();
    // Offsets 20 and 24 carry the batch and the cap of a drop passive: 3 and 4 for kDropEvery5, 1
    // and 9 for kDropEvery3.
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kDarkness, 131, 0), Passive(kDropEvery5, 14, 5).Set(20, 3).Set(24, 4),
        Passive(kDropEvery3, 14, 3).Set(20, 1).Set(24, 9)}));
    // Each condition row has the same id as the passive row it grants, which is how the two tables
    // are joined.
    WriteTable("btCondition", test_support::Fld1(54, {
        test_support::FldRecord(54).Set(0, kDarkness), test_support::FldRecord(54).Set(0, kDropEvery5),
        test_support::FldRecord(54).Set(0, kDropEvery3)}));
    // Drops tables already loaded in this process, which could otherwise go on serving rows from
    // before the two writes above.
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    WriteLoose("data/btText.dat", FloorEffectTexts());
    // The texts are kept apart from the master tables and need their own invalidation after the
    // file is written.
    tovrane::invalidate_bt_text();
    // A new record for each test, so flags raised by one test do not reach the next.
    system.flags = std::make_unique<battle::battle_flags_t>(tovrane::info::default_difficulty());
  }

  // Valid only after SetUp has created the record; a reference kept from here dangles if
  // system.flags is replaced.
  battle::battle_flags_t& Flags() { return *system.flags; }
  static std::int32_t NextDropTurn() {
    return tovrane::data::floor_state(tovrane::data::battle_state()).next_drop_turn;
  }
  // Writes through the for-change accessor, while NextDropTurn reads through the plain one; both
  // address the floor state of the current battle state.
  static void SetNextDropTurn(std::int32_t turn) {
    tovrane::data::floor_state_for_change(tovrane::data::battle_state()).next_drop_turn = turn;
  }
  std::string Suborders() const { return order_dump::dump_floor_suborders(act_order); }
};

}  // namespace floor_effects_test
