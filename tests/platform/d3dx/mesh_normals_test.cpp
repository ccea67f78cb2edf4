// NormalsVertex normals and tangent frames summed from a mesh's faces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3dx/d3dx9_mesh.h"
#include "support/d3d9_device.h"

namespace {

// One vertex element in stream 0 with the default method.
constexpr D3DVERTEXELEMENT9 E(WORD offset, BYTE type, BYTE usage, BYTE index = 0) {
  return {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

// Position, normal, coordinates, tangent, binormal.
struct NormalsVertex {
  // Fourteen floats without gaps, 56 bytes. The order must match the offsets in full_, because
  // Make and Read copy vertices as raw bytes.
  float p[3], n[3], uv[2], t[3], b[3];
};

// A vertex at p with normal n, coordinates (u, v) and binormal b; the rest zero.
NormalsVertex V(float x, float y, float z, float ny = 0, float u = 0, float v = 0, float b = 0) {
  // Only the y part of the normal can be set, while b fills all three parts of the binormal.
  NormalsVertex out{};
  out.p[0] = x;
  out.p[1] = y;
  out.p[2] = z;
  out.n[1] = ny;
  out.uv[0] = u;
  out.uv[1] = v;
  out.b[0] = out.b[1] = out.b[2] = b;
  return out;
}

class MeshNormalsTest : public D3DDeviceTest {
 protected:
  // Builds a mesh with 16-bit indices, three per face, and leaves its release to the caller. The
  // element list is taken by value so that the end marker can be added without changing the
  // caller's list, full_ included.
  ID3DXMesh* Make(const std::vector<NormalsVertex>& vertices, const std::vector<WORD>& indices,
                  std::vector<D3DVERTEXELEMENT9> elements) {
    elements.push_back(D3DDECL_END());
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXCreateMesh(static_cast<DWORD>(indices.size() / 3), static_cast<DWORD>(vertices.size()),
                             D3DXMESH_SYSTEMMEM, elements.data(), device_, &mesh),
              D3D_OK);
    BYTE* data = nullptr;
    mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&data));
    const DWORD stride = mesh->GetNumBytesPerVertex();
    // Copies only as many bytes as the layout has. With a shorter layout the elements after the
    // position take whatever the struct holds at those offsets: in the 20-byte one, the
    // coordinates at offset 12 come from the normal. That is harmless where the calls are expected
    // to be refused.
    for (std::size_t v = 0; v < vertices.size(); ++v) std::memcpy(data + v * stride, &vertices[v], stride);
    mesh->UnlockVertexBuffer();
    WORD* i = nullptr;
    mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&i));
    std::memcpy(i, indices.data(), indices.size() * sizeof(WORD));
    mesh->UnlockIndexBuffer();
    return mesh;
  }
  // The reverse of the copy in Make; members past the end of the mesh's layout stay zero.
  static NormalsVertex Read(ID3DXMesh* mesh, DWORD v) {
    NormalsVertex out{};
    BYTE* data = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data));
    std::memcpy(&out, data + v * mesh->GetNumBytesPerVertex(), mesh->GetNumBytesPerVertex());
    mesh->UnlockVertexBuffer();
    return out;
  }
  static void ExpectVector(const float* v, float x, float y, float z) {
    EXPECT_NEAR(v[0], x, 1e-5f);
    EXPECT_NEAR(v[1], y, 1e-5f);
    EXPECT_NEAR(v[2], z, 1e-5f);
  }
  // Each offset is the sum of the sizes before it: 12 + 12 = 24, + 8 = 32, + 12 = 44.
  const std::vector<D3DVERTEXELEMENT9> full_{E(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
                                             E(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
                                             E(24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
                                             E(32, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT),
                                             E(44, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL)};
};

TEST_F(MeshNormalsTest, NormalsSumTheFacesWeightedByTheirArea) {
  // A flat triangle of area 2 (up) and a standing one of area 1/2 (towards -z) share vertex 0; a
  // third face names a vertex past the mesh and adds nothing.
  ID3DXMesh* const mesh = Make({V(0, 0, 0), V(0, 0, 2), V(2, 0, 0), V(0, 1, 0), V(1, 0, 0)},
                               {0, 1, 2, 0, 3, 4, 0, 1, 9}, full_);
  ASSERT_EQ(D3DXComputeNormals(mesh, nullptr), D3D_OK);
  // The cross products of the edges are (0, 4, 0) for the flat face and (0, 0, -1) for the
  // standing one, each twice the area long. Their sum (0, 4, -1) has length sqrt(17).
  const float s = std::sqrt(17.0f);
  ExpectVector(Read(mesh, 0).n, 0, 4 / s, -1 / s);
  // Vertex 1 is also named by the face that reaches past the mesh, yet keeps the flat face's
  // normal; vertex 3 belongs to the standing face alone.
  ExpectVector(Read(mesh, 1).n, 0, 1, 0);
  ExpectVector(Read(mesh, 3).n, 0, 0, -1);
  mesh->Release();
}

TEST_F(MeshNormalsTest, TangentsFollowGrowingUAndBinormalsGrowingV) {
  // A quad on the ground: u grows along +x, v towards -z.
  ID3DXMesh* const mesh = Make({V(0, 0, 0, 1, 0, 1), V(0, 0, 1, 1, 0, 0), V(1, 0, 1, 1, 1, 0), V(1, 0, 0, 1, 1, 1)},
                               {0, 1, 2, 0, 2, 3}, full_);
  // In the first face the edge to vertex 1 is (0, 0, 1) while v falls by 1, so v grows along (0,
  // 0, -1). The edge to vertex 2 adds one step of u, which leaves (1, 0, 0) for u.
  ASSERT_EQ(D3DXComputeTangent(mesh, 0, 0, 0, 1, nullptr), D3D_OK);
  for (DWORD v = 0; v < 4; ++v) {
    const NormalsVertex out = Read(mesh, v);
    ExpectVector(out.t, 1, 0, 0);
    ExpectVector(out.b, 0, 0, -1);
  }
  mesh->Release();
}

TEST_F(MeshNormalsTest, MissingElementsAreRefusedAndDefaultIndicesLeaveTheirElement) {
  const std::vector<D3DVERTEXELEMENT9> bare{E(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
                                            E(12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD)};
  ID3DXMesh* const plain = Make({V(0, 0, 0), V(0, 0, 1), V(1, 0, 0)}, {0, 1, 2}, bare);
  // This layout has neither a normal nor a tangent to write to.
  EXPECT_EQ(D3DXComputeNormals(plain, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeTangent(plain, 0, 0, D3DX_DEFAULT, 0, nullptr), D3DERR_INVALIDCALL);
  plain->Release();
  // The final 7 fills the binormals beforehand, so that a write to them can be noticed.
  ID3DXMesh* const mesh = Make({V(0, 0, 0, 0, 0, 1, 7), V(0, 0, 1, 0, 0, 0, 7), V(1, 0, 1, 0, 1, 0, 7)},
                               {0, 1, 2}, full_);
  // With both the tangent and the binormal left out there is nothing to compute, and the call is
  // refused.
  EXPECT_EQ(D3DXComputeTangent(mesh, 0, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXComputeTangent(mesh, 1, 0, 0, 0, nullptr), D3DERR_INVALIDCALL);  // no second coordinates
  ASSERT_EQ(D3DXComputeTangent(mesh, 0, 0, D3DX_DEFAULT, 0, nullptr), D3D_OK);
  ExpectVector(Read(mesh, 0).t, 1, 0, 0);
  // The binormal index was D3DX_DEFAULT, so the 7s must survive while the tangent is written.
  ExpectVector(Read(mesh, 0).b, 7, 7, 7);
  mesh->Release();
}

}  // namespace
