// The procedural meshes: grid sizes and indices, refused sizes, the ring's rows, the row colour
// and alpha curves, resizing that keeps contents, and shattering into flying triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effect/models/model_3d.h"
#include "effect/particles/particle_fixture.h"
#include "effect/particles/particle_kinds.h"
#include "effect/runtime/effect_table.h"

namespace {
using tovrane::C3DModel;
using tovrane::ModelVertex;

// Builds procedural meshes and compares their buffers, copied out into vectors, with sizes,
// positions and colours worked out by hand. A mesh of columns x rows cells stores (columns + 1) x
// (rows + 1) vertices row by row and two triangles for each cell. The ring and the sphere band are
// bent grids of this kind, so the colour and alpha curves can address them by row. Shatter reads
// the finished mesh and makes a flying particle of each triangle. A size or a buffer that is
// refused leaves the model with no buffers at all.
class Model3DTest : public ParticleTest {
 protected:
  static std::vector<ModelVertex> Vertices(const C3DModel& model) {
    const tovrane::ModelBuffers* buffers = model.Buffers();
    std::vector<ModelVertex> out(buffers->vertices.count);
    void* data = nullptr;
    // Offset and size 0 lock the whole buffer. The contents are copied, so the buffer is free
    // again before a test looks at them.
    EXPECT_EQ(buffers->vertices.buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    std::copy_n(static_cast<const ModelVertex*>(data), out.size(), out.begin());
    buffers->vertices.buffer->Unlock();
    return out;
  }
  static std::vector<std::uint16_t> Indices(const C3DModel& model) {
    const tovrane::ModelBuffers* buffers = model.Buffers();
    std::vector<std::uint16_t> out(buffers->indices.count);
    void* data = nullptr;
    EXPECT_EQ(buffers->indices.buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    std::copy_n(static_cast<const std::uint16_t*>(data), out.size(), out.begin());
    buffers->indices.buffer->Unlock();
    return out;
  }
  // Writes from the first vertex on with no check of the size: the vector must not be longer than
  // the buffer.
  static void WriteVertices(const C3DModel& model, const std::vector<ModelVertex>& vertices) {
    void* data = nullptr;
    ASSERT_EQ(model.Buffers()->vertices.buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::copy(vertices.begin(), vertices.end(), static_cast<ModelVertex*>(data));
    model.Buffers()->vertices.buffer->Unlock();
  }
};

TEST_F(Model3DTest, GridOf32By1Has66VerticesAnd192IndicesInCellOrder) {
  C3DModel model;
  ASSERT_TRUE(model.CreateGrid(32, 1));
  // 33 x 2 vertices, and 32 cells x 2 triangles x 3 indices.
  EXPECT_EQ(model.Buffers()->vertices.count, 66u);
  EXPECT_EQ(model.Buffers()->indices.count, 192u);
  EXPECT_EQ(model.Buffers()->primitive_type, D3DPT_TRIANGLELIST);
  const std::vector<std::uint16_t> indices = Indices(model);
  // Cell (r 0, c 1): e = 1, f = 34.
  EXPECT_EQ(std::vector<std::uint16_t>(indices.begin() + 6, indices.begin() + 12),
            (std::vector<std::uint16_t>{1, 2, 34, 2, 35, 34}));
  // The highest index is the last of the 66 vertices, so none points past the buffer.
  EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 65);
}

struct RefusedGrid {
  // Becomes part of the test's name, so it may hold only letters and digits and must differ from
  // the others.
  const char* name;
  std::int32_t columns, rows;
};

class RefusedGridTest : public Model3DTest, public testing::WithParamInterface<RefusedGrid> {};

TEST_P(RefusedGridTest, LeavesTheModelWithoutBuffers) {
  C3DModel model;
  // A good grid first, so that the refusal also has to drop the old buffers; otherwise the model
  // would go on drawing its former shape.
  ASSERT_TRUE(model.CreateGrid(2, 2));
  EXPECT_FALSE(model.CreateGrid(GetParam().columns, GetParam().rows));
  EXPECT_EQ(model.Buffers(), nullptr);
  EXPECT_FALSE(model.Draw());
}

// 256 x 255 cells need 257 x 256 = 65792 vertices, more than the 65536 that 16-bit indices can
// address. The largest 32-bit count would overflow when 1 is added, so it has to be refused before
// that sum.
INSTANTIATE_TEST_SUITE_P(Sizes, RefusedGridTest,
                         testing::Values(RefusedGrid{"NoColumns", 0, 4}, RefusedGrid{"NoRows", 4, 0},
                                         RefusedGrid{"NegativeColumns", -3, 4},
                                         RefusedGrid{"OneVertexPastSixteenBitIndices", 256, 255},
                                         RefusedGrid{"HugeCounts", 2147483647, 2147483647}),
                         [](const testing::TestParamInfo<RefusedGrid>& info) { return std::string(info.param.name); });

TEST_F(Model3DTest, GridOfExactly65536VerticesIsBuilt) {
  C3DModel model;
  // The upper limit: 256 x 256 = 65536 vertices, whose last index 65535 is the largest 16-bit
  // value.
  ASSERT_TRUE(model.CreateGrid(255, 255));
  EXPECT_EQ(model.Buffers()->vertices.count, 65536u);
  const std::vector<std::uint16_t> indices = Indices(model);
  EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 65535);
}

TEST_F(Model3DTest, GridWhoseBufferCannotBeMadeIsRefused) {
  C3DModel model;
  platform::test::FailDefaultPoolCreations(1);
  EXPECT_FALSE(model.CreateGrid(4, 1));
  EXPECT_EQ(model.Buffers(), nullptr);
}

TEST_F(Model3DTest, RingPutsTheInnerRowUpOnHalfRadiusAndTheOuterRowDown) {
  C3DModel model;
  // Set before the mesh is built, because new vertices take their colour from the model at that
  // moment.
  model.color = 0xFF204060u;
  ASSERT_TRUE(model.CreateRing(32, 7, 1.0f, 0.5f));
  const std::vector<ModelVertex> vertices = Vertices(model);
  ASSERT_EQ(vertices.size(), 66u);
  for (int row = 0; row < 2; ++row) {
    for (int c = 0; c <= 32; ++c) {
      const ModelVertex& v = vertices[row * 33 + c];
      EXPECT_NEAR(std::hypot(v.x, v.z), row == 0 ? 0.5 : 1.0, 1e-5) << row << " " << c;
      EXPECT_EQ(v.y, row == 0 ? 1.0f : 0.0f);
      // The 33rd vertex lies on the first but has u = 1. If the last cell shared the first vertex
      // instead, the whole texture would run backwards through that cell.
      EXPECT_FLOAT_EQ(v.u, c / 32.0f);
      EXPECT_EQ(v.v, static_cast<float>(row));
      EXPECT_EQ(v.color, 0xFF204060u);
    }
    // The first and the last vertex of a row meet (-pi/2 and 3 pi/2).
    EXPECT_NEAR(vertices[row * 33].x, vertices[row * 33 + 32].x, 1e-5);
    EXPECT_NEAR(vertices[row * 33].z, vertices[row * 33 + 32].z, 1e-5);
  }
  EXPECT_NEAR(vertices[0].z, -0.5, 1e-6);  // angle -pi/2
}

TEST_F(Model3DTest, SphereBandRunsFromTheStartToTheEndAngle) {
  C3DModel model;
  ASSERT_TRUE(model.CreateSphere(0.0f, 4, 2, std::numbers::pi_v<float>));
  const std::vector<ModelVertex> vertices = Vertices(model);
  // Four columns give five vertices a row, so vertices 0, 5 and 10 begin the three rows and 14 is
  // the last of all.
  EXPECT_NEAR(vertices[0].y, 1.0, 1e-6);       // theta pi/2: the top tip
  EXPECT_NEAR(vertices[5].y, 0.0, 1e-6);       // the middle ring
  EXPECT_NEAR(std::hypot(vertices[5].x, vertices[5].z), 1.0, 1e-6);
  EXPECT_NEAR(vertices[10].y, -1.0, 1e-6);     // theta 3 pi/2: the bottom tip
  EXPECT_FLOAT_EQ(vertices[14].v, 1.0f);
}

TEST_F(Model3DTest, ColorCurveRoundsAndClampsEachRowAndTakesTheFromColour) {
  C3DModel model;
  // One column makes two vertices a row: the rows begin at vertices 0, 2 and 4.
  ASSERT_TRUE(model.CreateGrid(1, 2));
  ASSERT_TRUE(model.SetColorCurve(1.2f, 0.5f, -0.1f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, tovrane::EaseLinear));
  const std::vector<ModelVertex> vertices = Vertices(model);
  // 1.2 is clamped to FF, 0.5 x 255 = 127.5 rounds up to 80, and -0.1 is clamped to 0.
  EXPECT_EQ(vertices[0].color, 0xFFFF8000u);
  EXPECT_EQ(vertices[1].color, 0xFFFF8000u);
  // Row 1 halfway: (0.6, 0.25, -0.05, 0.5).
  EXPECT_EQ(vertices[2].color, 0x80994000u);
  EXPECT_EQ(vertices[4].color, 0x00000000u);
  EXPECT_EQ(model.color, 0xFFFF8000u);
}

TEST_F(Model3DTest, AlphaCurveTruncatesTowardZeroAndClampsPerRow) {
  C3DModel model;
  // The alpha starts at 0 and the other three bytes differ, so the results show that only the top
  // byte is replaced.
  model.color = 0x00102030u;
  ASSERT_TRUE(model.CreateSphere(0.0f, 1, 2, 1.0f));
  ASSERT_TRUE(model.SetAlphaCurve(255, -240, tovrane::EaseLinear));
  const std::vector<ModelVertex> vertices = Vertices(model);
  EXPECT_EQ(vertices[0].color, 0xFF102030u);
  // Halfway the change is -495 x 0.5 = -247.5. Cut toward zero it gives 255 - 247 = 8, while
  // rounding down would give 7.
  EXPECT_EQ(vertices[2].color, 0x08102030u);  // 255 + trunc(-247.5)
  EXPECT_EQ(vertices[4].color, 0x00102030u);  // -240 clamped
}

TEST_F(Model3DTest, ResizeKeepsTheContentsThatFitAndZeroReleases) {
  tovrane::ModelBuffers buffers;
  ASSERT_TRUE(buffers.Resize(4, 6));
  void* data = nullptr;
  ASSERT_EQ(buffers.indices.buffer->Lock(0, 0, &data, 0), D3D_OK);
  const std::uint16_t written[6] = {9, 8, 7, 6, 5, 4};
  std::copy(written, written + 6, static_cast<std::uint16_t*>(data));
  buffers.indices.buffer->Unlock();
  // Growing keeps the six old indices. The three new ones have no promised contents and are not
  // compared. Each resize may replace the buffer, so a pointer from an earlier lock must not be
  // used again.
  ASSERT_TRUE(buffers.Resize(4, 9));
  ASSERT_EQ(buffers.indices.buffer->Lock(0, 0, &data, 0), D3D_OK);
  EXPECT_EQ(std::vector<std::uint16_t>(static_cast<std::uint16_t*>(data), static_cast<std::uint16_t*>(data) + 6),
            std::vector<std::uint16_t>(written, written + 6));
  buffers.indices.buffer->Unlock();
  ASSERT_TRUE(buffers.Resize(4, 2));
  ASSERT_EQ(buffers.indices.buffer->Lock(0, 0, &data, 0), D3D_OK);
  // Shrinking to two indices keeps the front of the old contents: 9, then 8.
  EXPECT_EQ(static_cast<std::uint16_t*>(data)[1], 8);
  buffers.indices.buffer->Unlock();
  ASSERT_TRUE(buffers.Resize(0, 0));
  EXPECT_EQ(buffers.vertices.buffer, nullptr);
  EXPECT_EQ(buffers.indices.buffer, nullptr);
  EXPECT_EQ(buffers.indices.count, 0u);
}

TEST_F(Model3DTest, ShatterOfATwoByOneGridMakesFourTrianglesFlyingFromTheCentre) {
  C3DModel model;
  // Supplies only the cells and their indices here; the positions are overwritten below with a
  // flat 2 x 1 rectangle whose centre is easy to work out.
  ASSERT_TRUE(model.CreateGrid(2, 1));
  std::vector<ModelVertex> flat;
  for (int row = 0; row < 2; ++row)
    for (int c = 0; c < 3; ++c)
      flat.push_back({static_cast<float>(c), static_cast<float>(row), 0.0f, 0xFF00FF00u, c / 2.0f, 1.0f * row});
  WriteVertices(model, flat);
  D3DXMATRIX lift;
  // Moves the pieces to z = 5. The mesh itself lies at z = 0, so pieces made without the matrix
  // would miss the centre used below.
  D3DXMatrixTranslation(&lift, 0.0f, 0.0f, 5.0f);
  ASSERT_TRUE(model.Shatter(13.0f, u"missing", 5, &lift, nullptr, 1.0));

  tovrane::CVertexMgr* manager = tovrane::CVertexMgr::ForLayer(5);
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->Particles().size(), 4u);
  const D3DXVECTOR3 centroid(1.0f, 0.5f, 5.0f);
  std::vector<float> start_distances;
  for (tovrane::CBillboard* particle : manager->Particles()) {
    // The layer's manager keeps its particles as billboards, so the cast also proves that the
    // pieces are triangles.
    auto* piece = dynamic_cast<tovrane::CTriangle*>(particle);
    ASSERT_NE(piece, nullptr);
    // The life of 1.0 is varied by a random factor from 0.7 to 1.3.
    EXPECT_GE(piece->life, 0.7 - 1e-6);
    EXPECT_LE(piece->life, 1.3 + 1e-6);
    EXPECT_EQ(piece->colors[0], 0xFF00FF00u);
    const D3DXVECTOR3 from_centre = piece->start.position - centroid;
    // Taken before any update, as the later distances are measured against these.
    start_distances.push_back(D3DXVec3Length(&from_centre));
    // The corners are the lifted vertices about the piece's centre.
    EXPECT_NEAR(piece->corners[0].z + piece->start.position.z, 5.0f, 1e-5);
  }
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.25);
  // Comparing by position in the list works because the shortest life, 0.7, is longer than the
  // 0.25 elapsed, so no piece has left it.
  for (std::size_t i = 0; i < 4; ++i) {
    const tovrane::CBillboard* piece = manager->Particles()[i];
    const D3DXVECTOR3 from_centre = piece->current.position - centroid;
    // sqrt(0.25) x (0.7 to 1.3) x 13 further out.
    EXPECT_GT(D3DXVec3Length(&from_centre), start_distances[i] + 4.0f) << i;
    // The extra distance lies between 0.5 x 0.7 x 13 = 4.55 and 0.5 x 1.3 x 13 = 8.45, and the
    // bounds of 4.0 and 8.5 enclose that range.
    EXPECT_LT(D3DXVec3Length(&from_centre), start_distances[i] + 8.5f) << i;
  }
}

}  // namespace
