// The small filters the range code, the target evaluation, the unit tests and the turns of
// computer-controlled units hand to a unit's passive query (`unit_t::test_passives`): each is
// called with one passive record of the kind asked at a time, and the query stops at the first
// that answers true. Searching filters answer true at their match; collecting filters always
// answer false, so that every record is visited. Each filter keeps references to its caller's
// locals and must not outlive them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "battle/logic/draws/draws.h"
#include "battle/stratum/grid_types.h"
#include "data/passive/passive_queries.h"

namespace tovrane::battle::unit {
class unit_t;
class enemy_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// Whether the record's first three parameters accept the triple: a parameter p accepts n when p
// is 0, when p > 0 and n == p, or when p < 0 and n != -p.
bool passive_params_match(const info::passiveinf_t& record, const std::array<std::int32_t, 3>& triple);

// Appends each non-zero first parameter.
data::passive_predicate collect_passive_ids(std::vector<std::int32_t>& ids);
// Raises the running maximum to each greater first rate (a rate not set, NaN, never is).
data::passive_predicate max_passive_rate(double& maximum);
// Bit 0 of the first parameter's second byte.
data::passive_predicate passive25_byte1_bit0();
// ORs each first parameter into the mask.
data::passive_predicate or_passive_bits(std::int32_t& mask);
// Clears in `allowed` the bits the record's first parameter sets among 0x02, 0x08, 0x10 and 0x20
// of its first byte and 0x01-0x08 of its second (`_b`: without 0x02 of the first byte).
data::passive_predicate clear_allowed_bits_a(std::array<std::uint8_t, 2>& allowed);
data::passive_predicate clear_allowed_bits_b(std::array<std::uint8_t, 2>& allowed);
// Bit 1 of the first parameter's first byte.
data::passive_predicate passive25_byte0_bit1();

// The range evaluation's cells of a skill's range around the origin, drawn with the skill's
// generator.
using passive_range_lister = std::function<std::vector<horizontal_t<int>>(const skill_rng_t& skill,
                                                                          horizontal_t<int> origin)>;
// For a record whose first three parameters accept the triple: lists the range of the skill in
// its fourth parameter around the origin and appends the cells (true when it added some).
data::passive_predicate add_passive_range_cells(const std::array<std::int32_t, 3>& triple, horizontal_t<int> origin,
                                                std::vector<horizontal_t<int>>& cells,
                                                const passive_range_lister& list_range_cells);
// Hands every record with the value to the handler.
using passive_handler = std::function<void(const info::passiveinf_t& record, std::int32_t value)>;
data::passive_predicate forward_passive(const passive_handler& handler, std::int32_t value);
// At the record whose first parameter is the id: `value` = its second parameter, `flag` = whether
// its third is 0 (`_clear`) or not 0 (`_set`); true there.
data::passive_predicate find_passive_value_clear(std::int32_t id, std::int32_t& value, bool& flag);
data::passive_predicate find_passive_value_set(std::int32_t id, std::int32_t& value, bool& flag);
// The enemy turn's passive test: a record without a first parameter holds; otherwise an enemy
// that does not lead holds while its record's level is not 0, and a leader while it has stock
// left to take.
data::passive_predicate enemy_turn_filter(const unit::enemy_unit_t& enemy);
// For a record whose second parameter is the value: whether the unit carries the condition of
// the first parameter (third parameter not 0) or lacks it (third parameter 0).
data::passive_predicate condition_switch_filter(std::int32_t value, const unit::unit_t& unit);
// For a record whose first parameter is the number: sets `named` and holds at the first of the
// parameters 2-4 (not set reads 0) and rates 1-3 (not set reads 0, others truncated) that equals
// the id of the unit's current record (0 without one).
data::passive_predicate passive_names_value(std::int32_t number, const unit::unit_t& unit, bool& named);

}  // namespace tovrane::battle::logic
