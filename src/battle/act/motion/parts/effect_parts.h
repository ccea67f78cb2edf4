// The sums behind the effect parts, open to tests.
#pragma once

namespace tovrane::Interface {
struct effect_timing_t;
}

namespace tovrane::battle::act {

struct timing_t;

// The record after an effect with `times` starting at `moment`: moment 3 at its first time,
// moment 5 half a second after its second time when the effect starts the action (its
// negative when it starts later), moments 6 and 7 raised to its end and never lowered.
void apply_effect_times(timing_t& timing, double moment, const Interface::effect_timing_t& times);

}  // namespace tovrane::battle::act
