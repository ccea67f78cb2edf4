// Thin wrappers over critical sections, a holder that owns one, and the one process-wide lock.
#pragma once

#include "platform/kernel/sync.h"

void lock_enter(CRITICAL_SECTION* section);
// Always 0.
int lock_leave(CRITICAL_SECTION* section);
// The process-wide recursive lock, created on first call.
CRITICAL_SECTION* GetGlobalLock();

// A critical section that lives as long as its holder: made with it, deleted with it.
struct owned_section_t {
  owned_section_t() { InitializeCriticalSection(&section); }
  ~owned_section_t() { DeleteCriticalSection(&section); }
  owned_section_t(const owned_section_t&) = delete;
  owned_section_t& operator=(const owned_section_t&) = delete;
  CRITICAL_SECTION section;
};

// Holds a critical section from construction to destruction.
struct scoped_lock_t {
  explicit scoped_lock_t(CRITICAL_SECTION* held) : section(held) { lock_enter(held); }
  ~scoped_lock_t();
  scoped_lock_t(const scoped_lock_t&) = delete;
  scoped_lock_t& operator=(const scoped_lock_t&) = delete;
  CRITICAL_SECTION* section;
};
// Leaves the section the record holds; always 0.
int scoped_lock_release(scoped_lock_t& lock);
