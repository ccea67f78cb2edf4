// The shared long-press cancel object and its lock.
#include "gui/menu2/widgets/long_cancel.h"

#include <limits>

#include "tlib/sys/locks.h"

namespace menu2 {
namespace {

// The store keeps only a weak reference, so the cancel object ends with its last holder and the
// next acquire builds a new one.
struct long_cancel_store_t {
  long_cancel_store_t() { InitializeCriticalSection(&lock); }
  ~long_cancel_store_t() { DeleteCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  std::weak_ptr<CWidget::CLongCancel> live;
};

long_cancel_store_t& LongCancelStore() {
  static long_cancel_store_t store;
  return store;
}

}  // namespace

// With state 0 and no finite deadline, an object made while Cancel is already held never fires for
// that hold; timing starts only from state -1, after a release.
CWidget::CLongCancel::CLongCancel() : deadline(std::numeric_limits<double>::infinity()) {}

void CWidget::CLongCancel::instance(std::shared_ptr<CLongCancel>& holder, const bool acquire) {
  if (!acquire) {
    holder.reset();
    return;
  }
  if (holder) return;
  long_cancel_store_t& store = LongCancelStore();
  // Looking up and creating under one lock keeps two callers from each making an instance.
  const scoped_lock_t lock(&store.lock);
  holder = store.live.lock();
  if (!holder) {
    holder = std::make_shared<CLongCancel>();
    store.live = holder;
  }
}

std::shared_ptr<CWidget::CLongCancel> CWidget::CLongCancel::Live() {
  long_cancel_store_t& store = LongCancelStore();
  const scoped_lock_t lock(&store.lock);
  return store.live.lock();
}

void CWidget::CLongCancel::Disarm() {
  long_cancel_store_t& store = LongCancelStore();
  const scoped_lock_t lock(&store.lock);
  if (const std::shared_ptr<CLongCancel> live = store.live.lock()) {
    // State 1 with an infinite deadline is the disarmed mark that ProcessLongCancel tests for.
    live->state = 1;
    live->deadline = std::numeric_limits<double>::infinity();
  }
}

}  // namespace menu2
