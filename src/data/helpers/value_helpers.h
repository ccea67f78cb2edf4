// Small arithmetic over status values: clamped interpolation, sums of four values, truncation
// to ints, and the linear bonuses of kind-1 passives (index in the passive value, the first
// float an offset, the second a scale).
#pragma once

#include <array>
#include <cstdint>

#include "data/item/passives/item_passives.h"
#include "data/item/record/item_record.h"

namespace tovrane::data {

using status4_t = std::array<double, 4>;

// y at x on the line through (x0, y0) and (x1, y1) (t = 1 when x0 = x1), clamped to the range
// between y0 and y1.
double lerp_clamped(double x, double x0, double x1, double y0, double y1);
status4_t add4(const status4_t& a, const status4_t& b);
// Each double truncated toward zero (outside the int32 range or NaN: INT32_MIN).
void doubles_to_ints(const double* first, const double* last, std::int32_t* out);

// x plus, for every kind-1 passive of index 0: (scale x x + offset) x count.
double passive_linear(double x, const passive_map& passives);
// For every kind-1 passive of index i (0-3): v[i] += (scale x input[i] + offset) x count.
void passive_linear4(status4_t& v, const passive_map& passives);
// The status with the linear bonuses of the item's passives (all of them, as if worn); the
// status unchanged without an item.
status4_t status_with_passives(const status4_t& status, const item_t* item);

}  // namespace tovrane::data
