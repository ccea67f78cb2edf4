// The floor's route graph: corridors traced once between the rooms' exit cells, a graph whose
// nodes are those exit cells (corridor edges and straight moves inside a room), and the route
// query over a copy of it that the unit controllers and the console's "route" use.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace tovrane::stratum {

class floor_t;
struct floor_holder_t;

// One traced corridor. Joining two rooms: roomA <= roomB, and for one room cellA is the end
// with the smaller point (row first). A blind corridor has roomB -1, cellA its start exit.
struct corridor_t {
  std::int32_t roomA = -1, roomB = -1;
  std::int32_t cellA = -1, cellB = -1;
  std::vector<std::int32_t> cells;        // from cellA to cellB, both included
  std::vector<std::int32_t> sortedCells;  // the same, ascending
};

// Keys (roomA, roomB) ordered by roomB then roomA, both unsigned; equal keys keep insertion order.
struct corridor_key_less {
  bool operator()(const std::pair<std::int32_t, std::int32_t>& a, const std::pair<std::int32_t, std::int32_t>& b) const {
    const auto key = [](const std::pair<std::int32_t, std::int32_t>& k) {
      return std::pair{static_cast<std::uint32_t>(k.second), static_cast<std::uint32_t>(k.first)};
    };
    return key(a) < key(b);
  }
};
struct cell_less {
  bool operator()(std::int32_t a, std::int32_t b) const {
    return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b);
  }
};

using corridor_map = std::multimap<std::pair<std::int32_t, std::int32_t>, corridor_t, corridor_key_less>;

// `path` points at a corridor's sortedCells (the corridor map outlives the graph), or is null
// for a straight move inside a room.
struct route_edge_t {
  std::int32_t length = 0;
  const std::vector<std::int32_t>* path = nullptr;
};
using route_edges = std::map<std::int32_t, route_edge_t, cell_less>;
using route_graph_t = std::map<std::int32_t, route_edges, cell_less>;

// What the corridor trace may spend on one floor: a step costs one, a corridor found the cells it
// holds. Generated floors spend a few thousand; a layout with wide open passages would otherwise
// trace paths for longer than anyone waits and hold them all.
inline constexpr std::size_t corridor_trace_budget = std::size_t{1} << 21;

// The traced corridors of a floor, in corridor-map order (the floor's cells and exitCells). Past
// the budget the walk stops, logs one line and returns the corridors found so far.
std::vector<corridor_t> trace_corridors(const floor_t& floor);
// Fills the floor's corridors and routeGraph (once, while the floor is built).
void build_route_graph(floor_t& floor);

// Enters the directed edge; an existing edge is replaced when the new one is shorter, or when
// the existing one has a path and the new one has none.
void add_route_edge(route_graph_t& graph, std::int32_t from, std::int32_t to, std::int32_t length,
                    const std::vector<std::int32_t>* path);

// The waypoints from `from` to `to` (both included), empty when there is no route; corridors
// holding a blocked cell are left out for this query only.
std::vector<std::int32_t> route_cells(const floor_t& floor, std::int32_t from, std::int32_t to,
                                      const std::vector<std::int32_t>& blocked);
// The same on the holder's floor; empty without a floor.
std::vector<std::int32_t> route_cells(const floor_holder_t& holder, std::int32_t from, std::int32_t to,
                                      const std::vector<std::int32_t>& blocked);

}  // namespace tovrane::stratum
