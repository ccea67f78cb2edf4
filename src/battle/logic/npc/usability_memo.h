// The verdicts of the usability judges as a computer-controlled unit's action choice asks them:
// each candidate unit screened by the effect row's target classes, judged at most once per memo,
// and the direction groups swept with the user turned toward each group while it is judged.
// Verdicts: 0 the unit counts, 1 the direction counts, 2 of use, 3 no candidate (never stored).
#pragma once

#include <cstdint>

#include "battle/logic/npc/usability_judges.h"

namespace tovrane::battle::logic {

// 3 for no unit or one the row's class mask (low byte of the word at 72) does not take, even
// when the memo holds it; else the remembered verdict, or the judge's, which the memo then keeps.
std::int32_t memo_usability(unit::unit_t& user, unit::unit_t* candidate, const info::skillinf_t& row,
                            verdict_cache_t& memo, usability_judge_t judge, std::int32_t prior);

// The single candidate (prior 0): 0 marks it, 1 puts the user's facing into `directions` when
// given; false only for 3.
bool judge_candidate(unit::unit_t& user, single_target_t& candidate, const info::skillinf_t& row,
                     verdict_cache_t& memo, usability_judge_t judge, veto_set_t* directions);

// Each group in order with the user facing its direction: 1 onto its count per unit judged 0,
// its direction into `directions` (when given) per unit judged 1. The judge is told 1 once the
// group's first counted unit was judged 0, 2 when it was judged otherwise. With `player_first`
// the player's unit (party bit 0) is judged first in a group of two or more; the group's own list
// keeps its order. The user's facing is restored; true when any unit was other than 3.
bool sweep_candidate_groups(unit::unit_t& user, target_groups_t& groups, const info::skillinf_t& row,
                            verdict_cache_t& memo, usability_judge_t judge, veto_set_t* directions,
                            bool player_first);

// Gives the judges' runner (`usability_runner()`) these bodies.
void install_usability_memo();

}  // namespace tovrane::battle::logic
