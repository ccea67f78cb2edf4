/*
 * Checks the mesh functions of the D3DX layer: vertex layouts, creation, cloning, attribute
 * sorting, subset drawing and skinning. The layout tests work on plain declarations, while the
 * mesh tests build on a device fixture whose two-triangle mesh has its attributes in descending
 * order, so that sorting must swap the faces. Cloning and drawing reuse that sort to check that
 * the attribute table and face order are followed. Forced creation failures are switched on
 * through test controls shared by the fixture's tests, and are reset after each one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/access.h"
#include "platform/d3dx/d3dx9_mesh.h"
#include "support/d3d9_device.h"
#include "support/d3dx9_expect.h"
#include "support/test_names.h"

namespace {

// One vertex format with the elements it should expand to, without the end marker, and the vertex
// size in bytes.
struct FvfCase {
  std::string name;
  DWORD fvf;
  std::vector<D3DVERTEXELEMENT9> elements;
  UINT size;
};

constexpr D3DVERTEXELEMENT9 Element(WORD offset, BYTE type, BYTE usage, BYTE index = 0) {
  return {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

class FvfDeclarationTest : public ::testing::TestWithParam<FvfCase> {};

// Expands the format to a declaration, compares it with the table, then turns that same
// declaration back, so both directions must agree.
TEST_P(FvfDeclarationTest, TranslatesBothWays) {
  const FvfCase& c = GetParam();
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  ASSERT_EQ(D3DXDeclaratorFromFVF(c.fvf, declaration), D3D_OK);
  // The length does not count the end marker. It is asserted before the loop so that a shorter
  // declaration is never read past its end.
  ASSERT_EQ(D3DXGetDeclLength(declaration), c.elements.size());
  for (std::size_t i = 0; i < c.elements.size(); ++i) {
    EXPECT_EQ(declaration[i].Offset, c.elements[i].Offset) << i;
    EXPECT_EQ(declaration[i].Type, c.elements[i].Type) << i;
    EXPECT_EQ(declaration[i].Usage, c.elements[i].Usage) << i;
    EXPECT_EQ(declaration[i].UsageIndex, c.elements[i].UsageIndex) << i;
  }
  // Stream 0xFF is the mark of D3DDECL_END, expected right after the last real element.
  EXPECT_EQ(declaration[c.elements.size()].Stream, 0xFF);
  EXPECT_EQ(D3DXGetDeclVertexSize(declaration, 0), c.size);
  EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.size);
  DWORD back = 0;
  ASSERT_EQ(D3DXFVFFromDeclarator(declaration, &back), D3D_OK);
  EXPECT_EQ(back, c.fvf);
}

// The sizes follow from the elements. XYZB3 has three blend values, but LASTBETA_UBYTE4 turns the
// last into four byte indices, which leaves two float weights: 12 + 8 + 4 + 12 = 36. In the last
// case set 0 keeps the default of two floats and only set 1 has three: 12 + 8 + 12 = 32.
INSTANTIATE_TEST_SUITE_P(
    Formats, FvfDeclarationTest,
    ::testing::Values(
        FvfCase{"position normal texture",
                D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
                {Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION), Element(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
                 Element(24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD)},
                32},
        FvfCase{"screen position and two colours",
                D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR,
                {Element(0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT), Element(16, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
                 Element(20, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1)},
                24},
        FvfCase{"two weights and byte indices",
                D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL,
                {Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION), Element(12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_BLENDWEIGHT),
                 Element(20, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES), Element(24, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL)},
                36},
        FvfCase{"second set of three coordinates",
                D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE3(1),
                {Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION), Element(12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
                 Element(20, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 1)},
                32}),
    [](const auto& info) { return test_support::TestName(info.param.name); });

TEST(MeshDeclarationTest, ADeclarationOutOfFormatOrderHasNoFormat) {
  // A vertex format fixes the order of its elements, with the position first, so a layout that
  // starts with the normal cannot be expressed. Its size can still be computed: 24 bytes in stream
  // 0, and 0 in stream 1, which has no elements.
  const D3DVERTEXELEMENT9 declaration[] = {Element(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
                                           Element(12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION), D3DDECL_END()};
  DWORD fvf = 1;
  EXPECT_EQ(D3DXFVFFromDeclarator(declaration, &fvf), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXGetDeclVertexSize(declaration, 0), 24u);
  EXPECT_EQ(D3DXGetDeclVertexSize(declaration, 1), 0u);
}

struct MeshVertex {
  float x, y, z;
};

class MeshTest : public D3DDeviceTest {
 protected:
  // A test may end with exhausted video memory or a forced failure still set; without the reset,
  // the next test's meshes would fail too.
  void TearDown() override {
    platform::test::ResetMeshControls();
    D3DDeviceTest::TearDown();
  }

  // Two triangles side by side: face 0 on the left (attribute 1), face 1 on the right (attribute 0).
  ID3DXMesh* TwoTriangles(DWORD options = D3DXMESH_SYSTEMMEM) {
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXCreateMeshFVF(2, 6, options, D3DFVF_XYZ, device_, &mesh), D3D_OK);
    MeshVertex* v = nullptr;
    mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
    // The faces have no vertex in common, so each can move without touching the other. The
    // coordinates already lie within -1 to 1 and can be drawn without any transform.
    const MeshVertex vertices[] = {{-1, -1, 0.5f}, {-1, 1, 0.5f}, {0, -1, 0.5f}, {0, -1, 0.5f}, {0, 1, 0.5f}, {1, -1, 0.5f}};
    std::memcpy(v, vertices, sizeof(vertices));
    mesh->UnlockVertexBuffer();
    WORD* i = nullptr;
    mesh->LockIndexBuffer(0, reinterpret_cast<void**>(&i));
    // Writes 16-bit indices, so the options must not include D3DXMESH_32BIT.
    for (WORD k = 0; k < 6; ++k) i[k] = k;
    mesh->UnlockIndexBuffer();
    DWORD* a = nullptr;
    mesh->LockAttributeBuffer(0, &a);
    a[0] = 1;
    a[1] = 0;
    mesh->UnlockAttributeBuffer();
    return mesh;
  }
};

// Mesh options with the pool and usage expected of the vertex buffer and of the index buffer,
// which the options can set separately.
struct PoolCase {
  std::string name;
  DWORD options;
  D3DPOOL vertex_pool;
  DWORD vertex_usage;
  D3DPOOL index_pool;
  DWORD index_usage;
};

class MeshPoolTest : public MeshTest, public ::testing::WithParamInterface<PoolCase> {};

TEST_P(MeshPoolTest, OptionsChooseThePoolsAndUsages) {
  const PoolCase& c = GetParam();
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXCreateMeshFVF(1, 3, c.options, D3DFVF_XYZ, device_, &mesh), D3D_OK);
  // Both getters add a reference, which is given back before the mesh is released.
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  mesh->GetVertexBuffer(&vertices);
  mesh->GetIndexBuffer(&indices);
  D3DVERTEXBUFFER_DESC vertex_desc{};
  D3DINDEXBUFFER_DESC index_desc{};
  vertices->GetDesc(&vertex_desc);
  indices->GetDesc(&index_desc);
  EXPECT_EQ(vertex_desc.Pool, c.vertex_pool);
  EXPECT_EQ(vertex_desc.Usage, c.vertex_usage);
  EXPECT_EQ(index_desc.Pool, c.index_pool);
  EXPECT_EQ(index_desc.Usage, c.index_usage);
  EXPECT_EQ(index_desc.Format, (c.options & D3DXMESH_32BIT) ? D3DFMT_INDEX32 : D3DFMT_INDEX16);
  vertices->Release();
  indices->Release();
  mesh->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Options, MeshPoolTest,
    ::testing::Values(PoolCase{"default", 0, D3DPOOL_DEFAULT, 0, D3DPOOL_DEFAULT, 0},
                      PoolCase{"system memory", D3DXMESH_SYSTEMMEM, D3DPOOL_SYSTEMMEM, 0, D3DPOOL_SYSTEMMEM, 0},
                      PoolCase{"vertices in system memory, 32 bit",
                               D3DXMESH_VB_SYSTEMMEM | D3DXMESH_32BIT, D3DPOOL_SYSTEMMEM, 0, D3DPOOL_DEFAULT, 0},
                      PoolCase{"write only and dynamic",
                               D3DXMESH_VB_WRITEONLY | D3DXMESH_IB_DYNAMIC, D3DPOOL_DEFAULT, D3DUSAGE_WRITEONLY,
                               D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC}),
    [](const auto& info) { return test_support::TestName(info.param.name); });

TEST_F(MeshTest, CreationRefusesTheManagedPoolSixteenBitOverflowAndForcedFailures) {
  ID3DXMesh* mesh = nullptr;
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, D3DFVF_XYZ, device_, &mesh), D3DERR_INVALIDCALL);
  // 70000 vertices are more than a 16-bit index can reach, and D3DXMESH_32BIT is not given.
  EXPECT_EQ(D3DXCreateMeshFVF(1, 70000, 0, D3DFVF_XYZ, device_, &mesh), D3DERR_INVALIDCALL);
  // Exhausted video memory stops only meshes in the default pool; the same mesh in system memory
  // is still created.
  platform::test::SetVideoMemoryExhausted(true);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, 0, D3DFVF_XYZ, device_, &mesh), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, device_, &mesh), D3D_OK);
  mesh->Release();
  // This failure also hits system memory. The variable still holds the address of the mesh just
  // released, so the null check below shows that the failing call cleared it.
  platform::test::SetMeshCreationFailure(E_OUTOFMEMORY);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, device_, &mesh), E_OUTOFMEMORY);
  EXPECT_EQ(mesh, nullptr);
}

TEST_F(MeshTest, ClonesConvertTheVertexLayoutAndKeepFacesAndAttributes) {
  ID3DXMesh* const mesh = TwoTriangles();
  // Sorting first gives the mesh an attribute table and a changed face order, both of which the
  // clone has to carry over.
  mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr);
  ID3DXMesh* clone = nullptr;
  ASSERT_EQ(mesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, D3DFVF_XYZ | D3DFVF_DIFFUSE, device_, &clone),
            D3D_OK);
  EXPECT_EQ(clone->GetFVF(), D3DFVF_XYZ | D3DFVF_DIFFUSE);
  EXPECT_EQ(clone->GetNumBytesPerVertex(), 16u);
  BYTE* v = nullptr;
  clone->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&v));
  float position[3];
  DWORD colour = 1;
  // Vertex 4 is (0, 1, 0.5), now at byte 64 because the added colour makes each vertex 16 bytes.
  // The sort moved faces, not vertices, so its number is unchanged.
  std::memcpy(position, v + 16 * 4, 12);
  std::memcpy(&colour, v + 16 * 4 + 12, 4);
  clone->UnlockVertexBuffer();
  EXPECT_EQ(position[1], 1.0f);
  // The source has no colour, so the clone's new element is filled with zero; the variable started
  // at 1.
  EXPECT_EQ(colour, 0u);
  DWORD* indices = nullptr;
  clone->LockIndexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&indices));
  EXPECT_EQ(indices[0], 3u);  // the attribute sort put the right face first
  clone->UnlockIndexBuffer();
  DWORD ranges = 0;
  // Without a table to fill, the call only reports the number of ranges.
  clone->GetAttributeTable(nullptr, &ranges);
  EXPECT_EQ(ranges, 2u);

  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  clone->GetDeclaration(declaration);
  ID3DXMesh* again = nullptr;
  // The second clone goes through a declaration and omits the 32-bit option: the indices become
  // 16-bit again and the format is still recognised.
  ASSERT_EQ(clone->CloneMesh(D3DXMESH_SYSTEMMEM, declaration, device_, &again), D3D_OK);
  EXPECT_EQ(again->GetFVF(), D3DFVF_XYZ | D3DFVF_DIFFUSE);
  EXPECT_EQ(again->GetOptions() & D3DXMESH_32BIT, 0u);
  again->Release();
  clone->Release();
  mesh->Release();
}

TEST_F(MeshTest, AttributeSortMovesFacesAndTheirAdjacency) {
  ID3DXMesh* const mesh = TwoTriangles();
  // Sample data to be moved, not derived from the positions: the two triangles meet only at the
  // point (0, -1).
  const DWORD adjacency[6] = {0xFFFFFFFF, 1, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF};
  DWORD sorted[6];
  DWORD remap[2];
  ASSERT_EQ(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, adjacency, sorted, remap, nullptr), D3D_OK);
  // The remap gives, for each new face, its old number.
  EXPECT_EQ(remap[0], 1u);
  EXPECT_EQ(remap[1], 0u);
  EXPECT_EQ(sorted[0], 1u);  // old face 1 (now 0) touched old face 0 (now 1)
  // Old face 0 had its neighbour at entry 1. As new face 1 its entries start at 3, so the
  // neighbour is at 3 + 1 = 4, and the number there changes from 1 to 0.
  EXPECT_EQ(sorted[4], 0u);
  D3DXATTRIBUTERANGE table[2];
  DWORD count = 0;
  mesh->GetAttributeTable(table, &count);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(table[0].AttribId, 0u);
  // The first range is the old right face, whose indices 3 to 5 still point at vertices 3 to 5.
  EXPECT_EQ(table[0].VertexStart, 3u);
  EXPECT_EQ(table[0].VertexCount, 3u);
  EXPECT_EQ(table[1].AttribId, 1u);
  EXPECT_EQ(table[1].FaceStart, 1u);
  mesh->Release();
}

TEST_F(MeshTest, DrawSubsetDrawsOnlyTheFacesOfThatAttribute) {
  // Attribute 1 is face 0 before the sort and face 1 after it; the same left half must be drawn
  // both times.
  for (const bool sorted : {false, true}) {
    ID3DXMesh* const mesh = TwoTriangles();
    if (sorted) mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The mesh has positions only, so the colour comes from the constant white texture factor.
    // With lighting and culling off, a black pixel can only mean that nothing was drawn there.
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    EXPECT_EQ(mesh->DrawSubset(1), D3D_OK);
    device_->EndScene();
    IDirect3DSurface9* back = nullptr;
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DLOCKED_RECT locked{};
    back->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    auto pixel = [&](int x, int y) {
      // The pitch is in bytes, hence the division by 4; the mask drops the top byte, leaving the
      // colour.
      return static_cast<const DWORD*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(4, 24), 0xFFFFFFu) << sorted;  // inside the left face
    EXPECT_EQ(pixel(40, 24), 0u) << sorted;        // inside the right face
    back->UnlockRect();
    back->Release();
    mesh->Release();
  }
}

TEST_F(MeshTest, SkinningMovesPositionsAndNormalsByWeightedBones) {
  ID3DXSkinInfo* skin = nullptr;
  ASSERT_EQ(D3DXCreateSkinInfoFVF(2, D3DFVF_XYZ | D3DFVF_NORMAL, 2, &skin), D3D_OK);
  // Vertex 0 follows bone 0 alone, while vertex 1 is split evenly between both bones, so each
  // vertex's weights add up to 1.
  const DWORD first[] = {0, 1};
  const float first_weights[] = {1.0f, 0.5f};
  const DWORD second[] = {1};
  const float second_weights[] = {0.5f};
  ASSERT_EQ(skin->SetBoneInfluence(0, 2, first, first_weights), D3D_OK);
  ASSERT_EQ(skin->SetBoneInfluence(1, 1, second, second_weights), D3D_OK);
  // Vertex 2 lies outside the two vertices of the skin, so the call is refused. The largest
  // influence count below is still 2, from vertex 1.
  EXPECT_EQ(skin->SetBoneInfluence(1, 1, std::begin({DWORD{2}}), second_weights), D3DERR_INVALIDCALL);
  DWORD most = 0;
  skin->GetMaxVertexInfluences(&most);
  EXPECT_EQ(most, 2u);
  D3DXMATRIX bones[2];
  D3DXMatrixTranslation(&bones[0], 0, 2, 0);
  D3DXMatrixRotationZ(&bones[1], D3DX_PI / 2);
  // Each vertex is a position followed by a normal, six floats in all, so vertex 1 starts at float
  // 6.
  const float source[] = {1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0};
  float target[12] = {};
  ASSERT_EQ(skin->UpdateSkinnedMesh(bones, nullptr, source, target), D3D_OK);
  // Vertex 0 moves up by 2, but its normal stays (0, 0, 1), since a translation does not act on
  // directions.
  EXPECT_TRUE(test_support::FloatsNear(target, std::begin({1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 1.0f}), 6, 1e-6f));
  // Half moved up by two, half turned a quarter to (0, 1, 0); the normal (1, 0, 0) likewise.
  EXPECT_TRUE(test_support::FloatsNear(target + 6, std::begin({0.5f, 1.5f, 0.0f, 0.5f, 0.5f, 0.0f}), 6, 1e-6f));

  // The copy takes the bones along but has its own format: changing it leaves the source's format
  // as it was.
  ID3DXSkinInfo* copy = nullptr;
  ASSERT_EQ(skin->Clone(&copy), D3D_OK);
  ASSERT_EQ(copy->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE), D3D_OK);
  EXPECT_EQ(copy->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
  EXPECT_EQ(skin->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL);
  EXPECT_EQ(copy->GetNumBoneInfluences(0), 2u);
  copy->Release();
  skin->Release();
}

}  // namespace
