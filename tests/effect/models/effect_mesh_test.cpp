// A field-scene model shown by an effect: the cache and its references, one alpha over the
// whole model and the gradient along the box, which always starts from the kept colours.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effect/models/effect_mesh.h"
#include "field/field_fixture.h"
#include "tlib/files/file_names.h"

namespace effect_mesh_test {
namespace {

using namespace tovrane;

// Loads small models into an EffectMesh and reads the vertex buffer of the first container back to
// see which alpha was written. Load takes a field map from the cache or makes one of its own, and
// measures the model's box; SetAlpha and SetAlphaGradient then turn values from 0 to 1 into alpha
// bytes, each time from the colours that the container kept at the first real change. The mesh
// holds a reference on its map, which the cache tests follow through the reference count and the
// list of live maps.
constexpr int kMeshKind = 20;  // "mesh\<name>.x"

// What the gradient check needs of a vertex: the height that decides the expected alpha, and the
// packed colour with alpha in its top byte.
struct VertexAlpha {
  float y;
  D3DCOLOR color;
};

class EffectMeshes : public field_test::FieldTest {
 protected:
  // The unit cube from -1 to 1 as "mesh\box.x"; its path.
  std::u16string Box() { return Model("box.x", object_test::Fixture("cube.x")); }

  // Null when nothing is loaded, so Vertices can be called after a failed Load.
  static D3DMesh* Container(const efEffect::EffectMesh& mesh) {
    return mesh.model && mesh.model->model() ? FirstContainer(mesh.model->model()->object()) : nullptr;
  }
  // Every vertex's height and colour; empty when the mesh has no colours.
  static std::vector<VertexAlpha> Vertices(const efEffect::EffectMesh& mesh) {
    std::vector<VertexAlpha> vertices;
    ID3DXMesh* const drawn = Container(mesh) ? Container(mesh)->mesh() : nullptr;
    if (!drawn) return vertices;
    // The offsets are looked up in the mesh's own declaration, so the helper depends on no fixed
    // vertex layout. 0xFFFFFFFF stands for an element that the mesh lacks.
    const DWORD colour = GetVertexElementOffset(drawn, D3DDECLUSAGE_COLOR, 0);
    BYTE* data = nullptr;
    // The offset is tested first, so a mesh without colours is never locked and the early return
    // owes no unlock.
    if (colour == 0xFFFFFFFFu || FAILED(drawn->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data))))
      return vertices;
    const DWORD position = GetVertexElementOffset(drawn, D3DDECLUSAGE_POSITION, 0);
    for (DWORD v = 0; v < drawn->GetNumVertices(); ++v) {
      const BYTE* const vertex = data + v * drawn->GetNumBytesPerVertex();
      D3DXVECTOR3 point;
      VertexAlpha entry{};
      std::memcpy(&point, vertex + position, sizeof point);
      std::memcpy(&entry.color, vertex + colour, sizeof entry.color);
      entry.y = point.y;
      vertices.push_back(entry);
    }
    drawn->UnlockVertexBuffer();
    return vertices;
  }
  // Alpha `bottom` on every vertex at y = -1 and `top` at y = 1, the colour kept white.
  static void ExpectBottomAndTop(const efEffect::EffectMesh& mesh, DWORD bottom, DWORD top) {
    const std::vector<VertexAlpha> vertices = Vertices(mesh);
    // An empty list would let the loop below pass without having checked anything.
    ASSERT_FALSE(vertices.empty());
    for (const VertexAlpha& v : vertices) {
      // The cube has vertices only at y = -1 and y = 1, so the sign of y is enough to tell the two
      // ends apart.
      EXPECT_EQ(v.color >> 24, v.y < 0.0f ? bottom : top) << "at height " << v.y;
      EXPECT_EQ(v.color & 0x00FFFFFFu, 0x00FFFFFFu);
    }
  }
  // Release returns the count that is left, so adding and dropping one reference reads the count
  // without changing it. The map must still be alive.
  static std::int32_t References(CFieldMap* map) {
    map->AddRef();
    return map->Release();
  }
};

TEST_F(EffectMeshes, TheBoxGrowsOverTheModelAndTheGradientRunsFromBottomToTop) {
  Box();
  efEffect::EffectMesh mesh;
  ASSERT_TRUE(mesh.Load(kMeshKind, u"box", false));
  EXPECT_EQ(mesh.box_min, D3DXVECTOR3(-1, -1, -1));
  EXPECT_EQ(mesh.box_max, D3DXVECTOR3(1, 1, 1));
  // The first value belongs to the top and the second to the bottom, the reverse of
  // ExpectBottomAndTop: y = 1 gets 1.0 x 255 = 255 and y = -1 gets 0.
  mesh.SetAlphaGradient(1.0f, 0.0f);
  EXPECT_EQ(mesh.axis, 1);
  EXPECT_EQ(mesh.easing, EaseLinear);
  ExpectBottomAndTop(mesh, 0, 255);
  EXPECT_EQ(Container(mesh)->vertex_alpha, D3DMeshVertexAlphaGraded) << "the model draws as a faded one";
}

TEST_F(EffectMeshes, RepeatedChangesStartFromTheKeptColoursAndNeverCompound) {
  Box();
  efEffect::EffectMesh mesh;
  ASSERT_TRUE(mesh.Load(kMeshKind, u"box", false));
  mesh.SetAlphaGradient(0.5f, 0.5f);
  // 0.5 x 255 = 127.5, truncated to 127.
  ExpectBottomAndTop(mesh, 127, 127);
  // Scaling the alpha already in the buffer would give 127 x 1.0 = 127 at the bottom. Only a start
  // from the kept colours brings 255 back, and the same holds below for vertices that went down to
  // 0.
  mesh.SetAlphaGradient(0.0f, 1.0f);
  ExpectBottomAndTop(mesh, 255, 0);
  mesh.SetAlpha(0.5f);
  ExpectBottomAndTop(mesh, 127, 127);
  mesh.SetAlphaGradient(1.0f, 0.0f);
  ExpectBottomAndTop(mesh, 0, 255);
  mesh.SetAlpha(1.0f);
  ExpectBottomAndTop(mesh, 255, 255);
}

TEST_F(EffectMeshes, SetAlphaGivesOneAlphaAndTheStoredValueTouchesNothing) {
  Box();
  efEffect::EffectMesh mesh;
  ASSERT_TRUE(mesh.Load(kMeshKind, u"box", false));
  mesh.SetAlpha(1.0f);
  EXPECT_TRUE(Container(mesh)->base_colors.empty()) << "a fresh model is at full alpha already: nothing was kept";
  mesh.SetAlpha(0.5f);
  // A null easing marks one alpha over the whole model; a gradient stores its easing function
  // here.
  EXPECT_EQ(mesh.easing, nullptr);
  ExpectBottomAndTop(mesh, 127, 127);
  D3DMesh* const container = Container(mesh);
  container->vertex_alpha = 9;  // a mark the walk would overwrite
  mesh.SetAlpha(0.5f);
  // SetAlpha stored 0.5 for both ends, so a gradient with equal ends of 0.5 is no change either.
  mesh.SetAlphaGradient(0.5f, 0.5f);
  EXPECT_EQ(container->vertex_alpha, 9u) << "both alphas already were 0.5: no container was visited";
}

TEST_F(EffectMeshes, AMissingFileHoldsNothingAndTheAlphaCallsWalkNothing) {
  Box();
  efEffect::EffectMesh mesh;
  // A first load that succeeds, so that the failing one has a model to let go of.
  ASSERT_TRUE(mesh.Load(kMeshKind, u"box", true));
  EXPECT_FALSE(mesh.Load(kMeshKind, u"none", false));
  EXPECT_EQ(mesh.model, nullptr);
  EXPECT_TRUE(LiveFieldMaps().empty()) << "the model held before was dropped";
  mesh.SetAlpha(0.25f);
  mesh.SetAlphaGradient(1.0f, 0.0f);
  EXPECT_EQ(mesh.model, nullptr);
}

TEST_F(EffectMeshes, ACachedModelGainsOneReferenceUntilTheRecordGoes) {
  Box();
  // The path as the record builds it, so that the cache finds this map.
  ASSERT_NE(Load(CreateFileName(ResourceFileNames, kMeshKind, u"box")), nullptr);
  CFieldMap* const cached = LastMap();
  {
    efEffect::EffectMesh mesh;
    ASSERT_TRUE(mesh.Load(kMeshKind, u"box", false));
    EXPECT_EQ(mesh.model, cached);
    // One reference from the Load above and one from the mesh.
    EXPECT_EQ(References(cached), 2);
    efEffect::EffectMesh own;
    ASSERT_TRUE(own.Load(kMeshKind, u"box", true));
    EXPECT_NE(own.model, cached) << "no cache: a model of its own";
    EXPECT_EQ(References(cached), 2);
  }
  EXPECT_EQ(References(cached), 1);
  // The model of its own died with its mesh; only the cached map is left.
  EXPECT_EQ(LiveFieldMaps().size(), 1u);
}

TEST_F(EffectMeshes, AFlatModelTakesTheBottomAlphaEverywhere) {
  // All four vertices share one height, so the box has no extent along the axis and a position
  // within it would be a division by zero. The bottom value is used instead: 0.4 x 255 = 102.
  Model("flat.x", field_test::QuadsModel({{"Stone", ""}}, "0.5"));
  efEffect::EffectMesh mesh;
  ASSERT_TRUE(mesh.Load(kMeshKind, u"flat", false));
  EXPECT_EQ(mesh.box_min.y, mesh.box_max.y);
  mesh.SetAlphaGradient(1.0f, 0.4f);
  const std::vector<VertexAlpha> vertices = Vertices(mesh);
  ASSERT_EQ(vertices.size(), 4u);
  for (const VertexAlpha& v : vertices) EXPECT_EQ(v.color >> 24, 102u);
}

}  // namespace
}  // namespace effect_mesh_test
