// What the choice menu reads of the silent run-ahead: replay mode, the skip to the next choice
// with its stop flag, and the recorded decisions read back in order. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace tovrane::script {

bool choice_replaying();
bool choice_skipping_ahead();
// Ends the skip to the next choice at this choice.
void choice_stop_skip();
// The next recorded (result, code) pair, or none past the end; the read position advances
// either way.
std::optional<std::pair<std::int32_t, std::int32_t>> choice_next_recorded();

}  // namespace tovrane::script
