// Worker threads that sleep on a condition variable between batches; jobs are taken from an
// atomic counter so that uneven bands balance themselves. The caller stays awake for the end of
// its batch a while: the last jobs end sooner than a sleeping thread wakes.
#include "platform/d3d9/raster/worker_pool.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/system_info.h"

namespace platform::d3d9::raster {

constexpr std::chrono::microseconds kWatchEnd{500};  // how long a caller waits awake for the batch's end

struct WorkerPool::Impl {
  std::mutex batchLock;  // one batch at a time
  std::mutex lock;
  std::condition_variable wake, finished;
  std::vector<std::thread> workers;
  const std::function<void(int)>* job = nullptr;
  std::atomic<int> next{0};
  int count = 0, busy = 0;
  std::atomic<int> inside{0};  // busy, read without the lock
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
      inside.fetch_add(1, std::memory_order_relaxed);
      hold.unlock();
      Drain(*current, total);
      hold.lock();
      if (--busy == 0) finished.notify_all();
      inside.fetch_sub(1, std::memory_order_release);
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
  // The workers still inside end their last jobs soon: watched for a while, as a sleeping
  // caller would take longer to wake than they take to end.
  const auto until = std::chrono::steady_clock::now() + kWatchEnd;
  while (impl_->inside.load(std::memory_order_acquire) > 0 && std::chrono::steady_clock::now() < until) {
    for (int i = 0; i < 16; ++i) _mm_pause();
  }
  // Wait until no worker is still inside this batch; late wakers find the counter exhausted.
  std::unique_lock<std::mutex> hold(impl_->lock);
  impl_->finished.wait(hold, [&] { return impl_->busy == 0; });
  impl_->job = nullptr;
}

}  // namespace platform::d3d9::raster
