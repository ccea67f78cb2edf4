// Passive maps on fixture tables: units with and without the base grant, equipment worn by one
// character or shared with every comrade, conditions with their countdown flags and the passive
// records the units, items, grants and conditions give.
#pragma once

#include <cstdint>
#include <vector>

#include "data/item/item_fixture.h"
#include "data/item/containers/item_tables.h"
#include "data/passive/condition_passive_map.h"

namespace passive_test {

using item_test::Make;
using test_support::FldRecord;
using tovrane::info::passive;

enum : std::int32_t {
  kHero = item_test::kUnitSword,  // the active character (signed value 0)
  kComrade = item_test::kUnitBow,
  kNoBase = item_test::kUnitOther,  // `flags5` bit 2: no base passives
  kSword = item_test::kSword,
  kCharm = item_test::kCharm,
  kBanner = 104,  // weapon with `flags2` bit 2: its kind-61 passives reach every comrade
  kBaseGrant = 0x24010003,
  kCharacterGrant = 0x2C000001,
  kBonusGrant = 77,  // signed value 15
  // Conditions.
  kGate = 0x24000020,
  kPlain = 0x24000030,
  kWhole04 = 0x24000004,
  kWhole39 = 0x24000039,
  kStill = 0x24000031,  // `condition_flags0` bit 5: never counts down
  kHeld = 0x24000032,   // `condition_flags2` bit 2: held, expiry reported
  kMoving = 0x24000033, // `condition_flags0` bit 6: moves
  kMovingKept = 0x24000034,  // bits 6 and 2: moves unless kept
  kTwin = 0x24000040,   // two records of value 3 (kind 40, parameters 1 and 2)
  kDuration = 900,      // a duration passive for kPlain: rate 0.5
  kGated = 500,         // grants: gate 0, gated, gated and inverted (kind 1; parameters 0, 1, 2)
};

inline FldRecord Passive(std::int32_t grant, std::int32_t kind, std::int32_t param = 0, std::int32_t value = 0,
                         std::int32_t gate = 0, std::uint32_t flags = 0) {
  return item_test::Passive(grant, kind, param, flags).Set(4, value).Set(8, gate);
}
inline FldRecord Condition(std::int32_t id, std::uint8_t flags0, std::uint8_t flags2) {
  return FldRecord(54).Set(0, id).Set<std::uint8_t>(50, flags0).Set<std::uint8_t>(52, flags2);
}

class PassiveTest : public item_test::ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    using item_test::Master;
    using item_test::Unit;
    WriteTable("btUnit", test_support::Fld1(76, {
        Unit(kHero, 0x02), Unit(kComrade, 0x02), Unit(kNoBase, 0x02).Set<std::uint8_t>(72, 0x04),
        Master(kSword, 7, 0x02, 0), Master(item_test::kShield, 8, 0, 0).Set(44, 4.0f),
        Master(item_test::kRing, 9, 0, 0), Master(kCharm, 11, 9, 0x41),
        Master(kBanner, 7, 0x02, 0).Set<std::uint8_t>(69, 0x04)}));
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kHero, 1), Passive(kNoBase, 1), Passive(kBaseGrant, 4), Passive(kCharacterGrant, 5),
        Passive(kBonusGrant, 6), Passive(kSword, 7), Passive(kSword, 60, 1), Passive(kCharm, 9),
        Passive(kBanner, 61), Passive(kBanner, 62),
        Passive(kGated, 1, 0), Passive(kGated, 1, 1, 0, kGate), Passive(kGated, 1, 2, 0, kGate, 0x04),
        Passive(kPlain, 30), Passive(kWhole04, 30), Passive(kWhole39, 30), Passive(kStill, 30),
        Passive(kHeld, 30), Passive(kHeld, 31), Passive(kMoving, 30), Passive(kMovingKept, 30),
        Passive(kTwin, 40, 1, 3), Passive(kTwin, 40, 2, 3), Passive(kTwin, 41, 9, 4),
        item_test::Passive(kDuration, 20, kPlain, 0, 0.5f)}));
    WriteTable("btCondition", test_support::Fld1(54, {
        Condition(kGate, 0, 0), Condition(kPlain, 0, 0), Condition(kWhole04, 0, 0), Condition(kWhole39, 0, 0),
        Condition(kStill, 0x20, 0), Condition(kHeld, 0, 0x04), Condition(kMoving, 0x40, 0),
        Condition(kMovingKept, 0x44, 0), Condition(kTwin, 0, 0)}));
  }

  // The first passive record of the grant whose parameter is `param`.
  static const tovrane::info::passiveinf_t* Record(std::int32_t grant, std::int32_t param = 0) {
    for (const auto& record : tovrane::info::passiveinf_run(grant)) {
      if (record.passive_param() == param) return &record;
    }
    return nullptr;
  }
  // An entry of the condition's first passive record.
  static tovrane::data::condition_passive_t Entry(std::int32_t condition, double turns, bool with_condition = true) {
    const tovrane::info::passiveinf_t* record = Record(condition);
    return {condition, record ? record->passive_value() : 0, record,
            with_condition ? tovrane::info::conditioninf_find(condition) : nullptr, turns};
  }
  static void Add(tovrane::data::condition_passive_map& map, const tovrane::data::condition_passive_t& entry) {
    map.insert(static_cast<passive>(entry.record ? entry.record->passive_kind() : 0), entry);
  }
  static tovrane::data::item_t Worn(std::int32_t id, std::int32_t key) {
    tovrane::data::item_t item = Make(id, 2);
    item.set_owner(key);
    return item;
  }
  static void Carry(const std::vector<tovrane::data::item_t>& items) {
    auto& records = tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records;
    records.insert(records.end(), items.begin(), items.end());
  }
};

}  // namespace passive_test
