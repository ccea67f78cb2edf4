// Youkon: the player's pool of points (signed value 4, at most configuration entry 187) and a
// valet's allotments of it to three stats, whose sum stays within entry 188; raising an
// allotment costs entry 189 money per point. Allotment indices run 0 to 3 (1 to 3 are the
// stats), 4 stands for the sum; other indices read 0 and change nothing. Sums saturate at the
// int32 range. Main thread only.
#pragma once

#include <cstdint>

#include "data/progress/valet_table.h"

namespace tovrane::data {

// The pool becomes `value` clamped to [0, entry 187] (999 by default, a negative entry counts
// as 0); returns new - old.
std::int32_t set_youkon_pool(std::int32_t value);

// Allotment i of the valet; 4 gives the sum of allotments 1 to 3; 0 for an absent valet.
std::int32_t valet_youkon(std::int32_t id, std::int32_t i);

// The highest value allotment i may take while the three stay within entry 188 (50 by
// default); index 4 gives entry 188 itself.
std::int32_t youkon_slot_limit(const valet_record_t& record, std::int32_t i);
// The same for a valet id; 0 when absent.
std::int32_t valet_youkon_slot_limit(std::int32_t id, std::int32_t i);

// Allotment i becomes `value` clamped to [0, its slot limit]; returns new - old (0 for an
// absent valet).
std::int32_t set_valet_youkon(std::int32_t id, std::int32_t i, std::int32_t value);
// The same with allotment i + `delta`; a delta of 0 does nothing.
std::int32_t add_valet_youkon(std::int32_t id, std::int32_t i, std::int32_t delta);

// The money that setting allotment i to `value` (clamped as a set clamps it) costs: entry 189
// per point of the rise, at least 0; 0 for no rise or without entry 189.
std::int32_t youkon_set_cost(const valet_record_t& record, std::int32_t i, std::int32_t value);
// The cost of adding `delta` to allotment i; 0 for a delta of 0 or an absent valet.
std::int32_t youkon_add_cost(std::int32_t id, std::int32_t i, std::int32_t delta);

// Grant `point` (1-255) of allotment `slot` (1-3): the id that keys the passives the point gives
// and the text that names it.
constexpr std::int32_t youkon_grant_id(const std::int32_t slot, const std::int32_t point) {
  return 0x2C010000 + slot * 0x100 + point;
}
// How many grants allotment `slot` of valet `id` has earned: the allotment, at most 255, so a
// damaged save's larger allotment stops before the next slot's ids.
std::int32_t youkon_grants_earned(std::int32_t id, std::int32_t slot);

}  // namespace tovrane::data
