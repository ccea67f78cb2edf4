// The network's test controls and the values the calls read from them.
#include "platform/net/net_controls.h"

#include <atomic>

#include "platform/net/wininet.h"

namespace {
constexpr std::int64_t kConnectTimeoutMs = 10'000;
constexpr std::int64_t kIdleTimeoutMs = 30'000;
constexpr std::int64_t kRequestDeadlineMs = 60'000;
constexpr std::size_t kReplyBufferLimit = 1 << 20;

std::atomic<bool> loopback_http{false};
std::atomic<bool> network_absent{false};
std::atomic<bool> open_refused{false};
std::atomic<std::int64_t> connect_timeout_ms{kConnectTimeoutMs};
std::atomic<std::int64_t> idle_timeout_ms{kIdleTimeoutMs};
std::atomic<std::int64_t> request_deadline_ms{kRequestDeadlineMs};
std::atomic<std::size_t> reply_buffer_limit{kReplyBufferLimit};
}  // namespace

namespace platform::net {
bool LoopbackHttpAllowed() { return loopback_http.load(); }
bool NetworkAbsent() { return network_absent.load(); }
bool InternetOpenRefused() { return open_refused.load(); }
std::int64_t ConnectTimeoutMs() { return connect_timeout_ms.load(); }
std::int64_t IdleTimeoutMs() { return idle_timeout_ms.load(); }
std::int64_t RequestDeadlineMs() { return request_deadline_ms.load(); }
std::size_t ReplyBufferLimit() { return reply_buffer_limit.load(); }
}  // namespace platform::net

namespace platform::test {
void AllowLoopbackHttp(const bool on) { loopback_http.store(on); }
void SetNetworkAbsent(const bool absent) { network_absent.store(absent); }
void SetInternetOpenRefused(const bool refused) { open_refused.store(refused); }
void SetInternetTimeouts(const DWORD connect_ms, const DWORD idle_ms) {
  connect_timeout_ms.store(connect_ms != 0 ? connect_ms : kConnectTimeoutMs);
  idle_timeout_ms.store(idle_ms != 0 ? idle_ms : kIdleTimeoutMs);
}
void SetRequestDeadline(const DWORD ms) { request_deadline_ms.store(ms != 0 ? ms : kRequestDeadlineMs); }
void SetReplyBufferLimit(const DWORD bytes) { reply_buffer_limit.store(bytes != 0 ? bytes : kReplyBufferLimit); }
}  // namespace platform::test
