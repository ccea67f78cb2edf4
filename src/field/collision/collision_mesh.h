// Collision meshes: the walkable area of a field as a triangle mesh read from a .x file, and
// the mover (a disc of a radius seen from above) that walks on it: it follows the floor, keeps
// one radius from the outline, slides along walls and rolls around corners that stick into the
// area. World space, y up; faces run clockwise seen from above. Single precision except the
// headings. The searches keep their visit marks and best distance in the mesh, so one mesh
// serves one operation at a time. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3dx/d3dx9_mesh.h"

namespace tovrane {

// The face normal and, per edge k, the horizontal unit vector across edge k into the face.
struct FaceRecord {
  D3DXVECTOR3 normal;
  D3DXVECTOR3 edge_normals[3];
};

// What an outline vertex knows of its two outline edges; all zero off the outline.
struct OutlinePoint {
  float corner = 0.0f;  // > 0 convex corner of the area, < 0 an obstacle's corner
  float incoming_heading = 0.0f;
  float own_heading = 0.0f;
  D3DXVECTOR3 back{0.0f, 0.0f, 0.0f};     // toward the previous outline vertex, horizontal
  D3DXVECTOR3 forward{0.0f, 0.0f, 0.0f};  // toward the next outline vertex, horizontal
  D3DXVECTOR3 incoming_normal{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 outgoing_normal{0.0f, 0.0f, 0.0f};
};

struct CollisionMesh {
  std::vector<WORD> indices;       // three per face
  std::vector<DWORD> adjacency;    // three per face; not below the face count: an outline edge
  std::vector<D3DXVECTOR3> positions;
  std::vector<D3DXMATERIAL> materials;  // kept for the count; texture names are dropped
  std::vector<D3DXVECTOR3> centroids;
  std::vector<D3DXVECTOR3> box_centres;
  std::vector<float> reach;  // half the XZ diagonal of the face's box
  std::vector<FaceRecord> faces;
  std::vector<D3DXPLANE> planes;
  std::vector<OutlinePoint> outline;  // per vertex
  std::vector<std::uint32_t> marks;   // per eight faces: entered bits 0-7, edge k bits 8 + 8k + (f mod 8)
  float best_distance = 3.4028235e38f;
  bool prune_floods = true;  // cleared only to measure what the pruning saves

  std::int32_t FaceCount() const { return static_cast<std::int32_t>(indices.size() / 3); }
  bool ValidFace(const std::int32_t f) const { return f >= 0 && f < FaceCount(); }
  const D3DXVECTOR3& Corner(const std::int32_t f, const int k) const { return positions[indices[f * 3 + k]]; }
  bool Outline(const std::int32_t f, const int k) const { return adjacency[f * 3 + k] >= indices.size() / 3; }
  // Clears the visit marks and resets the best distance: the start of every search.
  void BeginSearch();
};

// A walking object's state on a mesh.
struct CollisionMover {
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  float radius = 0.0f;
  float height = 0.0f;
  std::int32_t face = -1;
};

// The working copy of a mover during one operation, with the movement's derived values.
struct MoveQuery {
  explicit MoveQuery(const CollisionMover& mover);
  // A new destination; radius², direction and reach follow.
  void SetTarget(const D3DXVECTOR3& target);
  void CopyTo(CollisionMover& mover) const;

  D3DXVECTOR3 position;
  float radius;
  float height;
  std::int32_t face;
  float radius2 = 0.0f;
  D3DXVECTOR3 destination;
  D3DXVECTOR3 direction{0.0f, 0.0f, 0.0f};
  float reach = 0.0f;  // radius + horizontal length of the movement + 1
};

// Faces whose normal's y exceeds this are walkable: cos of a quarter turn as a float, so
// vertical faces count and faces pointing down do not.
float WalkableNormalY();
// The label of the loading step in progress, printed by its messages.
const char*& CollisionStepLabel();

HRESULT Collision_Load(std::unique_ptr<CollisionMesh>& out, const char16_t* path);
HRESULT SetCollisionFromMesh(CollisionMesh& mesh, ID3DXMesh* source, const D3DXMATERIAL* materials,
                             DWORD material_count);
HRESULT ReadVertexElement(ID3DXMesh* source, BYTE usage, BYTE usage_index, std::vector<D3DXVECTOR3>& out);
bool CreateFaceInfo(CollisionMesh& mesh);
bool CreatePointInfo(CollisionMesh& mesh);

void InitCollisionMover(CollisionMover& mover, const D3DXVECTOR3& position, float radius, float height);
// Puts the mover on the mesh at the point: the face, or -1 with the mover unchanged.
std::int32_t Collision_Place(CollisionMesh& mesh, CollisionMover& mover, const D3DXVECTOR3& point);
// Moves in steps of at most 0.9 radius.
void Collision_Move(CollisionMesh& mesh, CollisionMover& mover, const D3DXVECTOR3& movement);
// One movement without splitting: the new face, or -1.
std::int32_t Collision_Step(CollisionMesh& mesh, CollisionMover& mover, const D3DXVECTOR3& movement);

// The next outline edge around the vertex from the face's entry edge, turning through the fan
// of faces that share the vertex: {face, edge}, or face -1.
struct FaceEdge {
  std::int32_t face = -1;
  int edge = 0;
};
FaceEdge NextBoundaryEdge(const CollisionMesh& mesh, std::int32_t face, int entry_edge, WORD vertex);

// Geometry helpers.
double HeadingXZ(const D3DXVECTOR3& v);
double AngleDistance(double a, double b);
bool PointInTriangleXZ(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c);
struct LineClosest {
  D3DXVECTOR3 on_first;
  D3DXVECTOR3 on_second;
  float s;
  float t;
  bool not_parallel;
};
LineClosest ClosestPointsOfLines(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& q0,
                                 const D3DXVECTOR3& q1);

}  // namespace tovrane
