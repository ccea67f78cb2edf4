// Route queries over a copy of the floor's route graph: blocked corridors dropped, start and
// goal joined, distances relaxed from the goal depth first (explicit stack, ascending
// neighbours), then the chain of next cells walked from the start.
#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "battle/stratum/floor.h"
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

}  // namespace tovrane::stratum
