// The rasteriser's worker threads: runs a numbered set of jobs on all workers and the calling
// thread, and returns when every job is done. One batch at a time.
#pragma once

#include <functional>

namespace platform::d3d9::raster {

class WorkerPool {
 public:
  static WorkerPool& Instance();
  // Threads taking part in a batch, the caller included; at least 1.
  int Threads() const;
  void SetThreads(int count);
  // Calls job(i) for every i in [0, count), spread over the threads. Jobs are handed out in
  // increasing i and a job taken runs to its end, so a job may wait for lower-numbered ones.
  void Run(int count, const std::function<void(int)>& job);

 private:
  WorkerPool();
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  struct Impl;
  Impl* impl_;
};

}  // namespace platform::d3d9::raster
