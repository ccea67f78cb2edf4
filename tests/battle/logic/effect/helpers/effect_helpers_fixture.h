// The warp, summon, steal and cremation helpers over the registry fixture: party and plain units
// on the ally registry, a floor state whose streams start from chosen seeds, master records of
// items with their kind and type, the appearance (drop) tables and the player's item records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/registry/registry_fixture.h"
#include "data/drop/game_mode.h"
#include "data/info/unit_records.h"
#include "data/item/record/item_record.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_streams.h"
#include "tlib/tagged/fld_table.h"

namespace effect_helpers_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace data = tovrane::data;
namespace info = tovrane::info;
using test_support::FldRecord;
using tovrane::horizontal_t;

// An appearance band: from level `low` to `high` the rate (percent) goes from `from` to `to`.
struct AppearanceBand {
  std::int16_t low = 0, high = 0, from = 0, to = 0;
};

class EffectHelpersTest : public registry_test::RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    data::reset_game_mode();
  }
  void TearDown() override {
    data::reset_game_mode();
    RegistryTest::TearDown();
  }

  // A unit of the party side (first side byte 0x02) on the registry under `key`.
  std::shared_ptr<unit_test::TestUnit> RegisteredParty(std::int32_t key, horizontal_t<int> at = {3, 4},
                                                       double hp = 100.0) {
    std::shared_ptr<unit_test::TestUnit> made = Make(unit_test::kAlly, 0x02, at);
    made->hp = hp;
    system.add_ally(key, made);
    kept.push_back(made);
    return made;
  }

  // The master table of units and items: the party fixture's records and `extra`, reloaded.
  void WriteMasters(const std::vector<FldRecord>& extra) const {
    std::vector<FldRecord> records = {
        UnitRecord(unit_test::kHero, 100.0f).Set(4, 501), UnitRecord(unit_test::kAlly, 80.0f),
        UnitRecord(unit_test::kTempAlly, 80.0f).Set<std::uint8_t>(73, 0x04), UnitRecord(unit_test::kEnemy, 100.0f)};
    records.insert(records.end(), extra.begin(), extra.end());
    WriteTable("btUnit", test_support::Fld1(76, records));
    tovrane::master_table<info::unitinf_t>().reset();
  }
  // An item's master record: its type (word 12) and kind (word 8).
  static FldRecord ItemMaster(std::int32_t id, std::int32_t type, std::int32_t kind) {
    return FldRecord(76).Set(0, id).Set(8, kind).Set(12, type);
  }
  // An appearance record with its mode flag byte.
  static FldRecord Appearance(std::int32_t id, AppearanceBand first, std::uint8_t flags = 0x01,
                              AppearanceBand second = {}) {
    return FldRecord(36).Set(0, id).Set(16, first).Set(24, second).Set<std::uint8_t>(32, flags);
  }
  void WriteAppearances(const std::string& table, const std::vector<FldRecord>& records) const {
    WriteTable(table, test_support::Fld1(36, records));
  }
  // An item record of a loaded master (or none), with its flags and count.
  static data::item_t Item(std::int32_t id, std::uint32_t flags = 0, std::int32_t count = 1) {
    data::item_t item;
    item.id = id;
    item.info = info::unitinf_find(id);
    item.flags = flags;
    item.set_stack(count);
    return item;
  }

  // Sets a floor-state stream to a state of its own.
  static void Seed(data::floor_stream stream, std::uint32_t state) {
    data::floor_stream_for_change(stream).set_state(state);
  }
  static std::uint32_t StateOf(data::floor_stream stream) { return data::floor_stream_for_change(stream).state(); }
};

}  // namespace effect_helpers_test
