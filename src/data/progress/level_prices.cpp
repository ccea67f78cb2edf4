// The level-price table, built from the battle configuration on first use.
#include "data/progress/level_prices.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "data/config/bt_config.h"

namespace tovrane::data {
namespace {

std::optional<std::vector<std::int32_t>>& Table() {
  static std::optional<std::vector<std::int32_t>> table;
  return table;
}

// A price computed in doubles, brought into the int32 range (NaN counts as 0).
std::int32_t PriceOf(const double value) {
  // NaN has to go first: std::clamp would pass it through, and casting it to an integer is
  // undefined.
  if (std::isnan(value)) return 0;
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(value, low, high));
}

std::vector<std::int32_t> BuildTable() {
  const std::int32_t levels = std::min(btconfig_int(10, 99), level_price_level_limit);
  const double factor = btconfig_double(12, 1.0);
  const double addend = btconfig_int(13, 100);
  // The list grows from the top level downwards, so the top price comes first and the reversal
  // below puts it last. A level count of 1 or less still leaves this one price.
  std::vector<std::int32_t> prices{btconfig_int(11, 999999)};
  for (std::int32_t step = 1; step < levels; ++step) {
    // Each step starts from the price just above and drops the last digit. With the defaults,
    // 999999 × 1.0 + 100 = 1000099 becomes 1000090.
    prices.push_back(PriceOf(std::trunc((prices.back() * factor + addend) / 10.0) * 10.0));
  }
  // Added last so that after the reversal index 0 holds it and an index equals its level.
  prices.push_back(0);
  std::reverse(prices.begin(), prices.end());
  return prices;
}

}  // namespace

const std::vector<std::int32_t>& level_price_table() {
  std::optional<std::vector<std::int32_t>>& table = Table();
  if (!table) table = BuildTable();
  return *table;
}

void discard_level_price_table() { Table().reset(); }

}  // namespace tovrane::data
