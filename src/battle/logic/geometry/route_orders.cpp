// The route step's record orders, the sorted-id test and the position guard.
#include "battle/logic/geometry/route_orders.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

// Ascending, NaN after every number: a strict weak order over floats.
bool float_before_nan_last(float a, float b) { return std::isnan(b) ? !std::isnan(a) : a < b; }
// Descending, NaN after every number.
bool float_above_nan_last(float a, float b) { return std::isnan(b) ? !std::isnan(a) : a > b; }

}  // namespace

void order_step_candidates_near_first(std::span<step_candidate_t> candidates) {
  std::stable_sort(candidates.begin(), candidates.end(), [](const step_candidate_t& a, const step_candidate_t& b) {
    // Keys are compared left to right: of (second 2, first 3, exposure 0) and (2, 1, 5) the latter
    // goes first, because 1 < 3 decides before exposure is looked at.
    return std::tie(a.second_distance, a.first_distance, a.exposure) <
           std::tie(b.second_distance, b.first_distance, b.exposure);
  });
}

void order_step_candidates_safe_first(std::span<step_candidate_t> candidates) {
  std::stable_sort(candidates.begin(), candidates.end(), [](const step_candidate_t& a, const step_candidate_t& b) {
    // Here the same two records come out the other way round, because exposure 0 < 5 decides
    // before the first distance.
    return std::tie(a.second_distance, a.exposure, a.first_distance) <
           std::tie(b.second_distance, b.exposure, b.first_distance);
  });
}

void order_route_options(std::span<route_option_t> options) {
  const auto whole_keys = [](const route_option_t& o) { return std::tie(o.flag, o.chebyshev, o.manhattan); };
  std::stable_sort(options.begin(), options.end(), [&whole_keys](const route_option_t& a, const route_option_t& b) {
    // The float stays out of the tie: plain `<` on a NaN would break the strict weak order
    // `std::stable_sort` requires.
    if (whole_keys(a) != whole_keys(b)) return whole_keys(a) < whole_keys(b);
    return float_before_nan_last(a.straight_distance, b.straight_distance);
  });
}

void order_scan_records(std::span<scan_record_t> records) {
  std::stable_sort(records.begin(), records.end(), [](const scan_record_t& a, const scan_record_t& b) {
    return float_above_nan_last(a.score, b.score);
  });
}

bool sorted_contains(std::span<const std::uint32_t> sorted_ids, std::uint32_t value) {
  // Gives the first id not below the value, or the end when all are smaller, hence the end test
  // before the dereference.
  const auto at = std::lower_bound(sorted_ids.begin(), sorted_ids.end(), value);
  return at != sorted_ids.end() && *at == value;
}

void restore_position(position_restorer_t* guard) {
  if (guard == nullptr) return;
  // The lock keeps the unit alive while its area is written; an expired unit is skipped, but the
  // guard is still freed below.
  if (const std::shared_ptr<unit::unit_t> unit = guard->unit.lock()) {
    // Uses the unit's size at restore time, summed in 64 bits and capped: near side 2147483647
    // with size 2 stays 2147483647 instead of overflowing.
    const auto far_side = [&unit](std::int32_t near_side) {
      return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{near_side} + unit->size, INT32_MAX));
    };
    unit->has_area_t::area = {guard->x, guard->y, far_side(guard->x), far_side(guard->y)};
  }
  delete guard;
}

position_guard make_position_guard(const std::shared_ptr<unit::unit_t>& unit) {
  if (unit == nullptr) return nullptr;
  const h_rect_t<int> area = unit->area();
  // Held weakly, so a pending guard does not keep a removed unit alive.
  return position_guard(new position_restorer_t{unit, area.left, area.top});
}

}  // namespace tovrane::battle::logic
