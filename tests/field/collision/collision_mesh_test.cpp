// Loading collision meshes and walking movers on them: walls, corners, slopes and the floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "field/collision/collision_fixture.h"
#include "field/collision/collision_mesh.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/strings.h"

namespace {

using collision_test::CollisionTest;
using collision_test::Floor;
using tovrane::CollisionMover;

// Walks movers over small floors generated as .x text, and over one shipped mesh, and checks what
// loading derives from them: outline corners, centroids and the order of boundary edges. Most
// movement tests take the same path: Load fills mesh_, Collision_Place gives the mover a face, and
// only then Collision_Move or Collision_Step shifts it and the test reads back its position. The
// room has its walls at 0 and 10 and a pillar over [4, 6] × [4, 6], so a radius of 0.5 keeps a
// mover's centre between 0.5 and 9.5. The plain TEST cases call the geometry functions directly,
// without the device fixture.
float Distance2DTo(const CollisionMover& mover, const float x, const float z) {
  return std::hypot(mover.position.x - x, mover.position.z - z);
}

TEST_F(CollisionTest, TheRoomLoadsWithItsOutlineAndCorners) {
  ASSERT_EQ(Load("room.x", collision_test::RoomWithPillar().XFile()), S_OK);
  ASSERT_NE(mesh_, nullptr);
  // 5 × 5 cells less the one under the pillar are 24, with two faces each.
  EXPECT_EQ(mesh_->FaceCount(), 48);
  // Finds a vertex by its exact position, which works because whole coordinates survive the text
  // unchanged and Floor::Point shares equal points. The 99 matches no expectation, so a vertex
  // that is not there fails the test.
  const auto corner_at = [&](const float x, const float z) {
    for (std::size_t v = 0; v < mesh_->positions.size(); ++v)
      if (mesh_->positions[v] == D3DXVECTOR3(x, 0.0f, z)) return mesh_->outline[v].corner;
    return 99.0f;
  };
  // The sign tells the two kinds of corner apart: 1 where the floor fills a quarter turn, -1 where
  // it fills three quarters around the pillar. A 0 stands for a straight wall as well as for an
  // inner vertex, so this value alone does not say whether a vertex is on the outline.
  EXPECT_FLOAT_EQ(corner_at(0.0f, 0.0f), 1.0f);    // a corner of the room
  EXPECT_FLOAT_EQ(corner_at(4.0f, 4.0f), -1.0f);   // a corner of the pillar
  EXPECT_FLOAT_EQ(corner_at(2.0f, 0.0f), 0.0f);    // along a wall
  EXPECT_FLOAT_EQ(corner_at(2.0f, 2.0f), 0.0f);    // inside
  // The limit lies a hair under zero, so a normal whose y is exactly 0 is above it.
  EXPECT_LT(tovrane::WalkableNormalY(), 0.0f);
  EXPECT_GT(tovrane::WalkableNormalY(), -1.0e-7f);
}

TEST_F(CollisionTest, UnreadableEmptyAndMaterialLessMeshesFail) {
  EXPECT_EQ(tovrane::Collision_Load(mesh_, Model("missing.x", "").c_str()), E_FAIL);  // an empty file
  // mesh_ is null from the start, so this shows that a failed load hands out no half-built mesh,
  // not what becomes of a mesh loaded earlier.
  EXPECT_EQ(mesh_, nullptr);
  EXPECT_EQ(tovrane::Collision_Load(mesh_, (platform::Utf8ToUtf16(program().string()) + u"/mesh/none.x").c_str()),
            E_FAIL);
  // The same floor loads in the test above, so the left-out material list is the only difference.
  EXPECT_EQ(Load("bare.x", collision_test::RoomWithPillar().XFile(false)), E_FAIL);
  EXPECT_EQ(mesh_, nullptr);
  // The .x reader itself refuses a mesh without vertices.
  EXPECT_TRUE(FAILED(Load("hollow.x", "xof 0303txt 0032\nMesh Hollow {\n 0;;\n 0;;\n}\n")));
  EXPECT_EQ(mesh_, nullptr);
}

TEST_F(CollisionTest, AnIndexPastTheVerticesFailsTheBuild) {
  ID3DXMesh* source = nullptr;
  ASSERT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_SYSTEMMEM, D3DFVF_XYZ, device_, &source), D3D_OK);
  void* data = nullptr;
  source->LockIndexBuffer(0, &data);
  // With three vertices the valid indices are 0 to 2, which makes 3 the first one past the end.
  // The mesh is created without 32-bit indices, so they are WORDs.
  const WORD indices[] = {0, 1, 3};
  std::memcpy(data, indices, sizeof(indices));
  source->UnlockIndexBuffer();
  const D3DXMATERIAL material{};
  tovrane::CollisionMesh mesh;
  // The capture has to exist before the build, because the traced text is what tells this E_FAIL
  // from one with another cause.
  platform::test::DebugOutputCapture log;
  EXPECT_EQ(tovrane::SetCollisionFromMesh(mesh, source, &material, 1), E_FAIL);
  EXPECT_NE(log.Text().find(u"Collision: SetCollisionFromMesh: : invalid mesh-data."), std::u16string::npos);
  // The checks above are EXPECTs, which carry on after a failure, so the reference is given back
  // either way.
  source->Release();
}

TEST_F(CollisionTest, AnOutlineThatRunsOutIsTracedAndTheMeshStillLoads) {
  // Three faces on one edge: the walk around its ends cannot find its way back.
  Floor book;
  const int a = book.Point(0, 0, 0), b = book.Point(0, 0, 2);
  // Two faces run the shared edge from a to b and one from b to a. Adjacency has room for one
  // neighbour per edge of a face, so three faces on one edge cannot all be paired up.
  book.faces = {{a, b, book.Point(2, 0, 2)}, {b, a, book.Point(-2, 0, 1)}, {a, b, book.Point(1, 1, 1)}};
  platform::test::DebugOutputCapture log;
  ASSERT_EQ(Load("book.x", book.XFile()), S_OK);
  EXPECT_NE(log.Text().find(u"Collision: CreatePointInfo: : warning: The outline has run out."), std::u16string::npos)
      << platform::Utf16ToUtf8(log.Text());
}

TEST_F(CollisionTest, APushIntoAWallStopsOneRadiusShort) {
  ASSERT_EQ(Load("room.x", collision_test::RoomWithPillar().XFile()), S_OK);
  CollisionMover mover = Mover(5.0f, 0.0f, 2.0f);
  ASSERT_GE(tovrane::Collision_Place(*mesh_, mover, mover.position), 0);
  // Unhindered, this would end at z = 2 - 5 = -3. The wall at z = 0 holds the centre at one
  // radius, 0.5, and a head-on push leaves x alone.
  tovrane::Collision_Move(*mesh_, mover, D3DXVECTOR3(0.0f, 0.0f, -5.0f));
  EXPECT_NEAR(mover.position.z, 0.5f, 1.0e-4f);
  EXPECT_NEAR(mover.position.x, 5.0f, 1.0e-4f);
  EXPECT_GE(mover.face, 0);
}

TEST_F(CollisionTest, APushAtAnAngleSlidesAlongTheWall) {
  ASSERT_EQ(Load("room.x", collision_test::RoomWithPillar().XFile()), S_OK);
  CollisionMover mover = Mover(1.0f, 0.0f, 2.0f);
  ASSERT_GE(tovrane::Collision_Place(*mesh_, mover, mover.position), 0);
  tovrane::Collision_Move(*mesh_, mover, D3DXVECTOR3(2.0f, 0.0f, -3.0f));
  EXPECT_NEAR(mover.position.z, 0.5f, 1.0e-4f);
  // The wall takes only the part of the move that points into it: x still gains its full 2, from 1
  // to 3, while z stops at 0.5 instead of reaching -1.
  EXPECT_NEAR(mover.position.x, 3.0f, 1.0e-3f);
}

TEST_F(CollisionTest, AConvexCornerStopsWhereTheInsetWallsMeetPushedAlongTheWallOfTheMovement) {
  ASSERT_EQ(Load("room.x", collision_test::RoomWithPillar().XFile()), S_OK);
  // Inside the clearance of the right wall, moving down into the bottom one.
  CollisionMover mover = Mover(9.55f, 0.0f, 0.8f);
  ASSERT_GE(tovrane::Collision_Place(*mesh_, mover, D3DXVECTOR3(9.0f, 0.0f, 0.8f)), 0);
  // Placing at x = 9 gives the mover its face; setting the position by hand then puts it 0.05 past
  // the 9.5 that its radius allows before the wall at 10.
  mover.position = D3DXVECTOR3(9.55f, 0.0f, 0.8f);
  tovrane::Collision_Step(*mesh_, mover, D3DXVECTOR3(0.0f, 0.0f, -0.6f));
  // The free end of the step, (9.55, 0.2), is too near to both walls, whose insets meet at (9.5,
  // 0.5). z ends on its limit, x 0.17 short of the meeting point.
  EXPECT_NEAR(mover.position.x, 9.5f - 0.17f, 1.0e-4f);
  EXPECT_NEAR(mover.position.z, 0.5f, 1.0e-4f);
}

TEST_F(CollisionTest, AMoverRollsAroundAPillarCornerOnItsRadius) {
  ASSERT_EQ(Load("room.x", collision_test::RoomWithPillar().XFile()), S_OK);
  // The path passes 0.2 to the left of the corner at (4, 4), less than the radius, so the mover
  // meets the corner at about z = 3.54 and has to give way to x = 3.5 to get by.
  CollisionMover mover = Mover(3.8f, 0.0f, 2.0f);
  ASSERT_GE(tovrane::Collision_Place(*mesh_, mover, mover.position), 0);
  bool touched = false;
  for (int i = 0; i < 40; ++i) {
    tovrane::Collision_Move(*mesh_, mover, D3DXVECTOR3(0.0f, 0.0f, 0.1f));
    const float d = Distance2DTo(mover, 4.0f, 4.0f);
    EXPECT_GE(d, 0.5f - 1.0e-3f) << "step " << i;
    // The distance check alone would also pass for a mover that swings wide, so at least one step
    // must lie on the radius itself.
    touched = touched || std::fabs(d - 0.5f) < 1.0e-3f;
  }
  EXPECT_TRUE(touched);
  EXPECT_GT(mover.position.z, 4.5f);
  EXPECT_LE(mover.position.x, 3.5f + 1.0e-3f);
}

TEST_F(CollisionTest, AZeroMoveDropsTheMoverOntoTheFloorUnderIt) {
  ASSERT_EQ(Load("ramp.x", collision_test::Ramp().XFile()), S_OK);
  CollisionMover mover = Mover(1.0f, 0.0f, 3.0f, 0.1f);
  ASSERT_GE(tovrane::Collision_Place(*mesh_, mover, mover.position), 0);
  // The height comes from the floor, not from the y asked for: the ramp is z / 2 high, so 1.5 at z
  // = 3.
  EXPECT_NEAR(mover.position.y, 1.5f, 1.0e-4f);
  mover.position.y = 3.0f;
  tovrane::Collision_Step(*mesh_, mover, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  EXPECT_NEAR(mover.position.y, 1.5f, 1.0e-4f);
  EXPECT_NEAR(mover.position.z, 3.0f, 1.0e-4f);
}

TEST_F(CollisionTest, TheMoverFollowsTheRampUp) {
  ASSERT_EQ(Load("ramp.x", collision_test::Ramp().XFile()), S_OK);
  CollisionMover mover = Mover(1.0f, 0.0f, 1.0f, 0.1f);
  ASSERT_GE(tovrane::Collision_Place(*mesh_, mover, mover.position), 0);
  tovrane::Collision_Move(*mesh_, mover, D3DXVECTOR3(0.0f, 0.0f, 5.0f));
  // The move counts in the XZ plane: z gains the full 5 although the path up the slope is longer.
  EXPECT_NEAR(mover.position.z, 6.0f, 1.0e-3f);
  EXPECT_NEAR(mover.position.y, 3.0f, 1.0e-3f);
}

TEST_F(CollisionTest, AMoverWithoutAFaceReappearsAtTheCentroidUnderIt) {
  ASSERT_EQ(Load("ramp.x", collision_test::Ramp().XFile()), S_OK);
  CollisionMover mover = Mover(0.2f, 9.0f, 1.5f, 0.1f);
  const std::int32_t face = tovrane::Collision_Step(*mesh_, mover, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  ASSERT_GE(face, 0);
  // The point (0.2, 1.5) lies in the face (0, 0), (0, 2), (2, 2) of the first cell, whose centroid
  // is x = 0.667, z = 1.333, at a height of 0.667.
  const D3DXVECTOR3& centroid = mesh_->centroids[face];
  EXPECT_NEAR(mover.position.x, centroid.x, 1.0e-4f);
  EXPECT_NEAR(mover.position.z, centroid.z, 1.0e-4f);
  EXPECT_NEAR(mover.position.y, centroid.z * 0.5f, 1.0e-4f);
  CollisionMover outside = Mover(20.0f, 0.0f, 20.0f, 0.1f);
  EXPECT_EQ(tovrane::Collision_Step(*mesh_, outside, D3DXVECTOR3(1.0f, 0.0f, 0.0f)), -1);
  EXPECT_EQ(outside.position, D3DXVECTOR3(20.0f, 0.0f, 20.0f));
}

TEST_F(CollisionTest, PlacingOutsideTheAreaPutsTheMoverInsideWithClearance) {
  ASSERT_EQ(Load("room.x", collision_test::RoomWithPillar().XFile()), S_OK);
  CollisionMover mover = Mover(0.0f, 0.0f, 0.0f);
  ASSERT_GE(tovrane::Collision_Place(*mesh_, mover, D3DXVECTOR3(-3.0f, 0.0f, 5.0f)), 0);
  // x = -3 is outside the room and comes back to the wall at 0 plus the radius; z = 5 was fine and
  // stays.
  EXPECT_NEAR(mover.position.x, 0.5f, 1.0e-4f);
  EXPECT_NEAR(mover.position.z, 5.0f, 1.0e-4f);
}

TEST_F(CollisionTest, AMoveWithoutAUsableRadiusIsOneStep) {
  ASSERT_EQ(Load("room.x", collision_test::RoomWithPillar().XFile()), S_OK);
  for (const float radius : {0.0f, -1.0f, NAN}) {
    CollisionMover mover = Mover(1.0f, 0.0f, 1.0f, radius);
    // The face is set by hand, so the move starts as one of a mover already on the mesh. Nothing
    // is checked afterwards: the test passes by coming to an end.
    mover.face = 0;
    tovrane::Collision_Move(*mesh_, mover, D3DXVECTOR3(1.0e9f, 0.0f, 0.0f));  // returns at once
  }
}

TEST(CollisionGeometry, HeadingsAndAngleDistances) {
  EXPECT_DOUBLE_EQ(tovrane::HeadingXZ(D3DXVECTOR3(1.0f, 0.0f, 0.0f)), 0.0);
  // Headings run from 0 up to a full turn, so -z gives 3π/2 and not -π/2.
  EXPECT_NEAR(tovrane::HeadingXZ(D3DXVECTOR3(0.0f, 0.0f, -1.0f)), 4.71238898, 1.0e-6);
  // The difference of 6.1 is more than half a turn, so the short way round counts: 2π - 6.1 =
  // 0.1832.
  EXPECT_NEAR(tovrane::AngleDistance(0.1, 6.2), 0.1831853, 1.0e-6);
  EXPECT_NEAR(tovrane::AngleDistance(1.0, 2.0), 1.0, 1.0e-12);
}

TEST(CollisionGeometry, TrianglesAndLines) {
  // This face is the half of the square where z is at least x; the y of 9 in the first check plays
  // no part.
  const D3DXVECTOR3 a(0, 0, 0), b(0, 0, 2), c(2, 0, 2);
  EXPECT_TRUE(tovrane::PointInTriangleXZ(D3DXVECTOR3(0.5f, 9.0f, 1.5f), a, b, c));
  EXPECT_FALSE(tovrane::PointInTriangleXZ(D3DXVECTOR3(1.5f, 0.0f, 0.5f), a, b, c));
  const tovrane::LineClosest crossing =
      tovrane::ClosestPointsOfLines(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(1, 0, -1), D3DXVECTOR3(1, 0, 1));
  EXPECT_TRUE(crossing.not_parallel);
  // s and t are fractions along each line: the two cross at (1, 0, 0), halfway along both.
  EXPECT_FLOAT_EQ(crossing.s, 0.5f);
  EXPECT_FLOAT_EQ(crossing.t, 0.5f);
  const tovrane::LineClosest parallel =
      tovrane::ClosestPointsOfLines(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(2, 0, 1));
  EXPECT_FALSE(parallel.not_parallel);
}

TEST(CollisionOutline, AFanThatLeadsRoundForEverIsGivenUp) {
  // Faces 1 and 2 lead to each other across both their edges at vertex 0, never back to face 0.
  tovrane::CollisionMesh mesh;
  // Points on a parabola, no three of them in line, so no face is degenerate.
  for (int i = 0; i < 7; ++i) mesh.positions.push_back(D3DXVECTOR3(static_cast<float>(i), 0.0f, static_cast<float>(i * i)));
  mesh.indices = {0, 1, 2, 0, 3, 4, 0, 5, 6};
  constexpr DWORD kOpen = 0xFFFFFFFFu;
  // Three entries per face, for its edges 0-1, 1-2 and 2-0; the first and last of them touch
  // vertex 0. Face 0 leads to 1, after which 1 and 2 name only each other there.
  mesh.adjacency = {kOpen, kOpen, 1, 2, 0, 2, 1, kOpen, 1};
  EXPECT_EQ(tovrane::NextBoundaryEdge(mesh, 0, 0, 0).face, -1);
}

}  // namespace

namespace {

// Whether a point with the given clearance lies in the shipped test field's walkable area: the
// ground without the pillars and the wall's strip.
bool InShippedWay(const D3DXVECTOR3& p, const float clearance) {
  const auto inside = [&](float x0, float z0, float x1, float z1) {
    return p.x > x0 - clearance && p.x < x1 + clearance && p.z > z0 - clearance && p.z < z1 + clearance;
  };
  const bool on_ground = p.x >= -60 + clearance && p.x <= 60 - clearance && p.z >= -60 + clearance &&
                         p.z <= 60 - clearance;
  return on_ground && !inside(11, 17, 13, 19) && !inside(-13, 17, -11, 19) && !inside(-15, 29, 15, 31);
}

TEST_F(CollisionTest, AWalkAlongTheShippedOutlineNeverLeavesTheWalkableArea) {
  const std::filesystem::path shipped = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path() / "mesh" / "testfieldwayB.x";
  ASSERT_EQ(tovrane::Collision_Load(mesh_, platform::Utf8ToUtf16(shipped.string()).c_str()), S_OK);
  CollisionMover mover = Mover(0.0f, 0.0f, 0.0f, 0.1f);
  ASSERT_GE(tovrane::Collision_Place(*mesh_, mover, mover.position), 0);
  int checked = 0;
  // Toward every outline vertex in turn, pushing a little beyond it, in half-unit moves.
  for (std::size_t v = 0; v < mesh_->positions.size(); ++v) {
    // A corner of 0 is also what a straight wall has, so a vertex is skipped as an inner one only
    // if its normal is zero too.
    if (mesh_->outline[v].corner == 0.0f && mesh_->outline[v].outgoing_normal == D3DXVECTOR3(0, 0, 0)) continue;
    const D3DXVECTOR3 target = mesh_->positions[v] - mesh_->outline[v].outgoing_normal;
    // 400 moves of at most 0.5 reach 200 units, more than the ground's diagonal of about 170. The
    // limit also ends the tries for a target beyond a wall, which is never reached.
    for (int i = 0; i < 400; ++i) {
      D3DXVECTOR3 rest = target - mover.position;
      rest.y = 0.0f;
      const float length = D3DXVec3Length(&rest);
      if (length < 0.05f) break;
      // The break above keeps length at 0.05 or more, so the division is sound.
      tovrane::Collision_Move(*mesh_, mover, rest * (std::min(length, 0.5f) / length));
      ASSERT_GE(mover.face, 0);
      ASSERT_TRUE(InShippedWay(mover.position, 0.1f - 1.0e-3f))
          << "at " << mover.position.x << ", " << mover.position.z << " heading for vertex " << v;
      ASSERT_FLOAT_EQ(mover.position.y, 0.0f);
      ++checked;
    }
  }
  // Guards against a loop that skipped its vertices or broke off early and so checked next to
  // nothing.
  EXPECT_GT(checked, 1000);
}

}  // namespace
