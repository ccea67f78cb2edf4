// The one live dungeon floor: the floor object with its generator map and its overlay caches,
// owned by the battle system's floor holder, its construction from a generator function, and
// the cell queries and the grid dump over it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/rogue/rogue_map.h"
#include "battle/stratum/grid_types.h"
#include "battle/stratum/overlay_caches.h"
#include "battle/stratum/route_graph.h"
#include "core/node/advancer.h"
#include "core/node/draw_node.h"
#include "data/stratum/room_records.h"

namespace tovrane::stratum {

using rogue_generator = std::function<void(ROGUE::CRogueMap&)>;

class floor_t {
 public:
  // Runs the generator on a new map and publishes the cell map's size in the grid globals.
  // Throws what the generator throws, and std::bad_function_call for an empty generator.
  floor_t(const rogue_generator& generator, draw::container_t* draw_nodes, advancer::container_t* advancer_nodes);
  floor_t(const floor_t&) = delete;
  floor_t& operator=(const floor_t&) = delete;

  std::unique_ptr<ROGUE::CRogueMap> map;
  fieldinf_t field{};
  std::int32_t tipW = 0, tipH = 0, cellCount = 0;
  std::int32_t roomCount = 0;
  std::vector<h_rect_t<int>> roomRects;
  std::vector<std::vector<grid_no>> exitCells;
  // Built once with the floor; the graph's edges point into the corridors.
  corridor_map corridors;
  route_graph_t routeGraph;
  std::int32_t currentRoom = -1;  // the player's room index
  std::uint8_t changed = 1;       // the map changed since the last backup
  std::vector<std::uint8_t> backup;
  // The live grid overlays (battle/stratum/overlays/grid_overlays.h).
  overlay_caches_t overlays;
  // The battle scene's node containers (borrowed; null outside a battle scene).
  advancer::container_t* advancer_nodes = nullptr;
  draw::container_t* draw_nodes = nullptr;
  // Every reader of cells and rooms goes through this one.
  ROGUE::CRogueMap* mapRef = nullptr;
  floor_t* back_references[3] = {};

 private:
  // Room rectangles and exit cells from the cell map.
  void measure_rooms();
};

struct floor_holder_t {
  std::unique_ptr<floor_t> floor;
  floor_t* back_references[3] = {};
};

// The floor object's construction (its steps up to publishing the size).
std::unique_ptr<floor_t> build_floor(const rogue_generator& generator, draw::container_t* draw_nodes,
                                     advancer::container_t* advancer_nodes);
// False when the holder already owns a floor, or when the build threw (no floor is kept).
bool build_stratum(floor_holder_t& holder, draw::container_t* draw_nodes, advancer::container_t* advancer_nodes,
                   const rogue_generator& generator);

// Room index (room - 1) of a room cell; -1 for any other cell and any index outside the floor.
std::int32_t room_index_of_cell(const floor_t& floor, std::int32_t index);
std::int32_t room_index_of_cell(const floor_holder_t& holder, std::int32_t index);
// The room's rectangle (right and bottom exclusive); all zero past the room count.
h_rect_t<int> room_rect(const floor_holder_t& holder, std::int32_t room_index);
// The room's exit cells, ascending; a shared empty list past the room count.
const std::vector<grid_no>& room_exit_cells(const floor_holder_t& holder, std::int32_t room_index);

// The cell at a point; `outside_cell` outside the floor.
const cell_t& cell_at(const floor_t& floor, horizontal_t<int> point);
// {room index (room - 1) or -1, cell index}.
std::pair<std::int32_t, grid_no> grid_room_at(const floor_t& floor, horizontal_t<int> point);
// Not a wall and in no room. False outside the grid.
bool grid_cell_is_passage(const floor_t& floor, horizontal_t<int> point);

// The cell-grid lines of the grid dump: an empty line, "grid        (W,H)", then one line per
// row ('#' wall, 'X' off the floor, the room index, or a space).
std::vector<std::string> grid_dump_lines(const floor_t& floor);
// The block picture, then the cell grid, to the log stream.
void dump_grid(floor_t& floor);

}  // namespace tovrane::stratum
