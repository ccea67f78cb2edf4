// The DP maximum's stand-in.
#include "battle/hud/dp_maximum.h"

namespace tovrane::Interface {
namespace {

std::optional<std::int32_t>& dp_maximum_override() {
  static std::optional<std::int32_t> maximum;
  return maximum;
}

}  // namespace

std::int32_t dp_maximum() { return dp_maximum_override().value_or(300); }

void test::SetDpMaximum(const std::optional<std::int32_t> maximum) { dp_maximum_override() = maximum; }

}  // namespace tovrane::Interface
