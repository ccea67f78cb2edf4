// The cell index of floor objects: 300 objects on a 60 x 60 grid, 100,000 `find_at` and
// `any_in_rect` (3 x 3) queries without a bump, beside a linear scan of the same objects.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid.h"
#include "battle/system/cell_index.h"
#include "battle/unit/lower.h"
#include "data/random/xorshift.h"

namespace {

using namespace tovrane::battle::unit;

constexpr int kSide = 60;
constexpr int kObjects = 300;
constexpr int kQueries = 100000;

// Holds the same objects twice, in the index and in a plain list, so both kinds of query test
// identical data.
struct fixture {
  cell_index index;
  std::vector<std::shared_ptr<lower_t>> plain;
  std::vector<tovrane::horizontal_t<int>> cells;  // the query cells

  fixture() {
    // The grid's size is global state, set here before the first object is added.
    tovrane::stratum::grid_width = kSide;
    tovrane::stratum::grid_height = kSide;
    tovrane::Xorshift::xorshift_t<64> random;
    for (int i = 0; i < kObjects; ++i) {
      lower_creation_record_t record;
      record.id = 0x20000000 + i;
      record.x = static_cast<int>(random.next() % kSide);
      record.z = static_cast<int>(random.next() % kSide);
      auto object = std::make_shared<lower_t>(record);
      // The index gets its copy of the pointer first; the move on the next line leaves `object`
      // empty.
      index.add(object);
      plain.push_back(std::move(object));
    }
    for (int i = 0; i < kQueries; ++i) {
      cells.push_back({static_cast<int>(random.next() % kSide), static_cast<int>(random.next() % kSide)});
    }
    // Runs once after the last add, so no timed loop contains a refresh call.
    index.refresh();
  }
};

// Built on the first call and shared by the four benchmarks, each of which calls it before its
// timed loop.
fixture& Data() {
  static fixture data;
  return data;
}

// True for no object: every object of the cell is tried.
bool Never(const lower_t& object) { return object.id < 0; }

void BM_FindAtIndex(benchmark::State& state) {
  fixture& data = Data();
  for (auto _ : state) {
    int hits = 0;
    // Turning the cell into a grid index is part of the timed work.
    for (const auto& cell : data.cells) hits += data.index.find_at(tovrane::stratum::grid_index(cell), Never) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_FindAtIndex)->Unit(benchmark::kMillisecond);

void BM_FindAtScan(benchmark::State& state) {
  fixture& data = Data();
  for (auto _ : state) {
    int hits = 0;
    for (const auto& cell : data.cells) {
      for (const auto& object : data.plain) {
        // A cell's y is compared with the object's z. Since Never rejects each match, the break is
        // not reached and a query passes all 300 objects: 30 million position tests per iteration.
        if (object->x == cell.x && object->z == cell.y && Never(*object)) {
          ++hits;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_FindAtScan)->Unit(benchmark::kMillisecond);

void BM_AnyInRectIndex(benchmark::State& state) {
  fixture& data = Data();
  for (auto _ : state) {
    int hits = 0;
    for (const auto& cell : data.cells) {
      // The right and bottom edges are exclusive: cell (10, 20) gives {9, 19, 12, 22}, columns 9
      // to 11 and rows 19 to 21. Cells on the border give rectangles that reach outside the grid,
      // from -1 or up to 61.
      hits += data.index.any_in_rect({cell.x - 1, cell.y - 1, cell.x + 2, cell.y + 2}, Never) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_AnyInRectIndex)->Unit(benchmark::kMillisecond);

void BM_AnyInRectScan(benchmark::State& state) {
  fixture& data = Data();
  for (auto _ : state) {
    int hits = 0;
    for (const auto& cell : data.cells) {
      for (const auto& object : data.plain) {
        // Inclusive bounds here cover the same 3 x 3 cells as the index's rectangle.
        if (object->x >= cell.x - 1 && object->x <= cell.x + 1 && object->z >= cell.y - 1 && object->z <= cell.y + 1 &&
            Never(*object)) {
          ++hits;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_AnyInRectScan)->Unit(benchmark::kMillisecond);

}  // namespace
