/*
 * Answers range and target questions by handing them to the shared evaluators and repacking what
 * comes back. The candidate queries, for an attack, a skill or a thrown effect, all end in
 * `bridge_records`, which moves cells and units into the bridge's own records. Where the unit's
 * own attack is needed, its record is fetched through `refresh_passive_flag`.
 */
#include "battle/logic/targets/target_queries.h"

#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/range/range_cells.h"
#include "battle/logic/range/reach_tests.h"
#include "battle/logic/targets/evaluation.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

target_evaluation_t bridge_records(evaluation_t&& evaluation) {
  target_evaluation_t answer;
  answer.single = evaluation.facing_free;
  answer.candidates.reserve(evaluation.records.size());
  // The evaluation is an rvalue its caller gives up, so cells and units are moved out and its
  // records are left hollow.
  for (target_area_t& record : evaluation.records) {
    answer.candidates.push_back({std::move(record.cells), std::move(record.units)});
  }
  return answer;
}

}  // namespace

target_evaluation_t answer_target_query(unit::unit_t& unit, const target_query_t& query) {
  // Without an attack the skill is evaluated with an empty range request; with neither, the answer
  // has no candidates.
  if (query.attack == nullptr) {
    if (query.skill == nullptr) return {};
    return bridge_records(
        evaluate_targets(*query.skill, {}, query.flag, unit, query.facing, true, false, true, query.seed));
  }
  // The attack's own skill record rules the relation; a unit without one evaluates a blank row.
  static const info::skillinf_t blank_skill{};
  // A skill in the query wins over the one in the unit's attack record, which is then not
  // refreshed at all.
  const info::skillinf_t* record = query.skill != nullptr ? query.skill : unit.refresh_passive_flag().skill_record;
  const range_request_t reach{query.attack->skill_id, query.attack->values, false};
  return bridge_records(evaluate_targets(record != nullptr ? *record : blank_skill, reach, query.flag, unit,
                                         query.facing, true, false, true, query.seed));
}

target_evaluation_t answer_throw_reach(unit::unit_t& unit, const std::int32_t facing, const info::skillinf_t* effect) {
  if (effect == nullptr) return {};
  return bridge_records(evaluate_skill_targets(*effect, unit, facing));
}

bool answer_is_in_view(unit::unit_t& unit, const std::int32_t room, const std::int32_t sight_value,
                       const bool sight_flag, const unit::unit_t& target) {
  return is_in_view(unit, target, room, unit::sight_t{sight_value, sight_flag});
}

cell_list answer_attack_range_cells(unit::unit_t& unit, const std::int32_t facing,
                                    const data::passive_counts_t& kind86) {
  const unit::attack_record_t& attack = unit.refresh_passive_flag();
  // An attack without a skill record has nothing to derive a mode from and uses 0.
  const std::int32_t mode = attack.skill_record != nullptr ? skill_range_mode(unit, attack.skill_record) : 0;
  return range_cells_for(unit, attack.kind, &kind86, mode, facing);
}

}  // namespace tovrane::battle::logic
