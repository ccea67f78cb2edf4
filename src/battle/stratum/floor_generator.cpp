// The floor generator's two generator functions and the size of one-room floors.
#include "battle/stratum/floor_generator.h"

#include <algorithm>
#include <stdexcept>

#include "data/config/bt_config.h"
#include "data/random/xorshift128_draws.h"
#include "tlib/sys/log.h"

namespace tovrane::stratum {
namespace {

// Decides what a new floor looks like and fills its map. make_rogue_generator picks by mode
// between CreateRogueMap and CreateFixedMap and wraps the choice in a function, which
// build_stratum runs while the floor is constructed; an exception thrown there comes back as
// false. Draws made here use local copies of the seed, so the caller's seed is unchanged. The
// order of the draws is part of the result: changing it gives other floors for the same seed.
constexpr floor_size_t fallback_size = {21, 15};

[[noreturn]] void fail(const char* line) {
  // The exception's text is the same for each stage and build_stratum drops it, so this log line
  // is what tells which stage failed.
  LogLineA(line);
  throw std::domain_error("rouge map error.");
}

// A range from two configuration entries, put in order.
std::int32_t draw_from_entries(std::int32_t low_id, std::int32_t low_default, std::int32_t high_id,
                               std::int32_t high_default, xorshift128_t& state) {
  const std::int32_t a = btconfig_int(low_id, low_default), b = btconfig_int(high_id, high_default);
  // Entries of 20 and 10 give the same range as 10 and 20.
  return random_range_on(std::min(a, b), std::max(a, b), state);
}

}  // namespace

void CreateRogueMap(ROGUE::CRogueMap& map, std::int32_t key, const xorshift128_t& seed) {
  xorshift128_t local = seed;
  const roominf_t* const record = select_roominf(key, local);
  const room_layout_t l = record ? record->layout() : default_room_layout;
  // Equal limits take no draw. The result is passed to SplitRect as both minimum and maximum,
  // which leaves it a single room count.
  const std::int32_t count = l.room_min == l.room_max
                                 ? l.room_min
                                 : random_range_on(std::min(l.room_min, l.room_max), std::max(l.room_min, l.room_max), local);
  // The global state starts at the seed itself and not at the local state already moved on by the
  // draws above. It must be set before the stages below run.
  global_xorshift128() = seed;
  if (!map.SplitRect(count, count, l.block_w, l.block_h, l.room_min_w, l.room_min_h, l.room_max_w, l.room_max_h))
    fail("CreateRogueMap: SplitRect error.");
  if (!map.SetPass()) fail("CreateRogueMap: SetPass error.");
  if (!map.SetTip(l.col_min, l.row_min, l.col_max, l.row_max, l.tip_room_min_w, l.tip_room_min_h))
    fail("CreateRogueMap: SetTip error.");
}

void CreateFixedMap(ROGUE::CRogueMap& map, std::int32_t w, std::int32_t h) {
  // The border adds 2 + 2 columns and 2 + 3 rows, so a room of 21 x 15 gives a map of 25 x 20. The
  // sums are made in 64 bits because a size near the 32-bit limit would overflow.
  const std::int64_t width = std::int64_t{w} + 4, height = std::int64_t{h} + 5;
  // A size from the data that no cell map may hold fails before anything is built.
  if (w < 0 || h < 0 || width * height > ROGUE::max_tip_cells) throw std::domain_error("rouge map error.");
  // Room 1 makes these cells room index 0, and a flag other than 0 keeps them from showing as 'X'
  // in the grid dump.
  const cell_t floor_cell{1, cell_room, 1, 1, 0, {0, 0}};
  std::vector<cell_t> cells;
  const auto default_row = [&cells, width] { cells.insert(cells.end(), static_cast<std::size_t>(std::max<std::int64_t>(width, 0)), cell_t{}); };
  default_row();
  default_row();
  for (std::int32_t row = 0; row < h; ++row) {
    cells.insert(cells.end(), 2, cell_t{});
    cells.insert(cells.end(), static_cast<std::size_t>(std::max(w, 0)), floor_cell);
    cells.insert(cells.end(), 2, cell_t{});
  }
  for (int row = 0; row < 3; ++row) default_row();
  // For 21 x 15 the rows add up to 50 + 15 x 25 + 75 = 500 cells, which is 25 x 20. The map is
  // written only after this test.
  if (w < 0 || h < 0 || static_cast<std::int64_t>(cells.size()) != width * height)
    throw std::domain_error("rouge map error.");
  map.W = 1;
  map.H = 1;
  map.blocks.assign(1, ROGUE::SBlock{});
  map.blocks[0].kind = ROGUE::block_room;
  map.blocks[0].room = 1;
  map.rooms.assign(1, ROGUE::SRect{0, 0, 1, 1});
  map.tipW = static_cast<std::int32_t>(width);
  map.tipH = static_cast<std::int32_t>(height);
  map.tips = std::move(cells);
  // The single tip room covers the whole cell map, border included.
  map.tipRooms.assign(1, ROGUE::SRect{0, 0, map.tipW, map.tipH});
}

floor_size_t fixed_floor_size(std::int32_t mode, std::int32_t key, const xorshift128_t& seed) {
  xorshift128_t local = seed;
  const roominf_t* const record = select_roominf(key, local);
  // A missing record ends the choice before the mode is looked at, so mode 2 gets the fallback
  // size here too.
  if (!record) return fallback_size;
  if (mode == 1) return {record->layout().fixed_w, record->layout().fixed_h};
  if (mode != 2) return fallback_size;
  // Starting again from the seed keeps the drawn size independent of the draws spent on choosing
  // the record.
  local = seed;
  // Height is drawn before width; swapping the two lines would change the sizes a seed gives.
  const std::int32_t height = draw_from_entries(88, 10, 90, 20, local);
  const std::int32_t width = draw_from_entries(87, 10, 89, 20, local);
  return {width, height};
}

// The seed must not be null, since each mode reads it.
bool make_rogue_generator(floor_holder_t& holder, const xorshift128_t* seed, draw::container_t* draw_nodes,
                          advancer::container_t* advancer_nodes, std::int32_t mode, std::int32_t key,
                          floor_size_t* size_out) {
  if (mode == 0) {
    if (size_out) *size_out = {0, 0};
    // The function holds the seed's pointer and not a copy, which is enough because build_stratum
    // runs it before returning and does not keep it.
    return build_stratum(holder, draw_nodes, advancer_nodes,
                         [key, seed](ROGUE::CRogueMap& map) { CreateRogueMap(map, key, *seed); });
  }
  const floor_size_t size = fixed_floor_size(mode, key, *seed);
  // Set before the build, so the size is filled in even when the result is false.
  if (size_out) *size_out = size;
  return build_stratum(holder, draw_nodes, advancer_nodes,
                       [size](ROGUE::CRogueMap& map) { CreateFixedMap(map, size.width, size.height); });
}

}  // namespace tovrane::stratum
