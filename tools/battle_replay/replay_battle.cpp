#include "battle_replay/replay_battle.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/falls/dp_gauge.h"
#include "battle/logic/falls/fall_rewards.h"
#include "battle/logic/controllers/controller_fixture.h"
#include "battle/logic/effect/conditions/condition_fixture.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/npc/npc_phase.h"
#include "battle/logic/npc/phase_step_table.h"
#include "battle/logic/phase/phase_steps.h"
#include "battle/logic/npc/player_steps.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/support/turn_order_dump.h"
#include "battle/logic/support/skill_rows.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_backup.h"
#include "battle/stratum/floor_generator.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/hand_map.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_records.h"
#include "battle/unit/valet_unit.h"
#include "data/config/bt_config.h"
#include "data/drop/game_mode.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_record.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/global_object.h"
#include "data/state/tables/status_store.h"
#include "data/tagged_documents.h"
#include "tlib/sys/random.h"

namespace battle_replay {
namespace {

namespace act = tovrane::battle::act;
namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using Cell = tovrane::horizontal_t<int>;
using test_support::FldRecord;

constexpr std::int32_t kStrike = 0x13000070;  // a damage attack on the neighbour in the facing
constexpr std::int32_t kSweep = 0x13000071;   // a damage attack on the eight neighbours
constexpr std::int32_t kSting = 0x13000072;   // poisons the neighbour in the facing
constexpr std::int32_t kCatch = 0x13000073;   // captures the neighbour in the facing
constexpr std::int32_t kDartThrow = 0x13000074;  // the dart's use: a damage attack ahead
constexpr std::int32_t kShove = 0x13000075;   // knocks the neighbour in the facing three cells back
constexpr std::int32_t kWarpRead = 0x13000076;  // the warp scroll's use: the reader warps
constexpr std::int32_t kPoison = 0x24000001;  // 3 HP a turn for three turns
constexpr std::int32_t kAhead = 0x22000011;
constexpr std::int32_t kAround = 0x22000012;
constexpr std::int32_t kSelf = 0x22000013;  // the user's own cell
constexpr std::int32_t kGoblin = 47;  // an enemy of 3 HP
constexpr std::int32_t kDart = 401;   // a stackable item of the player's belongings
constexpr std::int32_t kWarpScroll = 402;  // an item of the belongings read once

// The fixture's recording services with the battle logic's controllers (their backup and
// restore included), the conditions counted down at turn end, and the real unit classes made by
// the factories, as a restore needs them.
class replay_services_t : public controller_test::ControllerServices {
 public:
  void advance_unit_conditions(unit::unit_t& unit, unit::advance_conditions_result_t& result) override {
    tovrane::battle::unit_services_t::advance_unit_conditions(unit, result);
  }
  void advance_player_conditions(unit::player_unit_t& player, unit::advance_conditions_result_ex& result) override {
    tovrane::battle::unit_services_t::advance_player_conditions(player, result);
  }
  std::shared_ptr<unit::unit_t> make_player_unit(const unit::creation_record_t& record) override {
    return std::make_shared<unit::player_unit_t>(record);
  }
  std::shared_ptr<unit::unit_t> make_valet_unit(const unit::creation_record_t& record, std::uint32_t order, bool flag,
                                                std::int32_t extra) override {
    return std::make_shared<unit::valet_unit_t>(record, static_cast<std::int32_t>(order), flag, extra);
  }
  std::shared_ptr<unit::unit_t> make_enemy_unit(const unit::creation_record_t& record,
                                                std::span<const std::uint8_t> npc) override {
    return std::make_shared<unit::enemy_unit_t>(record, npc);
  }
};

}  // namespace

// The battle logic's fixture as a rig: the tables (units, skills, ranges), the party, the move
// bookkeeping of the phase driver installed as the step hook, and the engine's globals put back
// at the end.
struct rig_base_t : effect_test::EffectTest {
  rig_base_t() { SetUp(); }
  ~rig_base_t() override { TearDown(); }
  rig_base_t(const rig_base_t&) = delete;
  rig_base_t& operator=(const rig_base_t&) = delete;
  void TestBody() override {}

  void SetUp() override {
    EffectTest::SetUp();
    saved_state_ = global_xorshift128();
    logic_test::SkillRow strike(kStrike, 2);
    strike.Set<std::int32_t>(12, kAhead).Set<std::uint8_t>(84, 0x20).Bit(85, 0);
    logic_test::SkillRow sweep(kSweep, 2);
    sweep.Set<std::int32_t>(12, kAround).Set<std::uint8_t>(84, 0x20).Bit(85, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    logic_test::SkillRow sting(kSting, 4);
    sting.Set<std::int32_t>(12, kAhead).Set<std::uint8_t>(84, 0x20).Bit(85, 0);
    sting.Set(0x20, kPoison).Set(0x24, INT32_MIN).Set(0x28, INT32_MIN).Set(0x2C, INT32_MIN);
    sting.Set(0x34, 100.0f).Set(0x38, nan).Set(0x3C, nan);
    logic_test::SkillRow catcher(kCatch, 11);
    catcher.Set<std::int32_t>(12, kAhead).Set<std::uint8_t>(84, 0x20).Bit(85, 0).Bit(85, 4);
    logic_test::SkillRow dart(kDartThrow, 2);
    dart.Set<std::int32_t>(12, kAhead).Set<std::uint8_t>(84, 0x20).Bit(85, 0);
    logic_test::SkillRow shove(kShove, 21);
    shove.Set<std::int32_t>(12, kAhead).Set<std::uint8_t>(84, 0x20).Bit(85, 0);
    shove.Set<std::int32_t>(0x20, 0).Set<std::int32_t>(0x24, 3).Set<std::int32_t>(0x28, 0);
    // The warp on the reader's own side (relation 1), to a cell of the floor drawn on the warp stream.
    logic_test::SkillRow warp(kWarpRead, 7);
    warp.Set<std::int32_t>(12, kSelf).Set<std::uint8_t>(84, 0x10).Bit(85, 0);
    warp.Set<std::int32_t>(0x20, 0).Set<std::int32_t>(0x24, 0);
    const std::vector<FldRecord> skills = {strike.Record(), sweep.Record(), sting.Record(), catcher.Record(),
                                           dart.Record(),   shove.Record(), warp.Record()};
    WriteTable("btSkill", test_support::Fld1(88, skills));
    // Two darts and a warp scroll in the belongings.
    saved_belongings_ = tovrane::data::item_table(tovrane::data::item_box::belongings).records;
    for (const std::int32_t kind : {kDart, kDart, kWarpScroll}) {
      tovrane::data::item_t item;
      tovrane::data::make_item_record(item, tovrane::info::unitinf_find(kind), 0);
      tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records.push_back(item);
    }
    // A goblin caught joins as the valet kQuiet at the first try.
    saved_mode_ = tovrane::data::game_mode_state();
    saved_tp_watch_ = tovrane::data::global_object().tp_watch;
    tovrane::data::test::set_game_mode_state({0, 0, 0, 0, 0, 1});
    const FldRecord caught = FldRecord(32).Set(0, kGoblin).Set(4, effect_test::kQuiet).Set(8, 1);
    WriteTable("btCapture", test_support::Fld1(32, {caught}));
    tovrane::master_table<tovrane::info::captureinf_t>().reset();
    tovrane::master_table<tovrane::info::skillinf_t>().reset();
    // The poison: a condition of three turns whose passive takes 3 HP at each turn end.
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kPoison, 22, kPoison).Set(32, -3.0f).Set(36, -3.0f)
                                                         .Set(40, -3.0f)}));
    WriteTable("btCondition", test_support::Fld1(54, {condition_test::ConditionRecord(kPoison, 3, 3)}));
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    player->drop_caches();
    ally->drop_caches();
    test_support::TaggedDocument ranges = test_support::TaggedDocument::Object();
    { range_test::RangeWriter(ranges, kAhead).Facings(1, 0, {0, -1}, {1, -1}); }
    { range_test::RangeWriter(ranges, kAround).Shape(1, 0, {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1}); }
    { range_test::RangeWriter(ranges, kSelf).Shape(1, 0, {0, 0}); }
    range_test::UseDocument(ranges);
    logic::install_phase_steps();
    system.services = &replay_services_;
    // The player's plain attack is the strike (its master record teaches it at every level).
    test_support::FldRecord master(128);
    master.Set(0, unit_test::kHero).Set(8, kStrike).Set<std::int16_t>(12, 0).Set<std::int16_t>(14, 1000);
    WriteTable("btMaster", test_support::Fld1(128, {master}));
    tovrane::master_table<tovrane::info::masterinf_t>().reset();
  }
  // The run's configuration in the program folder; what the battle keeps of it read afresh.
  void UseConfig(const config_entries_t& entries) {
    std::map<std::int32_t, double> by_entry(entries.begin(), entries.end());
    const std::int32_t count = by_entry.empty() ? 0 : std::max(by_entry.rbegin()->first + 1, 0);
    WriteConfig(count, [&by_entry](test_support::TaggedDocument& doc, int id) {
      const auto found = by_entry.find(id);
      if (found == by_entry.end()) {
        doc.Null();
      } else {
        doc.Double(found->second);
      }
    });
    ForgetConfig();
  }
  static void ForgetConfig() {
    tovrane::btconfig_unload();
    logic::test::reset_fall_reward_config();
    logic::test::reset_dp_decay_step();
  }

  void TearDown() override {
    ForgetConfig();
    tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records = saved_belongings_;
    tovrane::data::valet_table_mut().erase(effect_test::kQuiet);
    tovrane::master_table<tovrane::info::captureinf_t>().reset();
    tovrane::data::test::set_game_mode_state(saved_mode_);
    tovrane::data::global_object().tp_watch = saved_tp_watch_;
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    logic::phase_steps() = {};
    tovrane::master_table<tovrane::info::masterinf_t>().reset();
    logic::test::reset_range_table();
    global_xorshift128() = saved_state_;
    EffectTest::TearDown();
  }
  std::vector<FldRecord> ExtraMasters() const override {
    return {UnitRecord(kGoblin, 3.0f), FldRecord(76).Set(0, kDart).Set(12, 10).Set(24, 5),
            FldRecord(76).Set(0, kWarpScroll).Set(12, 10)};
  }

  // Every unit's trail starts at its cell.
  void StartTrails() {
    for (const auto& [id, who] : system.units) {
      logic::remember_cell(logic::get_unit_log(*who).trail,
                           tovrane::stratum::grid_index({who->area().left, who->area().top}), logic::trail_limit);
    }
  }

  void GiveSkills(unit::unit_t& of, std::int32_t id) {
    auto list = std::make_unique<unit::skill_slots_t>();
    tovrane::info::skill_entry_t& entry = entries_.emplace_back();
    entry.set_field<std::int32_t>(0, id);
    entry.set_field<float>(8, 100.0f);
    list->slots.push_back({&entry, 0, true});
    list->summary = 1;
    of.skills.list = std::move(list);
  }

  static void Place(unit::unit_t& who, Cell at) { who.has_area_t::area = {at.x, at.y, at.x + 1, at.y + 1}; }
  static Cell At(const unit::unit_t& who) { return {who.area().left, who.area().top}; }
  static bool Alive(const unit::unit_t& who) { return who.hp_raw() >= 1.0; }

  // One turn: the player's step through the turn step of the computer-controlled units, then the
  // start of the next turn cycle.
  logic::order_list Turn(const logic::order_step_t& step) {
    return WithCycleStart(logic::run_npc_phase(*player, step, Flagged(), false));
  }
  logic::order_list WithCycleStart(logic::order_list orders) {
    logic::order_list cycle = logic::turn_cycle_start(system);
    orders.insert(orders.end(), cycle.begin(), cycle.end());
    return orders;
  }
  bool Flagged() { return logic::player_is_flagged(*player); }

  xorshift128_t saved_state_{};
  tovrane::data::game_mode_state_t saved_mode_{};
  std::int32_t saved_tp_watch_ = 0;
  std::vector<tovrane::data::item_t> saved_belongings_;
  replay_services_t replay_services_;
  test_support::GridGlobalsGuard grid_guard_;
  std::deque<tovrane::info::skill_entry_t> entries_;
};

namespace {

class replay_rig_t : public rig_base_t {
 public:
  // A free cell of the room, scanning from its far corner.
  Cell FreeCellOf(const tovrane::h_rect_t<int>& room) {
    for (int y = room.bottom - 1; y >= room.top; --y) {
      for (int x = room.right - 1; x >= room.left; --x) {
        bool taken = false;
        for (const auto& [id, other] : system.units) taken = taken || At(*other) == Cell{x, y};
        if (!taken) return {x, y};
      }
    }
    return {room.left, room.top};
  }

  // The nearest living enemy on the floor to the player, by Chebyshev distance, then by unit id.
  std::shared_ptr<unit::unit_t> NearestFoe() const {
    std::shared_ptr<unit::unit_t> best;
    std::int32_t best_distance = std::numeric_limits<std::int32_t>::max();
    for (const auto& foe : enemies_) {
      if (!Alive(*foe) || !system.units.contains(foe->id)) continue;  // fallen or caught
      const std::int32_t d = logic::cell_distance(At(*player), At(*foe));
      if (d < best_distance) {
        best_distance = d;
        best = foe;
      }
    }
    return best;
  }

  void Aim(const unit::unit_t& foe) {
    const Cell p = At(*player), f = At(foe);
    player->dir = tovrane::stratum::direction_of(f.x - p.x, f.y - p.y);
  }

  // Faces the foe; the plain attack is the strike, the sweep a chosen skill.
  logic::order_list Attack(const unit::unit_t& foe, bool sweep, std::string& label) {
    Aim(foe);
    label = std::string(sweep ? "sweep" : "strike") + " facing " + std::to_string(player->dir);
    if (!sweep) return WithCycleStart(logic::make_order_step(*player, Flagged()));
    return Skill(kSweep);
  }

  // The first item of the kind in the belongings used with its skill: a dart thrown at the
  // neighbour in the facing, the warp scroll read.
  logic::order_list UseItem(std::int32_t kind, std::int32_t skill) {
    const auto& belongings = tovrane::data::item_table(tovrane::data::item_box::belongings).records;
    std::int32_t index = 0;
    while (index < static_cast<std::int32_t>(belongings.size()) && belongings[index].id != kind) ++index;
    logic::action_context_t request(index, tovrane::info::skillinf_find(skill), 0);
    request.item_id = kind;
    return WithCycleStart(logic::make_order_step(*player, Flagged(), request));
  }

  logic::order_list Skill(std::int32_t skill) {
    logic::action_context_t request(tovrane::info::skillinf_find(skill));
    return WithCycleStart(logic::make_order_step(*player, Flagged(), request));
  }

  // The walk command: a step toward the foe, veering round what stands in the way.
  logic::order_list Walk(const unit::unit_t& foe, std::string& label) {
    const Cell p = At(*player), f = At(foe);
    const std::int32_t toward = tovrane::stratum::direction_of(f.x - p.x, f.y - p.y);
    for (const std::int32_t turn_by : {0, 1, -1, 2, -2}) {
      const std::int32_t dir = tovrane::stratum::rotate_direction8(toward, turn_by);
      if (!logic::step_test(*player, dir, 0)) continue;
      label = "walk " + std::to_string(dir);
      ++system.order_sequence;
      return Turn(logic::walk_step(*player, dir));
    }
    return Wait(label);
  }

  // The turn command: the player faces the foe where it stands.
  logic::order_list Face(const unit::unit_t& foe, std::string& label) {
    const Cell p = At(*player), f = At(foe);
    const std::int32_t toward = tovrane::stratum::direction_of(f.x - p.x, f.y - p.y);
    label = "turn " + std::to_string(toward);
    ++system.order_sequence;
    return Turn(logic::turn_step(*player, toward));
  }

  // The wait command: the player stands still.
  logic::order_list Wait(std::string& label) {
    label = "wait";
    ++system.order_sequence;
    return Turn(logic::stand_still_step(*player));
  }

  // The player's input of the turn as its turn step; `label` names what the player did.
  logic::order_list PlayerTurn(int turn, input_t input, std::string& label) {
    const std::shared_ptr<unit::unit_t> foe = NearestFoe();
    const bool beside = foe && logic::cell_distance(At(*player), At(*foe)) == 1;
    switch (input) {
      case input_t::automatic:
        if (beside) return Attack(*foe, ++attacks_ % 3 == 0, label);
        if (!foe || turn % 6 == 5) return Wait(label);
        return Walk(*foe, label);
      case input_t::walk:
        return foe ? Walk(*foe, label) : Wait(label);
      case input_t::attack:
        return beside ? Attack(*foe, false, label) : Wait(label);
      case input_t::skill:
        if (foe && beside) return Attack(*foe, true, label);
        label = "sweep facing " + std::to_string(player->dir);
        return Skill(kSweep);
      case input_t::poison:
        if (foe && beside) Aim(*foe);
        label = "sting facing " + std::to_string(player->dir);
        return Skill(kSting);
      case input_t::capture:
        if (foe && beside) Aim(*foe);
        label = "catch facing " + std::to_string(player->dir);
        return Skill(kCatch);
      case input_t::item:
        if (foe && beside) Aim(*foe);
        label = "dart facing " + std::to_string(player->dir);
        return UseItem(kDart, kDartThrow);
      case input_t::push:
        if (foe && beside) Aim(*foe);
        label = "shove facing " + std::to_string(player->dir);
        return Skill(kShove);
      case input_t::warp:
        label = "warp scroll";
        return UseItem(kWarpScroll, kWarpRead);
      case input_t::turn:
        if (foe) return Face(*foe, label);
        break;
      case input_t::wait:
        break;
    }
    return Wait(label);
  }

  // The floor of the seed and the units on it; false (with the reason in `out`) without a floor.
  bool Start(const options_t& options, std::ostringstream& out) {
    const std::uint32_t seed = options.seed;
    global_xorshift128() = xorshift128_t{seed, 2, 3, 4};
    system.floor.floor.reset();
    const xorshift128_t floor_seed{seed, 2, 3, 4};
    if (!tovrane::stratum::make_rogue_generator(system.floor, &floor_seed, nullptr, nullptr, 0, 1, nullptr)) {
      out << "no floor\n";
      return false;
    }
    const tovrane::stratum::floor_t& floor = *system.floor.floor;
    out << "seed " << seed << " rooms " << floor.roomCount << "\n";
    if (floor.roomCount < 2) {
      out << "too few rooms\n";
      return false;
    }
    const tovrane::h_rect_t<int> first = floor.roomRects[0];
    Place(*player, {first.left, first.top});
    player->dir = 4;
    Place(*ally, {first.left, std::min(first.top + 1, first.bottom - 1)});
    GiveSkills(*ally, kStrike);
    enemies_.clear();
    for (int i = 0; i < 4; ++i) {
      const tovrane::h_rect_t<int> room = floor.roomRects[i % 2 == 0 ? 0 : 1 + (i / 2) % (floor.roomCount - 1)];
      auto enemy = Enter<unit::enemy_unit_t>(Record(i < 2 ? kGoblin : unit_test::kEnemy, 0x100, FreeCellOf(room)), 1);
      GiveSkills(*enemy, kStrike);
      if (i == 0) {  // the first goblin carries a dart, which it drops when it falls
        tovrane::data::item_t dart;
        tovrane::data::make_item_record(dart, tovrane::info::unitinf_find(kDart), 0);
        enemy->stored_for_change().items.push_front(dart);
      }
      enemies_.push_back(enemy);
    }
    StartTrails();
    system.pc = 1;
    system.en = 1;
    tovrane::data::global_object().tp_watch = 0;  // as in a fresh game
    return true;
  }

  // Turns `from` .. `to` - 1 (counted from 0), printed.
  void Play(const options_t& options, int from, int to, std::ostringstream& out) {
    for (int turn = from; turn < to; ++turn) {
      const input_t input = static_cast<std::size_t>(turn) < options.inputs.size() ? options.inputs[turn]
                                                                                  : input_t::automatic;
      std::string label;
      const logic::order_list orders = PlayerTurn(turn, input, label);
      out << "turn " << turn + 1 << ": " << label << "\n";
      Print(out, orders);
      // A fallen player takes no more turns: the battle is over.
      if (!Alive(*player)) {
        out << "the player has fallen in turn " << turn + 1 << ": the battle ends\n";
        return;
      }
    }
  }

  std::string RunBattle(const options_t& options) {
    std::ostringstream out;
    if (Start(options, out)) Play(options, 0, options.turns, out);
    return out.str();
  }

  // The battle's save: every unit's backup, the floor map, the turn, id and hunger counters and
  // the generator, and the game data's status part (the player's and the valets' HP live there).
  struct save_t {
    std::vector<data_test::bytes> units;
    std::vector<std::uint8_t> floor;
    std::vector<std::uint8_t> status;
    std::int32_t pc = 0;
    std::int32_t en = 0;
    std::uint64_t order_sequence = 0;
    xorshift128_t generator{};
    int attacks = 0;
    std::uint32_t id_counter = 0;
    std::int32_t hunger = 0;
  };

  save_t Save() {
    save_t save;
    for (const auto& [id, who] : system.units) {
      tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
      who->write(writer);
      save.units.push_back(tovrane::value_writer_take(writer));
    }
    tovrane::stratum::Serialize(*system.floor.floor->mapRef, save.floor);
    save.status = tovrane::data::status_store_stored(tovrane::data::status_store());
    save.pc = system.pc;
    save.en = system.en;
    save.order_sequence = system.order_sequence;
    save.generator = global_xorshift128();
    save.attacks = attacks_;
    save.id_counter = system.shared_counter;
    save.hunger = system.hunger_counter;
    return save;
  }

  // Puts the battle back as the save holds it: the units rebuilt from their backups (new ids),
  // the explored floor, the counters, the generator and the status part of the game data.
  void Restore(const save_t& save) {
    system.units.clear();
    system.allies.clear();
    system.order_by_id.clear();
    system.ally_by_id.clear();
    system.ally_by_valet.clear();
    tovrane::data::status_store_install(save.status);
    // The restored units take the ids that follow the saved battle's last one.
    system.shared_counter = save.id_counter;
    enemies_.clear();
    for (const data_test::bytes& bytes : save.units) {
      const std::shared_ptr<unit::unit_t> made = unit::restore_unit(system, data_test::parse_document(bytes));
      if (!made) continue;
      system.units[made->id] = made;
      if (auto who = std::dynamic_pointer_cast<unit::player_unit_t>(made)) {
        player = who;
      } else if (auto valet = std::dynamic_pointer_cast<unit::valet_unit_t>(made)) {
        ally = valet;
        system.add_ally(valet->own_key(), valet);
        GiveSkills(*valet, kStrike);
      } else if (auto enemy = std::dynamic_pointer_cast<unit::enemy_unit_t>(made)) {
        enemies_.push_back(enemy);
        GiveSkills(*enemy, kStrike);
      }
    }
    tovrane::stratum::restore_map(*system.floor.floor, save.floor.data(), save.floor.size());
    system.pc = save.pc;
    system.en = save.en;
    system.order_sequence = save.order_sequence;
    system.hunger_counter = save.hunger;
    // The TP watch is not saved: a restore starts it afresh, as a program that loads the save.
    tovrane::data::global_object().tp_watch = 0;
    global_xorshift128() = save.generator;
    attacks_ = save.attacks;
  }

  // The battle saved after `save_after` turns, then restored `restores` times, each time at one
  // reading of the clock and with the reseed count from 0; the texts of the turns after each.
  std::vector<std::string> RunRestored(const options_t& options, int save_after, int restores) {
    std::ostringstream start;
    if (!Start(options, start)) return {start.str()};
    Play(options, 0, save_after, start);
    const save_t save = Save();
    controller_test::HeldClock clock;
    std::vector<std::string> texts;
    for (int i = 0; i < restores; ++i) {
      clock.ReadAtTenth(5);
      unit::test::reset_reseed_calls();
      Restore(save);
      std::ostringstream out;
      Play(options, save_after, options.turns, out);
      texts.push_back(out.str());
    }
    unit::test::reset_reseed_calls();
    return texts;
  }

  // The battle system's own section in place of the rig's save: the section, and the game
  // data's status part, the id counter and the global generator it does not carry.
  std::vector<std::string> RunSectionRestored(const options_t& options, int save_after, int restores) {
    std::ostringstream start;
    if (!Start(options, start)) return {start.str()};
    Play(options, 0, save_after, start);
    tovrane::value_writer writer = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
    system.write_section(writer);
    const data_test::bytes section = tovrane::value_writer_take(writer);
    const std::vector<std::uint8_t> status = tovrane::data::status_store_stored(tovrane::data::status_store());
    const std::vector<tovrane::data::item_t> belongings =
        tovrane::data::item_table(tovrane::data::item_box::belongings).records;
    const std::uint32_t id_counter = system.shared_counter;
    const xorshift128_t generator = global_xorshift128();
    const std::uint64_t order_sequence = system.order_sequence;
    const int attacks = attacks_;
    controller_test::HeldClock clock;
    std::vector<std::string> texts;
    for (int i = 0; i < restores; ++i) {
      clock.ReadAtTenth(5);
      unit::test::reset_reseed_calls();
      system.units.clear();
      system.allies.clear();
      system.order_by_id.clear();
      system.ally_by_id.clear();
      system.ally_by_valet.clear();
      system.cells = unit::cell_index{};
      system.flags.reset();
      tovrane::data::status_store_install(status);
      tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records = belongings;
      system.shared_counter = id_counter;
      global_xorshift128() = generator;
      const tovrane::value_node root = data_test::parse_document(section);
      system.restore_data(root);
      enemies_.clear();
      for (const auto& [id, made] : system.units) {
        if (auto who = std::dynamic_pointer_cast<unit::player_unit_t>(made)) {
          player = who;
        } else if (auto valet = std::dynamic_pointer_cast<unit::valet_unit_t>(made)) {
          ally = valet;
          GiveSkills(*valet, kStrike);
        } else if (auto enemy = std::dynamic_pointer_cast<unit::enemy_unit_t>(made)) {
          enemies_.push_back(enemy);
          GiveSkills(*enemy, kStrike);
        }
      }
      system.order_sequence = order_sequence;
      tovrane::data::global_object().tp_watch = 0;
      attacks_ = attacks;
      std::ostringstream out;
      if (i + 1 == restores) {
        tovrane::value_writer again = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
        system.write_section(again);
        const data_test::bytes written = tovrane::value_writer_take(again);
        texts.push_back(std::string(written.begin(), written.end()));
      }
      Play(options, save_after, options.turns, out);
      texts.insert(texts.end() - (i + 1 == restores ? 1 : 0), out.str());
    }
    unit::test::reset_reseed_calls();
    return texts;
  }

  void Print(std::ostringstream& out, const logic::order_list& orders) const {
    out << "  counts pc " << system.pc << " en " << system.en << " belongings "
        << tovrane::data::item_table(tovrane::data::item_box::belongings).records.size() << "\n";
    for (const auto& [id, who] : system.units) {
      out << "  " << id << " (" << At(*who).x << "," << At(*who).y << ") facing " << who->dir << " hp "
          << who->hp_now() << "\n";
    }
    for (const auto& order : orders) {
      if (const auto* action = dynamic_cast<const act::action_t*>(order.get())) {
        for (const auto& suborder : action->suborders) {
          if (const auto* line = dynamic_cast<const act::show_log_t<0>*>(suborder.get())) {
            const tovrane::u8string_t text = tovrane::wstring_to_u8string(line->text);
            out << "  log: " << reinterpret_cast<const char*>(text.c_str()) << "\n";
          }
        }
      }
    }
    for (const auto& order : orders) out << "  " << order_dump::dump_turn_order(order.get());
  }

  std::vector<std::shared_ptr<unit::unit_t>> enemies_;
  int attacks_ = 0;
};

}  // namespace

std::optional<input_t> input_named(const std::string& word) {
  static const std::pair<const char*, input_t> names[] = {{"auto", input_t::automatic},
                                                          {"walk", input_t::walk},
                                                          {"attack", input_t::attack},
                                                          {"skill", input_t::skill},
                                                          {"wait", input_t::wait},
                                                          {"turn", input_t::turn},
                                                          {"poison", input_t::poison},
                                                          {"capture", input_t::capture},
                                                          {"item", input_t::item},
                                                          {"push", input_t::push},
                                                          {"warp", input_t::warp}};
  for (const auto& [name, input] : names) {
    if (word == name) return input;
  }
  return std::nullopt;
}

std::vector<input_t> parse_inputs(const std::string& text, std::string& error) {
  std::vector<input_t> inputs;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::size_t begin = line.find_first_not_of(" \t\r");
    if (begin == std::string::npos || line[begin] == '#') continue;
    const std::size_t end = line.find_last_not_of(" \t\r");
    const std::string word = line.substr(begin, end + 1 - begin);
    const std::optional<input_t> input = input_named(word);
    if (!input) {
      error = "line " + std::to_string(number) + ": unknown input \"" + word +
              "\" (auto, walk, attack, skill, wait, turn, poison, capture, item, push or warp)";
      return {};
    }
    inputs.push_back(*input);
  }
  return inputs;
}

std::string run_battle(const options_t& options) {
  replay_rig_t rig;
  return rig.RunBattle(options);
}

std::string run_battle(const options_t& options, const config_entries_t& config) {
  replay_rig_t rig;
  rig.UseConfig(config);
  return rig.RunBattle(options);
}

std::vector<std::string> run_restored_battle(const options_t& options, int save_after, int restores) {
  replay_rig_t rig;
  return rig.RunRestored(options, std::clamp(save_after, 0, options.turns), restores);
}

std::vector<std::string> run_section_restored_battle(const options_t& options, int save_after, int restores) {
  replay_rig_t rig;
  return rig.RunSectionRestored(options, std::clamp(save_after, 0, options.turns), restores);
}

// The benchmark's floor: one room of 62 x 62 cells inside a wall, the player in the middle, the
// two valets beside it and the enemies round them.
struct turn_step_t::rig_t : rig_base_t {
  explicit rig_t(int count) {
    std::vector<std::string> rows(64, std::string(64, '#'));
    for (int y = 1; y < 63; ++y) rows[y].replace(1, 62, 62, '1');
    system.floor.floor.reset();
    tovrane::stratum::build_stratum(system.floor, nullptr, nullptr, test_support::HandMap(rows, {{}}));
    Place(*player, {32, 32});
    player->dir = 4;
    valets = {{ally, {32, 33}}, {MakeAlly(2), {31, 33}}};
    for (const auto& [valet, at] : valets) {
      Place(*valet, at);
      GiveSkills(*valet, kStrike);
    }
    // The enemies fill the rings round the player from the nearest, row by row.
    std::vector<Cell> cells;
    for (int ring = 1; static_cast<int>(cells.size()) < count && ring < 31; ++ring) {
      for (int y = 32 - ring; y <= 32 + ring; ++y) {
        for (int x = 32 - ring; x <= 32 + ring; ++x) {
          const bool on_ring = std::max(std::abs(x - 32), std::abs(y - 32)) == ring;
          const bool free =
              std::none_of(valets.begin(), valets.end(), [&](const auto& v) { return v.second == Cell{x, y}; });
          if (on_ring && free && static_cast<int>(cells.size()) < count) cells.push_back({x, y});
        }
      }
    }
    for (const Cell& at : cells) {
      auto enemy = Enter<unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, at), 1);
      GiveSkills(*enemy, kStrike);
      enemies.push_back({enemy, at});
    }
    StartTrails();
    start_state = global_xorshift128();
    start_hp = player->hp_raw();
    start_valet_hp = ally->hp_raw();
    start_enemy_hp = enemies.empty() ? 0.0 : enemies.front().first->hp_raw();
  }

  std::size_t Step(bool waits) {
    global_xorshift128() = start_state;
    system.pc = system.en = 1;
    player->set_hp(start_hp, false);
    player->dir = 4;
    for (const auto& [valet, at] : valets) {
      Place(*valet, at);
      valet->set_hp(start_valet_hp, false);
    }
    for (const auto& [enemy, at] : enemies) {
      Place(*enemy, at);
      enemy->dir = 4;
      enemy->set_hp(start_enemy_hp, false);
    }
    for (const auto& [id, who] : system.units) logic::get_unit_log(*who).reset_turn();
    system.ally_phase_due = system.enemy_phase_due = true;
    // With waits every computer-controlled unit's skill list is empty for the step: its action
    // choice finds nothing to use, and the rest of its turn (perception, chase, movement) runs
    // as before.
    std::vector<std::pair<unit::unit_t*, std::unique_ptr<unit::skill_slots_t>>> held;
    if (waits) {
      for (const auto& [id, who] : system.units) {
        if (who.get() == player.get()) continue;
        held.emplace_back(who.get(), std::move(who->skills.list));
        who->skills.list = std::make_unique<unit::skill_slots_t>();
      }
    }
    const logic::order_list orders = logic::run_npc_phase(*player, logic::stand_still_step(*player), false, false);
    for (auto& [who, list] : held) who->skills.list = std::move(list);
    return orders.size();
  }

  std::vector<std::pair<std::shared_ptr<unit::unit_t>, Cell>> valets;
  std::vector<std::pair<std::shared_ptr<unit::unit_t>, Cell>> enemies;
  xorshift128_t start_state{};
  double start_hp = 0.0;
  double start_valet_hp = 0.0;
  double start_enemy_hp = 0.0;
};

turn_step_t::turn_step_t(int enemies) : rig_(new rig_t(enemies)) {}
turn_step_t::~turn_step_t() { delete rig_; }
std::size_t turn_step_t::step(bool waits) { return rig_->Step(waits); }

}  // namespace battle_replay
