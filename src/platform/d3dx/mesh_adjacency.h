// Face adjacency of triangle lists: the neighbour across each edge of each face, found by the
// keys of the edges' corners (a vertex, or the group of vertices that share a position).
#pragma once

#include <vector>

#include "platform/kernel/types.h"

namespace platform::d3dx {

inline constexpr DWORD kNoNeighbour = 0xFFFFFFFFu;

// Three entries per face: the face across edge k (corner k to corner k + 1), kNoNeighbour at an
// open edge. `corner_keys` holds one key per corner, three per face. Where more than two faces
// share an edge they are linked round in a ring.
std::vector<DWORD> AdjacencyOfCorners(const std::vector<DWORD>& corner_keys);

// The key of every vertex: the lowest vertex whose position is within `epsilon` of it on every
// axis (exactly equal for 0). `positions` holds x, y, z per vertex.
std::vector<DWORD> PositionKeys(const std::vector<float>& positions, float epsilon);

}  // namespace platform::d3dx
