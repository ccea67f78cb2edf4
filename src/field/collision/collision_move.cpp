// The mover's operations on a collision mesh: one step (slide along a crossed outline edge,
// stop at convex corners, roll around obstacle corners, then stand on the ground under the
// destination), movements cut into steps shorter than the radius, and placing a mover.
#include <algorithm>
#include <cmath>

#include "field/collision/collision_mesh.h"
#include "field/collision/collision_search.h"

namespace tovrane {
namespace {

// Carries a mover with a radius across a walkable triangle mesh. Collision_Move cuts a movement
// into steps for Collision_Step, which copies the mover into a MoveQuery, lets StepQuery work on
// it and writes it back only on success. StepQuery corrects its target by a wall slide or a corner
// roll, not both, then settles height and face there. Collision_Place finds an allowed point first
// and runs StepQuery without movement. Floods keep marks and nearest distance in the mesh, so each
// needs a BeginSearch before it.
constexpr double kMoveTwoPi = 6.2831854820251465;

// Brings an angle into 0 up to one turn: -1.0 becomes about 5.283. The loop comes first because
// fmod keeps a negative sign.
double WrapMoveTurn(double a) {
  while (a < 0.0) a += kMoveTwoPi;
  return std::fmod(a, kMoveTwoPi);
}

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3Normalize(&out, &v);
  return out;
}

D3DXVECTOR3 Flat(D3DXVECTOR3 v) {
  v.y = 0.0f;
  return v;
}

float DotXZ(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.z * b.z; }

// The slide point along crossed outline edge k of face f, stopped where a convex corner's
// neighbouring wall, moved inward too, cuts it.
D3DXVECTOR3 SlidePoint(const CollisionMesh& mesh, const MoveQuery& q, const std::int32_t f, const int k) {
  const D3DXVECTOR3& c0 = mesh.Corner(f, k);
  const D3DXVECTOR3& c1 = mesh.Corner(f, (k + 1) % 3);
  const D3DXVECTOR3 shift = mesh.faces[f].edge_normals[k] * q.radius;
  const D3DXVECTOR3 e0 = c0 + shift;
  const D3DXVECTOR3 e1 = c1 + shift;
  const D3DXVECTOR3 along = e1 - e0;
  // g is the destination's place along the moved edge, 0 at e0 and 1 at e1, not clamped. With e0
  // (0, 0) and e1 (10, 0) in x and z and the destination at (4, -3), g is 0.4.
  const float g = DotXZ(q.destination - e0, along) / DotXZ(along, along);
  D3DXVECTOR3 t(e0.x + g * along.x, c0.y + g * (c1.y - c0.y), e0.z + g * along.z);
  for (int end = 0; end < 2; ++end) {
    const WORD vertex = mesh.indices[f * 3 + (k + end) % 3];
    const OutlinePoint& corner = mesh.outline[vertex];
    const FaceEdge next = NextBoundaryEdge(mesh, f, k, vertex);
    if (next.face < 0 || !(corner.corner > 0.001f)) continue;
    const D3DXVECTOR3 next_shift = mesh.faces[next.face].edge_normals[next.edge] * q.radius;
    const D3DXVECTOR3 n0 = mesh.Corner(next.face, next.edge) + next_shift;
    const D3DXVECTOR3 n1 = mesh.Corner(next.face, (next.edge + 1) % 3) + next_shift;
    const LineClosest c = ClosestPointsOfLines(Flat(e0), Flat(e1), Flat(n0), Flat(n1));
    // A crossing counts only once the slide point has passed it: above g at the edge's start,
    // below g at its end. With g = 1.1 and a crossing at 0.9, the mover stops at 0.9.
    if (end == 0 ? !(c.s > g) : !(c.s < g)) continue;
    t = D3DXVECTOR3((c.on_first.x + c.on_second.x) * 0.5f, c0.y + c.s * (c1.y - c0.y),
                    (c.on_first.z + c.on_second.z) * 0.5f);
    // q.direction still belongs to the requested movement, since the caller sets the new target
    // after this returns. If it goes against both vectors, the point stays at the crossing.
    if (D3DXVec3Dot(&corner.back, &q.direction) >= 0.0f) {
      t += corner.back * 0.17f;
    } else if (D3DXVec3Dot(&corner.forward, &q.direction) >= 0.0f) {
      t += corner.forward * 0.17f;
    }
    break;
  }
  return t;
}

// Rolls the query around obstacle corner c on a circle of its radius; the target where the
// rest of the movement leads.
D3DXVECTOR3 RollAroundCorner(MoveQuery& q, const D3DXVECTOR3& c, const OutlinePoint& corner) {
  double h = HeadingXZ(Normalized(q.destination - c));
  const double p = WrapMoveTurn(corner.incoming_heading);
  double n = WrapMoveTurn(corner.own_heading);
  // The arc from p to n spans heading 0, so n and any h below it go up one turn. With p = 6.0, n =
  // 0.5 and h = 0.2, h becomes 6.483 and n 6.783, which puts h inside the arc.
  if (p > n) {
    if (n > h) h += kMoveTwoPi;
    n += kMoveTwoPi;
  }
  // Outside the arc, h is shifted by a turn where needed so that it lies beyond the nearer end.
  // With p = 0.5, n = 1.0 and h = 6.0, h becomes -0.283 and clamps to p; unshifted it would clamp
  // to n, the far end.
  if (h < p || h > n) {
    const double a = AngleDistance(h, p);
    const double b = AngleDistance(h, n);
    if (b > a) {
      if (std::fabs(p - h) > std::fabs(n - h)) h -= kMoveTwoPi;
    } else {
      if (std::fabs(n - h) > std::fabs(p - h)) h += kMoveTwoPi;
    }
  }
  const double angle = std::clamp(h, p, n);
  const double u = (h - p) / (n - p);
  // The position moves onto the circle here, before the target is returned, so the caller's
  // SetTarget measures direction and reach from the new place.
  q.position = D3DXVECTOR3(c.x + q.radius * static_cast<float>(std::cos(angle)), c.y,
                           c.z + q.radius * static_cast<float>(std::sin(angle)));
  const D3DXVECTOR3* direction = nullptr;
  const D3DXVECTOR3* normal = nullptr;
  if (u < 0.0 && D3DXVec3Dot(&corner.back, &q.direction) >= 0.0f) {
    direction = &corner.back;
    normal = &corner.incoming_normal;
  } else if (u > 1.0 && D3DXVec3Dot(&corner.forward, &q.direction) >= 0.0f) {
    direction = &corner.forward;
    normal = &corner.outgoing_normal;
  }
  if (!direction) return q.position;
  const float dx = q.destination.x - q.position.x;
  const float dz = q.destination.z - q.position.z;
  const float rest = std::sqrt(dx * dx + dz * dz);
  // The leftover distance is projected onto the adjoining wall's line, moved out by the radius, so
  // the target keeps its clearance from that wall.
  const D3DXVECTOR3 e0 = c + *normal * q.radius;
  const D3DXVECTOR3 ahead = q.position + *direction * rest;
  const float dd = DotXZ(*direction, *direction);
  const float g = dd > 0.0f ? DotXZ(ahead - e0, *direction) / dd : 0.0f;
  return D3DXVECTOR3(e0.x + g * direction->x, e0.y + g * direction->y, e0.z + g * direction->z);
}

// One step on the query; false when the query has no face and no ground lies under it.
bool StepQuery(CollisionMesh& mesh, MoveQuery& q, const D3DXVECTOR3& movement) {
  if (!mesh.ValidFace(q.face)) {
    const std::int32_t ground = FindGroundAll(mesh, q);
    if (ground < 0) return false;
    q.position = mesh.centroids[ground];
    q.face = ground;
  }
  q.SetTarget(q.position + movement);
  mesh.BeginSearch();
  const D3DXVECTOR3 dir = Normalized(q.destination - q.position);
  const D3DXVECTOR3 horizontal = Normalized(D3DXVECTOR3(dir.x, 0.0f, dir.z));
  // Starting one radius behind the position still catches a moved edge on which the mover already
  // stands or which it has slightly passed.
  const D3DXVECTOR3 back = q.position - dir * q.radius;
  const SearchHit crossed = FindEdgeCrossing(mesh, q, back, q.destination, horizontal, q.face);
  if (crossed.face >= 0) {
    q.SetTarget(SlidePoint(mesh, q, crossed.face, crossed.edge));
    mesh.BeginSearch();
    const SearchHit plane = FindPlaneFrom(mesh, q, q.face);
    if (plane.face >= 0) {
      q.position = plane.point;
      q.face = plane.face;
    }
  } else if (mesh.ValidFace(q.face)) {
    mesh.BeginSearch();
    const SearchHit corner = FindCornerHit(mesh, q, q.position, q.destination, q.face);
    if (corner.face >= 0) {
      // For a corner hit, edge holds the vertex slot within the face, not an edge to slide along.
      const WORD vertex = mesh.indices[corner.face * 3 + corner.edge];
      q.SetTarget(RollAroundCorner(q, mesh.positions[vertex], mesh.outline[vertex]));
      const SearchHit plane = FindPlaneNear(mesh, q);
      if (plane.face >= 0) {
        q.position = plane.point;
        q.face = plane.face;
      }
    }
  }
  if (mesh.ValidFace(q.face)) {
    mesh.BeginSearch();
    const std::int32_t ground = FindGroundFrom(mesh, q, q.face);
    D3DXVECTOR3 point;
    std::int32_t face = -1;
    const D3DXVECTOR3 above = q.destination + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    if (ground >= 0 && D3DXPlaneIntersectLine(&point, &mesh.planes[ground], &q.destination, &above)) {
      face = ground;
    } else {
      // The ground flood has used up the marks, so the fallback needs a fresh search. It accepts a
      // walkable plane even where the destination lies outside the triangle.
      mesh.BeginSearch();
      const SearchHit plane = FindPlaneFrom(mesh, q, q.face);
      face = plane.face;
      point = plane.point;
    }
    // Without a face the position stays and the face becomes -1; the next step then searches the
    // whole mesh.
    if (face >= 0) q.position = point;
    q.face = face;
  }
  return true;
}

}  // namespace

MoveQuery::MoveQuery(const CollisionMover& mover)
    : position(mover.position), radius(mover.radius), height(mover.height), face(mover.face),
      radius2(mover.radius * mover.radius), destination(mover.position) {
  SetTarget(mover.position);
}

// Position and radius must be set before this call, as direction and reach are measured from them.
// Radius 2 and a movement of (3, 0, 4) give a reach of 2 + 5 + 1 = 8, which the floods use to skip
// distant faces.
void MoveQuery::SetTarget(const D3DXVECTOR3& target) {
  destination = target;
  radius2 = radius * radius;
  const D3DXVECTOR3 movement = destination - position;
  D3DXVec3Normalize(&direction, &movement);
  const float dx = destination.x - position.x;
  const float dz = destination.z - position.z;
  reach = radius + std::sqrt(dx * dx + dz * dz) + 1.0f;
}

void MoveQuery::CopyTo(CollisionMover& mover) const {
  mover.position = position;
  mover.radius = radius;
  mover.height = height;
  mover.face = face;
}

// A result of -1 has two meanings: no ground at the start, with the mover untouched, or the face
// lost during the step, with the mover updated.
std::int32_t Collision_Step(CollisionMesh& mesh, CollisionMover& mover, const D3DXVECTOR3& movement) {
  MoveQuery q(mover);
  if (!StepQuery(mesh, q, movement)) return -1;
  q.CopyTo(mover);
  return q.face;
}

void Collision_Move(CollisionMesh& mesh, CollisionMover& mover, const D3DXVECTOR3& movement) {
  const float step = 0.9f * mover.radius;
  const float length = D3DXVec3Length(&movement);
  // Without a usable radius the cut would never end, and a movement beyond ten million steps
  // is no walk: one step.
  if (!(step > 0.0f) || !std::isfinite(step) || !std::isfinite(length) || step >= length ||
      !(length / step < 1.0e7f)) {
    Collision_Step(mesh, mover, movement);
    return;
  }
  // Radius 10 and length 25 give a step of 9, a rest of 7 and two full steps. The last step runs
  // even with a rest of 0, and a failed step does not stop the later ones.
  const float rest = std::fmod(length, step);
  const auto steps = static_cast<std::int64_t>((length - rest) / step);
  const D3DXVECTOR3 unit = Normalized(movement);
  for (std::int64_t i = 0; i < steps; ++i) Collision_Step(mesh, mover, unit * step);
  Collision_Step(mesh, mover, unit * rest);
}

std::int32_t Collision_Place(CollisionMesh& mesh, CollisionMover& mover, const D3DXVECTOR3& point) {
  // All work is done on a copy, so a failed placement leaves the caller's mover as it was.
  CollisionMover placed = mover;
  placed.position = point;
  MoveQuery q(placed);
  const SearchHit constrained = ConstrainPoint(mesh, q);
  if (constrained.face < 0) return -1;
  q.SetTarget(constrained.point);
  mesh.BeginSearch();
  const std::int32_t ground = FindGroundFrom(mesh, q, constrained.face);
  if (ground >= 0) {
    q.position = constrained.point;
    q.face = ground;
  } else {
    q.position = mesh.centroids[constrained.face];
    q.face = constrained.face;
  }
  // With no movement, neither a wall nor a corner can be hit, so this step only settles the height
  // and face. Unlike Collision_Step, placing fails when the face is lost.
  if (!StepQuery(mesh, q, D3DXVECTOR3(0.0f, 0.0f, 0.0f)) || q.face < 0) return -1;
  q.CopyTo(mover);
  return q.face;
}

}  // namespace tovrane
