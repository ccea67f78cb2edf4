// The attack over the effect fixture: unit records of a sturdy unit (held at 1 HP) and a raced
// one, passives given straight to a unit, attack rows by their parameter bytes, the damage
// inputs of a plain computation, and pinned floor streams.
#pragma once

#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/logic/effect/attack/attack_effects.h"
#include "battle/logic/effect/attack/attack_terms.h"
#include "battle/logic/effect/attack/damage.h"
#include "battle/logic/effect/attack/on_hit.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/support/order_dump.h"
#include "data/state/tables/floor_streams.h"

namespace attack_test {

namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
namespace unit = tovrane::battle::unit;
namespace data = tovrane::data;
namespace info = tovrane::info;
using logic_test::SkillRow;
using test_support::FldRecord;

// Unit records made from the enemy's: a unit held at 1 HP by its record (byte 0x45 bit 0x40) and
// a unit of race kRace (int32 at 0x1C). kCalled is the ally's record, named by call passives.
enum : std::int32_t { kSturdy = 50, kRaced = 51, kRace = 0x28000007, kCalled = unit_test::kAlly };
inline constexpr std::int32_t kAttackRowId = 0x13800040;

// Battle texts of the attack's lines.
inline std::string AttackLineTexts() {
  test_support::TaggedDocument text = test_support::TaggedDocument::Object();
  text.Key("1").OpenObject();
  for (const auto& [id, name] : std::vector<std::pair<int, const char*>>{
           {unit_test::kHero, "Hero"}, {unit_test::kAlly, "Aide"}, {unit_test::kEnemy, "Ogre"},
           {kSturdy, "Golem"}, {kRaced, "Wisp"}, {0x13000077, "Riposte"}, {0x02000010, "Axe"}}) {
    text.Key(std::to_string(id)).String(name);
  }
  text.Close();
  text.Key("2").OpenObject();
  for (const auto& [id, line] : std::vector<std::pair<int, const char*>>{
           {11, "<unit> TP-<num>"}, {12, "<unit> FATAL <num>"}, {13, "<unit> CRITICAL <num>"},
           {14, "<unit> HP-<num>"}, {16, "<unit> HP+<num>"}, {173, "<skill> <num>"}, {190, "<item> <unit> ITEM"},
           {198, "<skill> back to <unit>"}, {199, "back to <unit>"}, {77, "<unit> strikes back"}}) {
    text.Key(std::to_string(id)).String(line);
  }
  text.Close();
  return text.Bytes();
}

class AttackTest : public effect_test::EffectTest {
 public:
  // An attack row: P0-P3, the three percentages, scale, offset and ratio.
  static SkillRow Row(std::uint8_t p0, std::uint8_t p1 = 0, std::uint8_t p2 = 0, float scale = 1.0f,
                      float offset = 0.0f, float ratio = 1.0f) {
    return SkillRow(kAttackRowId, 2)
        .Set<std::uint8_t>(0x20, p0)
        .Set<std::uint8_t>(0x21, p1)
        .Set<std::uint8_t>(0x22, p2)
        .Set(0x34, scale)
        .Set(0x38, offset)
        .Set(0x3C, ratio)
        .Set(0x44, -1);
  }

 protected:
  void SetUp() override {
    EffectTest::SetUp();
    WriteLoose("data/btText.dat", AttackLineTexts());
    tovrane::invalidate_bt_text();
    Pin(0x2468ACEu);
  }

  // Every stream the attack draws from, pinned to a state of its own.
  static void Pin(std::uint32_t seed) {
    for (std::size_t i = 0; i < data::floor_stream_count; ++i) {
      data::floor_stream_for_change(static_cast<data::floor_stream>(i)).set_state(seed + static_cast<std::uint32_t>(i));
    }
  }
  static data::floor_stream_t& Stream(data::floor_stream stream) { return data::floor_stream_for_change(stream); }

  // Gives the unit a passive of `kind`: parameters 0x10-0x1C and columns 0x20-0x28.
  const info::passiveinf_t& Give(unit::unit_t& holder, std::int32_t kind, std::array<std::int32_t, 4> params = {},
                                 std::array<float, 3> columns = {}) {
    info::passiveinf_t& record = passives_.emplace_back();
    std::fill(std::begin(record.bytes), std::end(record.bytes), 0);
    record.set_field<std::int32_t>(0, 0x24000500);
    record.set_field<std::int32_t>(12, kind);
    for (int i = 0; i < 4; ++i) record.set_field<std::int32_t>(16 + 4 * static_cast<std::size_t>(i), params[i]);
    for (int i = 0; i < 3; ++i) record.set_field<float>(32 + 4 * static_cast<std::size_t>(i), columns[i]);
    holder.conditions_for_change().insert(info::passive{kind}, {0x24000500, 0, &record, nullptr, 3.0});
    holder.drop_caches();
    return record;
  }

  // The act action's suborders as a dump.
  std::string Dump() const { return order_dump::dump_suborders(act_order); }

  const info::skillinf_t& Keep(const SkillRow& row) {
    rows_.push_back(row.Row());
    return rows_.back();
  }

  // A snapshot whose four combat stats are `stats` (no bonus).
  static std::unique_ptr<logic::status_snapshot_t> Entry(std::shared_ptr<unit::unit_t> of,
                                                         std::array<double, 4> stats = {}) {
    auto entry = Snap(std::move(of));
    entry->status = stats;
    entry->bonus_status = {};
    return entry;
  }
  // A computer-controlled enemy with a controller; kSturdy and kRaced are kEnemy with their
  // record bytes.
  std::shared_ptr<effect_test::HpUnit> Foe(std::int32_t master, double hp, tovrane::horizontal_t<int> at = {6, 6}) {
    auto made = Npc(master == kSturdy || master == kRaced ? unit_test::kEnemy : master, hp, 0x100, at);
    made->ai = std::make_shared<logic::ai_t>();
    if (master == kSturdy || master == kRaced) {
      info::unitinf_t& record = units_.emplace_back(*made->info);
      record.set_field<std::int32_t>(0, master);
      if (master == kSturdy) record.bytes[0x45] = 0x40;
      if (master == kRaced) record.set_field<std::int32_t>(0x1C, kRace);
      made->info = &record;
    }
    return made;
  }

  // The inputs of a computation of `row` by `attacker` on `target`, without subject or action.
  static logic::damage_inputs_t Inputs(logic::status_snapshot_t& attacker, logic::status_snapshot_t& target,
                                       const info::skillinf_t& row) {
    logic::damage_inputs_t in;
    in.attacker = &attacker;
    in.source = {nullptr, attacker.unit.get()};
    in.target = &target;
    in.record = &row;
    in.target_hp = logic::current_hp_of(target);
    return in;
  }

 private:
  std::deque<info::passiveinf_t> passives_;
  std::deque<info::skillinf_t> rows_;
  std::deque<info::unitinf_t> units_;
};

}  // namespace attack_test
