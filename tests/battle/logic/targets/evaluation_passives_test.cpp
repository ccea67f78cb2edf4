// The passives the target evaluation reads: the range kind and the target kind replaced for one
// skill, and the indiscriminate cone in the actor's facing.
#include "battle/logic/targets/evaluation.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "battle/logic/meddling/meddling_fixture.h"
#include "battle/logic/range/range_fixture.h"
#include "battle/logic/support/skill_rows.h"

namespace evaluation_passives_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using meddling_test::Cell;
using Cells = std::vector<Cell>;
using Rect = tovrane::h_rect_t<int>;
using range_test::RangeWriter;
using test_support::FldRecord;
using test_support::TaggedDocument;

enum : std::int32_t {
  kSkillId = 0x22100002,
  kRow = 0x22000020,       // the row of four cells to the right
  kLeftCell = 0x22000021,  // the cell left of the actor
  kSingle = 0x22000022,    // the aim cell alone
  kCone = 0x24000401,      // grants kind 0x1A
  kRangeSwap = 0x24000402,  // kind 0x6A: the skill's range becomes kLeftCell
  kTargetSwap = 0x24000403,  // kind 0x68: the skill's target kind becomes kSingle
  kExtraMissed = 0x24000404,  // kind 0x3B wanting weapon 5: does not count without it
  kExtraLeft = 0x24000405,    // kind 0x3B refusing protector 5: counts, the cell left of the actor
};

class EvaluationPassives : public meddling_test::MeddlingTest {
 protected:
  void SetUp() override {
    MeddlingTest::SetUp();
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    WriteTable("btPassive", test_support::Fld1(48, {
        Passive(kCone, 0x1A, 0),
        Passive(kRangeSwap, 0x6A, kSkillId).Set(20, kLeftCell).Set(24, 0),
        Passive(kTargetSwap, 0x68, kSkillId).Set(20, kSingle).Set(24, 1),
        Passive(kExtraMissed, 0x3B, 5).Set(28, kRow), Passive(kExtraLeft, 0x3B, 0).Set(20, -5).Set(28, kLeftCell)}));
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kCone), FldRecord(54).Set(0, kRangeSwap),
                                                      FldRecord(54).Set(0, kTargetSwap), FldRecord(54).Set(0, kExtraMissed),
                                                      FldRecord(54).Set(0, kExtraLeft)}));
    TaggedDocument doc = TaggedDocument::Object();
    { RangeWriter(doc, kRow).Shape(1, 0, {1, 0, 2, 0, 3, 0, 4, 0}); }
    { RangeWriter(doc, kLeftCell).Shape(1, 0, {-1, 0}); }
    { RangeWriter(doc, kSingle).Shape(1, 0, {0, 0}); }
    { RangeWriter(doc, logic::target_kind::every_unit).Shape(1, 0, {0, 0}); }
    range_test::UseDocument(doc);
  }
  void TearDown() override {
    logic::test::reset_range_table();
    MeddlingTest::TearDown();
  }

  static tovrane::info::skillinf_t Skill(std::int32_t range, std::int32_t target) {
    logic_test::SkillRow row(kSkillId, 2);
    row.Set<std::int32_t>(12, range).Set<std::int32_t>(16, target).Set<std::uint8_t>(84, 0x20);
    return row.Row();
  }
  static Rect At(Cell cell) { return {cell.x, cell.y, cell.x + 1, cell.y + 1}; }
};

TEST_F(EvaluationPassives, TheConeGivesARecordPerFacingCellOfABigUnit) {
  const auto player = MakePlayer({5, 3});  // facing right
  AddCondition(player->conditions_for_change(), kCone);
  const auto big = EnemyAt({7, 2}, meddling_test::kBigEnemy);
  const auto skill = Skill(kRow, 0);
  const logic::evaluation_t cone =
      logic::evaluate_targets(skill, {}, false, *player, 2, true, true, false, logic::xorshift64_init(0));
  ASSERT_EQ(cone.records.size(), 2u);  // (7, 3) and (8, 3) lie on the unit
  for (const auto& record : cone.records) {
    EXPECT_EQ(record.area, big->area());
    EXPECT_EQ(record.units, logic::area_unit_list{big});
  }
  // Without the cone the unit gives one record.
  const logic::evaluation_t plain =
      logic::evaluate_targets(skill, {}, false, *player, 2, true, false, false, logic::xorshift64_init(0));
  ASSERT_EQ(plain.records.size(), 1u);
  EXPECT_EQ(plain.records[0].area, big->area());
}

TEST_F(EvaluationPassives, TheRangePassiveReplacesTheSkillsRangeAndAnOverrideWins) {
  const auto player = MakePlayer({3, 4});
  AddCondition(player->conditions_for_change(), kRangeSwap);
  const auto skill = Skill(kRow, 0);
  EXPECT_EQ(logic::evaluate_targets(skill, {}, false, *player, 2, false, false, false, {}).area, (Cells{{2, 4}}));
  const logic::range_request_t override_request{kRow, {}, false};
  EXPECT_EQ(logic::evaluate_targets(skill, override_request, false, *player, 2, false, false, false, {}).area,
            (Cells{{4, 4}, {5, 4}, {6, 4}, {7, 4}}));
}

TEST_F(EvaluationPassives, TheTargetPassiveGivesTheSkillAnotherShape) {
  const auto player = MakePlayer({1, 4});
  const auto foe = EnemyAt({3, 4});
  const auto skill = Skill(kRow, logic::target_kind::every_open_cell);
  const logic::evaluation_t whole =
      logic::evaluate_targets(skill, {}, false, *player, 2, false, false, false, logic::xorshift64_init(0x220000F0));
  ASSERT_EQ(whole.records.size(), 1u);
  EXPECT_EQ(whole.records[0].cells.size(), 4u);
  AddCondition(player->conditions_for_change(), kTargetSwap);
  const logic::evaluation_t shaped =
      logic::evaluate_targets(skill, {}, false, *player, 2, false, false, false, logic::xorshift64_init(0x220000F0));
  ASSERT_EQ(shaped.records.size(), 1u);  // one aim cell per area cell; only (3, 4) holds the foe
  EXPECT_EQ(shaped.records[0].area, At({3, 4}));
  EXPECT_EQ(shaped.records[0].units, logic::area_unit_list{foe});
}

TEST_F(EvaluationPassives, ThePlayersExtraOffsetsJoinEveryAreaAroundAnAim) {
  const auto player = MakePlayer({3, 4});
  AddCondition(player->conditions_for_change(), kExtraMissed);
  AddCondition(player->conditions_for_change(), kExtraLeft);
  const auto foe = EnemyAt({5, 4});
  tovrane::info::skillinf_t skill = Skill(kRow, 0);
  const logic::evaluation_t plain = logic::evaluate_targets(skill, {}, false, *player, 2, false, false, false, {});
  ASSERT_EQ(plain.records.size(), 1u);  // byte 84 bit 7 clear: one record of the foe's own cells
  EXPECT_EQ(plain.records[0].cells, (Cells{{5, 4}}));
  skill.bytes[84] |= 0x80;
  const logic::evaluation_t extended = logic::evaluate_targets(skill, {}, false, *player, 2, false, false, false, {});
  ASSERT_EQ(extended.records.size(), 1u);
  EXPECT_EQ(extended.records[0].area, At({5, 4}));
  EXPECT_EQ(extended.records[0].cells, (Cells{{2, 4}, {5, 4}}));
  EXPECT_EQ(extended.records[0].units, logic::area_unit_list{foe});
}

}  // namespace
}  // namespace evaluation_passives_test
