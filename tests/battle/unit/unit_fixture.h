// Battle units on fixture tables: a concrete unit that keeps its HP, level, passive table and
// conditions as plain members, recording unit services whose factories make such units, and a
// battle system to hold them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battle/system/system.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit_records.h"
#include "data/info/master_tables_fixture.h"
#include "tlib/sys/log.h"

namespace unit_test {

using namespace tovrane::battle;
using namespace tovrane::battle::unit;
using test_support::FldRecord;

// Gives the abstract parts of a computer-controlled unit the plainest answers, so that tests
// exercise the shared base code and can set state by assigning to members. Experience, sight and
// equipment bonuses do nothing or come back empty.
class TestUnit : public npc_unit_t {
 public:
  explicit TestUnit(const creation_record_t& record) : npc_unit_t(record) {}
  std::int32_t level() const override { return stored_level; }
  std::int32_t record_level() const override { return stored_level; }
  std::int32_t best_level() const override { return stored_level; }
  std::int32_t level_cap() const override { return 100; }
  // A braced list is evaluated from left to right, so the old level is read before the assignment
  // in the last element replaces it.
  void set_level(level_change_t& out, std::int32_t level) override { out = {1, stored_level, stored_level = level}; }
  void gain_experience(level_change_t& out, std::int32_t) override { out = {}; }
  void normalize_experience(bool) override {}
  double hp_raw() const override { return hp; }
  // The value is stored as given, even above the maximum, and the result only tells that it was
  // above: 150 against 100 stores 150 and returns true.
  bool set_hp_capped(double value, bool, double maximum) override {
    hp = value;
    return value > maximum;
  }
  bool set_hp(double value, bool clamp) override { return set_hp_capped(value, clamp, max_hp()); }
  void sight(sight_t& out) override { out = {}; }
  void equipment_bonus_for(status_t& out, const status_t&) override { out = {}; }
  void add_equipment_bonus(status_t&, const status_t&) override {}
  std::shared_ptr<const tovrane::data::passive_map> passive_table() override { return table; }
  // Hands out the container even while `no_conditions` is set, so a test can fill it and still
  // have the read side answer null.
  tovrane::data::condition_passive_map& conditions_for_change() override { return stored_conditions; }
  const tovrane::data::condition_passive_map* conditions() const override {
    return no_conditions ? nullptr : &stored_conditions;
  }
  std::int32_t decide_turn(bool) override { return 0; }

  double hp = 100.0;
  std::int32_t stored_level = 1;
  // Starts as an empty table, not a null pointer, so a unit can be asked for passives without any
  // setup.
  std::shared_ptr<const tovrane::data::passive_map> table = std::make_shared<tovrane::data::passive_map>();
  tovrane::data::condition_passive_map stored_conditions;
  bool no_conditions = false;
};

// Services that record what the units ask and make test units.
class RecordingServices : public unit_services_t {
 public:
  // The question is recorded before it is answered, so refused cells appear in `asked` too. With
  // `free_cells` left empty no cell is placeable. The `y` of a stored cell holds the z coordinate.
  bool is_cell_placeable(std::int32_t, std::int32_t, std::int32_t x, std::int32_t z) override {
    asked.push_back({x, z});
    for (const auto& cell : free_cells) {
      if (cell.x == x && cell.y == z) return true;
    }
    return false;
  }
  // A controller is made only for a node that is present, so a test can tell from the result which
  // of the two nodes was handed over.
  unit_controllers_t make_unit_log(const tovrane::value_node* pc, const tovrane::value_node* ai) override {
    unit_controllers_t made;
    if (pc != nullptr) made.pc = std::make_shared<logic::pc_t>();
    if (ai != nullptr) made.ai = std::make_shared<logic::ai_t>();
    return made;
  }
  void write_pc(const logic::pc_t&, tovrane::value_writer&) override { ++pc_writes; }
  void write_ai(const logic::ai_t&, tovrane::value_writer&) override { ++ai_writes; }
  std::shared_ptr<logic::log_t> get_unit_log(unit_t&) override { return log; }
  std::int32_t skill_list_summary(const unit_t& unit, const skill_slots_t&) override {
    if (nested) {
      // Cleared before the unit is asked for its skill list: should that request come back here,
      // it finds the flag down and returns 7 instead of recursing without end.
      nested = false;
      nested_list = &const_cast<unit_t&>(unit).skill_list();
    }
    return 7;
  }
  void advance_unit_conditions(unit_t&, advance_conditions_result_t&) override {}
  void apply_visual_to_actor(object_t&) override {}
  std::shared_ptr<unit_t> make_player_unit(const creation_record_t& record) override { return Made("player", record); }
  std::shared_ptr<unit_t> make_valet_unit(const creation_record_t& record, std::uint32_t order, bool flag,
                                          std::int32_t extra) override {
    valet_args = {order, flag, extra};
    return Made("valet", record);
  }
  std::shared_ptr<unit_t> make_enemy_unit(const creation_record_t& record, std::span<const std::uint8_t> npc) override {
    // Copied, because a span does not own its bytes and the test looks at them after the call.
    npc_bytes.assign(npc.begin(), npc.end());
    return Made("enemy", record);
  }

  void update_player_actor(player_unit_t&) override { ++player_actor_updates; }
  void advance_player_conditions(player_unit_t&, advance_conditions_result_ex&) override { ++player_advances; }
  // Makes a new controller at each call, so changes to one do not show in the next.
  std::shared_ptr<logic::ai_t> get_ai(npc_unit_t&) override { return std::make_shared<logic::ai_t>(); }
  std::vector<tovrane::horizontal_t<int>> planned_cells(const npc_unit_t&) override { return plan; }
  // Notes the flag and gives back the `decision` a test has set, 0 by default.
  std::int32_t decide_turn(npc_unit_t&, bool flag) override {
    decisions.push_back(flag);
    return decision;
  }
  double valet_action_weight(const valet_unit_t&) override { return action_weight; }
  void push_hide_orders(npc_unit_t&, logic::order_list_t&, logic::turn_context_t&) override { pushed.push_back("hide"); }
  void push_show_orders(npc_unit_t&, logic::order_list_t&, std::int32_t, logic::turn_context_t&) override {
    pushed.push_back("show");
  }
  void push_hide_suborders(npc_unit_t&, logic::suborder_list_t&) override { pushed.push_back("hide sub"); }
  void push_show_suborders(npc_unit_t&, logic::suborder_list_t&) override { pushed.push_back("show sub"); }
  void reseed_controller(npc_unit_t&) override { ++controller_reseeds; }

  // The factories end here: the name is kept for the test and a TestUnit stands in for the real
  // class. The unit is not entered into the system's unit map.
  std::shared_ptr<unit_t> Made(const char* factory, const creation_record_t& record) {
    last_factory = factory;
    return std::make_shared<TestUnit>(record);
  }

  std::vector<tovrane::horizontal_t<int>> free_cells;
  std::vector<tovrane::horizontal_t<int>> asked;
  std::shared_ptr<logic::log_t> log = std::make_shared<logic::log_t>();
  int pc_writes = 0;
  int ai_writes = 0;
  // Set by a test to have the next summary request the skill list from within; it works once per
  // setting.
  bool nested = false;
  // Points at the list the unit returned and does not own it, so it is good only while that unit
  // lives.
  const skill_slots_t* nested_list = nullptr;
  std::string last_factory;
  std::tuple<std::uint32_t, bool, std::int32_t> valet_args{};
  std::vector<std::uint8_t> npc_bytes;
  int player_actor_updates = 0;
  int player_advances = 0;
  std::vector<tovrane::horizontal_t<int>> plan;
  std::vector<bool> decisions;  // the flag of each decision asked
  std::int32_t decision = 0;
  double action_weight = 0.0;
  std::vector<std::string> pushed;
  int controller_reseeds = 0;
};

enum : std::int32_t { kPlainUnit = 10, kObjectUnit = 11, kEventUnit = 12, kTallUnit = 13 };

// Brings up the master tables first, then a bare battle system that talks to the recording
// services, so units can be made without the real game behind them. Derived fixtures call this
// SetUp before their own and may replace tables such as btUnit.
class UnitTest : public test_support::MasterTablesTest {
 protected:
  void SetUp() override {
    MasterTablesTest::SetUp();
    // The log switch is global to the process, so its value is kept here and put back in TearDown.
    saved_log_switch_ = GetLogSwitch();
    SetLogSwitch(1);  // refusals are logged: their lines are looked for
    system.services = &services;
    WriteTable("btUnit", test_support::Fld1(76, {
        FldRecord(76).Set(0, kPlainUnit).Set(4, 501).Set(16, 1).Set(40, 7).Set(44, 100.0f).Set(48, 10.0f)
            .Set(52, 20.0f).Set(56, 30.0f),
        FldRecord(76).Set(0, kObjectUnit).Set(16, 2).Set(44, 50.0f).Set<std::uint8_t>(70, 0x02),
        FldRecord(76).Set(0, kEventUnit).Set(16, 1).Set(44, 100.0f).Set<std::uint8_t>(70, 0x20),
        FldRecord(76).Set(0, kTallUnit).Set(16, 1).Set(44, 120.0f)}));
    FldRecord grow(72);
    grow.Set(0, 7);
    // Four doubles of 0.5 from offset 8 and four of 2.0 from offset 40. The last starts at 64 and
    // ends at 72, exactly the record's size.
    for (std::size_t i = 0; i < 4; ++i) grow.Set(8 + 8 * i, 0.5).Set(40 + 8 * i, 2.0);
    WriteTable("btGrow", test_support::Fld1(72, {grow}));
    // Done at both ends of a test, so that nothing cached from one test's tables is read under
    // those of the next.
    reset_appended_cache();
  }
  // The system outlives TearDown and its destructor reads its allies' unit records, which the
  // master tables' TearDown frees: the party goes first. A test that ended the system itself
  // (`system_owner` reset) has no party left to clear.
  void TearDown() override {
    if (system_owner) system_owner->allies.clear();
    reset_appended_cache();
    SetLogSwitch(saved_log_switch_);
    MasterTablesTest::TearDown();
  }
  // Configuration entries by id; the others signed zeros... absent beyond `count`.
  void WriteEntries(int count, std::map<int, double> entries) const {
    WriteConfig(count, [&](test_support::TaggedDocument& doc, int id) {
      const auto at = entries.find(id);
      if (at == entries.end()) {
        // A listed range has real zeros here, not empty entries, so a reader's default does not
        // apply below `count`.
        doc.Signed(0);
      } else if (at->second == static_cast<std::int32_t>(at->second)) {
        doc.Signed(static_cast<std::int32_t>(at->second));
      } else {
        doc.Double(at->second);
      }
    });
  }
  // The master record comes from the btUnit table in force at the time. The unit belongs to the
  // caller alone and is not in the system's unit map, so code that finds units through the system
  // will not meet it.
  std::shared_ptr<TestUnit> Make(std::int32_t master, std::uint32_t type = 0, tovrane::horizontal_t<int> at = {3, 4}) {
    creation_record_t record = new_creation_record(&system, &system.shared_counter,
                                                   tovrane::info::unitinf_find(master), at, 2, system.floor_seed, type);
    return std::make_shared<TestUnit>(record);
  }

  // A flag record (of the built-in difficulty) whose floor condition is set.
  void SetFloorCondition() {
    system.flags = std::make_unique<battle_flags_t>(tovrane::info::default_difficulty());
    system.flags->floor_condition = std::make_unique<std::uint64_t>(1);
  }

  // Declared before the system, so it is destroyed after it and the pointer set in SetUp stays
  // good for as long as the fixture's system does.
  RecordingServices services;
  std::shared_ptr<system_t> system_owner = tovrane::battle::test::make_bare_system();
  // Bound once to the first system. After `system_owner` is reset or replaced this name does not
  // follow, so a test that does so must not use it again.
  system_t& system = *system_owner;

 private:
  int saved_log_switch_ = 1;
};

}  // namespace unit_test
