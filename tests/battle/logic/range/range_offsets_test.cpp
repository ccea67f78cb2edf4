// A range entry's offsets by facing: one shape for all, facings turned or mirrored from facings
// 0 and 1 (kept once per size), the ray-only mode and the facing unions.
#include "battle/logic/range/range_offsets.h"

#include <gtest/gtest.h>

#include "battle/logic/range/range_fixture.h"

namespace range_offsets_test {
namespace {

using range_test::Cells;
using range_test::Offsets;
using range_test::RangeWriter;
using test_support::TaggedDocument;
namespace logic = tovrane::battle::logic;

Offsets Facing(std::int32_t id, std::int32_t size, std::int32_t facing, std::int32_t mode = 0) {
  return logic::find_range_offsets(id, size, mode, facing);
}

class RangeOffsets : public range_test::RangeTest {
 protected:
  void SetUp() override {
    RangeTest::SetUp();
    TaggedDocument doc = TaggedDocument::Object();
    { RangeWriter(doc, 1).Shape(1, 0, {0, -1, 1, 0, 2, 2}); }
    { RangeWriter(doc, 2).Facings(1, 0, {0, -1, 0, -2}, {1, -1}).Facings(2, 0, {0, -1, 0, -2}, {1, -1}); }
    { RangeWriter(doc, 3).Facings(1, 0x20000, {0, -1}, {1, -1}); }
    { RangeWriter(doc, 4).Shape(1, 0, {1, -2}).Facings(2, 0, {1, -2}, {2, -1}); }
    { RangeWriter(doc, 5).Facings(1, 0, {0, -1}, {}); }
    // Entries of sizes 1 and 3 that share the shape of (2, 2).
    { RangeWriter(doc, 6).Borrow(1, 2, 2).Borrow(3, 2, 2); }
    { RangeWriter(doc, 7).Shape(1, 0, {}); }
    range_test::UseDocument(doc);
  }
};

TEST_F(RangeOffsets, OneShapeServesEveryFacing) {
  for (std::int32_t facing = 0; facing <= 8; ++facing) {
    EXPECT_EQ(Facing(1, 1, facing), Cells({{0, -1}, {1, 0}, {2, 2}})) << facing;
  }
  EXPECT_TRUE(Facing(1, 1, 9).empty());
  EXPECT_TRUE(Facing(1, 1, -1).empty());
}

TEST_F(RangeOffsets, FacingsAreTurnedFromTheFirstTwo) {
  EXPECT_EQ(Facing(2, 1, 0), Cells({{0, -2}, {0, -1}}));
  EXPECT_EQ(Facing(2, 1, 1), Cells({{1, -1}}));
  EXPECT_EQ(Facing(2, 1, 2), Cells({{1, 0}, {2, 0}}));
  EXPECT_EQ(Facing(2, 1, 3), Cells({{1, 1}}));
  EXPECT_EQ(Facing(2, 1, 4), Cells({{0, 1}, {0, 2}}));
  EXPECT_EQ(Facing(2, 1, 5), Cells({{-1, 1}}));
  EXPECT_EQ(Facing(2, 1, 6), Cells({{-2, 0}, {-1, 0}}));
  EXPECT_EQ(Facing(2, 1, 7), Cells({{-1, -1}}));
  EXPECT_TRUE(Facing(2, 1, 8).empty());  // no facing-free shape
}

TEST_F(RangeOffsets, ALargerUnitsFacingsStayAnchoredToItsTopLeftCell) {
  EXPECT_EQ(Facing(2, 2, 4), Cells({{1, 2}, {1, 3}}));
  EXPECT_EQ(Facing(2, 2, 2), Cells({{2, 0}, {3, 0}}));
  EXPECT_EQ(Facing(2, 2, 6), Cells({{-2, 1}, {-1, 1}}));
  // An odd facing turns facing 1's shape by facing / 2 quarter turns: (1, -1), above the unit's
  // top-right cell, becomes (2, 1), beside its bottom-right cell.
  EXPECT_EQ(Facing(2, 2, 3), Cells({{2, 1}}));
}

TEST_F(RangeOffsets, MirroredRangesMirrorTheirDiagonalsInsideTheUnit) {
  EXPECT_EQ(Facing(3, 1, 7), Cells({{-1, -1}}));
  EXPECT_EQ(Facing(3, 1, 5), Cells({{-1, 1}}));
  EXPECT_EQ(Facing(3, 1, 3), Cells({{1, 1}}));
  EXPECT_EQ(Facing(3, 1, 1), Cells({{1, -1}}));
  EXPECT_EQ(Facing(3, 1, 2), Cells({{1, 0}}));  // even facings still turn
}

TEST_F(RangeOffsets, AFacingWithoutItsSourceHasNoOffsets) {
  EXPECT_EQ(Facing(5, 1, 2), Cells({{1, 0}}));
  EXPECT_TRUE(Facing(5, 1, 1).empty());
  EXPECT_TRUE(Facing(5, 1, 3).empty());
}

TEST_F(RangeOffsets, DerivedFacingsAreKeptInTheEntry) {
  logic::rangeinf_t* entry = logic::find_range(2, 1);
  Facing(2, 1, 6);
  const auto& facings = *entry->offsets->by_facing;
  EXPECT_EQ(facings[6], Cells({{-1, 0}, {-2, 0}}));
  EXPECT_TRUE(facings[4].empty());  // not asked yet
}

TEST_F(RangeOffsets, EntriesOfOtherSizesSharingAShapeDeriveTheirOwnFacings) {
  ASSERT_EQ(logic::find_range(6, 1)->offsets, logic::find_range(2, 2)->offsets);
  EXPECT_EQ(Facing(6, 1, 4), Cells({{0, 1}, {0, 2}}));  // the first use, for size 1
  EXPECT_EQ(Facing(2, 2, 4), Cells({{1, 2}, {1, 3}}));  // the same shape for size 2
  EXPECT_EQ(Facing(6, 3, 4), Cells({{2, 3}, {2, 4}}));
  EXPECT_EQ(Facing(6, 1, 4), Cells({{0, 1}, {0, 2}}));
  EXPECT_EQ(logic::all_facing_offsets(logic::find_range(2, 2), 0).size(), 12u);
  EXPECT_EQ(logic::all_facing_offsets(logic::find_range(6, 1), 0).size(), 12u);
  EXPECT_EQ(logic::all_facing_offsets(logic::find_range(6, 1), 0), logic::all_facing_offsets(logic::find_range(2, 1), 0));
}

TEST_F(RangeOffsets, TheRayModeKeepsTheEightLinesOnly) {
  EXPECT_EQ(Facing(1, 1, 0, 1), Cells({{0, -1}, {1, 0}, {2, 2}}));
  EXPECT_EQ(Facing(2, 1, 2, 1), Cells({{1, 0}, {2, 0}}));
  // A knight's offset lies on no line: the ray shape holds the nothing mark, reported as none.
  logic::rangeinf_t* knight = logic::find_range(4, 1);
  EXPECT_TRUE(Facing(4, 1, 0, 1).empty());
  EXPECT_EQ(logic::ray_offsets_of(*knight).lists[1], Cells({logic::nothing_offset}));
  EXPECT_TRUE(logic::all_facing_offsets(knight, 1).empty());
  EXPECT_EQ(logic::all_facing_offsets(knight, 0), Cells({{1, -2}}));
  EXPECT_TRUE(logic::all_facing_offsets(logic::find_range(4, 2), 1).empty());
  EXPECT_EQ(logic::all_facing_offsets(logic::find_range(4, 2), 0).size(), 8u);
  EXPECT_EQ(logic::find_range(4, 1)->ray_offsets, knight->offsets->ray_copy);  // made once
}

TEST_F(RangeOffsets, FacingUnionsAreSortedAndKept) {
  logic::rangeinf_t* entry = logic::find_range(2, 1);
  const Offsets all = logic::all_facing_offsets(entry, 0);
  EXPECT_EQ(all, Cells({{0, -2}, {-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {-1, 1}, {0, 1},
                        {1, 1}, {0, 2}}));
  EXPECT_EQ(entry->offsets->lists[0], all);
  EXPECT_EQ(logic::all_facing_offsets(entry, 1), all);  // every offset lies on a line
  // An empty shape keeps the nothing mark and never reports it.
  logic::rangeinf_t* empty = logic::find_range(7, 1);
  EXPECT_TRUE(logic::all_facing_offsets(empty, 0).empty());
  EXPECT_EQ(empty->offsets->lists[0], Cells({logic::nothing_offset}));
  EXPECT_TRUE(Facing(7, 1, 0).empty());
  EXPECT_TRUE(logic::all_facing_offsets(nullptr, 0).empty());
  EXPECT_TRUE(logic::all_facing_offsets(entry, 2).empty());
}

TEST_F(RangeOffsets, OffsetsFarOutWrapInsteadOfOverflowing) {
  TaggedDocument doc = TaggedDocument::Object();
  { RangeWriter(doc, 9).Facings(3, 0, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}); }
  range_test::UseDocument(doc);
  for (std::int32_t facing = 0; facing < 8; ++facing) EXPECT_EQ(Facing(9, 3, facing).size(), 1u) << facing;
  EXPECT_EQ(Facing(9, 3, 4), Cells({{INT32_MIN + 2, INT32_MIN + 3}}));
}

}  // namespace
}  // namespace range_offsets_test
