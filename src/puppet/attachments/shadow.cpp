/*
 * Keeps one flat quad per puppet and appends it to a shadow mesh shared by the puppets.
 * set_alpha() turns the draw alpha and the size-based strength into a vertex colour and a number
 * of passes; update() finds the centre, recomputes strength and corners when something changed,
 * then adds the quad. The mesh's stamp is remembered so that repeated updates within one stamp add
 * it once. The mesh itself lives as long as some shadow holds it, as shared_shadow_mesh() keeps
 * just a weak pointer.
 */
#include "puppet/attachments/shadow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/scene3d/shadows.h"
#include "tlib/files/file_names.h"

namespace tovrane::puppet {
namespace {

constexpr int kBitmapFileKind = 17;
// The unit square each placement starts from. The corners are transformed from here and not from
// the last quad, so rounding errors do not build up.
const std::array<D3DXVECTOR3, 4> kQuadPositions = {
    D3DXVECTOR3(-0.5f, 0.0f, -0.5f), D3DXVECTOR3(0.5f, 0.0f, -0.5f), D3DXVECTOR3(-0.5f, 0.0f, 0.5f),
    D3DXVECTOR3(0.5f, 0.0f, 0.5f)};
constexpr float kQuadCoordinates[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
constexpr unsigned short kQuadIndices[6] = {0, 2, 1, 3, 1, 2};
// 393216 indices, checked with all passes of a quad counted in.
constexpr std::size_t kMostIndices = std::size_t{6} * 65536;

bool same(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

implement_t::shadow_t::shadow_t(std::shared_ptr<core::ROUND_SHADOW::shadow_t> mesh,
                                std::vector<std::unique_ptr<locater_t>> points, const D3DXVECTOR3& offset,
                                const float base_size, const float percentage)
    : mesh(std::move(mesh)),
      points(std::move(points)),
      percentage(percentage),
      offset(offset),
      has_offset(offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f),
      base_size(base_size) {
  // Sized once for update(), which writes one position per point; the list of points must not grow
  // afterwards.
  point_positions.resize(this->points.size());
  D3DXMatrixIdentity(&transform);
  for (std::size_t i = 0; i < quad.size(); ++i) {
    quad[i].x = kQuadPositions[i].x;
    quad[i].y = kQuadPositions[i].y;
    quad[i].z = kQuadPositions[i].z;
    quad[i].diffuse = colour;
    quad[i].u = kQuadCoordinates[i][0];
    quad[i].v = kQuadCoordinates[i][1];
  }
}

implement_t::shadow_t::~shadow_t() = default;

void implement_t::shadow_t::set_alpha(const std::int32_t alpha) {
  // Kept so that update() can apply the same alpha again when the strength changes.
  alpha_in = alpha;
  // Limited before the conversion: the strength comes from sizes callers set.
  const float product = static_cast<float>(alpha) * strength;
  const std::int32_t value =
      product >= 2147483520.0f ? 2147483520 : (product > 0.0f ? static_cast<std::int32_t>(product) : 0);
  // Whole passes of at most 255 each: 255 draws once, 382 twice at 191.
  passes = value > 255 ? (value - 1) / 255 + 1 : 1;
  // The pass count is rounded up, so the share fits in a byte: 511 takes 3 passes of 170, the
  // remainder of 1 being lost.
  const std::uint32_t made = static_cast<std::uint32_t>(value / passes) << 24 | 0xFFFFFFu;
  // `passes` is already updated at this point, which matters because 255 and 510 give the same
  // colour but one and two passes.
  if (made == colour) return;
  colour = made;
  for (vertex_t& vertex : quad) vertex.diffuse = colour;
}

void implement_t::shadow_t::update(const D3DXVECTOR3& given, const float given_size) {
  D3DXVECTOR3 centre = given;
  for (std::size_t i = 0; i < points.size(); ++i) point_positions[i] = *points[i]->position();
  if (points.size() == 1) {
    centre = point_positions[0];
  } else if (points.size() == 2) {
    // Two points set x and z to their midpoint; from three on, the centre of their bounding sphere
    // is taken. The height found here does not reach the quad, which lies at 0.2 plus the offset's
    // y.
    centre.x = (point_positions[0].x + point_positions[1].x) * 0.5f;
    centre.z = (point_positions[0].z + point_positions[1].z) * 0.5f;
  } else if (points.size() >= 3) {
    float radius = 0.0f;
    D3DXComputeBoundingSphere(point_positions.data(), static_cast<DWORD>(point_positions.size()),
                              sizeof(D3DXVECTOR3), &centre, &radius);
  }
  if (has_offset) {
    centre.x += offset.x;
    centre.z += offset.z;
  }
  const bool resized = given_size != size;
  if (resized) {
    size = given_size;
    // The cube root softens the growth and is capped before the percentage: a scaled size of 0.125
    // gives 0.5, 8 gives 1.5 instead of 2, and 200 percent then doubles that to 3.
    strength = std::min(1.5f, std::cbrt(size * base_size)) * percentage / 100.0f;
    set_alpha(alpha_in);
  }
  if (resized || !same(centre, position)) {
    position = centre;
    const float scale = size * base_size;
    D3DXMATRIX scaling, translation;
    D3DXMatrixScaling(&scaling, scale, 0.0f, scale);
    D3DXMatrixTranslation(&translation, centre.x, 0.2f, centre.z);
    D3DXMatrixMultiply(&transform, &scaling, &translation);
    std::array<D3DXVECTOR3, 4> placed;
    D3DXVec3TransformCoordArray(placed.data(), sizeof(D3DXVECTOR3), kQuadPositions.data(), sizeof(D3DXVECTOR3),
                                &transform, 4);
    for (std::size_t i = 0; i < quad.size(); ++i) {
      quad[i].x = placed[i].x;
      quad[i].y = placed[i].y + (has_offset ? offset.y : 0.0f);
      quad[i].z = placed[i].z;
    }
  }
  if ((colour >> 24) <= 8 || !mesh || mesh->last_stamp == mesh_frame) return;
  // Noted before the limits are checked, so a quad that does not fit is not tried again under the
  // same stamp.
  mesh_frame = mesh->last_stamp;
  const std::size_t base = mesh->vertices.size();
  // The mesh's indices are 16 bits wide: a quad past them is left out, and so are passes past
  // what a full mesh would draw (a huge percentage).
  if (base + quad.size() > std::numeric_limits<unsigned short>::max() + std::size_t{1}) return;
  if (mesh->indices.size() + std::size_t{6} * static_cast<std::size_t>(passes) > kMostIndices) return;
  // Extra passes repeat the indices over the same four vertices. `base` was read before the
  // insertion below and is thus the quad's first vertex.
  for (std::int32_t pass = 0; pass < passes; ++pass)
    for (const unsigned short index : kQuadIndices) mesh->indices.push_back(static_cast<unsigned short>(base + index));
  mesh->vertices.insert(mesh->vertices.end(), quad.begin(), quad.end());
}

std::shared_ptr<core::ROUND_SHADOW::shadow_t> shared_shadow_mesh(
    const std::function<void(const std::shared_ptr<core::ROUND_SHADOW::shadow_t>&)>& register_mesh) {
  static std::weak_ptr<core::ROUND_SHADOW::shadow_t> shared;
  // While a shadow still holds the mesh it is handed out again without registering; after the last
  // one goes, a new mesh is made and registered anew.
  if (auto alive = shared.lock()) return alive;
  auto made = std::make_shared<core::ROUND_SHADOW::shadow_t>(
      graphic::make_file_texture(CreateFileName(ResourceFileNames, kBitmapFileKind, u"battle\\shadow")));
  shared = made;
  if (register_mesh) register_mesh(made);
  return made;
}

}  // namespace tovrane::puppet
