// Turning the skill row of a use into its effect objects: the row list, the item row, the
// objects made in row order, the internal objects the resolver adds on its own (inflict, bad
// condition, hold, capture), and valets first among the targets when an attack asks for it.
#pragma once

#include "battle/logic/effect/effect_rows.h"

namespace tovrane::battle::logic {

// What the assembly made for one use; lives for one call of the resolver.
struct effect_assembly_t {
  effect_row_list_t rows;
  const info::skillinf_t* item_row = nullptr;
  effect_list_t effects;
  bool attack_seen = false;  // a row of effect type 2 made an object
  bool inflict = false;      // an attack row asked for conditions to be inflicted
};

// Assembles the effects of the request's effective record for the user. Runs the presence check
// on the user's snapshot first when the user holds passive 160; reorders `targets` stably,
// valets first, when an attack row of the objects has bit 4 of byte 33.
effect_assembly_t assemble_effects(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                   action_context_t& request, snapshot_list_t& targets, resolver_share_t& share);

}  // namespace tovrane::battle::logic
