// The party fixture on a small floor of passages and one room, with a big (2 x 2) unit record,
// for the meddling check and the action restrictions. Every test starts and ends with an empty
// scope stack.
//
//   x 0123456789
//   0 ##########
//   1 #...#1111#
//   2 #.#.#1111#
//   3 #...#1111#
//   4 #........#
//   5 ##########
#pragma once

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "battle/logic/meddling/treatment_scopes.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/unit/party_fixture.h"

namespace meddling_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using Cell = tovrane::horizontal_t<int>;

inline constexpr std::int32_t kBigEnemy = 45;  // 2 x 2 cells

class MeddlingTest : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    logic::test::reset_meddling_scopes();
    WriteTable("btUnit", test_support::Fld1(76, {
        UnitRecord(unit_test::kHero, 100.0f), UnitRecord(unit_test::kAlly, 80.0f),
        UnitRecord(unit_test::kEnemy, 100.0f), UnitRecord(unit_test::kSolidObject, 50.0f).Set<std::uint8_t>(70, 0x02),
        UnitRecord(kBigEnemy, 100.0f).Set(16, 2)}));
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
        "##########",
        "#...#1111#",
        "#.#.#1111#",
        "#...#1111#",
        "#........#",
        "##########",
    }));
  }
  void TearDown() override {
    logic::test::reset_meddling_scopes();
    PartyTest::TearDown();
  }

  std::shared_ptr<unit::enemy_unit_t> EnemyAt(Cell at, std::int32_t master = unit_test::kEnemy,
                                              std::uint32_t type = 0x100) {
    return Enter<unit::enemy_unit_t>(Record(master, type, at), 1);
  }
  // A concealed unit: hidden from the meddling check while no one holds its shared counter.
  static void Conceal(unit::unit_t& unit) { unit.second_form = true; }

  test_support::GridGlobalsGuard globals_;
};

}  // namespace meddling_test
