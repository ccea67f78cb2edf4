// The entry voice's throttle: one program-wide record of the last entry line (the unit record's
// id and when it played, on the one never-decreasing clock).
#pragma once

#include <cstdint>

namespace tovrane::battle::party {

// Whether an entry line of `record_id` may play now: more than 5 s after the last one of the same
// record, more than 3 s after one of another; the first always plays. A line allowed is noted.
bool take_entry_voice_turn(std::int32_t record_id);

namespace test {
// Forgets the last entry line.
void reset_entry_voice();
}  // namespace test

}  // namespace tovrane::battle::party
