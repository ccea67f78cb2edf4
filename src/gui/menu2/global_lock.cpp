// The toolkit's global lock, made on first use.
#include "gui/menu2/global_lock.h"

namespace menu2 {
namespace {

struct lock_holder_t {
  lock_holder_t() { InitializeCriticalSection(&section); }
  ~lock_holder_t() { DeleteCriticalSection(&section); }
  CRITICAL_SECTION section;
};

}  // namespace

CRITICAL_SECTION* global_lock() {
  static lock_holder_t holder;
  return &holder.section;
}

}  // namespace menu2
