// The records of the range table: a range entry with its shape of cell offsets relative to the
// acting unit's top-left cell, the shape record shared between entries, the (range id, size)
// key and its order, and the range flags the cell search reads.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid_types.h"

namespace tovrane::battle::logic {

// A cell offset (dx, dy) from the unit's top-left cell; lists of them are shapes.
using range_offset = horizontal_t<int>;
using offset_list = std::vector<range_offset>;

// The mark of a cached list that holds no offsets: it is reported as an empty list.
inline constexpr range_offset nothing_offset = {-32768, -32768};
bool is_nothing_mark(const offset_list& list);

// Range flags (`rangeinf_t::flags`); the other bits are carried for the users of the range.
namespace range_flags {
inline constexpr std::uint32_t option_mark = 1u << 1;      // set by a borrowing's "option" bit 1
inline constexpr std::uint32_t connected = 1u << 8;        // keep cells connected to the unit
inline constexpr std::uint32_t floor_cut = 1u << 9;        // cut the shape by the floor
inline constexpr std::uint32_t same_room = 1u << 10;       // keep the cells of the unit's room
inline constexpr std::uint32_t straight_steps = 1u << 11;  // keep cells reached in straight steps
inline constexpr std::uint32_t passive_growth = 1u << 12;  // the id grows with the user's passives
inline constexpr std::uint32_t near_walls = 1u << 15;      // add the walls next to the unit
inline constexpr std::uint32_t valet_count = 1u << 16;     // the id moves with the active valets
inline constexpr std::uint32_t mirrored = 1u << 17;        // diagonal facings mirrored, not turned
}  // namespace range_flags

struct rangeinf_t {
  // A shape: either one list for every facing (`lists`), or the lists of facings 0 and 1 from
  // which the others are derived on demand (`by_facing`). List 0 serves mode 0 (the plain
  // shape), list 1 mode 1 (the ray-only shape); a per-facing shape keeps its facing union there.
  struct offsets_t {
    std::unique_ptr<std::array<offset_list, 8>> by_facing;
    std::array<offset_list, 2> lists;
    // Derived facings and the facing unions depend on the unit size they were made for; entries
    // of other sizes sharing this record derive theirs afresh instead of keeping them here.
    std::int32_t derived_size = 0;  // 0: nothing derived yet
    // The ray-only copy, made once and shared by every entry that uses this shape.
    std::shared_ptr<offsets_t> ray_copy;
  };

  std::int32_t range_id = 0;
  std::int32_t size = 0;
  std::uint32_t flags = 0;
  std::shared_ptr<offsets_t> offsets;
  std::shared_ptr<offsets_t> ray_offsets;  // empty until mode 1 first needs it
};

// A range entry's key. Keys are ordered by size first, then range id, both compared unsigned.
struct range_key_t {
  std::int32_t id = 0;
  std::int32_t size = 0;
  friend bool operator==(const range_key_t&, const range_key_t&) = default;
};
struct range_key_less {
  bool operator()(const range_key_t& a, const range_key_t& b) const { return order(a) < order(b); }
  static std::uint64_t order(const range_key_t& key) {
    return (std::uint64_t{static_cast<std::uint32_t>(key.size)} << 32) | static_cast<std::uint32_t>(key.id);
  }
};

// The offsets record, with the table of eight facing lists when `per_facing` is set.
std::shared_ptr<rangeinf_t::offsets_t> make_offsets(bool per_facing);

// Sorts in row order (dy, then dx) and removes repeats.
void sort_distinct(offset_list& list);

}  // namespace tovrane::battle::logic
