// Face adjacency by shared corner keys, and the grouping of vertices by position.
#include "platform/d3dx/mesh_adjacency.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <tuple>
#include <utility>

namespace platform::d3dx {

// Each edge becomes a key of its two corners, lower one first, so that both winding directions
// match; sorting then puts shared edges side by side. Faces 0, 1, 2 and 2, 1, 3 share edge 1-2 at
// slots 1 and 3, so entry 1 becomes face 1 and entry 3 face 0. Keys left over after the last whole
// face are ignored.
std::vector<DWORD> AdjacencyOfCorners(const std::vector<DWORD>& corner_keys) {
  const std::size_t slots = corner_keys.size() - corner_keys.size() % 3;
  std::vector<std::pair<std::uint64_t, DWORD>> edges;
  edges.reserve(slots);
  for (std::size_t s = 0; s < slots; ++s) {
    const DWORD a = corner_keys[s];
    const DWORD b = corner_keys[s % 3 == 2 ? s - 2 : s + 1];
    // An edge whose corners share a key has no length and stays without a neighbour.
    if (a != b) edges.push_back({std::uint64_t{std::min(a, b)} << 32 | std::max(a, b), static_cast<DWORD>(s)});
  }
  std::sort(edges.begin(), edges.end());
  std::vector<DWORD> adjacency(slots, kNoNeighbour);
  for (std::size_t first = 0; first < edges.size();) {
    std::size_t end = first + 1;
    while (end < edges.size() && edges[end].first == edges[first].first) ++end;
    if (end - first >= 2) {
      for (std::size_t i = first; i < end; ++i) {
        // The last slot of a group links back to the first: slots 0, 4 and 8 give faces 1, 2 and
        // 0. With two slots they simply name each other.
        const DWORD partner = edges[i + 1 < end ? i + 1 : first].second;
        // A face that holds the same edge twice is not made its own neighbour.
        if (partner / 3 != edges[i].second / 3) adjacency[edges[i].second] = partner / 3;
      }
    }
    first = end;
  }
  return adjacency;
}

namespace {

// Follows parents to the group's root, shortening the path on the way.
DWORD Root(std::vector<DWORD>& parent, DWORD v) {
  while (parent[v] != v) {
    parent[v] = parent[parent[v]];
    v = parent[v];
  }
  return v;
}

bool Near(const float* a, const float* b, const float epsilon) {
  for (int axis = 0; axis < 3; ++axis) {
    // Written as a negated comparison so that a NaN difference counts as not near.
    if (!(std::fabs(a[axis] - b[axis]) <= epsilon)) return false;
  }
  return true;
}

// Equal positions sorted next to each other: each run takes its lowest vertex.
std::vector<DWORD> ExactKeys(const std::vector<float>& positions, std::vector<DWORD> order) {
  // Compared by their bits (minus zero as zero), so that NaN coordinates still sort.
  const auto bits = [](const float value) { return value == 0.0f ? 0u : std::bit_cast<std::uint32_t>(value); };
  const auto at = [&](const DWORD v) {
    return std::make_tuple(bits(positions[v * 3]), bits(positions[v * 3 + 1]), bits(positions[v * 3 + 2]));
  };
  std::stable_sort(order.begin(), order.end(), [&](const DWORD a, const DWORD b) { return at(a) < at(b); });
  std::vector<DWORD> keys(order.size());
  for (std::size_t first = 0; first < order.size();) {
    std::size_t end = first + 1;
    while (end < order.size() && at(order[end]) == at(order[first])) ++end;
    for (std::size_t i = first; i < end; ++i) keys[order[i]] = order[first];  // stable: the lowest first
    first = end;
  }
  return keys;
}

}  // namespace

std::vector<DWORD> PositionKeys(const std::vector<float>& positions, const float epsilon) {
  const std::size_t count = positions.size() / 3;
  std::vector<DWORD> order(count);
  std::iota(order.begin(), order.end(), 0u);
  // Zero, negative and NaN tolerances all take the exact path.
  if (!(epsilon > 0.0f)) return ExactKeys(positions, std::move(order));
  // Sorted by x, a vertex only meets the ones whose x lies within epsilon after it.
  std::stable_sort(order.begin(), order.end(),
                   [&](const DWORD a, const DWORD b) {
    const float xa = positions[a * 3];
    const float xb = positions[b * 3];
    return std::isnan(xb) ? !std::isnan(xa) : xa < xb;  // NaN last, never near anything
  });
  std::vector<DWORD> parent(count);
  std::iota(parent.begin(), parent.end(), 0u);
  for (std::size_t i = 0; i < count; ++i) {
    const float* const a = &positions[std::size_t{order[i]} * 3];
    for (std::size_t j = i + 1; j < count; ++j) {
      const float* const b = &positions[std::size_t{order[j]} * 3];
      // Ends the scan at the first x too far away. A NaN also ends it, which skips nothing as NaNs
      // are sorted last.
      if (!(b[0] - a[0] <= epsilon)) break;
      if (!Near(a, b, epsilon)) continue;
      const DWORD ra = Root(parent, order[i]);
      const DWORD rb = Root(parent, order[j]);
      // Hanging the higher root under the lower keeps each root the lowest vertex of its group.
      // Nearness chains: with epsilon 1, x values 0, 0.9 and 1.8 all end up in one group.
      if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
    }
  }
  std::vector<DWORD> keys(count);
  for (std::size_t v = 0; v < count; ++v) keys[v] = Root(parent, static_cast<DWORD>(v));
  return keys;
}

}  // namespace platform::d3dx
