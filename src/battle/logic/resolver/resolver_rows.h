// Small readings the resolver's stages share: a flag bit of a skill row, whether two rectangles
// overlap, and a unit's shared reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "battle/stratum/grid_types.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic::resolver_rows {

inline constexpr std::int32_t item_use_type = 1;  // the effect type of an item use

// Bit `mask` of byte `offset` of the row (false without a row).
inline bool bit(const info::skillinf_t* row, const std::size_t offset, const std::uint8_t mask) {
  return row != nullptr && (row->bytes[offset] & mask) != 0;
}
inline bool bit(const info::skillinf_t& row, const std::size_t offset, const std::uint8_t mask) {
  return bit(&row, offset, mask);
}

// Right and bottom exclusive.
inline bool rects_overlap(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The unit's own shared reference; empty for a unit nobody owns.
inline std::shared_ptr<unit::unit_t> shared_unit(unit::unit_t& unit) {
  return std::static_pointer_cast<unit::unit_t>(unit.weak_from_this().lock());
}

}  // namespace tovrane::battle::logic::resolver_rows
