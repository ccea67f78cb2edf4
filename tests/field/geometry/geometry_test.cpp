// The geometry helpers as one table of cases: perpendicular units, the pick ray, bounding
// boxes and the aligning rotation in both argument orders.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <numbers>
#include <string>

#include "device/d3d_app_fixture.h"
#include "device/objects/d3d_mesh.h"
#include "field/geometry/picking_bounds.h"
#include "field/geometry/rotation.h"

namespace {


// Holds the geometry checks as named rows of one table, each a function that receives a Direct3D
// device. The parameterised test at the end makes a fresh device for each row and hands it over;
// rows of pure vector arithmetic ignore it, while the box rows build a cube mesh with it. A row
// reports failures through expectations, most often by comparing vectors within a small tolerance.
struct GeometryCase {
  std::string name;
  std::function<void(IDirect3DDevice9Ex* device)> check;
};

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, const float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The unit cube from (-1, -1, -1) to (1, 1, 1) as eight corners, position and normal.
ID3DXMesh* MakeCube(IDirect3DDevice9Ex* device) {
  ID3DXMesh* mesh = nullptr;
  // No indices are written for the twelve faces, so the mesh serves for its vertex positions and
  // not for drawing.
  EXPECT_EQ(D3DXCreateMeshFVF(12, 8, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ | D3DFVF_NORMAL, device, &mesh), D3D_OK);
  float* vertices = nullptr;
  EXPECT_EQ(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices)), D3D_OK);
  for (int i = 0; i < 8; ++i) {
    // Position and normal are three floats each, which makes a stride of six floats.
    float* v = vertices + i * 6;
    // Bits 0, 1 and 2 of the corner number pick the sign of x, y and z: corner 3 is (1, 1, -1).
    // The index list further down relies on this numbering.
    v[0] = (i & 1) ? 1.0f : -1.0f;
    v[1] = (i & 2) ? 1.0f : -1.0f;
    v[2] = (i & 4) ? 1.0f : -1.0f;
    v[3] = v[4] = v[5] = 0.0f;
  }
  mesh->UnlockVertexBuffer();
  return mesh;
}

// Runs one pair of directions through both helpers, which take their arguments in different
// orders. The angles start at -1 so that an expected 0 proves the helper wrote it.
void RotationCase(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXVECTOR3& axis, const float angle) {
  D3DXVECTOR3 out_axis;
  float out_angle = -1.0f;
  EXPECT_EQ(tovrane::efEffect::RotationBetween(&from, &to, &out_axis, &out_angle), &out_axis);
  ExpectNear(out_axis, axis);
  EXPECT_NEAR(out_angle, angle, 1e-6f);
  D3DXVECTOR3 same_axis;
  float same_angle = -1.0f;
  tovrane::AxisAngleBetween(&same_axis, &same_angle, &from, &to);
  // Compared exactly, without a tolerance: both helpers must give the same bits, not merely close
  // values.
  EXPECT_EQ(same_axis, out_axis);
  EXPECT_EQ(same_angle, out_angle);
}

const GeometryCase kCases[] = {
    {"PerpendicularOfParallelIsZAxis",
     [](IDirect3DDevice9Ex*) {
       const D3DXVECTOR3 axis(0, 1, 0), along(0, 3, 0);
       D3DXVECTOR3 out;
       // Taking the axis part out of (0, 3, 0) leaves a zero vector that cannot be normalised, so
       // the z axis is the expected answer.
       tovrane::PerpendicularUnit(&out, &axis, &along);
       ExpectNear(out, D3DXVECTOR3(0, 0, 1));
     }},
    {"PerpendicularDropsTheAxisPart",
     [](IDirect3DDevice9Ex*) {
       const D3DXVECTOR3 axis(0, 1, 0), vector(3, 5, 4);
       D3DXVECTOR3 out;
       // Without its y part the vector is (3, 0, 4) of length 5, hence (0.6, 0, 0.8).
       tovrane::PerpendicularUnit(&out, &axis, &vector);
       ExpectNear(out, D3DXVECTOR3(0.6f, 0, 0.8f));
     }},
    {"CentreRayRunsForward",
     [](IDirect3DDevice9Ex*) {
       const D3DXVECTOR3 eye(1, 2, -5), at(1, 2, 5), up(0, 1, 0);
       tovrane::D3D_SetCamera(&eye, &at, &up);
       tovrane::D3D_SetPerspective(std::numbers::pi_v<float> / 4, 16.0f / 9.0f, 1.0f, 100.0f);
       D3DXMATRIX identity;
       D3DXMatrixIdentity(&identity);
       tovrane::D3D_SetTransform(D3DTS_WORLD, &identity);
       D3DXVECTOR3 origin, direction;
       // Pixel (32, 16) is the middle of the 64 by 32 back buffer that the test body creates. The
       // camera, projection and world matrix are set first because the ray is derived from them.
       EXPECT_EQ(tovrane::ScreenToRay(&origin, &direction, 32.0f, 16.0f), 1);
       ExpectNear(origin, eye);
       ExpectNear(direction, D3DXVECTOR3(0, 0, 1));
     }},
    {"EmptyIndexListGivesInvertedBox",
     [](IDirect3DDevice9Ex* device) {
       auto* container = new tovrane::D3DMesh();
       container->MeshData.pMesh = MakeCube(device);
       D3DXVECTOR3 minimum, maximum;
       // With no index to visit, the box keeps its starting values, the minimum above the maximum,
       // and the call still succeeds.
       EXPECT_EQ(tovrane::ComputeIndexedBoundingBox(container, nullptr, 0, &minimum, &maximum), D3D_OK);
       ExpectNear(minimum, D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX));
       ExpectNear(maximum, D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
       // Index 999 lies beyond the eight corners and must be passed over. Corners 0 and 3 both
       // have z = -1, so the box is flat in z.
       const std::uint32_t indices[] = {0, 3, 999};
       tovrane::ComputeIndexedBoundingBox(container, indices, 3, &minimum, &maximum);
       ExpectNear(minimum, D3DXVECTOR3(-1, -1, -1));
       ExpectNear(maximum, D3DXVECTOR3(1, 1, -1));
       container->Release();
     }},
    {"CubeBoxUnderMatrix",
     [](IDirect3DDevice9Ex* device) {
       ID3DXMesh* cube = MakeCube(device);
       D3DXVECTOR3 minimum, maximum;
       EXPECT_EQ(tovrane::ComputeMeshBoundingBox(cube, &minimum, &maximum), D3D_OK);
       ExpectNear(minimum, D3DXVECTOR3(-1, -1, -1));
       ExpectNear(maximum, D3DXVECTOR3(1, 1, 1));
       D3DXMATRIX scale, move, matrix;
       D3DXMatrixScaling(&scale, 2, 3, 4);
       D3DXMatrixTranslation(&move, 10, 0, -1);
       // The scale applies before the move: x runs from -1 * 2 + 10 = 8 to 1 * 2 + 10 = 12, and z
       // from -4 - 1 = -5 to 4 - 1 = 3.
       D3DXMatrixMultiply(&matrix, &scale, &move);
       EXPECT_EQ(tovrane::ComputeMeshBoundingBox(cube, &minimum, &maximum, &matrix), D3D_OK);
       ExpectNear(minimum, D3DXVECTOR3(8, -3, -5));
       ExpectNear(maximum, D3DXVECTOR3(12, 3, 3));
       cube->Release();
     }},
    {"OppositeDirectionsTurnHalfWay",
     [](IDirect3DDevice9Ex*) {
       // Opposite vectors have a zero cross product, which names no axis, so a unit axis at right
       // angles to both is expected, here -x.
       RotationCase(D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, -1, 0), D3DXVECTOR3(-1, 0, 0), std::numbers::pi_v<float>);
     }},
    {"EqualDirectionsDoNotTurn",
     [](IDirect3DDevice9Ex*) {
       // The angle is 0, yet the axis must still be a unit vector and not the zero cross product.
       RotationCase(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 0, -1), 0.0f);
     }},
    {"RightAngleTurnsAQuarter",
     [](IDirect3DDevice9Ex*) {
       RotationCase(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 0, 1), std::numbers::pi_v<float> / 2);
     }},
    {"AlignsDirectionThenUp",
     [](IDirect3DDevice9Ex*) {
       const D3DXVECTOR3 z(0, 0, 1), y(0, 1, 0), to_dir(1, 0, 0), to_up(0, 0, -1);
       D3DXMATRIX m;
       // Each pair of directions is at right angles, so one rotation can meet both targets
       // exactly: z goes to x while y goes to -z.
       tovrane::MatrixRotationBetween(&m, &z, &y, &to_dir, &to_up);
       D3DXVECTOR3 turned;
       // Right angles come from an arc sine near 1, good to a few ten-thousandths.
       D3DXVec3TransformNormal(&turned, &z, &m);
       ExpectNear(turned, to_dir, 1e-3f);
       D3DXVec3TransformNormal(&turned, &y, &m);
       ExpectNear(turned, to_up, 1e-3f);
     }},
};

class GeometryTest : public D3DAppTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(GeometryTest, Holds) {
  // The size matters to the centre ray row, whose pixel is half of each side.
  CreateDevice(64, 32);
  // An assertion rather than an expectation, so that no row runs with a null device.
  ASSERT_NE(Device(), nullptr);
  GetParam().check(Device());
}

// The row names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, GeometryTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });
}  // namespace
