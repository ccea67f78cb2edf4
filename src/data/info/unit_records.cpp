// Lookups over the unit, growth, level, race-number and expansion tables.
#include "data/info/unit_records.h"

#include <algorithm>
#include <bit>

namespace tovrane::info {

std::array<double, 4> unitinf_t::base_stats() const {
  return {base_stat(0), base_stat(1), base_stat(2), base_stat(3)};
}

void unitinf_t::recorde_order_t::operator()(unitinf_t* first, unitinf_t* last) const {
  std::uint32_t position = 0;
  // Offset 64 is what `record_order` reads back, so file order stays recoverable once the records
  // are sorted by key.
  for (unitinf_t* record = first; record != last; ++record) record->set_field<std::uint32_t>(64, position++);
}

const unitinf_t* unitinf_find(std::int32_t id) { return master_table<unitinf_t>().find(id); }
const growinf_t* growinf_find(std::int32_t id) { return master_table<growinf_t>().find(id); }

std::int32_t level_table_exp(std::int32_t level) {
  if (level < 1) return 0;
  auto& table = master_table<levelinf_t>();
  // The row index is the level itself: with 100 rows, level 99 is the last one read and level 100
  // already gives the maximum.
  if (static_cast<std::size_t>(level) >= table.size()) return 2147483647;
  return table.begin()[level].exp();
}

std::size_t level_table_rows() { return master_table<levelinf_t>().size(); }

double level_table_bonus(std::int32_t row) {
  auto& table = master_table<levelinf_t>();
  // Row 0 is accepted here, unlike in `level_table_exp`.
  if (row < 0 || static_cast<std::size_t>(row) >= table.size()) return 0.0;
  return table.begin()[row].level_bonus();
}

std::int32_t race_number(std::uint64_t key) {
  const racenoinf_t* const record = master_table<racenoinf_t>().find(key);
  // A stored race number of 0 looks the same to callers as a missing record.
  return record ? record->race_no() : 0;
}

std::int32_t expansion_price(std::uint32_t expansion_bits) {
  // A gap ends the run: 0x7000 gives row 3, but 0x5000 gives row 1.
  const unsigned earlier = std::min(std::countr_one(expansion_bits >> 12), 19);
  auto& table = master_table<expansioninf_t>();
  return earlier < table.size() ? table.begin()[earlier].price() : 0;
}

std::int32_t item_price(const unitinf_t& item) {
  const std::uint32_t low = static_cast<std::uint32_t>(item.equip_classes()) & 0x1FFFFF;
  // 0x1FFFFF becomes -1, so the price is -10; the 21-bit range keeps the product within 32 bits.
  const std::int32_t price = static_cast<std::int32_t>(low << 11) >> 11;  // sign-extend bit 20
  return price * 10;
}

std::int32_t item_subkind(const unitinf_t& item) {
  const std::int32_t type = item.type();
  // These bytes overlap `exp_halving` and `default_level`, hence the type test before reading them
  // as one number.
  return type == 6 || type == 10 || type == 11 ? item.field<std::int32_t>(32) : 0;
}

std::array<double, 4> status_at_level(const std::array<double, 4>& base, const growinf_t* growth,
                                      std::int32_t level) {
  // `base` stays unchanged, so the rate never compounds: base 100, rate 0.1 and increment 0.5 give
  // 111 at level 2 and 122.5 at level 3.
  std::array<double, 4> stats = base;
  if (!growth) return stats;
  // Level by level: a closed form rounds differently.
  for (std::int32_t l = 2; l <= level; ++l)
    for (int s = 0; s < 4; ++s) stats[s] = stats[s] + base[s] * growth->rate(s) + growth->increment(s) * l;
  return stats;
}

std::array<double, 4> status_at_level(const unitinf_t& unit, std::int32_t level) {
  // The lookup result goes on unchecked; the overload above handles null.
  return status_at_level(unit.base_stats(), growinf_find(unit.growth_id()), level);
}

}  // namespace tovrane::info
