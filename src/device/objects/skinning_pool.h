// Software skinning of the skinned containers of 3D objects: at once on the calling thread,
// or, while a batch is open, as jobs for a small pool of worker threads (one job per container,
// each holding a reference of its object). Everyone who reads or changes skinned meshes waits
// for pending jobs first. Workers are woken and joined, never killed, and never make the last
// release of an object: such a release waits for the main thread (WaitSkinning, shutdown).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3dx/d3dx9_math.h"
#include "platform/kernel/types.h"

namespace tovrane {

class D3DMesh;

// Raised by one by the caller at the start of its object-update pass and lowered at its end;
// below 1 every request skins at once. Main thread only.
std::int32_t& SkinningBatchDepth();
// Set when a job is queued, cleared by D3DObject::WaitSkinning and by the shutdown.
bool SkinningPending();
// Waits for the pool when jobs are pending, then skins a skinned container on this thread.
HRESULT SkinMeshNow(D3DMesh* container);
// The skinning itself: bone matrices (offset x frame's combined) into `scratch`, then the
// bind-pose vertices into the drawn mesh.
HRESULT SkinMesh(D3DMesh* container, std::vector<D3DXMATRIX>& scratch);
// Enters and leaves the skinning lock once.
void PassSkinningLock();
// Ends the workers (part of D3DObject::ShutdownAll); the next queued job starts a new pool.
void ShutdownSkinningPool();
// clamp(cores - 1, 2, 8), a count of 0 counting as 1.
std::size_t SkinningPoolSizeFor(std::uint32_t cores);

namespace test {
// The physical core count the pool is sized from; 0 restores the environment report's.
void SetSkinningCoreCount(std::uint32_t cores);
std::size_t SkinningWorkerCount();
std::size_t SkinningQueueLength();
// Holds the skinning lock on this thread (recursively), so that workers take no job meanwhile.
void EnterSkinningLock();
void LeaveSkinningLock();
}  // namespace test

}  // namespace tovrane
