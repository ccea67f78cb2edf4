// The largest DP the gauge shows.
#include "battle/hud/dp_maximum.h"

#include "data/progress/deviltry_table.h"

namespace tovrane::Interface {
namespace {

std::optional<std::int32_t>& dp_maximum_override() {
  static std::optional<std::int32_t> maximum;
  return maximum;
}

}  // namespace

std::int32_t dp_maximum() {
  if (const std::optional<std::int32_t> replaced = dp_maximum_override()) return *replaced;
  // Without deviltry records the table has no maximum: the gauge keeps its stand-in size.
  const std::int32_t built = data::deviltry_table().max_dp;
  return built > 0 ? built : 300;
}

void test::SetDpMaximum(const std::optional<std::int32_t> maximum) { dp_maximum_override() = maximum; }

}  // namespace tovrane::Interface
