// The effect actions over the party fixture: the player, a valet and an enemy of the real unit
// classes, computer-controlled test units whose HP writes are recorded, passive-45 and -115
// conditions, battle texts whose lines name the unit and the number, and the act order, request
// and shared set of one use.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect/classes/plain_effects.h"
#include "battle/logic/effect/effect_factory.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/support/skill_rows.h"
#include "battle/unit/lower.h"
#include "battle/unit/party_fixture.h"
#include "data/info/floor_records.h"
#include "data/text/bt_text.h"
#include "support/tagged_document.h"

namespace effect_test {

namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
namespace unit = tovrane::battle::unit;
using logic_test::SkillRow;
using test_support::FldRecord;

// Master records: kHero, kAlly and kEnemy of the party fixture speak reactions (byte 0x46 bit 5);
// kQuiet does not; kHealer is of category 1 (int32 at 0x0C).
// Floor objects: kGuardTrap a trap whose trap record's kind (int32 at 20) is 5, kOtherTrap one of
// kind 3, kKind4 an object of record kind 4 (int32 at 0x0C), kStone one of kind 1.
enum : std::int32_t { kQuiet = 40, kHealer = 41, kGuardTrap = 42, kOtherTrap = 43, kKind4 = 44, kStone = 45 };

// Conditions and the passives they grant.
enum : std::int32_t {
  kTurnsHeal = 0x24000300,      // kind 45: masks 0x08 (same camp) and 0x10 (other camp), column 0 -1.0
  kHalvesHeal = 0x24000301,     // kind 45: mask 0x08 both ways, column 0 0.5
  kBoostsStat2 = 0x24000302,    // kind 115: parameter 0x10 = 1 (source 2), columns 2.0 and 0.5
  kBoostsGated = 0x24000303,    // kind 115: as above with parameter 0x18 = 1
  kTpGuard = 0x24000304,        // kind 142
};

// Battle texts (category 2): the lines these effects log are their tags.
inline std::string EffectLineTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  text.Key(std::to_string(unit_test::kHero)).String("Hero");
  text.Key(std::to_string(unit_test::kAlly)).String("Aide");
  text.Key(std::to_string(unit_test::kEnemy)).String("Ogre");
  text.Key(std::to_string(kQuiet)).String("Imp");
  text.Key(std::to_string(kHealer)).String("Nun");
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {10, "<unit> TP+<num>"}, {11, "<unit> TP-<num>"}, {14, "<unit> HP-<num>"}, {16, "<unit> HP+<num>"},
           {18, "<unit> MP-<num>"}, {19, "<unit> MP+<num>"}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

// A computer-controlled unit that records its HP writes.
class HpUnit : public unit_test::TestUnit {
 public:
  using TestUnit::TestUnit;
  bool set_hp_capped(double value, bool clamp, double maximum) override {
    writes.push_back({value, maximum});
    return TestUnit::set_hp_capped(value, clamp, maximum);
  }
  struct write_t {
    double value = 0.0;
    double maximum = 0.0;
  };
  std::vector<write_t> writes;
};

class EffectTest : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    logic::test::set_action_serial(0);
    logic::test::reset_internal_rows();
    logic::test::reset_moved_units();
    tovrane::info::reset_current_difficulty();
    constexpr std::uint8_t speaks = 0x20;
    std::vector<FldRecord> masters = {
        UnitRecord(unit_test::kHero, 100.0f).Set<std::uint8_t>(70, speaks),
        UnitRecord(unit_test::kAlly, 80.0f).Set<std::uint8_t>(70, speaks),
        UnitRecord(unit_test::kEnemy, 100.0f).Set<std::uint8_t>(70, speaks), UnitRecord(kQuiet, 100.0f),
        UnitRecord(kHealer, 100.0f).Set(12, 1), FldRecord(76).Set(0, kGuardTrap).Set(12, 5).Set(20, 5),
        FldRecord(76).Set(0, kOtherTrap).Set(12, 3).Set(20, 3), FldRecord(76).Set(0, kKind4).Set(12, 4),
        FldRecord(76).Set(0, kStone).Set(12, 1)};
    const std::vector<FldRecord> extra = ExtraMasters();
    masters.insert(masters.end(), extra.begin(), extra.end());
    WriteTable("btUnit", test_support::Fld1(76, masters));
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kTurnsHeal, 45, 0x08).Set(20, 0x10).Set(32, -1.0f),
        Passive(kHalvesHeal, 45, 0x08).Set(20, 0x08).Set(32, 0.5f),
        Passive(kBoostsStat2, 115, 1).Set(32, 2.0f).Set(36, 0.5f),
        Passive(kBoostsGated, 115, 1).Set(24, 1).Set(32, 3.0f).Set(36, 0.0f), Passive(kTpGuard, 142, 0)}));
    std::vector<FldRecord> conditions;
    for (const std::int32_t id : {kTurnsHeal, kHalvesHeal, kBoostsStat2, kBoostsGated, kTpGuard}) {
      conditions.push_back(FldRecord(54).Set(0, id));
    }
    WriteTable("btCondition", test_support::Fld1(54, conditions));
    WriteLoose("data/btText.dat", EffectLineTexts());
    tovrane::invalidate_bt_text();
    Config({{3, 50}, {4, 60}});
    player = MakePlayer();
    ally = MakeAlly(1);
    PlayerStatus().tp = 5;
    act_order.use_flag = 0x01;  // reaction codes asked for
  }
  void TearDown() override {
    logic::test::set_action_serial(0);
    logic::test::reset_internal_rows();
    logic::test::reset_moved_units();
    tovrane::info::reset_current_difficulty();
    tovrane::invalidate_bt_text();
    PartyTest::TearDown();
  }

  // Master records a test adds to the fixture's unit table (read once, before the units are made).
  virtual std::vector<FldRecord> ExtraMasters() const { return {}; }

  // A computer-controlled unit of `master` with `hp`, in the unit map (type 0x100: an enemy).
  std::shared_ptr<HpUnit> Npc(std::int32_t master, double hp, std::uint32_t type = 0x100,
                              tovrane::horizontal_t<int> at = {6, 6}) {
    auto made = std::make_shared<HpUnit>(Record(master, type, at));
    made->hp = hp;
    system.units[made->id] = made;
    return made;
  }
  // A floor object of `master` at the cell, on the battle's floor-object list.
  template <class Object = unit::lower_t>
  std::shared_ptr<Object> FloorObject(std::int32_t master, tovrane::horizontal_t<int> at) {
    unit::lower_creation_record_t record;
    record.system = &system;
    record.id = unit::allocate_object_id(system.shared_counter);
    record.info = tovrane::info::unitinf_find(master);
    record.x = at.x;
    record.z = at.y;
    auto object = std::make_shared<Object>(record);
    system.cells.add(object);
    return object;
  }
  static std::unique_ptr<logic::status_snapshot_t> Snap(std::shared_ptr<unit::unit_t> of) {
    return std::make_unique<logic::status_snapshot_t>(std::move(of));
  }
  // The effect class `T` for `row`, worked by `user`.
  template <class T>
  std::unique_ptr<T> Effect(const tovrane::info::skillinf_t& row, logic::status_snapshot_t& user) {
    return std::make_unique<T>(act_order, user, shared, request, row, nullptr);
  }
  static void Hold(unit::unit_t& holder, std::int32_t condition) {
    AddCondition(holder.conditions_for_change(), condition);
    holder.drop_caches();
  }
  // The act order's log lines at moment 4, in order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& suborder : act_order.suborders) {
      if (const auto* line = dynamic_cast<const act::show_log_t<4>*>(suborder.get())) {
        const tovrane::u8string_t text = tovrane::wstring_to_u8string(line->text);
        lines.emplace_back(reinterpret_cast<const char*>(text.c_str()));
      }
    }
    return lines;
  }
  // A subject with the result code `result` for the unit.
  static act::subject_t Subject(const unit::unit_t& of, std::int32_t result = 2) {
    act::subject_t subject(of);
    subject.result = result;
    return subject;
  }

  std::shared_ptr<unit::player_unit_t> player;
  std::shared_ptr<unit::valet_unit_t> ally;
  act::action_t act_order;
  logic::shared_set_t shared;
  const tovrane::info::skillinf_t skill = SkillRow(0x13000020, 1).Row();
  logic::action_context_t request{&skill};
};

}  // namespace effect_test
