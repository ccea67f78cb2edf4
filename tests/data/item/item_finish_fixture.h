// Masters for finishing new items (one- and two-slot weapons and protectors, ones that lock when
// worn, are known from the start, are never known at first sight, force an append or carry a
// base value, a stack), the passive of weapon append 3, and a floor record made in code; over
// the drop fixture (mode 0, no battle running).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "data/drop/drop_fixture.h"
#include "data/info/floor_records.h"
#include "data/item/new_items/item_finish.h"
#include "data/item/item_fixture.h"

namespace finish_test {

using item_test::Make;
using item_test::Master;

enum : std::int32_t {
  kSword = 100,
  kTwinSword = 101,
  kKnownSword = 102,   // identified from the start
  kHiddenSword = 103,  // never known at first sight
  kForcedSword = 104,  // takes kind 1 when it has no ordinary append
  kBaseSword = 105,    // base value 3
  kShield = 200,
  kCursedShield = 201, // locks when worn
  kTwinShield = 202,
  kRing = 300,
  kHerb = 400,         // stack, initial stack 3
};
inline constexpr std::int32_t kParam = 0x24000014;

inline tovrane::info::floorinf_t Floor(std::int32_t level, std::int16_t low, std::int16_t high,
                                       std::int32_t stage = 0x25000002) {
  tovrane::info::floorinf_t floor{};
  floor.set_field<std::int32_t>(4, level);
  floor.set_field<std::int32_t>(8, stage);
  for (std::size_t offset : {36u, 40u}) {
    floor.set_field<std::int16_t>(offset, low);
    floor.set_field<std::int16_t>(offset + 2, high);
  }
  return floor;
}

inline tovrane::data::item_generator_set Generators(std::uint64_t seed) {
  return {tovrane::Xorshift::xorshift_t<64>(seed), tovrane::Xorshift::xorshift_t<64>(seed + 1),
          tovrane::Xorshift::xorshift_t<64>(seed + 2), tovrane::Xorshift::xorshift_t<64>(seed + 3)};
}

class FinishTest : public drop_test::DropTest {
 protected:
  void SetUp() override {
    DropTest::SetUp();
    using test_support::FldRecord;
    WriteTable("btUnit", test_support::Fld1(76, {
        Master(kSword, 7, 0x02, 0), Master(kTwinSword, 7, 0x02, 0x08), Master(kKnownSword, 7, 0x02, 0x01),
        Master(kHiddenSword, 7, 0x02, 0).Set<std::uint8_t>(71, 0x80),
        Master(kForcedSword, 7, 0x02, 0).Set<std::uint8_t>(69, 0x02), Master(kBaseSword, 7, 0x02, 0).Set(44, 3.0f),
        Master(kShield, 8, 0, 0), Master(kCursedShield, 8, 0, 0x04), Master(kTwinShield, 8, 0, 0x08),
        Master(kRing, 9, 0, 0), Master(kHerb, 6, 5, 0).Set(28, 3)}));
    WriteTable("btPassive", test_support::Fld1(48, {item_test::Passive(0x24800001, 3, kParam, 0)}));
  }
};

}  // namespace finish_test
