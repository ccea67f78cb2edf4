// Generated floors per second: the default layout through the floor generator (a new seed each
// time; the floor object with its rooms, route graph and radar words) beside the map generator
// alone on the same seeds, and an 8 x 8 block layout through the map generator's three stages.
// Routes per second between the two rooms farthest apart of one floor: the route graph's query
// beside a breadth-first search over the cells. A floor that fails to build ends the run with an
// error, so the figures only ever count built floors.
#include <benchmark/benchmark.h>

#include <deque>
#include <optional>

#include "battle/stratum/route_graph.h"

#include "battle/stratum/floor_generator.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"

namespace {

xorshift128_t SeedOf(std::uint32_t i) { return {i * 2654435761u + 1, i ^ 0x9E3779B9u, 12345u + i, 0xDEADBEEFu - i}; }

void DefaultLayoutFloor(benchmark::State& state) {
  SetLogSwitch(0);
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  std::uint32_t i = 0;
  for (auto _ : state) {
    const xorshift128_t seed = SeedOf(i++);
    tovrane::stratum::floor_holder_t holder;
    const bool built = tovrane::stratum::make_rogue_generator(holder, &seed, nullptr, nullptr, 0, 1, nullptr);
    benchmark::DoNotOptimize(built);
    if (!built) {
      state.SkipWithError("a floor failed to build");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DefaultLayoutFloor);

void DefaultLayoutMapOnly(benchmark::State& state) {
  SetLogSwitch(0);
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  std::uint32_t i = 0;
  for (auto _ : state) {
    const xorshift128_t seed = SeedOf(i++);
    ROGUE::CRogueMap map;
    try {
      tovrane::stratum::CreateRogueMap(map, 1, seed);
    } catch (...) {
      state.SkipWithError("a map failed to build");
      break;
    }
    benchmark::DoNotOptimize(map.tips.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DefaultLayoutMapOnly);

// One floor and the centres of its two rooms farthest apart (by their rectangles' centres).
struct far_rooms {
  tovrane::stratum::floor_holder_t holder;
  std::int32_t from = -1, to = -1;
};
far_rooms& FarRooms() {
  static far_rooms rooms = [] {
    SetLogSwitch(0);
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    far_rooms r;
    const xorshift128_t seed = SeedOf(7);
    tovrane::stratum::make_rogue_generator(r.holder, &seed, nullptr, nullptr, 0, 1, nullptr);
    const tovrane::stratum::floor_t& floor = *r.holder.floor;
    const auto centre = [&](std::int32_t room) {
      const auto& rect = floor.roomRects[static_cast<std::size_t>(room)];
      return std::pair{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    };
    std::int32_t best = -1;
    for (std::int32_t a = 0; a < floor.roomCount; ++a) {
      for (std::int32_t b = a + 1; b < floor.roomCount; ++b) {
        const auto [ax, ay] = centre(a);
        const auto [bx, by] = centre(b);
        const std::int32_t d = std::abs(ax - bx) + std::abs(ay - by);
        if (d > best) {
          best = d;
          r.from = ay * floor.tipW + ax;
          r.to = by * floor.tipW + bx;
        }
      }
    }
    return r;
  }();
  return rooms;
}

void RouteGraphFarRooms(benchmark::State& state) {
  far_rooms& rooms = FarRooms();
  for (auto _ : state) {
    const std::vector<std::int32_t> route = tovrane::stratum::route_cells(rooms.holder, rooms.from, rooms.to, {});
    if (route.empty()) {
      state.SkipWithError("no route");
      break;
    }
    benchmark::DoNotOptimize(route.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RouteGraphFarRooms);

// The same pair by a breadth-first search over every cell that is not a wall.
void CellSearchFarRooms(benchmark::State& state) {
  far_rooms& rooms = FarRooms();
  const ROGUE::CRogueMap& map = *rooms.holder.floor->mapRef;
  for (auto _ : state) {
    std::vector<std::int32_t> previous(map.tips.size(), -2);
    std::deque<std::int32_t> queue{rooms.from};
    previous[static_cast<std::size_t>(rooms.from)] = -1;
    while (!queue.empty() && previous[static_cast<std::size_t>(rooms.to)] == -2) {
      const std::int32_t cell = queue.front();
      queue.pop_front();
      const std::int32_t x = cell % map.tipW, y = cell / map.tipW;
      for (const auto& [dx, dy] : {std::pair{0, -1}, {1, 0}, {0, 1}, {-1, 0}}) {
        const std::int32_t nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= map.tipW || ny >= map.tipH) continue;
        const std::int32_t next = ny * map.tipW + nx;
        if (previous[static_cast<std::size_t>(next)] != -2 ||
            map.tips[static_cast<std::size_t>(next)].kind == tovrane::stratum::cell_wall) {
          continue;
        }
        previous[static_cast<std::size_t>(next)] = cell;
        queue.push_back(next);
      }
    }
    if (previous[static_cast<std::size_t>(rooms.to)] == -2) {
      state.SkipWithError("no path");
      break;
    }
    benchmark::DoNotOptimize(previous.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CellSearchFarRooms);

void EightByEightBlocks(benchmark::State& state) {
  std::uint32_t i = 0;
  for (auto _ : state) {
    global_xorshift128() = SeedOf(i++);
    ROGUE::CRogueMap map;
    const bool built = map.SplitRect(12, 12, 8, 8, 1, 1, 3, 3) && map.SetPass() && map.SetTip(10, 10, 13, 13, 6, 6);
    benchmark::DoNotOptimize(built);
    if (!built) {
      state.SkipWithError("a map failed to build");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EightByEightBlocks);

}  // namespace
