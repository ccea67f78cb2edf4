// Building the floor object and reading its cells.
#include "battle/stratum/floor.h"

#include <algorithm>

#include "battle/stratum/grid.h"
#include "device/d3d/d3d_application.h"
#include "tlib/sys/log_stream.h"

namespace tovrane::stratum {

// Builds a floor by running the generator on a new cell map, then derives what the rest of the
// battle reads: the grid globals, the room rectangles, the exit cells and the route graph.
// build_stratum places the finished floor in the holder, and the query functions read cells
// through mapRef. The sizes are published before measure_rooms, because grid_index is given only a
// point. Map room numbers start at 1 and room indices at 0, so the functions here convert between
// them.
floor_t::floor_t(const rogue_generator& generator, draw::container_t* draw_nodes_,
                 advancer::container_t* advancer_nodes_)
    : map(std::make_unique<ROGUE::CRogueMap>()), advancer_nodes(advancer_nodes_), draw_nodes(draw_nodes_) {
  mapRef = map.get();
  D3DApplication::AddResetCallback(&ROGUE::CRogueMap::OnDeviceReset, mapRef);
  for (floor_t*& reference : back_references) reference = this;
  if (!generator) throw std::bad_function_call();
  generator(*map);
  grid_width = map->tipW;
  grid_height = map->tipH;
  grid_cell_count = map->tipW * map->tipH;
  tipW = grid_width;
  tipH = grid_height;
  cellCount = grid_cell_count;
  measure_rooms();
  build_route_graph(*this);
  map->BuildRadar(0, true);
}

void floor_t::measure_rooms() {
  roomCount = static_cast<std::int32_t>(map->rooms.size());
  roomRects.assign(static_cast<std::size_t>(roomCount), h_rect_t<int>{0, 0, 0, 0});
  exitCells.assign(static_cast<std::size_t>(roomCount), {});
  for (std::int32_t room = 1; room <= roomCount; ++room) {
    const auto index = static_cast<std::size_t>(room - 1);
    std::int32_t x1, y1, x2, y2;
    // GetRoomBounds answers the last column and row inside the room, and the + 1 makes them
    // exclusive: a room over columns 3 to 7 gets left 3 and right 8. A room without bounds keeps
    // its zero rectangle, so the slots stay in step with the room indices.
    if (map->GetRoomBounds(room, x1, y1, x2, y2)) roomRects[index] = {x1, y1, x2 + 1, y2 + 1};
    std::vector<ROGUE::SPoint> exits;
    map->GetRoomExit(room, exits);
    std::vector<grid_no>& cells = exitCells[index];
    for (const ROGUE::SPoint& exit : exits) {
      const grid_no cell = grid_index({exit.x, exit.y});
      // An exit without a cell in the grid is dropped, so the list can be shorter than the map's
      // own exit list.
      if (cell != grid_no_none) cells.push_back(cell);
    }
    std::sort(cells.begin(), cells.end());
  }
}

// A cell of room 3 answers 2; a cell whose room is 0 or less belongs to no room and answers -1.
std::int32_t room_index_of_cell(const floor_t& floor, std::int32_t index) {
  if (index < 0 || index >= floor.cellCount) return -1;
  const std::int32_t room = floor.mapRef->tips[static_cast<std::size_t>(index)].room;
  return room > 0 ? room - 1 : -1;
}

std::int32_t room_index_of_cell(const floor_holder_t& holder, std::int32_t index) {
  return holder.floor ? room_index_of_cell(*holder.floor, index) : -1;
}

h_rect_t<int> room_rect(const floor_holder_t& holder, std::int32_t room_index) {
  if (!holder.floor || room_index < 0 || room_index >= holder.floor->roomCount) return {0, 0, 0, 0};
  return holder.floor->roomRects[static_cast<std::size_t>(room_index)];
}

// The reference points into the floor's own list, so it must not be kept beyond the floor. The
// static empty list gives the refusals something that outlives the call.
const std::vector<grid_no>& room_exit_cells(const floor_holder_t& holder, std::int32_t room_index) {
  static const std::vector<grid_no> none;
  if (!holder.floor || room_index < 0 || room_index >= holder.floor->roomCount) return none;
  return holder.floor->exitCells[static_cast<std::size_t>(room_index)];
}

std::unique_ptr<floor_t> build_floor(const rogue_generator& generator, draw::container_t* draw_nodes,
                                     advancer::container_t* advancer_nodes) {
  // The floor is made on the heap and stays at that address, which its back_references rely on.
  return std::make_unique<floor_t>(generator, draw_nodes, advancer_nodes);
}

bool build_stratum(floor_holder_t& holder, draw::container_t* draw_nodes, advancer::container_t* advancer_nodes,
                   const rogue_generator& generator) {
  if (holder.floor) return false;
  try {
    // The holder is assigned only after the constructor has finished, so a throwing generator
    // leaves it empty and a later call can try again.
    holder.floor = build_floor(generator, draw_nodes, advancer_nodes);
  } catch (...) {
    return false;
  }
  for (int i = 0; i < 3; ++i) holder.back_references[i] = holder.floor->back_references[i];
  return true;
}

const cell_t& cell_at(const floor_t& floor, horizontal_t<int> point) {
  const grid_no index = grid_index(point);
  // The unsigned comparison refuses both ends at once: an index of -1 becomes 4294967295, which is
  // above any cell count.
  if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(floor.cellCount)) return outside_cell;
  return floor.mapRef->tips[static_cast<std::size_t>(index)];
}

std::pair<std::int32_t, grid_no> grid_room_at(const floor_t& floor, horizontal_t<int> point) {
  const cell_t& cell = cell_at(floor, point);
  const std::int32_t room_index = cell.room - 1;
  // Room 0 gives -1, which turns into a huge unsigned number and fails the test, so the answer is
  // -1.
  const bool inside = static_cast<std::uint32_t>(room_index) < static_cast<std::uint32_t>(floor.cellCount);
  return {inside ? room_index : -1, grid_index(point)};
}

bool grid_cell_is_passage(const floor_t& floor, horizontal_t<int> point) {
  const cell_t& cell = cell_at(floor, point);
  // Outside the grid cell_at hands over outside_cell, whose own kind and room then decide the
  // answer.
  return cell.kind != cell_wall && cell.room <= 0;
}

std::vector<std::string> grid_dump_lines(const floor_t& floor) {
  const ROGUE::CRogueMap& map = *floor.mapRef;
  std::vector<std::string> lines{"", "grid        (" + std::to_string(map.tipW) + "," + std::to_string(map.tipH) + ")"};
  for (std::int32_t y = 0; y < map.tipH; ++y) {
    std::string line(8, ' ');
    for (std::int32_t x = 0; x < map.tipW; ++x) {
      // Cells lie row after row: on a map 10 wide, x 3 and y 2 is cell 23.
      const cell_t& cell = map.tips[static_cast<std::size_t>(y * map.tipW + x)];
      // The wall test comes first, so a wall whose flag is 0 still shows as '#' and not as 'X'.
      if (cell.kind == cell_wall) {
        line += '#';
      } else if (cell.flag == 0) {
        line += 'X';
      } else if (cell.room > 0) {
        line += std::to_string(cell.room - 1);
      } else {
        line += ' ';
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void dump_grid(floor_t& floor) {
  floor.mapRef->dump();
  LOG::logstream& log = LOG::logstream::instance();
  for (const std::string& line : grid_dump_lines(floor)) log << std::string_view(line) << LOG::endl;
}

}  // namespace tovrane::stratum
