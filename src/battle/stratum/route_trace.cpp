// Tracing the corridors that leave every room exit, and turning them into the route graph.
// The walk enumerates paths depth first on an explicit stack, in a fixed neighbour order
// (north, east, south, west) that decides ties between equal corridors. Every path through the
// passages is a corridor, so a wide open passage area has more paths than any floor could use:
// the walk spends at most `corridor_trace_budget` a floor, then keeps what it has found.
#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>

#include "battle/stratum/floor.h"
#include "battle/stratum/route_graph.h"
#include "tlib/sys/log.h"

namespace tovrane::stratum {
namespace {

enum class cell_class { wall, passage, room };

struct record_less {
  bool operator()(const corridor_t& a, const corridor_t& b) const {
    const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    const auto key = [&u](const corridor_t& r) { return std::tuple{u(r.roomB), u(r.roomA), u(r.cellB), u(r.cellA)}; };
    if (key(a) != key(b)) return key(a) < key(b);
    return std::lexicographical_compare(a.sortedCells.begin(), a.sortedCells.end(), b.sortedCells.begin(),
                                        b.sortedCells.end(), [&u](std::int32_t x, std::int32_t y) { return u(x) < u(y); });
  }
};

class tracer {
 public:
  explicit tracer(const floor_t& floor)
      : map_(*floor.mapRef), visited_(static_cast<std::size_t>(std::max(0, floor.cellCount)), 0) {}

  void trace(std::int32_t start_room, std::int32_t start);
  std::set<corridor_t, record_less>& records() { return records_; }
  bool exhausted() const { return steps_left_ == 0; }

 private:
  // Takes `cost` from the budget: a step costs one, a corridor found the cells it copies.
  bool spend(std::size_t cost) {
    steps_left_ = cost < steps_left_ ? steps_left_ - cost : 0;
    return steps_left_ != 0;
  }

  struct frame {
    std::int32_t cell, prev;
    int next_dir = 0;
    bool blind = true;
    std::vector<std::int32_t> added;  // cells this frame put into the visited set
  };

  // The neighbour's index (-1 outside the grid) and its class.
  std::pair<std::int32_t, cell_class> neighbour(std::int32_t cell, int dir) const {
    static constexpr int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    const std::int32_t x = cell % map_.tipW + dx[dir], y = cell / map_.tipW + dy[dir];
    if (x < 0 || y < 0 || x >= map_.tipW || y >= map_.tipH) return {-1, cell_class::wall};
    const std::int32_t index = y * map_.tipW + x;
    const cell_t& c = map_.tips[static_cast<std::size_t>(index)];
    if (c.room > 0) return {index, cell_class::room};
    return {index, c.kind != cell_wall ? cell_class::passage : cell_class::wall};
  }
  std::int32_t room_of(std::int32_t cell) const { return map_.tips[static_cast<std::size_t>(cell)].room - 1; }
  void add_record(std::int32_t start_room, std::int32_t start, std::int32_t other_room, std::int32_t end);

  const ROGUE::CRogueMap& map_;
  std::vector<std::uint8_t> visited_;
  std::vector<std::int32_t> path_;
  std::set<corridor_t, record_less> records_;
  std::size_t steps_left_ = corridor_trace_budget;
};

void tracer::add_record(std::int32_t a, std::int32_t s, std::int32_t b, std::int32_t c) {
  corridor_t record;
  if (b == -1 || a < b || (a == b && s < c)) {  // a cell index orders by row, then column
    record = {a, b, s, c, path_, {}};
  } else {
    record = {b, a, c, s, std::vector<std::int32_t>(path_.rbegin(), path_.rend()), {}};
  }
  record.sortedCells = record.cells;
  std::sort(record.sortedCells.begin(), record.sortedCells.end());
  records_.insert(std::move(record));
}

void tracer::trace(std::int32_t start_room, std::int32_t start) {
  if (start < 0 || start >= static_cast<std::int32_t>(visited_.size()) || exhausted()) return;
  path_.clear();
  std::vector<frame> stack;
  stack.push_back({start, -1, 0, true, {}});
  path_.push_back(start);
  while (!stack.empty()) {
    frame& top = stack.back();
    if (top.next_dir < 4) {
      const auto [n, kind] = neighbour(top.cell, top.next_dir++);
      if (kind == cell_class::wall || n == top.prev) continue;
      top.blind = false;
      if (kind == cell_class::room) {
        if (top.cell != start) {
          if (!spend(path_.size())) return;  // no walk follows, so the visited marks no longer matter
          add_record(start_room, start, room_of(n), top.cell);
        }
        continue;
      }
      if (visited_[static_cast<std::size_t>(n)]) continue;
      if (!spend(1)) return;
      visited_[static_cast<std::size_t>(n)] = 1;
      top.added.push_back(n);
      const std::int32_t from = top.cell;
      stack.push_back({n, from, 0, true, {}});  // invalidates `top`
      path_.push_back(n);
      continue;
    }
    if (top.blind) {
      if (!spend(path_.size())) return;
      add_record(start_room, start, -1, top.cell);
    }
    for (const std::int32_t cell : top.added) visited_[static_cast<std::size_t>(cell)] = 0;
    stack.pop_back();
    path_.pop_back();
  }
}

}  // namespace

std::vector<corridor_t> trace_corridors(const floor_t& floor) {
  tracer walker(floor);
  for (std::int32_t room = 0; room < floor.roomCount; ++room) {
    for (const grid_no exit : floor.exitCells[static_cast<std::size_t>(room)]) walker.trace(room, exit);
  }
  if (walker.exhausted()) LogLineA("corridor trace stopped: too many paths through the passages");
  return {walker.records().begin(), walker.records().end()};
}

void build_route_graph(floor_t& floor) {
  for (corridor_t& record : trace_corridors(floor)) {
    const std::pair key{record.roomA, record.roomB};
    floor.corridors.emplace(key, std::move(record));
  }
  for (const auto& [key, record] : floor.corridors) {
    if (record.roomA == -1 || record.roomB == -1) continue;
    const auto length = static_cast<std::int32_t>(record.sortedCells.size());
    add_route_edge(floor.routeGraph, record.cellA, record.cellB, length, &record.sortedCells);
    add_route_edge(floor.routeGraph, record.cellB, record.cellA, length, &record.sortedCells);
  }
  const std::int32_t width = std::max(1, floor.tipW);
  for (const std::vector<grid_no>& exits : floor.exitCells) {
    for (const grid_no a : exits) {
      for (const grid_no b : exits) {
        if (a == b) continue;
        const std::int32_t length = std::abs(a % width - b % width) + std::abs(a / width - b / width);
        add_route_edge(floor.routeGraph, a, b, length, nullptr);
        add_route_edge(floor.routeGraph, b, a, length, nullptr);
      }
    }
  }
}

}  // namespace tovrane::stratum
