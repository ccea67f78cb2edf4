// Clamped interpolation, four-value sums and the linear passive bonuses.
#include "data/helpers/value_helpers.h"

#include <algorithm>

#include "tlib/rounding.h"

namespace tovrane::data {
namespace {

// Does the arithmetic on status values, with one shared walk that feeds the kind-1 passives to
// both linear bonuses. Each bonus is worked out from the input value and not from the running
// total, so one passive never scales another's gain. The walk skips entries without a record,
// whose floats could not be read.
constexpr info::passive linear_kind{1};

template <class Visit>
void for_each_linear(const passive_map& passives, Visit&& visit) {
  for (const auto& [passive, count] : passives.equal_range(linear_kind)) {
    if (passive.record == nullptr) continue;
    // The second float is passed first, as the scale, and the first float after it, as the offset;
    // the visitors rely on this order.
    visit(passive.passive_value, static_cast<double>(passive.record->protector_bonus()),
          static_cast<double>(passive.record->weapon_bonus()), static_cast<double>(count));
  }
}

}  // namespace

double lerp_clamped(const double x, const double x0, const double x1, const double y0, const double y1) {
  // Equal ends would divide by zero, so they count as the far end and give y1.
  const double t = x0 == x1 ? 1.0 : (x - x0) / (x1 - x0);
  const double y = y0 == y1 ? y0 : y0 + (y1 - y0) * t;
  // The bounds are sorted because y may fall along the line: x = 15 over 0 to 10 with y from 100
  // to 0 gives -50, clamped to 0.
  return std::min(std::max(y, std::min(y0, y1)), std::max(y0, y1));
}

status4_t add4(const status4_t& a, const status4_t& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]};
}

void doubles_to_ints(const double* first, const double* last, std::int32_t* out) {
  // The caller's output needs room for as many ints as there are doubles.
  for (; first != last; ++first) *out++ = truncate_to_int32(*first);
}

double passive_linear(const double x, const passive_map& passives) {
  double total = x;
  for_each_linear(passives, [&](const std::int32_t index, const double scale, const double offset,
                                const double count) {
    // With x = 100, scale 0.1, offset 5 and count 2, this adds (10 + 5) x 2 = 30.
    if (index == 0) total += (scale * x + offset) * count;
  });
  return total;
}

void passive_linear4(status4_t& v, const passive_map& passives) {
  // A copy is needed because v changes during the walk, and a second passive of the same index
  // must still scale the original value.
  const status4_t input = v;
  for_each_linear(passives, [&](const std::int32_t index, const double scale, const double offset,
                                const double count) {
    if (index < 0 || index > 3) return;  // not a statistic
    const auto i = static_cast<std::size_t>(index);
    v[i] += (scale * input[i] + offset) * count;
  });
}

status4_t status_with_passives(const status4_t& status, const item_t* item) {
  status4_t out = status;
  if (item != nullptr) passive_linear4(out, item_passives(*item, 0, true));
  return out;
}

}  // namespace tovrane::data
