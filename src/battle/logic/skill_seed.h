// The seed a target evaluation of a skill starts from: the skill id with the published
// xorshift64 state, or all zero for no skill.
#pragma once

#include <cstdint>

namespace tovrane::battle::logic {

struct xorshift64_init_t {
  std::int32_t id = 0;
  std::uint64_t state = 0;
  friend bool operator==(const xorshift64_init_t&, const xorshift64_init_t&) = default;
};

// {id, the published default state} for a non-zero id, else {0, 0}.
xorshift64_init_t xorshift64_init(std::int32_t skill_id);

}  // namespace tovrane::battle::logic
