// The cell index of floor objects: lookups by cell, list and rectangle, the lazy refresh after a
// bump, objects outside the grid, and the distinct forms.
#include "battle/system/cell_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "battle/stratum/grid.h"
#include "battle/unit/lower_fixture.h"

namespace unit_test {
namespace {

using tovrane::h_rect_t;
using tovrane::stratum::grid_index_xy;

// Checks the cell index of floor objects in two ways: small hand-laid cases with known answers,
// and long random runs compared with a plain list that acts as the model. An object enters the
// index by reference and is keyed by the cell of its x and z at the last refresh, so a later move
// shows after a bump or another change that makes the keys stale. The grid's width and height are
// globals that decide the cell numbers. SetUp therefore saves them and sets 10 by 8, tests may
// change them, and TearDown puts them back.
class CellIndex : public LowerTest {
 protected:
  void SetUp() override {
    LowerTest::SetUp();
    saved_ = {tovrane::stratum::grid_width, tovrane::stratum::grid_height};
    tovrane::stratum::grid_width = 10;
    tovrane::stratum::grid_height = 8;
  }
  void TearDown() override {
    tovrane::stratum::grid_width = saved_.first;
    tovrane::stratum::grid_height = saved_.second;
    LowerTest::TearDown();
  }
  // The position is not checked against the grid, so tests can lay objects outside it on purpose.
  // The returned reference lets a test move the object later or compare it by identity.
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
  // The predicate counts and then refuses, so find_at has to try both objects before it may answer
  // false.
  EXPECT_FALSE(index.find_at(grid_index_xy(3, 2), [&](const lower_t&) { return ++seen, false; }));
  EXPECT_EQ(seen, 2);
  lower_list out;
  // Right and bottom are exclusive: {3, 2, 4, 3} is the single cell (3, 2), and the object on (4,
  // 2) stays out.
  index.collect_in_rect({3, 2, 4, 3}, out);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_TRUE(std::find(out.begin(), out.end(), a) != out.end());
  EXPECT_TRUE(std::find(out.begin(), out.end(), b) != out.end());
  EXPECT_EQ(index.objects_at_cell(grid_index_xy(3, 2)).size(), 2u);
}

TEST_F(CellIndex, AMoveIsSeenAfterABumpOnly) {
  const auto object = Put(1, 1);
  // This query makes the index key the object at (1, 1) before the move. Without it the first
  // refresh would come after the move, and the object would be found at (6, 1) at once.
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
  // One rectangle has no width and the other no height, though both start at the object's own
  // cell.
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
  // With a width of 10 the last column is 9, so x = 10 is the first position outside, and (9, 7)
  // is the last cell of the grid.
  Put(10, 0);
  Put(9, 7);
  Put(0, 0);
  index.refresh();
  const auto& entries = index.entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].cell, 0);
  EXPECT_EQ(entries[1].cell, grid_index_xy(9, 7));
  // Objects outside the grid share the cell -1. It sorts behind the valid cells although it is the
  // smallest number, and it can still be queried like a cell.
  EXPECT_EQ(entries[2].cell, -1);
  EXPECT_EQ(entries[3].cell, -1);
  EXPECT_EQ(index.objects_at_cell(-1).size(), 2u);
}

TEST_F(CellIndex, TheDistinctFormsListEachObjectOnce) {
  const auto a = Put(1, 1);
  const auto b = Put(2, 1);
  // Cell (1, 1) is listed twice, so collect_at gives a, b, a, while the distinct form below gives
  // two objects.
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
  // The objects are added in the reverse of the visiting order, so insertion order cannot pass for
  // row order.
  const auto lower_row = Put(1, 2);
  const auto upper_right = Put(2, 1);
  const auto upper_left = Put(1, 1);
  lower_list out;
  index.collect_in_rect({1, 1, 3, 3}, out);
  EXPECT_EQ(out, (lower_list{upper_left, upper_right, lower_row}));
  std::vector<const lower_t*> visited;
  // The walk must stop at the first accepted object: upper_left is tried, upper_right is accepted,
  // and lower_row is not reached.
  EXPECT_TRUE(index.find_in_rect({1, 1, 3, 3}, [&](const lower_t& o) {
    visited.push_back(&o);
    return &o == upper_right.get();
  }));
  EXPECT_EQ(visited.size(), 2u);
}

TEST_F(CellIndex, EraseKeepsTheOrderAndAnEmptyReferenceIsRefused) {
  const auto a = Put(1, 1);
  Put(2, 1);
  index.refresh();
  // Read after the refresh, so that a change could come only from the erase. Erasing leaves the
  // remaining keys valid and must not ask for a new refresh.
  const std::uint32_t generation = index.generation();
  EXPECT_EQ(index.erase_id(a->id), 1u);
  EXPECT_EQ(index.generation(), generation);
  EXPECT_FALSE(index.find_at(grid_index_xy(1, 1), Any));
  EXPECT_TRUE(index.find_at(grid_index_xy(2, 1), Any));
  EXPECT_FALSE(index.add(nullptr));
}

TEST_F(CellIndex, RemovingAnObjectKeepsEveryLaterCellsRun) {
  Put(5, 0);
  const auto seven = Put(7, 0);
  Put(9, 0);
  index.refresh();
  // After the refresh the entries are sorted by cell, so the first is the object on cell 5.
  // Removing it moves the entries of cells 7 and 9 one place forward, and the lookup of cell 7 has
  // to follow that shift.
  ASSERT_EQ(index.erase_id(index.entries()[0].object->id), 1u);
  const auto [first, last] = index.equal_range(7);
  ASSERT_EQ(last - first, 1);
  EXPECT_EQ(first->object, seven);
}

TEST_F(CellIndex, APredicateMayChangeTheIndexDuringTheWalk) {
  const auto a = Put(1, 1);
  Put(1, 1);
  int calls = 0;
  // The index loses and gains entries while find_at is still walking a run, so the walk must not
  // depend on the entries staying where they are. The test holds its own reference to a, which
  // keeps o.id readable after a is erased.
  index.find_at(grid_index_xy(1, 1), [&](const lower_t& o) {
    ++calls;
    index.erase_id(a->id);
    for (int i = 0; i < 50; ++i) Put(5, 5);
    return o.id < 0;
  });
  EXPECT_GE(calls, 1);
  // Two entries less the erased one, plus 50 for each call: 1 + 2 * 50 = 101. The predicate is
  // therefore called exactly twice, although the first call already changed the index.
  EXPECT_EQ(index.entries().size(), 101u);
}

TEST_F(CellIndex, AnyInRectTriesEachObjectOnce) {
  const auto twice = Put(1, 1);
  index.add(twice);
  const auto outside = Put(-1, 0);
  std::map<const lower_t*, int> calls;
  // The counter never falls below zero, so the predicate always refuses and the walk covers the
  // whole rectangle. An object entered twice, or met through several outside cells, must still be
  // tried once.
  EXPECT_FALSE(index.any_in_rect({-2, -1, 3, 3}, [&](const lower_t& o) { return ++calls[&o] < 0; }));
  EXPECT_EQ(calls, (std::map<const lower_t*, int>{{twice.get(), 1}, {outside.get(), 1}}));
  lower_list all;
  index.collect_in_rect({-2, -1, 3, 3}, all);
  // The rectangle has 5 * 4 = 20 cells, x from -2 to 2 and z from -1 to 2. Nine of them lie in the
  // grid, which leaves 11 with the cell -1.
  EXPECT_EQ(all.size(), 2u + 11u);  // both entries of `twice`, `outside` once per cell outside the grid
}

TEST_F(CellIndex, ALargeGridIsSearchedByBisection) {
  tovrane::stratum::grid_width = 3000;
  tovrane::stratum::grid_height = 3000;
  const auto far = Put(2999, 2998);
  Put(0, 0);
  EXPECT_TRUE(index.find_at(grid_index_xy(2999, 2998), [&](const lower_t& o) { return &o == far.get(); }));
  EXPECT_TRUE(index.any_in_rect({2998, 2997, 3000, 3000}, Any));
  // One row, z = 1, with x from 1 to 2998: it misses both objects.
  EXPECT_FALSE(index.find_range({1, 1, 2999, 2}));
}

// The index against a plain model of it: entries in insertion order, each keyed with the cell it
// had at the last refresh, and re-keyed only when the generation moved. Random adds (a few
// twice), erases, moves with and without a bump, and every query form; the order inside a cell
// is free, so each cell's run is compared as a multiset.
class CellIndexModel : public CellIndex {
 protected:
  struct entry {
    std::shared_ptr<lower_t> object;
    std::int32_t cell;
  };
  using objects = std::vector<const lower_t*>;

  // The -1 is a placeholder until the next refresh. An add makes the model stale as a whole, so
  // objects moved earlier without a bump get their new cell then too.
  void Add(const std::shared_ptr<lower_t>& object) {
    ASSERT_TRUE(index.add(object));
    model_.push_back({object, -1});
    stale_ = true;
  }
  // While the model is not stale the old keys stay, even if an object has moved since; the index
  // is expected to lag in the same way.
  void Refresh() {
    if (!stale_) return;
    for (entry& e : model_) e.cell = grid_index_xy(e.object->x, e.object->z);
    stale_ = false;
  }
  // The model's objects of a cell, sorted.
  objects At(std::int32_t cell) {
    Refresh();
    objects out;
    for (const entry& e : model_)
      if (e.cell == cell) out.push_back(e.object.get());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Sorting by address takes out the free order inside a cell but keeps duplicates, so an object
  // entered twice must still show twice.
  static objects Sorted(const lower_list& list) {
    objects out;
    for (const auto& object : list) out.push_back(object.get());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Cells come row by row, and a position outside the grid adds a -1 each time, so -1 may be
  // listed repeatedly.
  static std::vector<std::int32_t> CellsOf(const h_rect_t<int>& rect) {
    std::vector<std::int32_t> cells;
    for (int z = rect.top; z < rect.bottom; ++z)
      for (int x = rect.left; x < rect.right; ++x) cells.push_back(grid_index_xy(x, z));
    return cells;
  }
  // A list collected cell by cell: each cell's run, in the cells' order, as multisets.
  void ExpectRuns(const std::vector<std::int32_t>& cells, const lower_list& got, const char* query) {
    // Offset in the list where the next cell's run starts. With runs of 2 and 1 it goes 0, 2, 3
    // and must end at the size of the list.
    std::size_t at = 0;
    for (const std::int32_t cell : cells) {
      const objects want = At(cell);
      // Leaves the helper before the slice below could run past the end of a list that is too
      // short.
      ASSERT_LE(at + want.size(), got.size()) << query << " cell " << cell;
      const lower_list run(got.begin() + static_cast<std::ptrdiff_t>(at),
                           got.begin() + static_cast<std::ptrdiff_t>(at + want.size()));
      EXPECT_EQ(Sorted(run), want) << query << " cell " << cell;
      at += want.size();
    }
    EXPECT_EQ(at, got.size()) << query;
  }
  static objects Distinct(objects list) {
    // std::unique drops neighbouring equals alone, so the list has to be sorted first.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
  }
  objects AllOf(const std::vector<std::int32_t>& cells) {
    objects all;
    for (const std::int32_t cell : cells)
      for (const lower_t* object : At(cell)) all.push_back(object);
    return all;
  }

  // One round of every query form at random cells and rectangles.
  void Queries(std::mt19937& random, int spread) {
    // One step wider on both sides than the range in which Run lays objects, so queries also reach
    // cells beyond them.
    const auto coordinate = [&] { return std::uniform_int_distribution<int>(-2, spread + 1)(random); };
    const auto a_cell = [&] { return grid_index_xy(coordinate(), coordinate()); };
    const auto a_rect = [&] {
      const int left = coordinate(), top = coordinate();
      // A width or height of 0 is drawn too, which gives empty rectangles among the random ones.
      return h_rect_t<int>{left, top, left + std::uniform_int_distribution<int>(0, 4)(random),
                           top + std::uniform_int_distribution<int>(0, 3)(random)};
    };
    // Accepts objects by the lowest bit of their id. The same rule is written twice because the
    // index passes references and the model holds pointers.
    const std::int32_t odd = std::uniform_int_distribution<int>(0, 1)(random);
    const auto holds = [odd](const lower_t& object) { return (object.id & 1) == odd; };
    const auto model_holds = [odd](const lower_t* object) { return (object->id & 1) == odd; };

    const std::int32_t cell = a_cell();
    // The first index call of the round, so equal_range itself has to bring stale keys up to date.
    const auto [first, last] = index.equal_range(cell);
    lower_list run;
    for (auto at = first; at != last; ++at) run.push_back(at->object);
    EXPECT_EQ(Sorted(run), At(cell)) << "equal_range " << cell;
    EXPECT_EQ(Sorted(index.objects_at_cell(cell)), At(cell)) << "objects_at_cell";
    const objects here = At(cell);
    EXPECT_EQ(index.find_at(cell, holds), std::any_of(here.begin(), here.end(), model_holds)) << "find_at";

    const h_rect_t<int> rect = a_rect();
    const std::vector<std::int32_t> rect_cells = CellsOf(rect);
    const objects in_rect = AllOf(rect_cells);
    EXPECT_EQ(index.find_range(rect), !in_rect.empty()) << "find_range";
    EXPECT_EQ(index.find_in_rect(rect, holds), std::any_of(in_rect.begin(), in_rect.end(), model_holds));
    lower_list collected;
    index.collect_in_rect(rect, collected);
    ExpectRuns(rect_cells, collected, "collect_in_rect");
    // A one-cell rectangle is that cell's run as it stands (an object added twice shows twice).
    const objects distinct = rect_cells.size() == 1 ? in_rect : Distinct(in_rect);
    EXPECT_EQ(Sorted(index.distinct_in_rect(rect)), distinct) << "distinct_in_rect";
    // Filtered from the expected distinct list, so a one-cell rectangle keeps its duplicates here
    // as well.
    objects selected = distinct;
    std::erase_if(selected, [&](const lower_t* object) { return !model_holds(object); });
    EXPECT_EQ(Sorted(index.select_in_rect(rect, holds)), selected) << "select_in_rect";
    EXPECT_EQ(index.any_in_rect(rect, holds), std::any_of(in_rect.begin(), in_rect.end(), model_holds));

    std::vector<std::int32_t> list(std::uniform_int_distribution<int>(1, 4)(random));
    for (std::int32_t& listed : list) listed = a_cell();
    lower_list at_cells;
    index.collect_at(list, at_cells);
    ExpectRuns(list, at_cells, "collect_at");
    const objects listed = AllOf(list);
    EXPECT_EQ(Sorted(index.distinct_at(list)), Distinct(listed)) << "distinct_at";
    EXPECT_EQ(index.any_at_cells(list, holds), std::any_of(listed.begin(), listed.end(), model_holds));
  }

  // A fresh index on a grid of the size; objects lie in [-1, spread] on both axes.
  void Run(int width, int height, int spread, std::uint32_t seed) {
    tovrane::stratum::grid_width = width;
    tovrane::stratum::grid_height = height;
    index = cell_index{};
    model_.clear();
    stale_ = false;
    // The seed fixes the random sequence, so a failing seed can be run again.
    std::mt19937 random(seed);
    std::vector<std::shared_ptr<lower_t>> made;
    const auto coordinate = [&] { return std::uniform_int_distribution<int>(-1, spread)(random); };
    for (int step = 0; step < 400 && !HasFailure(); ++step) {
      // Of ten equally likely values, three add a new object, one adds an old one, two erase, two
      // move and two query. In 400 steps that is about 80 full rounds of queries.
      switch (std::uniform_int_distribution<int>(0, 9)(random)) {
        case 0:
        case 1:
        case 2: {
          auto object = std::make_shared<lower_t>(Record(kStone, {coordinate(), coordinate()}));
          made.push_back(object);
          Add(object);
          break;
        }
        case 3:
          // Erased objects stay in `made`, so this can also bring one back into the index.
          if (!made.empty()) Add(made[random() % made.size()]);  // the same object twice
          break;
        case 4:
        case 5: {
          if (made.empty()) break;
          const std::int32_t id = made[random() % made.size()]->id;
          // Entries are matched by id, so an object added twice counts as two removals. The model
          // does not turn stale here, since an erase re-keys nothing.
          const std::size_t removed = std::erase_if(model_, [id](const entry& e) { return e.object->id == id; });
          EXPECT_EQ(index.erase_id(id), removed);
          break;
        }
        case 6:
        case 7: {  // a move, bumped or not
          if (made.empty()) break;
          lower_t& object = *made[random() % made.size()];
          object.x = coordinate();
          object.z = coordinate();
          // About half of the moves are not announced. Both sides must then keep the old cell
          // until a later bump or add.
          if (random() % 2 == 0) {
            index.bump();
            stale_ = true;
          }
          break;
        }
        default: Queries(random, spread);
      }
    }
  }

 private:
  std::vector<entry> model_;
  bool stale_ = false;
};

TEST_F(CellIndexModel, EveryQueryAgreesWithTheModelOnATabledGrid) {
  for (std::uint32_t seed = 1; seed <= 20 && !HasFailure(); ++seed) {
    SCOPED_TRACE(seed);
    // Objects are laid on 9 * 9 = 81 positions from -1 to 7, of which 7 * 5 = 35 lie in the grid,
    // so the run of cell -1 is well used.
    Run(7, 5, 7, seed);
  }
}

TEST_F(CellIndexModel, EveryQueryAgreesWithTheModelOnAGridSearchedByBisection) {
  for (std::uint32_t seed = 1; seed <= 10 && !HasFailure(); ++seed) {
    SCOPED_TRACE(seed);
    Run(1100, 1000, 8, seed);  // past the table's size; objects only near a corner, to share cells
  }
}

}  // namespace
}  // namespace unit_test
