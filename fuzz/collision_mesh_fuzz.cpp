// Collision meshes as a field's walkable-area file gives them: the input is the .x file. A mesh
// that loads is walked on: a mover placed at a few points, moved in the eight directions and by
// a long and a zero movement, stepped without a face, and its outline walked round.
#include <cmath>
#include <memory>

#include "field/collision/collision_mesh.h"
#include "fuzz_support.h"
#include "model_device.h"

namespace {

using namespace tovrane;

void Walk(CollisionMesh& mesh) {
  CollisionMover mover;
  const D3DXVECTOR3 starts[] = {{0.0f, 0.0f, 0.0f}, mesh.centroids.front(), mesh.positions.back()};
  for (const D3DXVECTOR3& start : starts) {
    InitCollisionMover(mover, start, 0.25f, 4.0f);
    fuzz::Consume(static_cast<std::uint64_t>(Collision_Place(mesh, mover, start) + 1));
    for (int k = 0; k < 8; ++k) {
      const float angle = 0.7853982f * static_cast<float>(k);
      Collision_Move(mesh, mover, D3DXVECTOR3(std::cos(angle) * 3.0f, 0.0f, std::sin(angle) * 3.0f));
      fuzz::Consume(&mover.position, sizeof mover.position);
    }
    Collision_Move(mesh, mover, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    Collision_Move(mesh, mover, D3DXVECTOR3(40.0f, 1.0f, -25.0f));
    mover.face = -1;
    fuzz::Consume(static_cast<std::uint64_t>(Collision_Step(mesh, mover, D3DXVECTOR3(0.5f, 0.0f, 0.5f)) + 1));
  }
  for (std::int32_t f = 0; f < mesh.FaceCount() && f < 64; ++f)
    for (int k = 0; k < 3; ++k)
      fuzz::Consume(static_cast<std::uint64_t>(NextBoundaryEdge(mesh, f, k, mesh.indices[f * 3 + k]).face + 1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::OpenModelDevice();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string path = fuzz::Wide(fuzz::WriteScratchFile("way.x", data, size));
  std::unique_ptr<CollisionMesh> mesh;
  if (SUCCEEDED(Collision_Load(mesh, path.c_str())) && mesh) Walk(*mesh);
  return 0;
}
