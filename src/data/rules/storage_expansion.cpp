// Storage expansions: the next expansion's row and the capacity the bought ones give.
#include "data/rules/storage_expansion.h"

#include <algorithm>
#include <bit>

#include "data/info/unit_records.h"
#include "data/item/containers/item_tables.h"
#include "data/item/containers/storage_settings.h"
#include "data/state/tables/value_stores.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::data {
namespace {

constexpr std::uint32_t kStorageExpansionBits = 17;        // signed value: the bought expansions
constexpr std::uint32_t kExpansionMask = 0x7FFFF000;  // bits 12-30

}  // namespace

std::int32_t expansion_index() {
  const auto bits = static_cast<std::uint32_t>(get_signed(kStorageExpansionBits));
  // The shifted word still holds bit 31 as its 20th bit, so the cap of 19 keeps the run within
  // bits 12-30. Bits 12, 13 and 15 give a run of 2: a gap ends it.
  const std::int32_t run = std::min(std::countr_one(bits >> 12), 19);
  const auto rows = master_table<info::expansioninf_t>().size();
  return static_cast<std::size_t>(run) < rows ? run : -1;
}

storage_expansion_result_t apply_storage_expansions(const std::uint32_t bits) {
  const storage_settings_t& settings = storage_settings();
  if (!settings.available) return {};
  const std::uint32_t expansions = bits & kExpansionMask;
  // Counts set bits across gaps, unlike `expansion_index`: bits 12, 13 and 15 add three
  // expansions. The 64-bit product cannot overflow.
  const std::int64_t capacity =
      std::int64_t{settings.base} + std::int64_t{settings.per_expansion} * std::popcount(expansions);
  // A negative maximum becomes 0, since `std::clamp` needs an upper bound no lower than its lower
  // one; the result then fits the unsigned limit.
  const std::int64_t clamped = std::clamp<std::int64_t>(capacity, 0, std::max(settings.maximum, 0));
  item_container_t& storage = item_table_for_change(item_box::storage);
  storage.limit = std::max(storage.limit, static_cast<std::uint32_t>(clamped));
  return {expansions, true};
}

}  // namespace tovrane::data
