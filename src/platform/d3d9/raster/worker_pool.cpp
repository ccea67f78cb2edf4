// Worker threads that sleep on a condition variable between batches; jobs are taken from an
// atomic counter so that uneven bands balance themselves.
#include "platform/d3d9/raster/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/system_info.h"

namespace platform::d3d9::raster {

struct WorkerPool::Impl {
  std::mutex batchLock;  // one batch at a time
  std::mutex lock;
  std::condition_variable wake, finished;
  std::vector<std::thread> workers;
  const std::function<void(int)>* job = nullptr;
  std::atomic<int> next{0};
  int count = 0, busy = 0;
  unsigned generation = 0;
  int wanted = 1;  // workers allowed to join a batch
  bool stop = false;

  void Work(int index) {
    unsigned seen = 0;
    for (;;) {
      std::unique_lock<std::mutex> hold(lock);
      wake.wait(hold, [&] { return stop || (generation != seen && index < wanted); });
      if (stop) return;
      seen = generation;
      if (!job) continue;  // woke after the batch was over
      const std::function<void(int)>* current = job;
      const int total = count;
      ++busy;
      hold.unlock();
      Drain(*current, total);
      hold.lock();
      if (--busy == 0) finished.notify_all();
    }
  }

  void Drain(const std::function<void(int)>& fn, int total) {
    for (int i = next.fetch_add(1); i < total; i = next.fetch_add(1)) fn(i);
  }
};

// As many threads as the process may keep busy (its affinity and CPU quota), not as many as
// the machine has: surplus threads only wait for each other.
WorkerPool::WorkerPool() : impl_(new Impl) {
  const int cores = platform::UsableProcessorCount();
  for (int i = 0; i + 1 < cores; ++i) impl_->workers.emplace_back([this, i] { impl_->Work(i); });
  impl_->wanted = cores - 1;
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> hold(impl_->lock);
    impl_->stop = true;
  }
  impl_->wake.notify_all();
  for (std::thread& t : impl_->workers) t.join();
  delete impl_;
}

WorkerPool& WorkerPool::Instance() {
  static WorkerPool pool;
  return pool;
}

int WorkerPool::Threads() const {
  std::lock_guard<std::mutex> hold(impl_->lock);
  return impl_->wanted + 1;
}

void WorkerPool::SetThreads(int count) {
  std::lock_guard<std::mutex> hold(impl_->lock);
  const int most = static_cast<int>(impl_->workers.size());
  impl_->wanted = count <= 0 ? most : std::clamp(count - 1, 0, most);
}

void WorkerPool::Run(int count, const std::function<void(int)>& job) {
  if (count <= 0) return;
  std::lock_guard<std::mutex> batch(impl_->batchLock);
  {
    std::lock_guard<std::mutex> hold(impl_->lock);
    if (impl_->wanted == 0 || count == 1) {
      impl_->next = count;  // nothing for workers
    } else {
      impl_->job = &job;
      impl_->count = count;
      impl_->next = 0;
      ++impl_->generation;
    }
  }
  if (impl_->wanted == 0 || count == 1) {
    for (int i = 0; i < count; ++i) job(i);
    return;
  }
  impl_->wake.notify_all();
  impl_->Drain(job, count);
  // Wait until no worker is still inside this batch; late wakers find the counter exhausted.
  std::unique_lock<std::mutex> hold(impl_->lock);
  impl_->finished.wait(hold, [&] { return impl_->busy == 0; });
  impl_->job = nullptr;
}

}  // namespace platform::d3d9::raster
