// The searches of the collision mesh used by the mover's operations. Callers start each flood
// search with CollisionMesh::BeginSearch; every search answers face -1 when nothing qualified.
#pragma once

#include "field/collision/collision_mesh.h"

namespace tovrane {

struct SearchHit {
  std::int32_t face = -1;
  int edge = 0;
  D3DXVECTOR3 point{0.0f, 0.0f, 0.0f};
  float distance2 = 0.0f;
};

// Every walkable face under or over the query position within its height; the point is the
// position itself.
SearchHit GroundAtPoint(CollisionMesh& mesh, const MoveQuery& q);
// The nearest point of any outline edge moved inward by the radius.
SearchHit NearestInsetEdgePoint(CollisionMesh& mesh, const MoveQuery& q);
// The query position moved into the walkable area with clearance from its outline and corners.
SearchHit ConstrainPoint(CollisionMesh& mesh, const MoveQuery& q);
// The walkable face whose triangle holds the position, over the whole mesh.
std::int32_t FindGroundAll(CollisionMesh& mesh, const MoveQuery& q);
// The walkable face whose triangle holds the destination, flooding from the face.
std::int32_t FindGroundFrom(CollisionMesh& mesh, const MoveQuery& q, std::int32_t face);
// The nearest walkable plane under or over the destination, and the point on it.
SearchHit FindPlaneFrom(CollisionMesh& mesh, const MoveQuery& q, std::int32_t face);
// FindPlaneFrom the query's face, with a fresh search.
SearchHit FindPlaneNear(CollisionMesh& mesh, const MoveQuery& q);
// The nearest outline edge, moved inward by the radius, that the movement back → destination
// crosses while leaving the area.
SearchHit FindEdgeCrossing(CollisionMesh& mesh, const MoveQuery& q, const D3DXVECTOR3& back,
                           const D3DXVECTOR3& destination, const D3DXVECTOR3& horizontal, std::int32_t face);
// The nearest obstacle corner within the radius of the segment start → destination.
SearchHit FindCornerHit(CollisionMesh& mesh, const MoveQuery& q, const D3DXVECTOR3& start,
                        const D3DXVECTOR3& destination, std::int32_t face);

}  // namespace tovrane
