// The reach of one skill from one facing.
#include "battle/logic/meddling/skill_reach.h"

#include "battle/logic/meddling/reach_tests.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/meddling/unit_finders.h"
#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/range/range_cells.h"

namespace tovrane::battle::logic {

bool skill_reaches_from(unit::unit_t& actor, const unit::unit_t& target, const info::skillinf_t& skill,
                        const std::int32_t facing) {
  // The relation test comes first, so a target of the wrong side, or one the ruling treatment
  // scope leaves out, costs no range calculation.
  if (!is_meddling_unit(actor, target, skill_relation(skill))) return false;
  // Kept in a local because range_cells_for takes its address.
  const data::passive_counts_t passives = actor.attack_kind86_entries();
  const range_cell_list cells =
      range_cells_for(actor, skill.attack_kind(), &passives, skill_range_mode(actor, &skill), facing);
  // The cells go through sorted_meddling_area, the form can_reach_rect takes.
  return can_reach_rect(actor, target.area(), skill_line_check(skill), sorted_meddling_area(cells));
}

}  // namespace tovrane::battle::logic
