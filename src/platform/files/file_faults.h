// Inside the platform layer: the faults a test has asked the file calls to show.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {
// True (with the last error set) when a test wants this call to fail now.
bool InjectedFileFailure(std::string_view call);
// How many of `wanted` bytes still fit on the disk a test has limited; takes them.
std::int64_t TakeDiskSpace(std::int64_t wanted);
}  // namespace platform
