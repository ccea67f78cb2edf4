// The level caps by kind and the item categories.
#include "data/progress/rule_lookups.h"

#include <bit>

#include "data/config/bt_config.h"

namespace tovrane::data {
namespace {

std::int32_t CategoryById(const std::int32_t id) {
  // Consecutive ids map to consecutive categories: 0x21000022 gives 3 here, and 0x21000063 gives
  // 12 in the next range.
  if (id >= 0x21000020 && id <= 0x21000024) return id - 0x21000020 + 1;
  if (id >= 0x21000060 && id <= 0x21000063) return id - 0x21000060 + 9;
  switch (id) {
    case 0x21000030: return 7;
    case 0x21000040:
    case 0x21000080:
    case 0x21000081: return 8;
    case 0x21000050: return 6;
    default: return 13;
  }
}

}  // namespace

std::int32_t level_cap(const std::int32_t kind) {
  // Read from the configuration on each call, so a changed entry takes effect at once.
  if (kind == 0) return btconfig_int(6, 100);
  if (kind == 2) return 0x7FFF;
  return btconfig_int(8, 100);
}

std::int32_t item_category(const info::unitinf_t& unit) {
  switch (unit.type()) {
    case 6: return 6;
    case 7: {
      const auto classes = static_cast<std::uint32_t>(unit.class_or_stack()) & 0x1Fu;
      // The lowest set bit decides: class bits 0b10100 have two trailing zeros and give 3. Zero is
      // excluded because countr_zero would return 32, far outside the categories; such a weapon
      // leaves the switch and is looked up by id.
      if (classes != 0) return std::countr_zero(classes) + 1;
      break;
    }
    case 8: return 7;
    case 9: return 8;
    default: break;
  }
  return CategoryById(unit.id());
}

}  // namespace tovrane::data
