// The working state of one target evaluation, shared by its two halves: the range, area and aim
// (evaluate_targets.cpp) and the candidate records by target kind (candidates.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/meddling/treatment_scopes.h"
#include "battle/logic/range/range_types.h"
#include "battle/logic/targets/evaluation.h"

namespace tovrane::battle::logic {

struct evaluation_context_t {
  evaluation_context_t(unit::unit_t& acting, const info::skillinf_t& evaluated) : actor(acting), skill(evaluated) {}

  unit::unit_t& actor;
  const info::skillinf_t& skill;
  bool line_check = false;
  bool indiscriminate = false;
  bool aim_anyway = false;
  bool reach_filter = false;
  target_spec_t target;
  range_request_t request;
  std::int32_t facing = 0;
  h_rect_t<int> aim{};    // the actor's rectangle until an aim rule moves it
  bool aim_fixed = false;  // the aim is final for the candidate builders
  std::int32_t target_facing_mode = 0;  // the facing mode of the target kind's shape
  offset_list extra_offsets;  // cells around the actor every area around an aim also covers
  evaluation_t result;
  std::shared_ptr<meddling_scope_t> scope;  // held until the evaluation returns
};

// The living units of the battle on the area that count for the actor and that it reaches, in
// unit-map order; `widen` takes every side for a skill with a relation.
area_unit_list collect_units(const evaluation_context_t& context, const area_cell_list& area, bool widen);
// The aim of a candidate: the fixed aim, the single area cell, else the nearest (or, for a
// unit- or line-aiming range, the farthest) cell, ties broken by the global xorshift128.
h_rect_t<int> choose_aim(const evaluation_context_t& context);
// The floor-object kinds that count for the skill: with the flag bit of byte 78, the skill's own
// passive rows (first parameter 0, third 1); otherwise the actor's entries of the passive kind
// whose first parameter is the skill's id and third 1. Each gives its second parameter.
std::vector<std::int32_t> floor_object_kinds(const evaluation_context_t& context, std::uint8_t own_rows_bit,
                                             std::int32_t passive_kind);
// Appends the candidate records of the area by the target kind.
void build_candidate_records(evaluation_context_t& context);

// The offsets of a range kind's shape for a one-cell user, in the facing and mode, in row order.
offset_list target_shape_offsets(std::int32_t kind, std::int32_t facing, std::int32_t mode);

}  // namespace tovrane::battle::logic
