// One side of a landed attack: the receiver's HP with the rules that hold it at 1, the lines and
// reactions, and the passives a hit sets off on either side (conditions released, TP and HP
// drained, the counter skill, the transformation, split and call requests). Main thread only.
#pragma once

#include <cstdint>

#include "battle/logic/effect/attack/damage.h"

namespace tovrane::battle::logic {

// One side's resolution: `receiver` takes `damage` from `other`.
struct resolve_inputs_t {
  status_snapshot_t* receiver = nullptr;
  status_snapshot_t* other = nullptr;
  passive_source_t source;  // the other side's passives
  double hp_before = 0.0;
  double damage = 0.0;
  bool equipment = false;  // E
  bool fatal = false;
  bool critical = false;
  bool second_mode = false;
  bool reflected = false;
  bool joint = false;  // a joint attack: no drains, no counter
};

// Lowers the receiver's HP, writes its lines and reactions and runs the on-hit passives; true.
bool attack_resolve_side(action_t& action, act::subject_t& subject, const resolve_inputs_t& in);

// The receiver's kind-55 passives may shake off its conditions (and its hug partner's kind 73
// the hold); `params` null: no attack row.
void release_conditions_on_hit(action_t& action, status_snapshot_t& receiver, const attack_params_t* params);
// The attacker's kind-53 passives drain the player's TP.
void drain_tp_on_hit(action_t& action, act::subject_t& subject, const resolve_inputs_t& in);
// The attacker's kind-19 passives heal it by a share of the damage.
void drain_hp_on_hit(action_t& action, const resolve_inputs_t& in);
// The receiver's kind-46 passives strike back at the user with their skills.
void counter_skill_on_hit(action_t& action, const resolve_inputs_t& in);
// The receiver's kind-49 passives ask to split it; kind 48 to call units.
void request_split_on_hit(action_t& action, const resolve_inputs_t& in);
void request_call_on_hit(action_t& action, const resolve_inputs_t& in);

}  // namespace tovrane::battle::logic
