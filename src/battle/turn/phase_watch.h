// A test control of the after-action steps: a function that sees the phase each step starts in,
// so that a test driving whole turns through the input handler can tell the steps it took.
#pragma once

#include <cstdint>
#include <functional>

namespace tovrane::battle::test {

// Replaces the watcher (empty: none). Tests only; main thread.
void watch_phases(std::function<void(std::int32_t)> watcher);

}  // namespace tovrane::battle::test
