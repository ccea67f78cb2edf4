// Lock wrappers and the global lock.
#include "tlib/sys/locks.h"

// Enters and leaves critical sections, directly or through a scoped holder, and supplies one
// process-wide section.
void lock_enter(CRITICAL_SECTION* section) { EnterCriticalSection(section); }

int lock_leave(CRITICAL_SECTION* section) {
  LeaveCriticalSection(section);
  return 0;
}

CRITICAL_SECTION* GetGlobalLock() {
  static owned_section_t global;
  return &global.section;
}

scoped_lock_t::~scoped_lock_t() { scoped_lock_release(*this); }

int scoped_lock_release(scoped_lock_t& lock) {
  if (lock.section) LeaveCriticalSection(lock.section);
  // Cleared so that the destructor, after an early release, does not leave the section a second
  // time.
  lock.section = nullptr;
  return 0;
}
