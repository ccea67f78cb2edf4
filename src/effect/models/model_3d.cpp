// Building, colouring, drawing and shattering the procedural meshes.
#include "effect/models/model_3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "effect/channels/channels.h"
#include "effect/particles/particle_kinds.h"
#include "effect/particles/vertex_manager.h"
#include "effect/random/effect_random.h"
#include "effect/runtime/effect_probe.h"
#include "tlib/rounding.h"
#include "tlib/sys/random.h"

namespace tovrane {
namespace {

// Builds grid meshes of coloured vertices shaped as rings and spheres, recolours them by row or as
// a whole, draws them and breaks them into particles. CreateGrid sizes the buffers and writes the
// indices; the shape builders then fill the vertices through ForEachVertex, which the colour
// setters use as well. These share the row and column counts, which must match the buffers.
// Shattering reads the mesh and hands flying triangles to the vertex manager, leaving the mesh
// unchanged.
constexpr float kModelPi = std::numbers::pi_v<float>;

// A colour component 0 to 1 as a byte, rounded; 1 or more gives 255, 0 or less (or no number) 0.
std::uint32_t ComponentByte(const float component) {
  const float value = std::floor(component * 255.0f + 0.5f);
  // The range tests come before the cast, since converting an out-of-range float to an integer is
  // undefined. A component of 0.5 gives floor(128.0) = 128.
  if (!(value > 0.0f)) return 0;
  return value >= 255.0f ? 255u : static_cast<std::uint32_t>(value);
}

std::uint32_t ClampedAlpha(const std::int64_t alpha) { return static_cast<std::uint32_t>(std::clamp<std::int64_t>(alpha, 0, 255)); }

D3DCOLOR WithAlpha(const D3DCOLOR color, const std::uint32_t alpha) { return (color & 0x00FFFFFFu) | (alpha << 24); }

float Random01Float() { return random_float({0.0f, 1.0f}); }

void Place(ModelVertex& vertex, const D3DXVECTOR3& position, const D3DCOLOR color, const float u, const float v) {
  vertex = {position.x, position.y, position.z, color, u, v};
}

}  // namespace

// Null when there is no mesh or the lock fails. A non-null result must be matched by one
// UnlockVertices, which does not check the buffer itself.
ModelVertex* C3DModel::LockVertices() const {
  if (!buffers_ || buffers_->vertices.buffer == nullptr) return nullptr;
  void* data = nullptr;
  if (FAILED(LockWholeBuffer(buffers_->vertices.buffer, &data)) || data == nullptr) return nullptr;
  return static_cast<ModelVertex*>(data);
}

void C3DModel::UnlockVertices() const { buffers_->vertices.buffer->Unlock(); }

template <class Write>
bool C3DModel::ForEachVertex(Write write) const {
  ModelVertex* const vertices = LockVertices();
  if (vertices == nullptr) return false;
  // A row holds one vertex more than it has cells, and there is one vertex row more than rows of
  // cells: 8 columns give 9 vertices a row, so row 1 begins at vertex 9.
  const std::int32_t per_row = columns + 1;
  for (std::int32_t row = 0; row <= rows; ++row)
    for (std::int32_t column = 0; column < per_row; ++column) write(row, column, vertices[row * per_row + column]);
  UnlockVertices();
  return true;
}

bool C3DModel::CreateGrid(const std::int32_t new_columns, const std::int32_t new_rows) {
  // The old mesh goes first, so a failure below leaves an empty model with both counts 0.
  buffers_.reset();
  columns = rows = 0;
  if (new_columns < 1 || new_rows < 1) return false;
  // Counted in 64 bits, since the product of two large 32-bit counts could overflow before the
  // limit is tested.
  const std::int64_t vertex_count = (std::int64_t{new_columns} + 1) * (std::int64_t{new_rows} + 1);
  if (vertex_count > ModelMaxVertices) return false;
  const std::int64_t index_count = std::int64_t{new_columns} * new_rows * 6;
  auto buffers = std::make_unique<ModelBuffers>();
  if (!buffers->Resize(static_cast<UINT>(vertex_count), static_cast<UINT>(index_count))) return false;
  void* data = nullptr;
  if (FAILED(LockWholeBuffer(buffers->indices.buffer, &data)) || data == nullptr) return false;
  auto* index = static_cast<std::uint16_t*>(data);
  for (std::int32_t r = 0; r < new_rows; ++r) {
    for (std::int32_t c = 0; c < new_columns; ++c) {
      const auto e = static_cast<std::uint16_t>(r * (new_columns + 1) + c);
      const auto f = static_cast<std::uint16_t>(e + new_columns + 1);
      // Two triangles with the same winding; e is the cell's corner in row r and f the one below
      // it in the next row. With 2 columns the first cell has e = 0 and f = 3, giving (0, 1, 3)
      // and (1, 4, 3).
      const std::uint16_t cell[6] = {e, static_cast<std::uint16_t>(e + 1), f, static_cast<std::uint16_t>(e + 1),
                                     static_cast<std::uint16_t>(f + 1), f};
      index = std::copy(cell, cell + 6, index);
    }
  }
  buffers->indices.buffer->Unlock();
  buffers_ = std::move(buffers);
  columns = new_columns;
  rows = new_rows;
  return true;
}

bool C3DModel::CreateRing(const std::int32_t new_columns, std::int32_t /*unused*/, const float outer_radius,
                          const float inner_radius) {
  const bool built = CreateGrid(new_columns, 1) && ForEachVertex([&](const std::int32_t row, const std::int32_t column,
                                                                       ModelVertex& vertex) {
    const float n = static_cast<float>(columns);
    // The first and last columns share a position but have u 0 and 1, so the last cell does not
    // run the texture backwards. With 4 columns, column 0 is at phi = -pi/2, on the -z side, and
    // column 1 at phi = 0, on +x.
    const float phi = 2.0f * kModelPi * static_cast<float>(column) / n - kModelPi / 2.0f;
    const float radius = row == 0 ? inner_radius : outer_radius;
    // Row 0 has the inner radius at y = 1 and row 1 the outer radius at y = 0: equal radii give a
    // cylinder wall, an inner radius of 0 a cone.
    const D3DXVECTOR3 position(std::cos(phi) * radius, 1.0f - static_cast<float>(row), std::sin(phi) * radius);
    Place(vertex, position, color, static_cast<float>(column) / n, static_cast<float>(row));
  });
  if (auto* const probe = efEffect::test::installed_effect_probe) probe->MeshBuilt("ring", new_columns, 1, built);
  return built;
}

bool C3DModel::CreateSphere(const float start_angle, const std::int32_t new_columns, const std::int32_t new_rows,
                            const float end_angle) {
  const bool built = CreateGrid(new_columns, new_rows) && ForEachVertex([&](const std::int32_t row,
                                                                             const std::int32_t column,
                                                                             ModelVertex& vertex) {
    const float n = static_cast<float>(columns), m = static_cast<float>(rows);
    // The added quarter turn puts start angle 0 at the top: from 0 to pi, theta runs from pi/2 (y
    // = 1) through pi (y = 0) to 3pi/2 (y = -1). The radius is 1, so the size has to come from the
    // world scale.
    const float theta = start_angle + kModelPi / 2.0f + (end_angle - start_angle) * static_cast<float>(row) / m;
    const float phi = 2.0f * kModelPi * static_cast<float>(column) / n - kModelPi / 2.0f;
    const D3DXVECTOR3 position(std::cos(phi) * std::cos(theta), std::sin(theta), std::sin(phi) * std::cos(theta));
    Place(vertex, position, color, static_cast<float>(column) / n, static_cast<float>(row) / m);
  });
  if (auto* const probe = efEffect::test::installed_effect_probe) {
    probe->MeshBuilt("sphere", new_columns, new_rows, built);
  }
  return built;
}

bool C3DModel::SetColorCurve(const float from_r, const float from_g, const float from_b, const float from_a,
                             const float to_r, const float to_g, const float to_b, const float to_a,
                             const EasingFunction easing) {
  const float from[4] = {from_r, from_g, from_b, from_a};
  const float to[4] = {to_r, to_g, to_b, to_a};
  const auto byte_color = [](const float c[4]) {
    return ComponentByte(c[3]) << 24 | ComponentByte(c[0]) << 16 | ComponentByte(c[1]) << 8 | ComponentByte(c[2]);
  };
  const float m = static_cast<float>(rows);
  const bool written = ForEachVertex([&](const std::int32_t row, std::int32_t, ModelVertex& vertex) {
    // A grid with vertices has at least one row of cells, so m is not 0 here. ComponentByte clamps
    // the mixed values, so an easing that leaves 0 to 1 cannot spill into a neighbouring colour
    // byte.
    const float s = easing(static_cast<double>(static_cast<float>(row) / m));
    float mixed[4];
    for (int i = 0; i < 4; ++i) mixed[i] = from[i] + (to[i] - from[i]) * s;
    vertex.color = byte_color(mixed);
  });
  if (written) color = byte_color(from);
  return written;
}

bool C3DModel::SetAlphaCurve(const std::int32_t from, const std::int32_t to, const EasingFunction easing) {
  const float m = static_cast<float>(rows);
  const float span = static_cast<float>(std::int64_t{to} - from);
  return ForEachVertex([&](const std::int32_t row, std::int32_t, ModelVertex& vertex) {
    const float step = easing(static_cast<double>(static_cast<float>(row) / m)) * span;
    // Only the vertices' alpha byte changes; the model's own colour stays as it was. From 200 to
    // 100 over 4 rows with linear easing, row 1 adds 0.25 x -100 = -25 and gets 175.
    const std::int64_t alpha = std::int64_t{from} + std::int64_t{saturate_to_int32(step)};
    vertex.color = WithAlpha(vertex.color, ClampedAlpha(alpha));
  });
}

bool C3DModel::SetAllColors(const D3DCOLOR new_color) {
  const bool written = ForEachVertex([&](std::int32_t, std::int32_t, ModelVertex& vertex) { vertex.color = new_color; });
  if (written) color = new_color;
  return written;
}

bool C3DModel::SetAllAlphas(const std::int32_t alpha) {
  const std::uint32_t clamped = ClampedAlpha(alpha);
  const bool written =
      ForEachVertex([&](std::int32_t, std::int32_t, ModelVertex& vertex) { vertex.color = WithAlpha(vertex.color, clamped); });
  if (written) color = WithAlpha(color, clamped);
  return written;
}

bool C3DModel::Draw() const {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (device == nullptr || !buffers_ || buffers_->vertices.buffer == nullptr || buffers_->indices.buffer == nullptr)
    return false;
  const ModelBuffers& b = *buffers_;
  const bool has_normals = (b.vertices.fvf & D3DFVF_NORMAL) != 0;
  // Without normals there is nothing to light by, so lighting is off and the vertex colours are
  // used directly. The buffers set below stay bound after the draw, so a caller that needs the old
  // bindings must save them.
  const scoped_render_state_t lighting(D3DRS_LIGHTING, has_normals ? TRUE : FALSE);
  device->SetIndices(b.indices.buffer);
  device->SetStreamSource(0, b.vertices.buffer, 0, b.vertices.stride);
  device->SetFVF(b.vertices.fvf);
  return SUCCEEDED(device->DrawIndexedPrimitive(b.primitive_type, 0, 0, b.vertices.count, 0, b.indices.count / 3));
}

bool C3DModel::Shatter(const float speed, const WCHAR* const texture_name, const std::int32_t layer,
                       const D3DXMATRIX* const position_matrix, const D3DXMATRIX* const texture_matrix,
                       const double life) const {
  if (!buffers_ || buffers_->vertices.buffer == nullptr || buffers_->indices.buffer == nullptr) return false;
  // Both buffers stay locked until the end, because the loops read them directly; an early return
  // must release the locks taken so far.
  ModelVertex* const locked = LockVertices();
  if (locked == nullptr) return false;
  void* index_data = nullptr;
  if (FAILED(LockWholeBuffer(buffers_->indices.buffer, &index_data, D3DLOCK_READONLY)) || index_data == nullptr) {
    UnlockVertices();
    return false;
  }
  const auto* indices = static_cast<const std::uint16_t*>(index_data);
  // The pieces start from moved copies; the mesh itself stays as it was.
  const UINT vertex_count = buffers_->vertices.count;
  std::unique_ptr<ModelVertex[]> vertices(new ModelVertex[vertex_count]);
  D3DXVECTOR3 centroid(0.0f, 0.0f, 0.0f);
  for (UINT i = 0; i < vertex_count; ++i) {
    ModelVertex v = locked[i];
    D3DXVECTOR3 p(v.x, v.y, v.z);
    if (position_matrix != nullptr) D3DXVec3TransformCoord(&p, &p, position_matrix);
    D3DXVECTOR2 uv(v.u, v.v);
    // This call takes a translation from the fourth row of the matrix, whereas a texture stage
    // reads that of two-component coordinates from the third.
    if (texture_matrix != nullptr) D3DXVec2TransformCoord(&uv, &uv, texture_matrix);
    vertices[i] = {p.x, p.y, p.z, v.color, uv.x, uv.y};
    centroid += p;
  }
  centroid /= static_cast<float>(vertex_count);
  const float uv_whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (UINT t = 0; t + 2 < buffers_->indices.count; t += 3) {
    const ModelVertex* corner[3];
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      // Once one index is out of range, inside stays false and the whole triangle is skipped, so
      // the null corners are not read.
      inside = inside && indices[t + k] < vertex_count;
      corner[k] = inside ? &vertices[indices[t + k]] : nullptr;
    }
    if (!inside) continue;
    D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
    for (const ModelVertex* v : corner) centre += D3DXVECTOR3(v->x, v->y, v->z);
    centre /= 3.0f;
    BillboardDesc desc;
    InitBillboardDesc(&desc, centre, D3DXVECTOR2(1.0f, 1.0f), 0xFFFFFFFFu, uv_whole, 0.0f);
    // The factor lies between 0.7 and 1.3, so with a life of 2 the pieces end at different times
    // between 1.4 and 2.6.
    auto* piece = new CTriangle(desc, layer, (Random01Float() * 0.6f + 0.7f) * life);
    piece->align = 0;
    piece->direction = efEffect::RandomDirectionFromAngles();
    // A null result means the piece was not taken, so it is deleted here; a piece that was taken
    // still gets its corners and channels below.
    if (CVertexMgr::AddTextured(texture_name, piece) == nullptr) {
      delete piece;
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      // Corners are stored relative to the triangle's centre, the position the piece was created
      // at, so adding the two gives back the copied corner. The texture coordinates stay absolute.
      piece->corners[k] = D3DXVECTOR3(corner[k]->x, corner[k]->y, corner[k]->z) - centre;
      piece->uv_offsets[k] = D3DXVECTOR2(corner[k]->u, corner[k]->v);
      piece->colors[k] = corner[k]->color;
    }
    D3DXVECTOR3 away = centre - centroid;
    D3DXVec3Normalize(&away, &away);
    // Drawn separately from the life factor: a speed of 10 gives 7 to 13, along the line from the
    // average of the vertices through the triangle's centre.
    const float flight = (Random01Float() * 0.6f + 0.7f) * speed;
    piece->position_channel.function = efEffect::ChannelRate3;
    piece->position_channel.param = EaseSquareRoot;
    for (int i = 0; i < 3; ++i) piece->position_channel.x1[i] = away[i] * flight;
    piece->angle_channel.function = efEffect::ChannelRate1;
    piece->angle_channel.param = EaseLinear;
    piece->angle_channel.x1[0] = random_float({-kModelPi, kModelPi});
    piece->alpha_channel.function = efEffect::ChannelEnvelope;
    piece->alpha_channel.param = EaseLinear;
    piece->alpha_channel.x1[0] = 0.0f;
    piece->alpha_channel.x2[0] = 0.7f;
  }
  buffers_->indices.buffer->Unlock();
  UnlockVertices();
  // True means the mesh could be read, even if no piece was taken.
  return true;
}

}  // namespace tovrane
