// Items on a fixture master table: weapons with class bits, protectors (one that locks when
// worn), a third-type piece, two-slot equipment, stackables with limit 5 (one identified from
// the start) and one without a practical limit, the units that wear them and the passives they
// grant. Fresh game-state holders before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "data/info/master_tables_fixture.h"
#include "data/item/containers/item_container.h"
#include "data/item/record/item_record.h"
#include "data/state/state_fixture.h"

namespace item_test {

using test_support::FldRecord;

// Master ids.
enum : std::int32_t {
  kUnitSword = 10,    // wears class 0x02
  kUnitBow = 11,      // wears class 0x04
  kUnitOther = 12,    // wears class 0x02
  kSword = 100,       // weapon, class 0x02, one slot
  kTwinSword = 101,   // weapon, class 0x02, two slots
  kSharedSword = 102, // weapon whose passives are shared while worn by another unit
  kStatSword = 103,   // weapon counting toward stat 3, base 3, level bonus passive
  kShield = 200,      // protector
  kCursedShield = 201,// protector that locks when worn
  kRing = 300,        // third type
  kHugeRing = 301,    // third type whose contribution (stat 0) is 3e9
  kHerb = 400,        // stackable, limit 5, not identified from the start, contribution 0x0D
  kStone = 401,       // stackable (type 10), limit 5, identified from the start, contribution 0x0D
  kCharm = 402,       // stackable (type 11), grants its passives while carried
  kBone = 403,        // type 6 with a contribution word and a fixed value
  kCoin = 404,        // stackable (type 10), limit 2147483647, identified from the start
};

inline FldRecord Master(std::int32_t id, std::int32_t type, std::int32_t class_or_stack, std::uint8_t item_flags) {
  return FldRecord(76).Set(0, id).Set(12, type).Set(24, class_or_stack).Set<std::uint8_t>(68, item_flags);
}
inline FldRecord Unit(std::int32_t id, std::int32_t classes) { return FldRecord(76).Set(0, id).Set(12, 1).Set(20, classes); }
inline FldRecord Passive(std::int32_t grant, std::int32_t kind, std::int32_t param, std::uint32_t flags,
                         float weapon_bonus = 0.0f, float protector_bonus = 0.0f) {
  return FldRecord(48).Set(0, grant).Set(12, kind).Set(16, param).Set(32, weapon_bonus).Set(36, protector_bonus).Set(44, flags);
}

// An item made from its master record (mode 0 unless given), with a stack for stackables.
inline tovrane::data::item_t Make(std::int32_t id, std::int32_t mode = 0, std::int32_t stack = 1) {
  tovrane::data::item_t item;
  tovrane::data::make_item_record(item, tovrane::info::unitinf_find(id), mode);
  if (!item.is_equipment()) item.set_stack(stack);
  return item;
}

class ItemTest : public test_support::MasterTablesTest {
 protected:
  void SetUp() override {
    MasterTablesTest::SetUp();
    data_test::GameStateTest::Forget();
    WriteTable("btUnit", test_support::Fld1(76, {
        Unit(kUnitSword, 0x02), Unit(kUnitBow, 0x04), Unit(kUnitOther, 0x02),
        Master(kSword, 7, 0x02, 0), Master(kTwinSword, 7, 0x02, 0x08), Master(kSharedSword, 7, 0x02, 0x20),
        Master(kStatSword, 7, 0x12, 0).Set(44, 3.0f),
        Master(kShield, 8, 0, 0).Set(44, 4.0f), Master(kCursedShield, 8, 0, 0x04), Master(kRing, 9, 0, 0), Master(kHugeRing, 9, 0, 0).Set(40, 0x08).Set(48, 3e9f),
        Master(kHerb, 6, 5, 0).Set(44, 1.0f).Set(40, 0x0D).Set(48, 2.5f), Master(kStone, 10, 5, 0x01).Set(40, 0x0D).Set(48, 2.5f),
        Master(kCharm, 11, 9, 0x41), Master(kCoin, 10, INT32_MAX, 0x01),
        Master(kBone, 6, 3, 0x01).Set(32, 7).Set(36, 250).Set(40, 0x09).Set(48, 2.9f)}));
  }
  void TearDown() override {
    data_test::GameStateTest::Forget();
    MasterTablesTest::TearDown();
  }
};

}  // namespace item_test
