// A ray against the faces of one attribute of a mesh.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3dx/d3dx9_mesh.h"
#include "support/d3d9_device.h"

namespace {

class MeshIntersectTest : public D3DDeviceTest {
 protected:
  // Two unit squares facing -z: attribute 0 at z = 5, attribute 1 at z = 2, both over x, y in [0, 1].
  ID3DXMesh* TwoSquares() {
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXCreateMeshFVF(4, 8, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, device_, &mesh), D3D_OK);
    const float positions[8][3] = {{0, 0, 5}, {0, 1, 5}, {1, 1, 5}, {1, 0, 5},
                                   {0, 0, 2}, {0, 1, 2}, {1, 1, 2}, {1, 0, 2}};
    void* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    std::memcpy(data, positions, sizeof positions);
    mesh->UnlockVertexBuffer();
    // Both squares are cut along the diagonal from their first to their third corner, so faces 0
    // and 1 lie at z = 5 and faces 2 and 3 at z = 2.
    const WORD indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    mesh->LockIndexBuffer(0, &data);
    std::memcpy(data, indices, sizeof indices);
    mesh->UnlockIndexBuffer();
    DWORD* attributes = nullptr;
    mesh->LockAttributeBuffer(0, &attributes);
    // One value per face, in face order.
    const DWORD values[4] = {0, 0, 1, 1};
    std::memcpy(attributes, values, sizeof values);
    mesh->UnlockAttributeBuffer();
    // The caller holds the only reference and must release it.
    return mesh;
  }
};

TEST_F(MeshIntersectTest, TheNearestFaceOfTheAttributeIsHit) {
  ID3DXMesh* const mesh = TwoSquares();
  // Face 0 covers the half of the square where y >= x, so (0.25, 0.5) is inside it and off the
  // diagonal it shares with face 1. The direction has length 1, which makes the distance equal to
  // the gap in z.
  const D3DXVECTOR3 origin(0.25f, 0.5f, 0.0f), direction(0.0f, 0.0f, 1.0f);
  BOOL hit = FALSE;
  // The starting values differ from the expected results, so a value the call left unwritten would
  // show.
  DWORD face = 99, count = 0;
  float u = -1, v = -1, distance = -1;
  ASSERT_EQ(D3DXIntersectSubset(mesh, 0, &origin, &direction, &hit, &face, &u, &v, &distance, nullptr, &count), D3D_OK);
  EXPECT_TRUE(hit);
  EXPECT_EQ(face, 0u);
  EXPECT_FLOAT_EQ(distance, 5.0f);
  // The point is corner 0 + u (corner 1 - corner 0) + v (corner 2 - corner 0) = (0.25, 0.5).
  EXPECT_FLOAT_EQ(u, 0.25f);
  // Solving u (0, 1) + v (1, 1) = (0.25, 0.5) gives v = 0.25 from x, then u = 0.5 - 0.25.
  EXPECT_FLOAT_EQ(v, 0.25f);
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(D3DXIntersectSubset(mesh, 1, &origin, &direction, &hit, &face, &u, &v, &distance, nullptr, nullptr), D3D_OK);
  EXPECT_TRUE(hit);
  // The face number counts through the whole mesh: the first face of attribute 1 is 2, not 0.
  EXPECT_EQ(face, 2u);
  EXPECT_FLOAT_EQ(distance, 2.0f);
  mesh->Release();
}

TEST_F(MeshIntersectTest, RaysBesideBehindOrOfAnotherAttributeMiss) {
  ID3DXMesh* const mesh = TwoSquares();
  // Starts as TRUE, so the first miss must write FALSE itself.
  BOOL hit = TRUE;
  const D3DXVECTOR3 beside(2.0f, 0.5f, 0.0f), ahead(0.0f, 0.0f, 1.0f), away(0.0f, 0.0f, -1.0f);
  const D3DXVECTOR3 inside(0.5f, 0.5f, 0.0f);
  ASSERT_EQ(D3DXIntersectSubset(mesh, 0, &beside, &ahead, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            D3D_OK);
  EXPECT_FALSE(hit);
  D3DXIntersectSubset(mesh, 0, &inside, &away, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(hit);
  // No face carries attribute 7, so a ray that passes through both squares still finds nothing.
  D3DXIntersectSubset(mesh, 7, &inside, &ahead, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(hit);
  EXPECT_EQ(D3DXIntersectSubset(nullptr, 0, &inside, &ahead, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  mesh->Release();
}

}  // namespace
