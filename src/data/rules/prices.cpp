// Buying and selling prices and the level-price progression.
#include "data/rules/prices.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/config/bt_config.h"
#include "data/progress/level_prices.h"
#include "data/progress/level_rules.h"
#include "data/state/tables/value_stores.h"
#include "tlib/rounding.h"

namespace tovrane::data {
namespace {

constexpr std::uint32_t kExpansionBits = 17;  // signed value: the bought expansions

// A weapon's or protector's price raised by the item's level and its appends.
std::int32_t EquipmentPrice(std::int32_t price, const item_t& item) {
  if (item.is_equipment() && item.level() != 0) {
    price = clamp_to_int32((std::int64_t{price} + level_price(item.level())) / 10 * 10);
  }
  const std::int32_t appends = item_append_count_with_extra(item);
  if (appends > 0) price = saturate_to_int32(std::pow(btconfig_double(16, 1.0), appends) * price);
  return price;
}

}  // namespace

std::int32_t level_price(const std::int32_t level) {
  if (level < 1) return 0;
  if (level >= btconfig_int(10, 99)) return btconfig_int(11, 999999);
  const std::vector<std::int32_t>& table = level_price_table();
  // A progression longer than the table's limit reads its top price past the limit.
  return static_cast<std::size_t>(level) < table.size() ? table[static_cast<std::size_t>(level)] : table.back();
}

std::int32_t item_price(const info::unitinf_t& master, const item_t* const item) {
  const std::int32_t type = master.type();
  if (is_stack_type(type)) {
    if (info::item_subkind(master) == 7) {
      return info::expansion_price(static_cast<std::uint32_t>(get_signed(kExpansionBits)));
    }
    return info::item_price(master);
  }
  if (!is_equipment_type(type)) return 0;
  const std::int32_t price = info::item_price(master);
  if ((type == 7 || type == 8) && item && price > 0) return EquipmentPrice(price, *item);
  return price;
}

std::int32_t item_sell_price(const info::unitinf_t& master, const item_t* const item) {
  const std::int32_t price = item_price(master, item);
  if (price < 1) return 0;
  const std::int32_t type = master.type();
  const double factor = type == 7 || type == 8 ? btconfig_double(14, 1.0) : btconfig_double(15, 1.0);
  return std::max(saturate_to_int32(price * factor), 1);
}

}  // namespace tovrane::data
