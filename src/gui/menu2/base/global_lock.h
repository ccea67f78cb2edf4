// The menu toolkit's global lock: one re-entrant critical section taken around every registry
// operation, including those called from inside widget callbacks.
#pragma once

#include "platform/kernel/sync.h"
#include "tlib/sys/locks.h"

namespace menu2 {

CRITICAL_SECTION* global_lock();

// Holds the global lock for a scope.
class global_lock_scope_t {
 public:
  global_lock_scope_t() : hold_(global_lock()) {}

 private:
  scoped_lock_t hold_;
};

}  // namespace menu2
