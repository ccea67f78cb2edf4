/*
 * Wraps reads of a passive record's parameters and rates in lambdas that a query calls once per
 * record. Results leave through references captured from the caller, while the return value only
 * decides whether the query goes on. Nothing here resets those results, so the caller sets their
 * starting values first. Parameters are read as plain numbers, as packed bytes through a shared
 * helper, or as ids to compare.
 */
#include "battle/logic/passives/passive_filters.h"

#include <cmath>

#include "battle/unit/enemy_unit.h"
#include "tlib/rounding.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t param_not_set = INT32_MIN;

// The cast to unsigned comes before the shift so that a negative parameter brings in zeros. The
// byte runs from 0, the lowest, to 3: 0x1203 gives 0x03 for 0 and 0x12 for 1.
std::uint8_t param_byte(const info::passiveinf_t& record, int byte) {
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(record.param(0)) >> (8 * byte));
}

// Bits are only ever cleared, so the order of the records does not matter. With allowed[0] 0x3A, a
// parameter byte 0x0A and first_byte_bits 0x38, only 0x08 goes and 0x32 is left.
data::passive_predicate clear_allowed_bits(std::array<std::uint8_t, 2>& allowed, std::uint8_t first_byte_bits) {
  return [&allowed, first_byte_bits](const info::passiveinf_t& record) {
    allowed[0] = static_cast<std::uint8_t>(allowed[0] & ~(param_byte(record, 0) & first_byte_bits));
    allowed[1] = static_cast<std::uint8_t>(allowed[1] & ~(param_byte(record, 1) & 0x0Fu));
    return false;
  };
}

// Without a match, value and flag keep what the caller put there.
data::passive_predicate find_passive_value(std::int32_t id, std::int32_t& value, bool& flag, bool set_when_non_zero) {
  return [id, &value, &flag, set_when_non_zero](const info::passiveinf_t& record) {
    if (record.param(0) != id) return false;
    value = record.param(1);
    flag = (record.param(2) != 0) == set_when_non_zero;
    return true;
  };
}

// NaN has no integer value, so it is caught before the truncation.
std::int32_t rate_as_id(float rate) { return std::isnan(rate) ? 0 : truncate_to_int32(rate); }

}  // namespace

bool passive_params_match(const info::passiveinf_t& record, const std::array<std::int32_t, 3>& triple) {
  for (int i = 0; i < 3; ++i) {
    // 64 bits let INT32_MIN be negated: it becomes 2147483648, which no 32-bit number equals, so
    // that parameter accepts everything. A record (5, 0, -7) accepts (5, 9, 8) and rejects (5, 9,
    // 7).
    const std::int64_t p = record.param(i);
    const std::int64_t n = triple[static_cast<std::size_t>(i)];
    if (p > 0 && n != p) return false;
    if (p < 0 && n == -p) return false;
  }
  return true;
}

data::passive_predicate collect_passive_ids(std::vector<std::int32_t>& ids) {
  return [&ids](const info::passiveinf_t& record) {
    if (record.param(0) != 0) ids.push_back(record.param(0));
    return false;
  };
}

data::passive_predicate max_passive_rate(double& maximum) {
  return [&maximum](const info::passiveinf_t& record) {
    const double rate = record.rate(0);
    if (rate > maximum) maximum = rate;
    return false;
  };
}

data::passive_predicate passive25_byte1_bit0() {
  return [](const info::passiveinf_t& record) { return (param_byte(record, 1) & 0x01u) != 0; };
}

data::passive_predicate or_passive_bits(std::int32_t& mask) {
  return [&mask](const info::passiveinf_t& record) {
    mask |= record.param(0);
    return false;
  };
}

data::passive_predicate clear_allowed_bits_a(std::array<std::uint8_t, 2>& allowed) {
  return clear_allowed_bits(allowed, 0x02u | 0x08u | 0x10u | 0x20u);
}

data::passive_predicate clear_allowed_bits_b(std::array<std::uint8_t, 2>& allowed) {
  return clear_allowed_bits(allowed, 0x08u | 0x10u | 0x20u);
}

data::passive_predicate passive25_byte0_bit1() {
  return [](const info::passiveinf_t& record) { return (param_byte(record, 0) & 0x02u) != 0; };
}

data::passive_predicate add_passive_range_cells(const std::array<std::int32_t, 3>& triple, horizontal_t<int> origin,
                                                std::vector<horizontal_t<int>>& cells,
                                                const passive_range_lister& list_range_cells) {
  // The lister is held by reference: a lambda converted to it in the call would be a temporary,
  // gone before a stored filter runs.
  return [triple, origin, &cells, &list_range_cells](const info::passiveinf_t& record) {
    if (!passive_params_match(record, triple)) return false;
    std::vector<horizontal_t<int>> added = list_range_cells(xorshift64_init(record.param(3)), origin);
    // An empty range answers false, so the query goes on to the next matching record.
    if (added.empty()) return false;
    if (cells.empty()) {
      cells = std::move(added);
    } else {
      cells.insert(cells.end(), added.begin(), added.end());
    }
    return true;
  };
}

data::passive_predicate forward_passive(const passive_handler& handler, std::int32_t value) {
  return [&handler, value](const info::passiveinf_t& record) {
    handler(record, value);
    return false;
  };
}

data::passive_predicate find_passive_value_clear(std::int32_t id, std::int32_t& value, bool& flag) {
  return find_passive_value(id, value, flag, false);
}

data::passive_predicate find_passive_value_set(std::int32_t id, std::int32_t& value, bool& flag) {
  return find_passive_value(id, value, flag, true);
}

data::passive_predicate enemy_turn_filter(const unit::enemy_unit_t& enemy) {
  return [&enemy](const info::passiveinf_t& record) {
    if (record.param(0) == 0) return true;
    const unit::enemy_record& stored = enemy.stored();
    // A non-leader at level 0 is not refused here but falls through to the stock test below.
    if ((enemy.type & unit::type_bits::leader) == 0 && stored.levels.level != 0) return true;
    return stored.has_take_stock && stored.take_stock > 0;
  };
}

data::passive_predicate condition_switch_filter(std::int32_t value, const unit::unit_t& unit) {
  return [value, &unit](const info::passiveinf_t& record) {
    if (record.param(1) != value) return false;
    return unit.has_condition(record.param(0)) == (record.param(2) != 0);
  };
}

data::passive_predicate passive_names_value(std::int32_t number, const unit::unit_t& unit, bool& named) {
  return [number, &unit, &named](const info::passiveinf_t& record) {
    if (record.param(0) != number) return false;
    const std::int32_t id = unit.info != nullptr ? unit.info->id() : 0;
    // An unset parameter counts as 0 and so matches a unit without a record.
    for (int i = 1; i <= 3; ++i) {
      const std::int32_t param = record.param(i);
      if ((param == param_not_set ? 0 : param) == id) return named = true;
    }
    // Rates are compared after truncation, so 12.7 names id 12.
    for (int i = 0; i < 3; ++i) {
      if (rate_as_id(record.rate(i)) == id) return named = true;
    }
    return false;
  };
}

}  // namespace tovrane::battle::logic
