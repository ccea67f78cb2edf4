// The chance that a capture succeeds, from the capture record, the tries so far and the target's
// HP. Main thread only (reads the valet table and the battle configuration).
#pragma once

#include <cstdint>

#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

// The number of tries after which a capture always succeeds (int32 at 8 of the record), which is
// also the number of steps of its chance curve.
inline std::int32_t capture_try_limit(const info::captureinf_t& record) { return record.field<std::int32_t>(8); }

// The base chance moves from the curve's first end (float at 12) to its last (16) over the tries
// (the last end at once for a unit already among the valets), clamped between the ends; above
// the battle configuration's dying share (value 26, default 0.2) it is scaled by a factor that
// moves from the HP factor's low end (float at 24) at that share to its high end (20) at full HP.
double capture_chance(const info::captureinf_t& record, std::int32_t tries, double hp, double max_hp);

}  // namespace tovrane::battle::logic
