// The process clock: one monotonic source in nanoseconds, read by every time call.
// The performance counter runs at 10 MHz, as on current Windows.
#include "platform/kernel/clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {
// Time calls all read ClockNanoseconds, which takes the steady clock unless a test has installed a
// replacement source. The counter and tick calls only rescale that one value, so they move
// together. Atomic flags hold the test switches, source_mutex guards the replacement function and
// sleep_mutex the recorded sleeps. With recording on, Sleep notes its argument and returns at
// once, without moving the clock.
constexpr std::int64_t kCounterFrequency = 10'000'000;

std::atomic<bool> source_replaced{false};
std::atomic<bool> counter_fails{false};
std::atomic<int> period_depth{0};
std::mutex source_mutex;
std::atomic<bool> sleeps_recorded{false};
std::mutex sleep_mutex;
std::vector<DWORD> recorded_sleeps;
std::function<std::int64_t()>& replaced_source() {
  static std::function<std::int64_t()> source;
  return source;
}

std::int64_t steady_nanoseconds() {
  // The first reading fixes the origin, so values count up from about zero rather than from system
  // start.
  static const auto origin = std::chrono::steady_clock::now();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - origin).count();
}
}  // namespace

namespace platform {
std::int64_t ClockNanoseconds() {
  // The usual path takes no lock. The acquire load pairs with the release store in SetClockSource.
  if (!source_replaced.load(std::memory_order_acquire)) return steady_nanoseconds();
  std::lock_guard lock(source_mutex);
  auto& source = replaced_source();
  // The source runs with source_mutex held, so it must not read this clock or call SetClockSource:
  // the mutex is not recursive.
  return source ? source() : steady_nanoseconds();
}
}  // namespace platform

namespace platform::test {
void SetClockSource(std::function<std::int64_t()> nanoseconds) {
  std::lock_guard lock(source_mutex);
  const bool replaced = static_cast<bool>(nanoseconds);
  replaced_source() = std::move(nanoseconds);
  source_replaced.store(replaced, std::memory_order_release);
}
void SetPerformanceCounterFails(bool fails) { counter_fails.store(fails); }
int TimerPeriodDepth() { return period_depth.load(); }
void RecordSleeps(bool on) {
  std::lock_guard lock(sleep_mutex);
  recorded_sleeps.clear();
  sleeps_recorded.store(on);
}
std::vector<DWORD> RecordedSleeps() {
  std::lock_guard lock(sleep_mutex);
  return recorded_sleeps;
}

ManualClock::ManualClock() {
  SetClockSource([this] { return nanoseconds_; });
}
// The installed lambda holds this object's address, so it has to be removed before the object
// goes.
ManualClock::~ManualClock() { SetClockSource({}); }
}  // namespace platform::test

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count || counter_fails.load()) return FALSE;
  // One count is 1,000,000,000 / 10,000,000 = 100 ns, so 1,550 ns reads as 15.
  count->QuadPart = platform::ClockNanoseconds() / (1'000'000'000 / kCounterFrequency);
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency || counter_fails.load()) return FALSE;
  frequency->QuadPart = kCounterFrequency;
  return TRUE;
}

// The cast keeps the low 32 bits, so the value wraps to zero after about 49.7 days.
DWORD timeGetTime() { return static_cast<DWORD>(platform::ClockNanoseconds() / 1'000'000); }
DWORD GetTickCount() { return timeGetTime(); }
ULONGLONG GetTickCount64() { return static_cast<ULONGLONG>(platform::ClockNanoseconds() / 1'000'000); }

UINT timeBeginPeriod(UINT period) {
  if (period == 0) return TIMERR_NOCANDO;
  ++period_depth;
  return TIMERR_NOERROR;
}

UINT timeEndPeriod(UINT period) {
  if (period == 0 || period_depth.load() <= 0) return TIMERR_NOCANDO;
  --period_depth;
  return TIMERR_NOERROR;
}

void Sleep(DWORD milliseconds) {
  if (sleeps_recorded.load()) {
    std::lock_guard lock(sleep_mutex);
    recorded_sleeps.push_back(milliseconds);
    return;
  }
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
