/*
 * Tells whether a unit stands in a given relation to an actor, combining side bytes, a neutral
 * flag and the held state. Units that are not hidden are judged directly. Hidden ones first go
 * through the current meddling scope, which can drop them, count them as neutral or demand that
 * they cover a listed cell. That scope is read at call time, so the same hidden unit can get
 * different answers under different scopes.
 */
#include "battle/logic/meddling/relation.h"

#include "battle/act/unit_helpers.h"
#include "battle/logic/meddling/treatment_scopes.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"

namespace tovrane::battle::logic {
namespace {

bool same_side(const unit::unit_t& a, const unit::unit_t& b) {
  return (party_byte(a) != 0 && party_byte(b) != 0) || (enemy_byte(a) != 0 && enemy_byte(b) != 0);
}
// Not the negation of `same_side`: a unit with neither byte set gives false in both, and one with
// both bytes can give true in both.
bool opposite_sides(const unit::unit_t& a, const unit::unit_t& b) {
  return (party_byte(a) != 0 && enemy_byte(b) != 0) || (enemy_byte(a) != 0 && party_byte(b) != 0);
}

// The unit's rectangle covers one of the cells; an index past the grid is a point no rectangle
// holds.
bool covers_scope_cell(const unit::unit_t& unit, const std::deque<stratum::grid_no>& cells) {
  const h_rect_t<int> rect = unit.area();
  for (const stratum::grid_no index : cells) {
    // As unsigned, -1 becomes 4294967295, so one comparison rejects negative and too large indices
    // alike.
    if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(stratum::grid_cell_count)) continue;
    const horizontal_t<int> at = stratum::grid_cell_from_index(index);
    if (rect.left <= at.x && at.x < rect.right && rect.top <= at.y && at.y < rect.bottom) return true;
  }
  return false;
}

}  // namespace

bool is_neutral_unit(const unit::unit_t& unit) { return unit.info != nullptr && (unit.info->flags3() & 0x02u) != 0; }

bool is_neutral_or_held(const unit::unit_t& unit) { return is_neutral_unit(unit) || unit.is_held(); }

bool is_hidden_for_meddling(const unit::unit_t& unit) { return act::is_unit_free(unit); }

// `neutral` is passed in rather than read here, so that the caller can count a hidden unit as
// neutral.
bool relation_matches(const unit::unit_t& actor, const unit::unit_t& unit, const std::int32_t relation,
                      const bool neutral) {
  switch (relation) {
    case relation_kind::allies: return same_side(actor, unit) && !neutral && !unit.is_held();
    case relation_kind::foes_or_neutral: return opposite_sides(actor, unit) || neutral;
    case relation_kind::everyone: return true;
    case relation_kind::allies_or_neutral: return same_side(actor, unit) || neutral;
    case relation_kind::foes: return opposite_sides(actor, unit) && !neutral;
    case relation_kind::not_neutral: return !neutral;
    case relation_kind::neutral_only: return neutral;
    // Reads the unit's own flag instead of `neutral`, so an `AS_NEUTRAL` scope does not alter this
    // case.
    case relation_kind::attackable: return opposite_sides(actor, unit) && !is_neutral_or_held(unit);
    default: return false;
  }
}

bool is_meddling_unit(const unit::unit_t& actor, const unit::unit_t& unit, const std::int32_t relation) {
  if (!is_hidden_for_meddling(unit)) return relation_matches(actor, unit, relation, is_neutral_unit(unit));
  const meddling_scope_t& scope = current_meddling_scope();
  if (scope.first == IS_MEDDLING_UNIT::IGNORE) return false;
  // Under `AS_NEUTRAL` a hidden unit of the opposite side fails `foes` but passes
  // `foes_or_neutral`.
  const bool neutral = is_neutral_unit(unit) || scope.first == IS_MEDDLING_UNIT::AS_NEUTRAL;
  if (!relation_matches(actor, unit, relation, neutral)) return false;
  if (scope.first != IS_MEDDLING_UNIT::ON_CELLS) return true;
  return covers_scope_cell(unit, scope.second);
}

}  // namespace tovrane::battle::logic
