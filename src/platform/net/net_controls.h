// The values the network calls read from their test controls (platform::test in wininet.h).
// Internal to the network calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::net {

bool LoopbackHttpAllowed();
bool NetworkAbsent();
bool InternetOpenRefused();
std::int64_t ConnectTimeoutMs();
std::int64_t IdleTimeoutMs();
std::int64_t RequestDeadlineMs();
std::size_t ReplyBufferLimit();

}  // namespace platform::net
