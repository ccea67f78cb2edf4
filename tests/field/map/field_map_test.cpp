// Field maps: the shared state that follows the first and last map, the features and water a
// first load brings, the lookup by path, and the vertex formats with and without shaders.
#include <gtest/gtest.h>

#include <cstring>

#include "device/d3d/texture.h"
#include "field/field_fixture.h"

namespace field_map_test {

using namespace tovrane;

namespace {

// Loads small generated models into field maps and checks what that does to the shared field state
// and to the vertex formats. The first live map clears the state, a first load of a model adds its
// features and water to it, and the release of the last map lets go of its picture. The base
// fixture releases the maps made through Load. Tests run without shaders unless they raise the
// versions before loading, since the load decides the format and the water flags.
class FieldMaps : public field_test::FieldTest {
 protected:
  // A water quad at height y whose normal is `normal`, in its own file.
  std::u16string WaterModel(const std::string& file, const std::string& y, const std::string& normal) {
    Picture("water.bmp");
    // The text's @material line has to repeat the model's material name, or the @water flag would
    // not reach the quad.
    return Write(file, field_test::QuadsModel({{"Water", "water.bmp"}}, y, normal), "@material Water\n@water\n");
  }
  // Returns 0 when the mesh has no colour element or cannot be locked, so a comparison with white
  // fails instead of reading at a wrong offset.
  static D3DCOLOR ColorOf(ID3DXMesh* mesh, DWORD v) {
    const DWORD offset = GetVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0);
    BYTE* data = nullptr;
    D3DCOLOR color = 0;
    if (offset == 0xFFFFFFFFu || FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data))))
      return 0;
    std::memcpy(&color, data + v * mesh->GetNumBytesPerVertex() + offset, sizeof color);
    mesh->UnlockVertexBuffer();
    return color;
  }
  static D3DXVECTOR3 VectorOf(ID3DXMesh* mesh, DWORD v, BYTE usage) {
    const DWORD offset = GetVertexElementOffset(mesh, usage, 0);
    BYTE* data = nullptr;
    // No test expects (9, 9, 9), so a missing element or a failed lock shows up as a wrong vector.
    D3DXVECTOR3 vector(9, 9, 9);
    if (offset == 0xFFFFFFFFu || FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data))))
      return vector;
    std::memcpy(&vector, data + v * mesh->GetNumBytesPerVertex() + offset, sizeof vector);
    mesh->UnlockVertexBuffer();
    return vector;
  }
  static void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
  }
};

TEST_F(FieldMaps, TheFirstMapZeroesTheSharedStateAndTheLastReleasesIt) {
  // Stale values are planted before any map lives, so that the zeroes below can be credited to the
  // first constructor.
  FieldState().feature_flags = 0x77;
  FieldState().water_normal = D3DXVECTOR3(0, 1, 0);
  auto* const first = new CFieldMap();
  EXPECT_EQ(FieldState().feature_flags, 0u);
  EXPECT_EQ(FieldState().water_normal, D3DXVECTOR3(0, 0, 0));
  D3DTexture* picture = nullptr;
  ASSERT_EQ(D3D_CreateTexture(&picture, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), D3D_OK);
  // The count is set by hand so that the texture outlives the last map and its count can still be
  // read: 2 falls to 1.
  picture->reference_count = 2;  // the slot's reference and ours
  FieldState().bg_image = picture;
  FieldState().feature_flags = 0x5;
  auto* const second = new CFieldMap();
  EXPECT_EQ(FieldState().feature_flags, 0x5u) << "a map made while another lives keeps the state";
  // The second map still lives, so the picture must stay in its slot.
  first->Release();
  EXPECT_EQ(FieldState().bg_image, picture);
  second->Release();
  EXPECT_EQ(FieldState().bg_image, nullptr);
  EXPECT_EQ(picture->reference_count, 1);
  picture->Release();
}

TEST_F(FieldMaps, FindComparesThePathWithoutCaseInListOrderAndClearEmptiesAMap) {
  Picture("stone.bmp");
  const std::u16string path = Write("Quad.x", field_test::QuadsModel({{"Stone", "stone.bmp"}}));
  ASSERT_NE(Load(path), nullptr);
  CFieldMap* const first = LastMap();
  ASSERT_NE(Load(path), nullptr);
  std::u16string upper = path;
  // Upper-cases ASCII letters by subtracting 32, 'a' 97 to 'A' 65, which leaves digits and
  // separators alone.
  for (char16_t& c : upper) c = static_cast<char16_t>(c >= u'a' && c <= u'z' ? c - 32 : c);
  // Both maps were loaded from this path; the one made earlier wins.
  EXPECT_EQ(CFieldMap::Find(upper.c_str()), first);
  EXPECT_EQ(CFieldMap::Find(u"mesh/other.x"), nullptr);
  first->name = u"first";
  first->Clear();
  EXPECT_TRUE(first->name.empty());
  EXPECT_EQ(first->model(), nullptr);
  EXPECT_EQ(FieldState().feature_flags, 0u);
  // The cleared map still exists but no longer answers to its path, so the search reaches the
  // second one.
  EXPECT_EQ(CFieldMap::Find(path.c_str()), LastMap());
}

TEST_F(FieldMaps, AFailedLoadLeavesNoModelAndTheFeaturesAsTheyWere) {
  FieldState().feature_flags = 0x40;
  auto* const map = new CFieldMap();
  maps_.push_back(map);
  // Set again because the constructor above, as that of the first live map, zeroed the flags.
  FieldState().feature_flags = 0x40;
  EXPECT_EQ(map->Load(u"mesh/missing.x", nullptr, &settings_, nullptr, false, 0), nullptr);
  EXPECT_EQ(map->model(), nullptr);
  EXPECT_EQ(FieldState().feature_flags, 0x40u);
}

TEST_F(FieldMaps, ASecondMapOfAHeldModelChangesNeitherFeaturesNorWater) {
  RaiseShaders(true);
  const std::u16string path = WaterModel("water.x", "0.0", "0.0; 1.0; 0.0;");
  ASSERT_NE(Load(path), nullptr);
  EXPECT_EQ(FieldState().feature_flags & (MATEXT_WATER | FIELD_FEATURES_OF_LOAD), MATEXT_WATER | FIELD_FEATURES_OF_LOAD);
  ExpectVector(FieldState().water_normal, 0, 1, 0);
  // The shared state is overwritten by hand while the first map still holds the model. If the
  // second load added features or water again, these values would change.
  FieldState().feature_flags = 0;
  FieldState().water_normal = D3DXVECTOR3(0, 0, 1);
  ASSERT_NE(Load(path), nullptr);
  EXPECT_EQ(FieldState().feature_flags, 0u);
  ExpectVector(FieldState().water_normal, 0, 0, 1);
}

TEST_F(FieldMaps, TwoWaterMapsAverageTheirPointsAndNormals) {
  RaiseShaders(true);
  ASSERT_NE(Load(WaterModel("pool.x", "0.0", "0.0; 1.0; 0.0;")), nullptr);
  // The quad covers 0 to 1 in x and z, so its middle is (0.5, 0, 0.5).
  ExpectVector(FieldState().water_point, 0.5f, 0.0f, 0.5f);
  // The second pool lies lower, its normal leaning towards +x.
  ASSERT_NE(Load(WaterModel("lake.x", "-1.0", "0.6; 0.8; 0.0;")), nullptr);
  // The heights 0 and -1 average to -0.5. The normals (0, 1, 0) and (0.6, 0.8, 0) average to (0.3,
  // 0.9, 0), whose length is about 0.95.
  ExpectVector(FieldState().water_point, 0.5f, -0.5f, 0.5f);
  ExpectVector(FieldState().water_normal, 0.3f, 0.9f, 0.0f);  // not normalised again
  const D3DXPLANE& plane = FieldState().water_plane;
  // The plane must pass through the averaged point: 0.3 * 0.5 + 0.9 * -0.5 = -0.3, so d is 0.3.
  EXPECT_NEAR(plane.a * 0.5f + plane.b * -0.5f + plane.c * 0.5f + plane.d, 0.0f, 1e-5f);
  EXPECT_NEAR(plane.a, 0.3f, 1e-5f);
}

TEST_F(FieldMaps, WaterAboveTheGroundKeepsItsHeight) {
  RaiseShaders(true);
  ASSERT_NE(Load(WaterModel("pool.x", "2.0", "0.0; 1.0; 0.0;")), nullptr);
  ExpectVector(FieldState().water_point, 0.5f, 2.0f, 0.5f);
  // For the normal (0, 1, 0) and a point at height 2, d is minus their dot product.
  EXPECT_NEAR(FieldState().water_plane.d, -2.0f, 1e-5f);
}

TEST_F(FieldMaps, WithoutShadersWaterNeverReachesTheWaterSurface) {
  ASSERT_NE(Load(WaterModel("pool.x", "0.0", "0.0; 1.0; 0.0;")), nullptr);
  EXPECT_EQ(FieldState().water_normal, D3DXVECTOR3(0, 0, 0));
  // The material keeps its water flag but does not gain the wave flag, and the shared normal stays
  // zero.
  EXPECT_EQ(Subset(maps_.back()->model()).flags & (MATEXT_WATER_WAVE | MATEXT_WATER), MATEXT_WATER);
}

TEST_F(FieldMaps, WithoutShadersTheFormatGainsWhiteVertexColours) {
  Picture("stone.bmp");
  CModel* const model = Load(Write("quad.x", field_test::QuadsModel({{"Stone", "stone.bmp"}})));
  ASSERT_NE(model, nullptr);
  ID3DXMesh* const mesh = FirstContainer(model->object())->mesh();
  // The model's text holds no vertex colours, so the diffuse element comes from the load and must
  // be filled with white.
  EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) EXPECT_EQ(ColorOf(mesh, v), 0xFFFFFFFFu) << v;
}

TEST_F(FieldMaps, ASkinnedContainersSourceSkinAndDrawnMeshGainTheColourTogether) {
  CModel* const model = Load(Model("skinned_strip.x", object_test::Fixture("skinned_strip.x")));
  ASSERT_NE(model, nullptr);
  D3DMesh* const container = FirstContainer(model->object());
  ASSERT_TRUE(container->skinned());
  // Skinning reads the bind pose and writes the drawn mesh in the layout that the skin info
  // describes. If one of the three lacked the colour, the vertex layouts would no longer agree.
  EXPECT_NE(container->bind_pose->GetFVF() & D3DFVF_DIFFUSE, 0u);
  EXPECT_NE(container->pSkinInfo->GetFVF() & D3DFVF_DIFFUSE, 0u);
  EXPECT_NE(container->mesh()->GetFVF() & D3DFVF_DIFFUSE, 0u);
  EXPECT_EQ(ColorOf(container->bind_pose, 0), 0xFFFFFFFFu);
  EXPECT_EQ(ColorOf(container->mesh(), 0), 0xFFFFFFFFu);
}

TEST_F(FieldMaps, WithShadersANormalMapGrowsTheDeclarationWithNormalsAndTangentFrames) {
  RaiseShaders(true);
  Picture("stone.bmp");
  // The last argument leaves the normals out of the model, so the load has to work them out: a
  // quad flat on the ground gives (0, 1, 0).
  CModel* const model = Load(Write("quad.x", field_test::QuadsModel({{"Stone", "stone.bmp"}}, "0.0", "", false),
                                   "@material Stone\n@normalmap stone_n.bmp\n"));
  ASSERT_NE(model, nullptr);
  ID3DXMesh* const mesh = FirstContainer(model->object())->mesh();
  for (const BYTE usage : {D3DDECLUSAGE_COLOR, D3DDECLUSAGE_NORMAL, D3DDECLUSAGE_TANGENT, D3DDECLUSAGE_BINORMAL})
    EXPECT_NE(GetVertexElementOffset(mesh, usage, 0), 0xFFFFFFFFu) << int{usage};
  EXPECT_EQ(ColorOf(mesh, 0), 0xFFFFFFFFu);
  // Flat on the ground, u along +x: D3DX's tangent +x becomes (+x) x (+y) = +z, the binormal
  // the tangent turned by atan2(0, 0) = 0 about the normal.
  ExpectVector(VectorOf(mesh, 0, D3DDECLUSAGE_NORMAL), 0, 1, 0);
  ExpectVector(VectorOf(mesh, 0, D3DDECLUSAGE_TANGENT), 0, 0, 1);
  ExpectVector(VectorOf(mesh, 0, D3DDECLUSAGE_BINORMAL), 1, 0, 0);
  EXPECT_EQ(FieldState().feature_flags & MATEXT_NORMALMAP, MATEXT_NORMALMAP);
}

TEST_F(FieldMaps, FixTangentFrameCrossesAndTurnsAboutTheNormal) {
  // Four vectors of 12 bytes make 48 bytes a vertex, the twelve floats written below.
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
                                        {0, 24, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
                                        {0, 36, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0},
                                        D3DDECL_END()};
  ID3DXMesh* mesh = nullptr;
  ASSERT_EQ(D3DXCreateMesh(1, 3, D3DXMESH_SYSTEMMEM, elements, device_, &mesh), D3D_OK);
  float* v = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  for (int i = 0; i < 3; ++i) {  // facing -z, tangent +x
    // The binormal starts as (5, 5, 5), a value that must be overwritten and have no part in the
    // result.
    const float vertex[12] = {0, 0, 0, 0, 0, -1, 1, 0, 0, 5, 5, 5};
    std::memcpy(v + 12 * i, vertex, sizeof vertex);
  }
  mesh->UnlockVertexBuffer();
  FixTangentFrame(mesh);
  // T x N = (1, 0, 0) x (0, 0, -1) = (0, 1, 0); the turn is atan2(1, 0) = a quarter about -z.
  ExpectVector(VectorOf(mesh, 2, D3DDECLUSAGE_TANGENT), 0, 1, 0);
  // It is the incoming tangent that is turned, not the new one: +x a quarter about -z gives -y.
  ExpectVector(VectorOf(mesh, 2, D3DDECLUSAGE_BINORMAL), 0, -1, 0);
  mesh->Release();
}

}  // namespace

}  // namespace field_map_test
