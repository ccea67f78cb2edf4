// The answers a hit starts, queued on the battle's `reaction_queue` for the NPC phase: the
// target's counter (passive 90), an on-hit reaction (passive 171), a retaliation (passive 140)
// and computer-controlled units coming to help the attacker (passive 126). The checks run once per
// target in that order; the first that queues an entry ends the target's reactions. Each draws
// only from its own generator. Main thread only.
#pragma once

#include <cstdint>

#include "battle/logic/records/reaction_entry.h"

namespace tovrane::info {
struct skillinf_t;
}
namespace tovrane::battle::act {
class action_t;
class subject_t;
}
namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

class status_snapshot_t;

// Announcements of the queued actions.
inline constexpr std::int32_t retaliation_announce = 123;
inline constexpr std::int32_t help_announce = 237;
inline constexpr std::int32_t on_hit_announce = -1;

// One target's reaction checks: the act order, the acting unit, the target's snapshot (its unit
// and the amount dealt to it) and what the resolver knows of the action.
struct reaction_check_t {
  act::action_t& action;
  unit::unit_t& user;
  status_snapshot_t& target;
  const info::skillinf_t* skill = nullptr;  // the request's skill row
  bool plain = false;       // neither an item nor a source record
  bool commanded = false;   // plain and not automatic
  bool facing_off = false;  // the sides differ and the hit did not move the target
};

// The sides (the foe byte set or not) of the user and the target differ, and the target still
// stands on the subject's start rectangle.
bool reaction_facing_off(const unit::unit_t& user, const unit::unit_t& target, const act::subject_t& subject);

// The four checks, each true when it queued an entry.
bool queue_counter(const reaction_check_t& check);
bool queue_on_hit_reaction(const reaction_check_t& check);
bool queue_retaliation(const reaction_check_t& check);
bool queue_help(const reaction_check_t& check);

// The checks in order until one queues an entry.
void queue_reactions(const reaction_check_t& check);

}  // namespace tovrane::battle::logic
