// The follow-up a reaction or a joined skill leaves for the resolver: a unit that acts after the
// current action, with the skill it uses and the passive kind that caused it. The resolver keeps
// them in order of making (`resolver_follow_up_queue_t`) and runs them when its action is done.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

namespace tovrane::info {
struct skillinf_t;
}
namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

struct resolver_follow_up_t {
  std::weak_ptr<unit::unit_t> actor;   // the unit that will act
  std::weak_ptr<unit::unit_t> target;  // the unit aimed at (the actor itself for a self follow-up)
  std::int32_t reserved = 0;
  const info::skillinf_t* skill = nullptr;  // null for a plain follow-up
  std::int32_t reason = 0;  // 0x7B a reaction, -1 a joined skill, 0 a plain follow-up
};
using resolver_follow_up_queue_t = std::deque<std::unique_ptr<resolver_follow_up_t>>;

inline constexpr std::int32_t reaction_follow_up_reason = 0x7B;
inline constexpr std::int32_t joined_skill_follow_up_reason = -1;

inline std::unique_ptr<resolver_follow_up_t> make_follow_up(const std::shared_ptr<unit::unit_t>& actor,
                                                            const std::shared_ptr<unit::unit_t>& target,
                                                            const info::skillinf_t* skill, std::int32_t reason) {
  return std::make_unique<resolver_follow_up_t>(resolver_follow_up_t{actor, target, 0, skill, reason});
}
inline std::unique_ptr<resolver_follow_up_t> make_self_follow_up(const std::shared_ptr<unit::unit_t>& unit,
                                                                 const info::skillinf_t* skill, std::int32_t reason) {
  return make_follow_up(unit, unit, skill, reason);
}
inline std::unique_ptr<resolver_follow_up_t> make_bare_follow_up(const std::shared_ptr<unit::unit_t>& actor,
                                                                 const std::shared_ptr<unit::unit_t>& target) {
  return make_follow_up(actor, target, nullptr, 0);
}

}  // namespace tovrane::battle::logic
