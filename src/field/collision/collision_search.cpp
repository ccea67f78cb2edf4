// The collision mesh's searches: whole-mesh scans for the ground and the nearest inset outline
// edge, floods from a face for the ground, planes, crossed outline edges and obstacle corners,
// and the walk around a vertex to the next outline edge. A flood enters each face once and
// leaves alone the faces too far from the query's destination to matter.
#include "field/collision/collision_search.h"

#include <algorithm>
#include <cmath>

namespace tovrane {
namespace {

// Answers where a point or a movement stands against a walkable triangle mesh. The whole-mesh
// scans keep their nearest result in local variables and need no preparation, and ConstrainPoint
// builds on two of them. The searches that start from a face go through Flood, passing it a
// visitor that tests one face at a time; they share the mark bits and best_distance in the mesh,
// so a stale search state hides faces or rejects hits. NextBoundaryEdge instead turns around one
// vertex through the adjacency table. Vertices at equal positions count as one there, even under
// different indices.
bool SameVertex(const CollisionMesh& mesh, const WORD a, const WORD b) {
  return a == b || mesh.positions[a] == mesh.positions[b];
}

bool Touches(const CollisionMesh& mesh, const std::int32_t f, const int k, const WORD vertex) {
  return SameVertex(mesh, mesh.indices[f * 3 + k], vertex) || SameVertex(mesh, mesh.indices[f * 3 + (k + 1) % 3], vertex);
}

bool Walkable(const CollisionMesh& mesh, const std::int32_t f) { return mesh.faces[f].normal.y > WalkableNormalY(); }

float Distance2(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return D3DXVec3Dot(&d, &d);
}

float Distance2XZ(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// Where the vertical line through the point meets the face's plane.
bool VerticalHit(const CollisionMesh& mesh, const std::int32_t f, const D3DXVECTOR3& low, const D3DXVECTOR3& high,
                 D3DXVECTOR3& hit) {
  // A null result means the plane is parallel to the vertical line, so an upright face gives no
  // hit.
  return D3DXPlaneIntersectLine(&hit, &mesh.planes[f], &low, &high) != nullptr;
}

// Height plays no part here: floors stacked above each other can all contain the point, and the
// callers choose between them by distance.
bool ContainsXZ(const CollisionMesh& mesh, const std::int32_t f, const D3DXVECTOR3& p) {
  return PointInTriangleXZ(p, mesh.Corner(f, 0), mesh.Corner(f, 1), mesh.Corner(f, 2));
}

// Outline edge k moved inward by the radius.
void InsetEdge(const CollisionMesh& mesh, const std::int32_t f, const int k, const float radius, D3DXVECTOR3& a,
               D3DXVECTOR3& b) {
  // The ends are shifted but not trimmed. Neighbouring moved edges therefore cross at a convex
  // corner and leave a gap around an obstacle corner, which FindCornerHit covers.
  const D3DXVECTOR3 shift = mesh.faces[f].edge_normals[k] * radius;
  a = mesh.Corner(f, k) + shift;
  b = mesh.Corner(f, (k + 1) % 3) + shift;
}

D3DXVECTOR3 SearchFlat(D3DXVECTOR3 v) {
  v.y = 0.0f;
  return v;
}

// One word of marks serves eight faces: the low byte has a bit for each face, and each of the next
// three bytes holds the bits of one edge number.
void MarkFace(CollisionMesh& mesh, const std::int32_t f) { mesh.marks[f / 8] |= 1u << (f % 8); }
bool FaceMarked(const CollisionMesh& mesh, const std::int32_t f) { return (mesh.marks[f / 8] >> (f % 8)) & 1u; }
// True the first time the edge is looked at.
bool MarkEdge(CollisionMesh& mesh, const std::int32_t f, const int k) {
  // Face 13 with edge 2 uses word 1 and bit 8 + 16 + 5 = 29, clear of the face's own bit 5.
  const std::uint32_t bit = 1u << (8 + 8 * k + f % 8);
  if (mesh.marks[f / 8] & bit) return false;
  mesh.marks[f / 8] |= bit;
  return true;
}

// Enters the faces reachable from `start` once each, skipping (but marking) the ones whose box
// lies too far from the destination, and calls visit(face) on the others.
template <class Visit>
void Flood(CollisionMesh& mesh, const MoveQuery& q, const std::int32_t start, Visit&& visit) {
  // A start face that is already marked ends the flood at once, which is why two searches cannot
  // share one BeginSearch.
  if (!mesh.ValidFace(start) || FaceMarked(mesh, start)) return;
  std::vector<std::int32_t> stack{start};
  MarkFace(mesh, start);
  const DWORD count = static_cast<DWORD>(mesh.FaceCount());
  while (!stack.empty()) {
    const std::int32_t f = stack.back();
    stack.pop_back();
    if (mesh.prune_floods) {
      const float limit = mesh.reach[f] + q.reach;
      // A skipped face does not pass the flood on either, so faces behind it are reached only by
      // another way. With a face reach of 3 and a query reach of 8, a box centre more than 11 away
      // in x and z is skipped.
      if (Distance2XZ(mesh.box_centres[f], q.destination) > limit * limit) continue;
    }
    visit(f);
    for (int k = 0; k < 3; ++k) {
      const DWORD next = mesh.adjacency[f * 3 + k];
      // Values at or above the face count mean there is no neighbour to enter. Marking on push,
      // not on pop, keeps a face from being stacked twice.
      if (next < count && !FaceMarked(mesh, static_cast<std::int32_t>(next))) {
        MarkFace(mesh, static_cast<std::int32_t>(next));
        stack.push_back(static_cast<std::int32_t>(next));
      }
    }
  }
}

}  // namespace

// Turns around the vertex triangle by triangle: it leaves each one by the other edge that touches
// the vertex, until that edge is an outline edge. The result is empty when the walk finds no way
// on or comes back to its first face.
FaceEdge NextBoundaryEdge(const CollisionMesh& mesh, const std::int32_t face, const int entry_edge, const WORD vertex) {
  const std::int32_t count = mesh.FaceCount();
  std::int32_t current = face;
  int entry = entry_edge;
  // A fan that is not a simple ring could lead round for ever: no walk takes more steps than
  // there are faces.
  for (std::int32_t steps = 0; steps < count; ++steps) {
    int across = -1;
    for (int k = 0; k < 3 && across < 0; ++k)
      if (k != entry && Touches(mesh, current, k, vertex)) across = k;
    if (across < 0) return {};
    if (mesh.Outline(current, across)) return {current, across};
    const std::int32_t next = static_cast<std::int32_t>(mesh.adjacency[current * 3 + across]);
    int back = -1;
    // The neighbour's edge leading back becomes the next entry edge. Without it the walk would
    // step straight back to the face it came from.
    for (int k = 0; k < 3 && back < 0; ++k)
      if (mesh.adjacency[next * 3 + k] == static_cast<DWORD>(current)) back = k;
    if (back < 0 || next == face) return {};
    current = next;
    entry = back;
  }
  return {};
}

SearchHit GroundAtPoint(CollisionMesh& mesh, const MoveQuery& q) {
  SearchHit best;
  // The point stays at the query position, and only distance2 records the gap to the ground.
  // ConstrainPoint therefore keeps the given height when it chooses this hit.
  best.point = q.position;
  float nearest = 3.4028235e38f;
  const D3DXVECTOR3 low(q.position.x, q.position.y - q.height, q.position.z);
  const D3DXVECTOR3 high(q.position.x, q.position.y + q.height, q.position.z);
  for (std::int32_t f = 0; f < mesh.FaceCount(); ++f) {
    D3DXVECTOR3 hit;
    if (!Walkable(mesh, f) || !ContainsXZ(mesh, f, q.position) || !VerticalHit(mesh, f, low, high, hit)) continue;
    const float d = Distance2(hit, q.position);
    if (d < nearest) {
      nearest = d;
      best.face = f;
      best.distance2 = d;
    }
  }
  return best;
}

SearchHit NearestInsetEdgePoint(CollisionMesh& mesh, const MoveQuery& q) {
  SearchHit best;
  float nearest = 3.4028235e38f;
  for (std::int32_t f = 0; f < mesh.FaceCount(); ++f) {
    for (int k = 0; k < 3; ++k) {
      if (!mesh.Outline(f, k)) continue;
      D3DXVECTOR3 a, b;
      InsetEdge(mesh, f, k, q.radius, a, b);
      const D3DXVECTOR3 ab = b - a;
      const D3DXVECTOR3 ap = q.position - a;
      const float length2 = D3DXVec3Dot(&ab, &ab);
      // The clamp keeps the point between the edge's ends: on an edge of length 10, a position
      // level with 12 gives 1.2 and becomes 1. An edge without length uses its start.
      const float t = length2 > 0.0f ? std::clamp(D3DXVec3Dot(&ap, &ab) / length2, 0.0f, 1.0f) : 0.0f;
      const D3DXVECTOR3 point = a + ab * t;
      const float d = Distance2(point, q.position);
      if (d < nearest) {
        nearest = d;
        // The edge number is left at 0, so only the face, point and distance of this hit can be
        // used.
        best = {f, 0, point, d};
      }
    }
  }
  return best;
}

SearchHit ConstrainPoint(CollisionMesh& mesh, const MoveQuery& q) {
  const SearchHit ground = GroundAtPoint(mesh, q);
  const SearchHit edge = NearestInsetEdgePoint(mesh, q);
  if (ground.face < 0 && edge.face < 0) return {};
  SearchHit chosen = ground;
  // The edge wins a tie. Ground 3 below gives 9, a moved edge 2 away gives 4, and the edge's point
  // is taken.
  if (ground.face < 0 || (edge.face >= 0 && edge.distance2 <= ground.distance2)) chosen = edge;
  const std::int32_t f = chosen.face;
  D3DXVECTOR3 point = chosen.point;
  // The tolerance grows with the slope: radius 2 on a face with normal.y 0.8 gives 2.5.
  const float reach = q.radius / mesh.faces[f].normal.y;
  for (int k = 0; k < 3; ++k) {
    if (!mesh.Outline(f, k)) continue;
    // A probe one radius long runs inward from the point; if it crosses the moved edge, the point
    // was too near the wall and goes to the crossing. For a wall at z = 0, radius 2 and a point at
    // z = 0.5, the probe ends at 2.5 and the point moves to z = 2. Later edges start from the
    // moved point.
    const D3DXVECTOR3 a0 = SearchFlat(point);
    const D3DXVECTOR3 a1 = SearchFlat(point + mesh.faces[f].edge_normals[k] * q.radius);
    D3DXVECTOR3 b0, b1;
    InsetEdge(mesh, f, k, q.radius, b0, b1);
    const LineClosest c = ClosestPointsOfLines(a0, a1, SearchFlat(b0), SearchFlat(b1));
    if (c.s >= 0.0f && c.s <= 1.0f && c.t >= 0.0f && c.t <= 1.0f && Distance2(c.on_first, c.on_second) <= reach * reach)
      point = D3DXVECTOR3(c.on_first.x, point.y, c.on_first.z);
  }
  for (std::size_t v = 0; v < mesh.outline.size(); ++v) {
    if (!(mesh.outline[v].corner < 0.0f)) continue;
    // Only the first obstacle corner found within the radius pushes the point away. Distance and
    // push both include height.
    if (Distance2(point, mesh.positions[v]) < q.radius2) {
      D3DXVECTOR3 away = point - mesh.positions[v];
      D3DXVec3Normalize(&away, &away);
      point = mesh.positions[v] + away * q.radius;
      break;
    }
  }
  // Only the point is replaced; face and distance2 still describe the choice made before the
  // corrections.
  chosen.point = point;
  return chosen;
}

std::int32_t FindGroundAll(CollisionMesh& mesh, const MoveQuery& q) {
  std::int32_t best = -1;
  float nearest = 3.4028235e38f;
  const D3DXVECTOR3 above = q.position + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  for (std::int32_t f = 0; f < mesh.FaceCount(); ++f) {
    D3DXVECTOR3 hit;
    // This serves queries without a known face, so there is no flood, no pruning by reach and no
    // use of the marks.
    if (!Walkable(mesh, f) || !ContainsXZ(mesh, f, q.position) || !VerticalHit(mesh, f, q.position, above, hit)) continue;
    const float d = Distance2(hit, q.position);
    if (d < nearest) {
      nearest = d;
      best = f;
    }
  }
  return best;
}

std::int32_t FindGroundFrom(CollisionMesh& mesh, const MoveQuery& q, const std::int32_t face) {
  std::int32_t best = -1;
  const D3DXVECTOR3 above = q.destination + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  Flood(mesh, q, face, [&](const std::int32_t f) {
    D3DXVECTOR3 hit;
    if (!Walkable(mesh, f) || !ContainsXZ(mesh, f, q.destination) || !VerticalHit(mesh, f, q.destination, above, hit))
      return;
    const float d = Distance2(hit, q.destination);
    // best_distance lives in the mesh and carries over until the next BeginSearch, so a face
    // counts only if it beats everything accepted since then.
    if (d < mesh.best_distance) {
      mesh.best_distance = d;
      best = f;
    }
  });
  return best;
}

SearchHit FindPlaneFrom(CollisionMesh& mesh, const MoveQuery& q, const std::int32_t face) {
  SearchHit best;
  const D3DXVECTOR3 above = q.destination + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
  Flood(mesh, q, face, [&](const std::int32_t f) {
    D3DXVECTOR3 hit;
    // There is no containment test here, unlike in FindGroundFrom: a plane also counts beyond its
    // triangle, which still gives a height when the destination lies just outside the mesh.
    if (!Walkable(mesh, f) || !VerticalHit(mesh, f, q.destination, above, hit)) return;
    const float d = Distance2(hit, q.destination);
    if (d < mesh.best_distance) {
      mesh.best_distance = d;
      best = {f, 0, hit, d};
    }
  });
  return best;
}

SearchHit FindPlaneNear(CollisionMesh& mesh, const MoveQuery& q) {
  mesh.BeginSearch();
  return FindPlaneFrom(mesh, q, q.face);
}

SearchHit FindEdgeCrossing(CollisionMesh& mesh, const MoveQuery& q, const D3DXVECTOR3& back,
                           const D3DXVECTOR3& destination, const D3DXVECTOR3& horizontal, const std::int32_t face) {
  SearchHit best;
  const D3DXVECTOR3 a0 = SearchFlat(back);
  const D3DXVECTOR3 a1 = SearchFlat(destination);
  Flood(mesh, q, face, [&](const std::int32_t f) {
    const float reach = q.radius / mesh.faces[f].normal.y;
    for (int k = 0; k < 3; ++k) {
      if (!MarkEdge(mesh, f, k) || !mesh.Outline(f, k)) continue;
      // Edge normals point into the area, so only a movement against one is leaving. A movement
      // along the edge or back inside is not stopped.
      if (!(D3DXVec3Dot(&mesh.faces[f].edge_normals[k], &horizontal) < 0.0f)) continue;
      D3DXVECTOR3 b0, b1;
      InsetEdge(mesh, f, k, q.radius, b0, b1);
      const LineClosest c = ClosestPointsOfLines(a0, a1, SearchFlat(b0), SearchFlat(b1));
      // The closest points belong to whole lines; both fractions must lie within 0 to 1 for the
      // segments themselves to meet.
      if (!(c.s >= 0.0f && c.s <= 1.0f && c.t >= 0.0f && c.t <= 1.0f)) continue;
      const float y0 = mesh.Corner(f, k).y;
      const float y1 = mesh.Corner(f, (k + 1) % 3).y;
      // The height gap at the crossing keeps walls of other storeys out. A movement at height 5
      // over an edge at height 1 gives 16, far above the 6.25 allowed by a reach of 2.5.
      const float gap = (back.y + c.s * (destination.y - back.y)) - (y0 + c.t * (y1 - y0));
      const float d = gap * gap + Distance2XZ(c.on_first, c.on_second);
      if (d <= reach * reach && d < mesh.best_distance) {
        mesh.best_distance = d;
        best = {f, k, c.on_first, d};
      }
    }
  });
  return best;
}

SearchHit FindCornerHit(CollisionMesh& mesh, const MoveQuery& q, const D3DXVECTOR3& start,
                        const D3DXVECTOR3& destination, const std::int32_t face) {
  SearchHit best;
  const float length2 = Distance2XZ(destination, start);
  // Without horizontal movement there is no segment to test, and the division by length2 below
  // would be by zero.
  if (!(length2 > 0.0f)) return best;
  Flood(mesh, q, face, [&](const std::int32_t f) {
    for (int k = 0; k < 3; ++k) {
      if (!MarkEdge(mesh, f, k)) continue;
      const WORD vertex = mesh.indices[f * 3 + k];
      if (!(mesh.outline[vertex].corner < 0.0f)) continue;
      const D3DXVECTOR3& v = mesh.positions[vertex];
      const float along = (v.x - start.x) * (destination.x - start.x) + (v.z - start.z) * (destination.z - start.z);
      // From (0, 0) to (4, 0) with a corner at (3, 1), along is 12, length2 is 16 and t is 0.75.
      // The nearest point (3, 0) is 1 away, a hit for radius 2.
      const float t = std::clamp(along / length2, 0.0f, 1.0f);
      const D3DXVECTOR3 point = start + (destination - start) * t;
      if (!(Distance2XZ(point, v) < q.radius2)) continue;
      // The radius test ignores height, but the ranking includes it, so of two corners above each
      // other the one nearer in height wins.
      const float d = Distance2(point, v);
      if (d < mesh.best_distance) {
        mesh.best_distance = d;
        best = {f, k, point, d};
      }
    }
  });
  return best;
}

}  // namespace tovrane
