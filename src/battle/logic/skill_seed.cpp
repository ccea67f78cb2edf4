// The seed of a skill's target evaluation.
#include "battle/logic/skill_seed.h"

#include "data/random/xorshift.h"

namespace tovrane::battle::logic {

xorshift64_init_t xorshift64_init(const std::int32_t skill_id) {
  if (skill_id == 0) return {};
  return {skill_id, Xorshift::xorshift_t<64>::default_state};
}

}  // namespace tovrane::battle::logic
