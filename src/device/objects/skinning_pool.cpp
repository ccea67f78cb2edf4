// The skinning worker pool. Under the skinning lock: the job map (container -> a reference of
// its object), the containers being skinned, the workers' events and threads and the
// round-robin place. Each worker skins jobs until the map is empty, then parks on its wake
// event with its idle event set; a wait wakes every worker and waits until all are idle again.
// A worker never destroys an object: when it holds the last reference, the object goes on a
// list that the main thread releases after its next wait.
#include "device/objects/skinning_pool.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>

#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/system_info.h"
#include "tlib/sys/environment_report.h"

namespace tovrane {
namespace {

thread_local bool t_on_worker = false;

struct JobReleaser {
  void operator()(D3DObject* object) const;
};
using JobReference = std::shared_ptr<D3DObject>;

struct Pool {
  Pool() {
    InitializeCriticalSection(&lock);
    InitializeCriticalSection(&sync_lock);
  }
  CRITICAL_SECTION lock;
  std::map<D3DMesh*, JobReference> jobs;
  std::set<D3DMesh*> in_progress;
  std::vector<HANDLE> idle, wake, threads;
  // Whether each idle event is set, changed with it under the lock: reading it costs no
  // kernel-object wait (every wait on this platform goes through one process-wide mutex).
  std::vector<char> idle_set;
  std::size_t round_robin = 0;
  std::vector<D3DObject*> left_for_main;  // last references a worker held
  std::atomic<bool> pending{false};
  std::atomic<bool> quit{false};
  std::int32_t batch_depth = 0;
  std::uint32_t core_override = 0;
  CRITICAL_SECTION sync_lock;
  std::vector<D3DXMATRIX> sync_scratch;
};

// Lives for the whole process: workers may outlive static destruction order otherwise.
Pool& ThePool() {
  static Pool* const pool = new Pool;
  return *pool;
}

struct PoolLock {
  PoolLock() { EnterCriticalSection(&ThePool().lock); }
  ~PoolLock() { LeaveCriticalSection(&ThePool().lock); }
};

// On a worker (with the pool lock held) a reference is dropped only when it is not the last.
void JobReleaser::operator()(D3DObject* object) const {
  if (!t_on_worker) {
    object->Release();
    return;
  }
  std::uint32_t count = object->reference_count.load();
  while (count > 1)
    if (object->reference_count.compare_exchange_weak(count, count - 1)) return;
  ThePool().left_for_main.push_back(object);
}

void ReleaseLeftObjects() {
  std::vector<D3DObject*> left;
  {
    const PoolLock lock;
    left.swap(ThePool().left_for_main);
  }
  for (D3DObject* const object : left) object->Release();
}

// Under the pool lock.
void SetIdle(const std::size_t worker, const bool idle) {
  Pool& pool = ThePool();
  if (pool.idle_set[worker] == static_cast<char>(idle)) return;
  pool.idle_set[worker] = idle;
  if (idle) {
    SetEvent(pool.idle[worker]);
  } else {
    ResetEvent(pool.idle[worker]);
  }
}

unsigned Worker(void* parameter) {
  t_on_worker = true;
  const std::size_t i = reinterpret_cast<std::uintptr_t>(parameter);
  Pool& pool = ThePool();
  std::vector<D3DXMATRIX> scratch;
  for (;;) {
    EnterCriticalSection(&pool.lock);
    SetIdle(i, false);
    while (!pool.jobs.empty()) {
      const auto job = std::find_if(pool.jobs.begin(), pool.jobs.end(),
                                    [&](const auto& entry) { return pool.in_progress.count(entry.first) == 0; });
      if (job == pool.jobs.end()) {  // every waiting container is being skinned elsewhere
        LeaveCriticalSection(&pool.lock);
        Sleep(16);
        EnterCriticalSection(&pool.lock);
        continue;
      }
      D3DMesh* const container = job->first;
      JobReference reference = std::move(job->second);
      pool.jobs.erase(job);
      pool.in_progress.insert(container);
      LeaveCriticalSection(&pool.lock);
      SkinMesh(container, scratch);
      EnterCriticalSection(&pool.lock);
      pool.in_progress.erase(container);
      reference.reset();
    }
    LeaveCriticalSection(&pool.lock);
    if (pool.quit) {
      scratch = {};
      EnterCriticalSection(&pool.lock);
      SetIdle(i, true);
      LeaveCriticalSection(&pool.lock);
      return 0;
    }
    Sleep(0);
    EnterCriticalSection(&pool.lock);
    if (WaitForSingleObject(pool.wake[i], 0) != WAIT_OBJECT_0) {
      SetIdle(i, true);
      LeaveCriticalSection(&pool.lock);
      WaitForSingleObject(pool.wake[i], INFINITE);
    } else {
      ResetEvent(pool.wake[i]);
      LeaveCriticalSection(&pool.lock);
    }
  }
}

// Under the pool lock, on the first job.
void StartWorkers() {
  Pool& pool = ThePool();
  // The physical cores, no more than the processors the process may use (affinity, CPU quota).
  const std::uint32_t cores =
      pool.core_override ? pool.core_override
                         : std::min<std::uint32_t>(GetEnvironmentReport().physical_cores,
                                                   static_cast<std::uint32_t>(platform::UsableProcessorCount()));
  const std::size_t size = SkinningPoolSizeFor(cores);
  for (std::size_t i = 0; i < size; ++i) {
    pool.idle.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    pool.idle_set.push_back(0);
    pool.wake.push_back(CreateEventW(nullptr, FALSE, TRUE, nullptr));
  }
  for (std::size_t i = 0; i < size; ++i) {
    const std::uintptr_t thread = _beginthreadex(nullptr, 0, Worker, reinterpret_cast<void*>(i), 0, nullptr);
    pool.threads.push_back(reinterpret_cast<HANDLE>(thread));
  }
}

// Under the pool lock: the next idle worker after the last one woken.
void WakeOneWorker() {
  Pool& pool = ThePool();
  for (std::size_t tries = 0; tries < pool.threads.size(); ++tries) {
    pool.round_robin = (pool.round_robin + 1) % pool.threads.size();
    if (pool.idle_set[pool.round_robin]) {
      SetIdle(pool.round_robin, false);
      SetEvent(pool.wake[pool.round_robin]);
      return;
    }
  }
}

// Wakes every worker and waits until all are idle; false without a pool.
bool WakeAllAndWait(bool quitting) {
  Pool& pool = ThePool();
  {
    const PoolLock lock;
    if (pool.threads.empty()) return false;
    if (quitting) pool.quit = true;
    for (std::size_t i = 0; i < pool.threads.size(); ++i) {
      SetIdle(i, false);
      SetEvent(pool.wake[i]);
    }
  }
  WaitForMultipleObjects(static_cast<DWORD>(pool.idle.size()), pool.idle.data(), TRUE, INFINITE);
  return true;
}

}  // namespace

std::int32_t& SkinningBatchDepth() { return ThePool().batch_depth; }

bool SkinningPending() { return ThePool().pending; }

std::size_t SkinningPoolSizeFor(const std::uint32_t cores) {
  const std::uint32_t counted = std::max<std::uint32_t>(cores, 1);
  return std::clamp<std::size_t>(counted - 1, 2, 8);
}

HRESULT D3DObject::UpdateSkinning(D3DMesh* container) {
  if (!container || !container->skinned()) return 0;
  Pool& pool = ThePool();
  if (pool.batch_depth < 1) return SkinMeshNow(container);
  AddRef();
  JobReference reference(this, JobReleaser{});
  const PoolLock lock;
  pool.jobs[container] = std::move(reference);  // a container already waiting keeps one job
  pool.quit = false;
  pool.pending = true;
  if (pool.threads.empty()) StartWorkers();
  WakeOneWorker();
  return 0;
}

void D3DObject::WaitSkinning() {
  WakeAllAndWait(false);
  ThePool().pending = false;
  ReleaseLeftObjects();
}

void ShutdownSkinningPool() {
  Pool& pool = ThePool();
  if (WakeAllAndWait(true)) {
    WaitForMultipleObjects(static_cast<DWORD>(pool.threads.size()), pool.threads.data(), TRUE, INFINITE);
    const PoolLock lock;
    for (HANDLE const thread : pool.threads) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
    for (HANDLE const event : pool.idle) CloseHandle(event);
    for (HANDLE const event : pool.wake) CloseHandle(event);
    pool.threads.clear();
    pool.idle.clear();
    pool.idle_set.clear();
    pool.wake.clear();
    pool.round_robin = 0;
  }
  pool.pending = false;
  ReleaseLeftObjects();
}

void PassSkinningLock() { const PoolLock lock; }

HRESULT SkinMeshNow(D3DMesh* container) {
  if (SkinningPending()) D3DObject::WaitSkinning();
  if (!container || !container->skinned()) return S_OK;
  Pool& pool = ThePool();
  EnterCriticalSection(&pool.sync_lock);
  const HRESULT hr = SkinMesh(container, pool.sync_scratch);
  LeaveCriticalSection(&pool.sync_lock);
  return hr;
}

HRESULT SkinMesh(D3DMesh* container, std::vector<D3DXMATRIX>& scratch) {
  ID3DXSkinInfo* const skin = container->pSkinInfo;
  const DWORD bones = skin->GetNumBones();
  if (container->bone_matrices.size() < bones || !container->bind_pose) return E_FAIL;
  if (scratch.size() < bones) scratch.resize(bones + 64);
  for (DWORD b = 0; b < bones; ++b) {
    if (!container->bone_matrices[b]) return E_FAIL;
    D3DXMatrixMultiply(&scratch[b], skin->GetBoneOffsetMatrix(b), container->bone_matrices[b]);
  }
  void* source = nullptr;
  void* target = nullptr;
  HRESULT hr = container->bind_pose->LockVertexBuffer(D3DLOCK_READONLY, &source);
  if (FAILED(hr)) return hr;
  ID3DXMesh* const drawn = container->mesh();
  hr = drawn->LockVertexBuffer((drawn->GetOptions() & D3DXMESH_VB_DYNAMIC) ? D3DLOCK_DISCARD : 0, &target);
  if (SUCCEEDED(hr)) {
    hr = skin->UpdateSkinnedMesh(scratch.data(), nullptr, source, target);
    drawn->UnlockVertexBuffer();
  }
  container->bind_pose->UnlockVertexBuffer();
  return hr;
}

namespace test {
void SetSkinningCoreCount(const std::uint32_t cores) { ThePool().core_override = cores; }
std::size_t SkinningWorkerCount() {
  const PoolLock lock;
  return ThePool().threads.size();
}
std::size_t SkinningQueueLength() {
  const PoolLock lock;
  return ThePool().jobs.size();
}
void EnterSkinningLock() { EnterCriticalSection(&ThePool().lock); }
void LeaveSkinningLock() { LeaveCriticalSection(&ThePool().lock); }
}  // namespace test

}  // namespace tovrane
