// The sums behind the damage part, open to tests.
#pragma once

#include <cstdint>

namespace tovrane::battle::act {

struct timing_t;

// The damage motion played: 11 + `extra`, kept within 11 to 111.
std::int32_t damage_motion_code(std::int32_t extra);
// How long the subjects react: moment 5 counted from `moment`, at least half a second.
double reaction_seconds(const timing_t& timing, double moment);
// How long a missed subject backs away: to moment 5 (or moment 7 plus its `delay`) counted from
// moment 3, at least 0.625 s.
double dodge_hold_seconds(const timing_t& timing, double delay);

}  // namespace tovrane::battle::act
