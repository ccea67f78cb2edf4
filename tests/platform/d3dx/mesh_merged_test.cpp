// One mesh from every Mesh of a .x file, and adjacency from positions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx9_mesh.h"
#include "platform/d3dx/hierarchy_fixture.h"
#include "support/d3d9_device.h"

namespace {

// Two frames, each with a unit square of two triangles and a material of its own; the second
// frame is moved 5 along x and its mesh has two materials.
constexpr char kTwoSquares[] = R"(xof 0303txt 0032
Frame A {
  Mesh SquareA {
    4; 0.0;0.0;0.0;, 0.0;0.0;1.0;, 1.0;0.0;1.0;, 1.0;0.0;0.0;;
    2; 3;0,1,2;, 3;0,2,3;;
    MeshMaterialList { 1; 2; 0, 0;; Material { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
  }
}
Frame B {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 5.0,0.0,0.0,1.0;; }
  Mesh SquareB {
    4; 0.0;0.0;0.0;, 0.0;0.0;1.0;, 1.0;0.0;1.0;, 1.0;0.0;0.0;;
    2; 3;0,1,2;, 3;0,2,3;;
    MeshMaterialList { 2; 2; 1, 0;;
      Material { 0.0;1.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "green.png"; } }
      Material { 0.0;0.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
  }
}
)";

class MergedMeshTest : public D3DDeviceTest {};

// Flattens the vertex positions to three floats each, so component c of vertex v is at v * 3 + c.
// The step comes from the mesh, since a loaded layout may hold more than positions; the position
// must stand first in the vertex.
std::vector<float> Positions(ID3DXMesh* mesh) {
  std::vector<float> out;
  void* data = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
  for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) {
    const float* const p = reinterpret_cast<const float*>(static_cast<const BYTE*>(data) + v * mesh->GetNumBytesPerVertex());
    out.insert(out.end(), p, p + 3);
  }
  mesh->UnlockVertexBuffer();
  return out;
}

TEST_F(MergedMeshTest, EveryMeshIsPlacedByItsFramesWithItsMaterialsAppended) {
  ID3DXBuffer* adjacency = nullptr;
  ID3DXBuffer* materials = nullptr;
  DWORD material_count = 0;
  ID3DXMesh* mesh = nullptr;
  // The size leaves out the zero byte that ends the string literal.
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(kTwoSquares, sizeof(kTwoSquares) - 1, D3DXMESH_SYSTEMMEM, device_, &adjacency,
                                      &materials, nullptr, &material_count, &mesh),
            D3D_OK);
  EXPECT_EQ(mesh->GetNumVertices(), 8u);
  EXPECT_EQ(mesh->GetNumFaces(), 4u);
  // Eight vertices fit in 16-bit indices, and the options passed did not ask for 32-bit ones.
  EXPECT_EQ(mesh->GetOptions() & D3DXMESH_32BIT, 0u);
  const std::vector<float> positions = Positions(mesh);
  // Vertices 0 to 3 are the first square, so vertex 4 is the second square's corner (0, 0, 0) and
  // vertex 6 its corner (1, 0, 1); the frame adds 5 to x, giving 5 and 6.
  EXPECT_FLOAT_EQ(positions[4 * 3 + 0], 5.0f);  // the second square moved by its frame
  EXPECT_FLOAT_EQ(positions[6 * 3 + 0], 6.0f);
  // One material from the first mesh and two from the second, in file order. The second mesh's
  // material numbers therefore move up by one.
  ASSERT_EQ(material_count, 3u);
  const D3DXMATERIAL* const m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
  EXPECT_FLOAT_EQ(m[0].MatD3D.Diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(m[1].MatD3D.Diffuse.g, 1.0f);
  EXPECT_STREQ(m[1].pTextureFilename, "green.png");
  EXPECT_EQ(m[2].pTextureFilename, nullptr);
  // Faces sorted by material: the red pair, then the green face, then the blue one.
  DWORD* attributes = nullptr;
  mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
  // SquareB lists its faces as 1, 0, which become 2, 1 after the shift. Sorting swaps them, so
  // face 2 is now its triangle 0, 2, 3 and face 3 its triangle 0, 1, 2.
  EXPECT_EQ(std::vector<DWORD>(attributes, attributes + 4), (std::vector<DWORD>{0, 0, 1, 2}));
  mesh->UnlockAttributeBuffer();
  // The two triangles of each square share their diagonal; nothing joins the squares.
  const DWORD* const a = static_cast<const DWORD*>(adjacency->GetBufferPointer());
  constexpr DWORD kOpen = 0xFFFFFFFFu;
  // Three entries per face, where entry k is the neighbour across the edge from corner k to the
  // next. Triangle 0, 1, 2 has the diagonal as its last edge and triangle 0, 2, 3 as its first.
  // The neighbour thus stands third for face 0 but first for face 1, and the other way round in
  // the second square, whose faces were swapped.
  EXPECT_EQ(std::vector<DWORD>(a, a + 12),
            (std::vector<DWORD>{kOpen, kOpen, 1, 0, kOpen, kOpen, 3, kOpen, kOpen, kOpen, kOpen, 2}));
  adjacency->Release();
  materials->Release();
  mesh->Release();
}

TEST_F(MergedMeshTest, AMeshWithoutMaterialListGivesNoMaterials) {
  const std::string bytes = xfile_test::ReadFixture("two_frames.x");
  // Starts nonzero so that the expected 0 has to be written by the call. The adjacency, material
  // and effect outputs are passed as null, which a caller that does not want them may do.
  DWORD material_count = 7;
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXLoadMeshFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()), D3DXMESH_SYSTEMMEM, device_,
                                      nullptr, nullptr, nullptr, &material_count, &mesh),
            D3D_OK);
  EXPECT_EQ(material_count, 0u);
  EXPECT_EQ(mesh->GetNumFaces(), 2u);
  const std::vector<float> positions = Positions(mesh);
  EXPECT_FLOAT_EQ(positions[1 * 3 + 1], 1.0f);  // (0, 1, 0) + (2, 0, 0)
  EXPECT_FLOAT_EQ(positions[1 * 3 + 0], 2.0f);
  EXPECT_FLOAT_EQ(positions[4 * 3 + 1], 1.5f);  // the child's (0, 0.5, 0) under both frames
  mesh->Release();
}

TEST_F(MergedMeshTest, DataThatIsNotAFileFailsAndHandsOutNothing) {
  const char junk[] = "not a file at all";
  // Both pointers start as a made-up address that is never followed; finding null afterwards shows
  // that the failing call cleared them. Nothing is released, because nothing was handed out.
  ID3DXMesh* mesh = reinterpret_cast<ID3DXMesh*>(0x1);
  ID3DXBuffer* materials = reinterpret_cast<ID3DXBuffer*>(0x1);
  EXPECT_TRUE(FAILED(D3DXLoadMeshFromXInMemory(junk, sizeof(junk), D3DXMESH_SYSTEMMEM, device_, nullptr, &materials,
                                               nullptr, nullptr, &mesh)));
  EXPECT_EQ(mesh, nullptr);
  EXPECT_EQ(materials, nullptr);
}

TEST_F(MergedMeshTest, AdjacencyJoinsSplitVerticesAtEqualPositions) {
  // Two triangles with their own copies of the shared corners.
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXCreateMeshFVF(2, 6, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, device_, &mesh), D3D_OK);
  // Vertices 1 and 4 both stand at (0, 0, 1), and vertices 2 and 3 at (1, 0, 0). The triangles
  // meet along that edge without having an index in common.
  const float corners[] = {0, 0, 0, 0, 0, 1, 1, 0, 0, /**/ 1, 0, 0, 0, 0, 1, 1, 0, 1};
  void* data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  std::memcpy(data, corners, sizeof(corners));
  mesh->UnlockVertexBuffer();
  mesh->LockIndexBuffer(0, &data);
  const WORD indices[] = {0, 1, 2, 3, 4, 5};
  std::memcpy(data, indices, sizeof(indices));
  mesh->UnlockIndexBuffer();
  DWORD adjacency[6] = {};
  // A tolerance of 0 joins only vertices whose positions are equal.
  ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency), D3D_OK);
  // The common edge is face 0's second, from vertex 1 to 2, so entry 1 names face 1. It is face
  // 1's first, from vertex 3 to 4 in the opposite direction, so entry 3 names face 0.
  EXPECT_EQ(std::vector<DWORD>(adjacency, adjacency + 6),
            (std::vector<DWORD>{0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}));
  mesh->Release();
}

}  // namespace
