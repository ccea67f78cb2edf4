// Walking on a collision mesh: 1,000 moves of a mover across a flat grid of 200 x 200 cells
// (80,000 faces) with a square hole in its middle, with the searches' floods pruned to the
// faces near each movement, beside the same moves with every face searched.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "field/collision/collision_mesh.h"
#include "bench_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_mesh.h"

namespace {

constexpr int kCells = 200;
constexpr int kSide = kCells + 1;

// The grid with one-unit cells from (0, 0) to (200, 200), faces clockwise seen from above; the
// four cells around (100, 100) are left out.
bool BuildGrid(IDirect3DDevice9Ex* device, tovrane::CollisionMesh& mesh) {
  std::vector<WORD> indices;
  for (int i = 0; i < kCells; ++i)
    for (int j = 0; j < kCells; ++j) {
      if ((i == 99 || i == 100) && (j == 99 || j == 100)) continue;
      const WORD a = static_cast<WORD>(i * kSide + j), b = static_cast<WORD>(i * kSide + j + 1);
      const WORD c = static_cast<WORD>((i + 1) * kSide + j + 1), d = static_cast<WORD>((i + 1) * kSide + j);
      indices.insert(indices.end(), {a, b, c, a, c, d});
    }
  ID3DXMesh* grid = nullptr;
  if (FAILED(D3DXCreateMeshFVF(static_cast<DWORD>(indices.size() / 3), kSide * kSide, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ,
                               device, &grid)))
    return false;
  void* data = nullptr;
  grid->LockVertexBuffer(0, &data);
  float* const p = static_cast<float*>(data);
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      float* const v = p + (i * kSide + j) * 3;
      v[0] = static_cast<float>(i);
      v[1] = 0.0f;
      v[2] = static_cast<float>(j);
    }
  grid->UnlockVertexBuffer();
  grid->LockIndexBuffer(0, &data);
  std::memcpy(data, indices.data(), indices.size() * sizeof(WORD));
  grid->UnlockIndexBuffer();
  D3DXMATERIAL material{};
  const bool built = SUCCEEDED(tovrane::SetCollisionFromMesh(mesh, grid, &material, 1));
  grid->Release();
  return built;
}

void Walk(benchmark::State& state, const bool pruned) {
  IDirect3D9Ex* direct3d = nullptr;
  IDirect3DDevice9Ex* const device = MakeBenchDevice(&direct3d);
  tovrane::CollisionMesh mesh;
  if (!BuildGrid(device, mesh)) {
    state.SkipWithError("no grid");
    return;
  }
  mesh.prune_floods = pruned;
  for (auto _ : state) {
    tovrane::CollisionMover mover;
    tovrane::InitCollisionMover(mover, D3DXVECTOR3(20.0f, 0.0f, 20.0f), 0.5f, 4.0f);
    tovrane::Collision_Place(mesh, mover, mover.position);
    for (int move = 0; move < 1000; ++move) {
      const float angle = 0.37f * static_cast<float>(move);
      tovrane::Collision_Move(mesh, mover, D3DXVECTOR3(std::cos(angle) * 0.4f, 0.0f, std::sin(angle) * 0.4f + 0.15f));
    }
    benchmark::DoNotOptimize(mover.position);
  }
  state.counters["faces"] = static_cast<double>(mesh.FaceCount());
  device->Release();
  direct3d->Release();
}

void BM_MovesWithPrunedFloods(benchmark::State& state) { Walk(state, true); }
void BM_MovesSearchingEveryFace(benchmark::State& state) { Walk(state, false); }

BENCHMARK(BM_MovesWithPrunedFloods)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MovesSearchingEveryFace)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
