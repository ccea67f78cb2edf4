// Route queries over a copy of the floor's route graph: blocked corridors dropped, start and
// goal joined, distances relaxed from the goal depth first (explicit stack, ascending
// neighbours), then the chain of next cells walked from the start. And the passage between two
// cells along one traced corridor.
#include "battle/stratum/route_query.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/route_graph.h"

namespace tovrane::stratum {
namespace {

constexpr std::int32_t unreached = 16777215;

struct distance_entry {
  std::int32_t cell = -1, next = -1, distance = unreached;
};

void drop_blocked(route_graph_t& graph, std::int32_t blocked) {
  for (auto node = graph.begin(); node != graph.end();) {
    std::erase_if(node->second, [blocked](const auto& edge) {
      const std::vector<std::int32_t>* path = edge.second.path;
      return path != nullptr && std::binary_search(path->begin(), path->end(), blocked);
    });
    node = node->second.empty() ? graph.erase(node) : std::next(node);
  }
}

void join(route_graph_t& graph, std::int32_t width, std::int32_t u, std::int32_t v) {
  const std::int32_t length = std::max(1, std::abs(u % width - v % width) + std::abs(u / width - v / width));
  add_route_edge(graph, u, v, length, nullptr);
  add_route_edge(graph, v, u, length, nullptr);
}

void connect(const floor_t& floor, route_graph_t& graph, std::int32_t cell) {
  if (graph.contains(cell)) return;
  const std::int32_t width = std::max(1, floor.tipW);
  const std::int32_t room = room_index_of_cell(floor, cell);
  for (const auto& [key, record] : floor.corridors) {
    if (room != -1) {
      if (record.roomA == record.roomB) continue;
      if (record.roomA == room) join(graph, width, cell, record.cellA);
      if (record.roomB == room) join(graph, width, cell, record.cellB);
    } else if (std::binary_search(record.sortedCells.begin(), record.sortedCells.end(), cell)) {
      join(graph, width, cell, record.cellA);
      join(graph, width, cell, record.cellB);
    }
  }
}

// Depth-first relaxation from the goal; a node's own distance is taken when its relaxation
// starts, as a recursive relaxation would.
void relax_from(const route_graph_t& graph, std::unordered_map<std::int32_t, distance_entry>& entries,
                std::int32_t goal) {
  struct frame {
    std::int32_t node, distance;
    route_edges::const_iterator edge, end;
  };
  std::vector<frame> stack;
  const auto push = [&](std::int32_t node) {
    const auto found = graph.find(node);
    if (found == graph.end() || found->second.empty()) return;
    stack.push_back({node, entries[node].distance, found->second.begin(), found->second.end()});
  };
  push(goal);
  while (!stack.empty()) {
    frame& top = stack.back();
    if (top.edge == top.end) {
      stack.pop_back();
      continue;
    }
    const auto [b, edge] = *top.edge++;
    const std::int32_t through = top.distance + edge.length;
    distance_entry& entry = entries.try_emplace(b).first->second;
    if (through < entry.distance) {
      entry.distance = through;
      entry.next = top.node;
      push(b);
    }
  }
}

bool holds_avoided(const corridor_t& corridor, const std::vector<std::int32_t>& avoid) {
  for (const std::int32_t cell : avoid) {
    if (std::ranges::binary_search(corridor.sortedCells, cell)) return true;
  }
  return false;
}

// Whether a cell beside `cell` (left, right, above or below) lies in the room.
bool beside_room(const floor_t& floor, const std::int32_t cell, const std::int32_t room) {
  const horizontal_t<int> at = grid_cell_from_index(cell);
  for (const auto& [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
    const grid_no next = grid_index_xy(at.x + dx, at.y + dy);
    if (next >= 0 && room_index_of_cell(floor, next) == room) return true;
  }
  return false;
}

// The position in the corridor the way to `to` ends at: `to` itself, or the end beside its room;
// -1 when the corridor does not lead there.
std::int64_t end_position(const floor_t& floor, const corridor_t& corridor, const std::int32_t to) {
  const auto at = std::ranges::find(corridor.cells, to);
  if (at != corridor.cells.end()) return at - corridor.cells.begin();
  const std::int32_t room = room_index_of_cell(floor, to);
  if (room == -1 || corridor.cells.empty()) return -1;
  if (beside_room(floor, corridor.cells.front(), room)) return 0;
  if (beside_room(floor, corridor.cells.back(), room)) return static_cast<std::int64_t>(corridor.cells.size()) - 1;
  return -1;
}

}  // namespace

std::vector<std::int32_t> route_cells(const floor_t& floor, std::int32_t from, std::int32_t to,
                                      const std::vector<std::int32_t>& blocked) {
  const std::int32_t from_room = room_index_of_cell(floor, from);
  if (from_room != -1 && from_room == room_index_of_cell(floor, to)) return {from, to};
  route_graph_t graph = floor.routeGraph;
  for (const std::int32_t cell : blocked) drop_blocked(graph, cell);
  connect(floor, graph, from);
  connect(floor, graph, to);
  std::unordered_map<std::int32_t, distance_entry> entries;
  for (const auto& [node, edges] : graph) entries[node] = {node, -1, unreached};
  entries.try_emplace(from, distance_entry{from, -1, unreached});
  entries[to] = {to, -1, 0};
  relax_from(graph, entries, to);
  std::vector<std::int32_t> result;
  // Each next cell is strictly nearer the goal, so the chain ends; the bound is a safeguard.
  for (std::int32_t v = from; v != -1 && result.size() <= entries.size();) {
    const auto found = entries.find(v);
    if (found == entries.end() || found->second.cell == -1) break;
    result.push_back(v);
    v = found->second.next;
  }
  if (result.empty() || result.back() != to) return {};
  return result;
}

std::vector<std::int32_t> route_cells(const floor_holder_t& holder, std::int32_t from, std::int32_t to,
                                      const std::vector<std::int32_t>& blocked) {
  if (!holder.floor) return {};
  return route_cells(*holder.floor, from, to, blocked);
}

void add_route_edge(route_graph_t& graph, std::int32_t from, std::int32_t to, std::int32_t length,
                    const std::vector<std::int32_t>* path) {
  auto [edge, added] = graph[from].try_emplace(to, route_edge_t{length, path});
  if (added) return;
  if (length < edge->second.length || (edge->second.path != nullptr && path == nullptr)) {
    edge->second = {length, path};
  }
}

corridor_span_t corridor_route(const floor_holder_t& holder, const std::int32_t from, const std::int32_t to,
                               const std::vector<std::int32_t>& avoid) {
  if (holder.floor == nullptr) return {};
  const floor_t& floor = *holder.floor;
  for (const auto& [key, corridor] : floor.corridors) {
    if (!std::ranges::binary_search(corridor.sortedCells, from) || holds_avoided(corridor, avoid)) continue;
    const std::int64_t start = std::ranges::find(corridor.cells, from) - corridor.cells.begin();
    const std::int64_t end = end_position(floor, corridor, to);
    if (end < 0) continue;
    // The stretch from the cell after `from` to the end toward `to`, in the corridor's order.
    corridor_span_t span;
    span.reversed = end < start;
    span.first = static_cast<std::size_t>(span.reversed ? end : std::min(start + 1, end));
    span.last = static_cast<std::size_t>(span.reversed ? start - 1 : end);
    span.cells = corridor.cells;
    span.valid = true;
    return span;
  }
  return {};
}

}  // namespace tovrane::stratum
