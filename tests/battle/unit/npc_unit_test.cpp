// Computer-controlled units: the entries of the complete-resistance tables and the slots the
// show-and-hide state decides.
#include "battle/unit/npc_unit.h"

#include <gtest/gtest.h>

#include "battle/unit/unit_fixture.h"

namespace unit_test {
namespace {

using sets_t = std::array<std::set<std::int32_t>, 3>;

// Covers a table that works out each entry from the btPassive rows when its id is first asked for
// and then keeps it. An entry sorts a passive's values into sets, a for kind 3 and b for kind 5,
// with one set for each of the row's three floats.
class ResistEntries : public UnitTest {
 protected:
  void SetUp() override {
    UnitTest::SetUp();
    WriteTable("btUnit", test_support::Fld1(76, {FldRecord(76).Set(0, 125), FldRecord(76).Set(0, 321)}));
    // Beside the rows that count, 123 has one of kind 4 with large floats and one whose best float
    // is 0.9, and 127 stops at 0.99, just under the limit.
    WriteTable("btPassive", test_support::Fld1(48, {
        Resist(123, 3, 7, {1.0f, 0.5f, 2.0f}), Resist(123, 5, 8, {0.0f, 1.5f, 0.0f}), Resist(123, 3, 9, {0.9f, 0.0f, 0.0f}),
        Resist(123, 4, 6, {5.0f, 5.0f, 5.0f}), Resist(127, 3, 1, {0.99f, 0.0f, 0.0f}), Resist(325, 5, 4, {1.0f, 0.0f, 0.0f})}));
  }
  static FldRecord Resist(std::int32_t id, std::int32_t kind, std::int32_t value, std::array<float, 3> floats) {
    return FldRecord(48).Set(0, id).Set(12, kind).Set(16, value).Set(32, floats[0]).Set(36, floats[1]).Set(40, floats[2]);
  }
  std::shared_ptr<npc_unit_t::complete_resist_passives_t> Table(std::int32_t master) {
    // The unit is gone when this returns; the shared pointer keeps its table alive for the test.
    return Make(master)->complete_resist_passives();
  }
};

TEST_F(ResistEntries, KeepTheValuesOfKinds3And5WithAFloatOfAtLeastOne) {
  const auto table = Table(125);
  const npc_unit_t::resist_sets_t* entry = complete_resist_entry(*table, 123);
  ASSERT_NE(entry, nullptr);
  // Value 7 has floats 1.0, 0.5 and 2.0, so it enters the first and third sets. Value 9 reaches
  // only 0.9 and enters none.
  EXPECT_EQ(entry->a, (sets_t{{{7}, {}, {7}}}));
  EXPECT_EQ(entry->b, (sets_t{{{}, {8}, {}}}));
  EXPECT_TRUE(table->entries[13].computed) << "1x3 is entry 13";
}

TEST_F(ResistEntries, AnswerNothingOutsideTheRangesOrTheDigit) {
  const auto table = Table(125);
  // 133 has the right hundreds digit but 3 as its tens digit, where 123 and 127 have 2. Refused
  // ids leave every entry of the table uncomputed.
  for (const std::int32_t id : {105, 109, 200, 229, 309, 400, 425, -125, 133}) {
    EXPECT_EQ(complete_resist_entry(*table, id), nullptr) << id;
  }
  for (const auto& entry : table->entries) EXPECT_FALSE(entry.computed);
  EXPECT_NE(complete_resist_entry(*Table(321), 325), nullptr) << "3x5 is entry 5";
  EXPECT_TRUE(Table(321)->entries[5].computed);
}

TEST_F(ResistEntries, AnIdWithoutAFloatOfOneKeepsNothingAndIsNotScannedAgain) {
  const auto table = Table(125);
  EXPECT_EQ(complete_resist_entry(*table, 127), nullptr);
  // Finding nothing is remembered too: entry 17, for 1x7, is marked as computed although the
  // answer was null.
  EXPECT_TRUE(table->entries[17].computed);
  tovrane::master_table<tovrane::info::passiveinf_t>().reset();
  // The new row has a float of 3.0 and would count if the table were scanned again.
  WriteTable("btPassive", test_support::Fld1(48, {Resist(127, 3, 1, {3.0f, 0.0f, 0.0f})}));
  EXPECT_EQ(complete_resist_entry(*table, 127), nullptr) << "a computed entry is kept";
}

TEST_F(UnitTest, TheAiIsStoppedOnlyForAHiddenPeekingUnit) {
  const auto unit = Make(kPlainUnit);
  // A unit without an ai is not stopped, so it can act.
  EXPECT_TRUE(unit->can_act());
  unit->ai = std::make_shared<logic::ai_t>();
  unit->ai->hidden = true;
  EXPECT_FALSE(unit->ai_stopped()) << "without peeks";
  unit->peeks = true;
  EXPECT_TRUE(unit->ai_stopped());
  EXPECT_FALSE(unit->can_act());
  unit->ai->hidden = false;
  EXPECT_TRUE(unit->can_act());
}

TEST_F(UnitTest, PlannedCellsComeFromTheBattleLogic) {
  const auto unit = Make(kPlainUnit);
  // The plan is set on the fixture's services, and the unit must return its cells in the same
  // order.
  services.plan = {{3, 0}, {1, 2}};
  EXPECT_EQ(unit->planned_cells(), (std::vector<tovrane::horizontal_t<int>>{{3, 0}, {1, 2}}));
  EXPECT_DOUBLE_EQ(unit->action_weight(), 0.0);
}

}  // namespace
}  // namespace unit_test
