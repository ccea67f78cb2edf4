// The cell index of floor objects: lookups by cell, list and rectangle, the lazy refresh after a
// bump, objects outside the grid, and the distinct forms.
#include "battle/unit/cell_index.h"

#include <gtest/gtest.h>

#include <map>

#include "battle/stratum/grid.h"
#include "battle/unit/lower_fixture.h"

namespace unit_test {
namespace {

using tovrane::h_rect_t;
using tovrane::stratum::grid_index_xy;

// Places floor objects on a small grid and checks what the index returns for cells, cell lists and
// rectangles. Put shares ownership of each object with the index, so a test can move an object
// behind the index's back and see the old cell until bump. Rectangles leave out their right and
// bottom edges. The grid size is global state, which the fixture replaces for each test and
// restores afterwards.
class CellIndex : public LowerTest {
 protected:
  void SetUp() override {
    LowerTest::SetUp();
    // The size must be saved before it is overwritten. TearDown restores this pair even when a
    // test has set a third size, as the large grid test does.
    saved_ = {tovrane::stratum::grid_width, tovrane::stratum::grid_height};
    tovrane::stratum::grid_width = 10;
    tovrane::stratum::grid_height = 8;
  }
  void TearDown() override {
    tovrane::stratum::grid_width = saved_.first;
    tovrane::stratum::grid_height = saved_.second;
    LowerTest::TearDown();
  }
  std::shared_ptr<lower_t> Put(std::int32_t x, std::int32_t z) {
    auto object = std::make_shared<lower_t>(Record(kStone, {x, z}));
    index.add(object);
    return object;
  }
  static bool Any(const lower_t&) { return true; }

  cell_index index;

 private:
  std::pair<std::int32_t, std::int32_t> saved_;
};

TEST_F(CellIndex, TwoObjectsOnOneCellAreBothFoundAndCollected) {
  const auto a = Put(3, 2);
  const auto b = Put(3, 2);
  Put(4, 2);
  int seen = 0;
  // Returning false lets the walk go on, so both entries are counted and find_at reports that none
  // was accepted.
  EXPECT_FALSE(index.find_at(grid_index_xy(3, 2), [&](const lower_t&) { return ++seen, false; }));
  EXPECT_EQ(seen, 2);
  lower_list out;
  // This rectangle covers the single cell (3, 2). Column 4 is the exclusive right edge, so the
  // object on (4, 2) stays out.
  index.collect_in_rect({3, 2, 4, 3}, out);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_TRUE(std::find(out.begin(), out.end(), a) != out.end());
  EXPECT_TRUE(std::find(out.begin(), out.end(), b) != out.end());
  EXPECT_EQ(index.objects_at_cell(grid_index_xy(3, 2)).size(), 2u);
}

TEST_F(CellIndex, AMoveIsSeenAfterABumpOnly) {
  const auto object = Put(1, 1);
  // This lookup settles the entries while the object is still on (1, 1). Without it, the first
  // refresh could come after the move and hide the stale state tested below.
  EXPECT_TRUE(index.find_range({1, 1, 2, 2}));
  object->x = 6;
  EXPECT_TRUE(index.find_at(grid_index_xy(1, 1), Any));
  EXPECT_FALSE(index.find_at(grid_index_xy(6, 1), Any));
  index.bump();
  EXPECT_FALSE(index.find_at(grid_index_xy(1, 1), Any));
  EXPECT_TRUE(index.find_at(grid_index_xy(6, 1), Any));
}

TEST_F(CellIndex, AnEmptyRectangleFindsNothing) {
  Put(2, 2);
  lower_list out;
  // The first rectangle has no width and the second no height. Both start on the occupied cell (2,
  // 2), so a search that treated an edge as inclusive would find the object.
  for (const h_rect_t<int>& rect : {h_rect_t<int>{2, 2, 2, 3}, h_rect_t<int>{2, 2, 3, 2}}) {
    EXPECT_FALSE(index.find_range(rect));
    EXPECT_FALSE(index.find_in_rect(rect, Any));
    EXPECT_FALSE(index.any_in_rect(rect, Any));
    index.collect_in_rect(rect, out);
  }
  EXPECT_TRUE(out.empty());
}

TEST_F(CellIndex, ObjectsOutsideTheGridSortLast) {
  Put(-1, 0);
  Put(10, 0);
  Put(9, 7);
  Put(0, 0);
  index.refresh();
  const auto& entries = index.entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].cell, 0);
  EXPECT_EQ(entries[1].cell, grid_index_xy(9, 7));
  // Objects outside the grid share cell -1 but stand after the highest real cell, so the order is
  // not plain ascending by signed value.
  EXPECT_EQ(entries[2].cell, -1);
  EXPECT_EQ(entries[3].cell, -1);
  EXPECT_EQ(index.objects_at_cell(-1).size(), 2u);
}

TEST_F(CellIndex, TheDistinctFormsListEachObjectOnce) {
  const auto a = Put(1, 1);
  const auto b = Put(2, 1);
  // Cell (1, 1) is listed twice. collect_at follows the list and gives a, b, a, while distinct_at
  // drops the repeat and gives two.
  const std::vector<std::int32_t> cells = {grid_index_xy(1, 1), grid_index_xy(2, 1), grid_index_xy(1, 1)};
  lower_list twice;
  index.collect_at(cells, twice);
  EXPECT_EQ(twice.size(), 3u);
  EXPECT_EQ(twice[0], a);
  EXPECT_EQ(twice[2], a);
  EXPECT_EQ(index.distinct_at(cells).size(), 2u);
  EXPECT_EQ(index.distinct_in_rect({0, 0, 3, 3}).size(), 2u);
  const lower_list selected = index.select_in_rect({0, 0, 3, 3}, [&](const lower_t& o) { return &o == b.get(); });
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0], b);
  EXPECT_TRUE(index.any_at_cells(cells, [&](const lower_t& o) { return &o == b.get(); }));
  EXPECT_FALSE(index.any_at_cells(std::vector<std::int32_t>{grid_index_xy(1, 1)},
                                  [&](const lower_t& o) { return &o == b.get(); }));
}

TEST_F(CellIndex, RectanglesAreVisitedRowByRow) {
  // The objects are added in the reverse of the expected order, so insertion order cannot produce
  // the right result by chance.
  const auto lower_row = Put(1, 2);
  const auto upper_right = Put(2, 1);
  const auto upper_left = Put(1, 1);
  lower_list out;
  index.collect_in_rect({1, 1, 3, 3}, out);
  EXPECT_EQ(out, (lower_list{upper_left, upper_right, lower_row}));
  std::vector<const lower_t*> visited;
  EXPECT_TRUE(index.find_in_rect({1, 1, 3, 3}, [&](const lower_t& o) {
    visited.push_back(&o);
    return &o == upper_right.get();
  }));
  // The walk tries upper_left, accepts upper_right and stops, so lower_row is not visited.
  EXPECT_EQ(visited.size(), 2u);
}

TEST_F(CellIndex, EraseKeepsTheOrderAndAnEmptyReferenceIsRefused) {
  const auto a = Put(1, 1);
  Put(2, 1);
  index.refresh();
  const std::uint32_t generation = index.generation();
  EXPECT_EQ(index.erase_id(a->id), 1u);
  // An unchanged generation means the erase leaves the remaining entries in order and asks for no
  // new refresh.
  EXPECT_EQ(index.generation(), generation);
  EXPECT_FALSE(index.find_at(grid_index_xy(1, 1), Any));
  EXPECT_TRUE(index.find_at(grid_index_xy(2, 1), Any));
  EXPECT_FALSE(index.add(nullptr));
}

TEST_F(CellIndex, APredicateMayChangeTheIndexDuringTheWalk) {
  const auto a = Put(1, 1);
  Put(1, 1);
  int calls = 0;
  index.find_at(grid_index_xy(1, 1), [&](const lower_t& o) {
    ++calls;
    // Erasing and adding here can move the entries in memory, so the walk must not rely on
    // references into them. The local pointer keeps the erased object alive for reading its id.
    index.erase_id(a->id);
    for (int i = 0; i < 50; ++i) Put(5, 5);
    return o.id < 0;
  });
  EXPECT_GE(calls, 1);
  // Two entries less the erased one plus 50 make 51 after the first call. The second call erases
  // nothing and adds 50 more, giving 101.
  EXPECT_EQ(index.entries().size(), 101u);
}

TEST_F(CellIndex, AnyInRectTriesEachObjectOnce) {
  const auto twice = Put(1, 1);
  index.add(twice);
  const auto outside = Put(-1, 0);
  std::map<const lower_t*, int> calls;
  // The predicate counts and then returns false, so the search runs to its end and each object's
  // count must be exactly 1.
  EXPECT_FALSE(index.any_in_rect({-2, -1, 3, 3}, [&](const lower_t& o) { return ++calls[&o] < 0; }));
  EXPECT_EQ(calls, (std::map<const lower_t*, int>{{twice.get(), 1}, {outside.get(), 1}}));
  lower_list all;
  index.collect_in_rect({-2, -1, 3, 3}, all);
  // The rectangle spans 5 columns by 4 rows, 20 cells. Nine of them, columns 0 to 2 by rows 0 to
  // 2, lie in the grid, which leaves 11 outside.
  EXPECT_EQ(all.size(), 2u + 11u);  // both entries of `twice`, `outside` once per cell outside the grid
}

TEST_F(CellIndex, ALargeGridIsSearchedByBisection) {
  tovrane::stratum::grid_width = 3000;
  tovrane::stratum::grid_height = 3000;
  const auto far = Put(2999, 2998);
  Put(0, 0);
  EXPECT_TRUE(index.find_at(grid_index_xy(2999, 2998), [&](const lower_t& o) { return &o == far.get(); }));
  EXPECT_TRUE(index.any_in_rect({2998, 2997, 3000, 3000}, Any));
  // Row 1 from column 1 to 2998 is a long empty span between the two objects, so entries on either
  // side must not count as a hit.
  EXPECT_FALSE(index.find_range({1, 1, 2999, 2}));
}

}  // namespace
}  // namespace unit_test
