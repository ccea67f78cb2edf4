// Critical sections as recursive mutexes, with the owner and depth kept for inspection.
#include <mutex>

#include "platform/kernel/sync.h"

namespace {
// A section's impl field owns a heap-allocated recursive mutex, created by initialization and
// destroyed by DeleteCriticalSection, so entering and leaving are valid only between the two.
// Owner and depth are plain fields that enter and leave change only while holding the mutex. The
// Interlocked calls use no section; they are sequentially consistent atomics on the caller's
// value.
std::recursive_mutex* mutex_of(LPCRITICAL_SECTION section) { return static_cast<std::recursive_mutex*>(section->impl); }
}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  section->impl = new std::recursive_mutex;
  section->OwningThread = 0;
  section->RecursionCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
  InitializeCriticalSection(section);
  return TRUE;
}

BOOL InitializeCriticalSectionEx(LPCRITICAL_SECTION section, DWORD, DWORD) {
  InitializeCriticalSection(section);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  mutex_of(section)->lock();
  section->OwningThread = GetCurrentThreadId();
  // A nested enter by the owner raises the depth from 1 to 2, and each enter needs its own leave.
  ++section->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (!mutex_of(section)->try_lock()) return FALSE;
  section->OwningThread = GetCurrentThreadId();
  ++section->RecursionCount;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  // Updated before the unlock, because another thread may own the section and write these fields
  // right after it.
  if (--section->RecursionCount == 0) section->OwningThread = 0;
  mutex_of(section)->unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  delete mutex_of(section);
  section->impl = nullptr;
}

LONG InterlockedIncrement(LONG volatile* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* target, LONG value) { return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST); }
// Returns the value before the addition, unlike InterlockedIncrement: from 5, adding 1 returns 5
// here and 6 there.
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) { return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST); }
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  // On a mismatch the builtin stores the current value in comparand; on a match comparand already
  // equals it. Either way the old value is returned.
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
