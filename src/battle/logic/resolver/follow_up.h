// The answers a reaction or a joined skill leaves for the resolver: a unit that acts after the
// current action, with the skill it uses and its announcement. They are the battle's reaction
// records (`reaction_entry_t`), kept in order of making.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/records/reaction_entry.h"

namespace tovrane::battle::logic {

using resolver_follow_up_t = reaction_entry_t;
using resolver_follow_up_queue_t = reaction_queue_t;

// The announcement of a retaliation (its text) and of a joined skill (none).
inline constexpr std::int32_t reaction_follow_up_reason = 0x7B;
inline constexpr std::int32_t joined_skill_follow_up_reason = -1;

inline std::unique_ptr<reaction_entry_t> make_follow_up(const std::shared_ptr<unit::unit_t>& actor,
                                                        const std::shared_ptr<unit::unit_t>& target,
                                                        const info::skillinf_t* skill, std::int32_t announce) {
  auto entry = std::make_unique<reaction_entry_t>();
  entry->reactor = actor;
  entry->other = target;
  entry->skill = skill;
  entry->announce = announce;
  return entry;
}
inline std::unique_ptr<reaction_entry_t> make_self_follow_up(const std::shared_ptr<unit::unit_t>& unit,
                                                             const info::skillinf_t* skill, std::int32_t announce) {
  return make_follow_up(unit, unit, skill, announce);
}
inline std::unique_ptr<reaction_entry_t> make_bare_follow_up(const std::shared_ptr<unit::unit_t>& actor,
                                                             const std::shared_ptr<unit::unit_t>& target) {
  return make_follow_up(actor, target, nullptr, 0);
}

}  // namespace tovrane::battle::logic
