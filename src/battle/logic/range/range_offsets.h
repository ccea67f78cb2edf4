// A range entry's offsets for one facing: the shape itself, or a facing derived once from the
// shapes of facings 0 and 1 (quarter turns anchored to the unit's top-left cell, or mirrors
// inside the unit for the diagonal facings of a mirrored range); mode 1 works on the ray-only
// copy of the shape (offsets on the eight lines through the origin), made once.
#pragma once

#include <cstdint>

#include "battle/logic/range/range_types.h"

namespace tovrane::battle::logic {

// Appends the entry's offsets for the facing (0-8; 8 is the facing-free shape) in mode 0 or 1.
// Nothing for no entry, another mode or facing, facing 8 of a per-facing shape, or a list that
// holds only the nothing mark.
void make_range_offsets(offset_list& out, rangeinf_t* entry, std::int32_t mode, std::int32_t facing);

// The entry's ray-only shape, made on first need and shared by the entries of one shape.
rangeinf_t::offsets_t& ray_offsets_of(rangeinf_t& entry);

// The union of the entry's offsets over facings 0-7 in the mode, sorted in row order without
// repeats; kept in the shape's list of that mode (the nothing mark when it is empty).
offset_list all_facing_offsets(rangeinf_t* entry, std::int32_t mode);

}  // namespace tovrane::battle::logic
