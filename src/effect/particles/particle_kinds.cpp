// How the particle kinds write their vertices, and the updates of the after-image and
// sprite-sheet kinds.
#include "effect/particles/particle_kinds.h"

#include <algorithm>
#include <cmath>

#include "device/d3d/scoped_states.h"
#include "effect/particles/vertex_manager.h"
#include "effect/view/effect_view.h"
#include "field/geometry/rotation.h"

namespace tovrane {
namespace {
// The rotation about `axis` (normalised here) by `angle`.
D3DXMATRIX RotationAbout(const D3DXVECTOR3& axis, const float angle) {
  // Directions reach this as they are stored on the particle and need not have unit length; the
  // copy keeps the caller's axis unchanged.
  D3DXVECTOR3 unit;
  D3DXVec3Normalize(&unit, &axis);
  D3DXMATRIX m;
  D3DXMatrixRotationAxis(&m, &unit, angle);
  return m;
}

// The rotation that turns direction a onto direction b.
D3DXMATRIX Aligning(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  efEffect::RotationBetween(&a, &b, &axis, &angle);
  return RotationAbout(axis, angle);
}

// Where a 3D quad or triangle lies: turned by its angle or aligned to its direction, or
// facing the camera along it, then moved to its position.
D3DXMATRIX PrimitiveWorld(const ParticleValues& values, const D3DXVECTOR3& direction, const bool align,
                          const bool face_camera) {
  // The cases rank in this order: facing the camera, then a nonzero angle, then alignment alone.
  // With none of them the matrix stays the identity and the shape keeps its local orientation.
  const D3DXVECTOR3 y_axis(0.0f, 1.0f, 0.0f);
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  if (face_camera) {
    D3DXVECTOR3 to_eye = GetD3DApplication()->eye - values.position;
    D3DXVec3Normalize(&to_eye, &to_eye);
    D3DXVECTOR3 facing;
    // The facing vector is perpendicular to the direction, so the quad can only swivel about its
    // own length to meet the camera.
    PerpendicularUnit(&facing, &direction, &to_eye);
    const D3DXVECTOR3 z_axis(0.0f, 0.0f, 1.0f);
    // Takes local z, the quad's length, onto the direction and local y, its normal, onto the
    // facing vector.
    MatrixRotationBetween(&m, &z_axis, &y_axis, &direction, &facing);
  } else if (values.angle != 0.0f) {
    if (align) {
      D3DXMATRIX spin;
      D3DXMatrixRotationY(&spin, values.angle);
      const D3DXMATRIX aligning = Aligning(y_axis, direction);
      // D3DX applies the left matrix first: the quad spins about its own normal, then tilts to the
      // direction. The other order would spin it about the world's y axis after the tilt.
      D3DXMatrixMultiply(&m, &spin, &aligning);
    } else {
      m = RotationAbout(direction, values.angle);
    }
  } else if (align) {
    m = Aligning(y_axis, direction);
  }
  // The matrix holds only a rotation so far, so adding to its fourth row moves the shape after it
  // has been turned, and it turns about its pivot.
  m._41 += values.position.x;
  m._42 += values.position.y;
  m._43 += values.position.z;
  return m;
}

// Maps the current texture rectangle into the cell of the frame the clock shows.
void ShowSpriteFrame(const SpriteSheet& sheet, CBillboard& particle) {
  // A sheet without columns or frames has no cells: the particle keeps its rectangle.
  if (sheet.columns == 0 || sheet.frame_count == 0) return;
  // The frame counts from the sheet's first frame and cells run row by row: with 4 columns, first
  // frame 2 and frame 3, the cell is 5, which is column 1 of row 1.
  const std::uint32_t cell = SpriteFrameAt(sheet, particle.clock) + sheet.first_frame;
  const float left = static_cast<float>(cell % sheet.columns) * sheet.cell_width;
  const float top = static_cast<float>(cell / sheet.columns) * sheet.cell_height;
  float* uv = particle.current.uv;
  // The rectangle is read as fractions of one cell and overwritten in place: with cell width 0.25
  // in column 1, 0 to 1 becomes 0.25 to 0.5. It must therefore be restored before the next
  // mapping.
  uv[0] = left + sheet.cell_width * uv[0];
  uv[2] = left + sheet.cell_width * uv[2];
  uv[1] = top + sheet.cell_height * uv[1];
  uv[3] = top + sheet.cell_height * uv[3];
}

// Undoes the mapping of the previous update; otherwise each step would shrink an already mapped
// rectangle into a cell again.
void RestoreTextureRect(CBillboard& particle) {
  std::copy(particle.start.uv, particle.start.uv + 4, particle.current.uv);
}
}  // namespace

// The direction is copied from the pointer, which must not be null even when neither align nor an
// angle is used.
CPrimitive::CPrimitive(const BillboardDesc& desc, const std::int32_t layer, const std::uint8_t align,
                       const D3DXVECTOR3* direction, std::int32_t /*unused*/, const double life)
    : CBillboard(desc, layer, life), direction(*direction), align(align) {}

// Returns the number of vertices written; out needs room for four PrimitiveVertex.
int CPrimitive::BuildVertices(void* out) {
  const ParticleValues& v = current;
  // The anchor is in half sizes from the centre: with half width 2, anchor 0 spans -2 to 2 and
  // anchor 1 spans -4 to 0, which puts the position on the right edge.
  const float left = -(1.0f + v.anchor.x) * v.half_size.x, right = (1.0f - v.anchor.x) * v.half_size.x;
  const float top = (1.0f + v.anchor.y) * v.half_size.y, bottom = -(1.0f - v.anchor.y) * v.half_size.y;
  // This corner order suits both the strip in Draw and the batch's index order 0, 1, 2, 2, 1, 3.
  const D3DXVECTOR3 corners[4] = {{left, 0.0f, top}, {right, 0.0f, top}, {left, 0.0f, bottom}, {right, 0.0f, bottom}};
  const D3DXMATRIX world = PrimitiveWorld(v, direction, align != 0, face_camera != 0);
  float uv[4];
  ScaledTextureRect(uv);
  const float us[4] = {uv[0], uv[2], uv[0], uv[2]};
  const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
  const D3DCOLOR color = DrawColor();
  auto* vertices = static_cast<PrimitiveVertex*>(out);
  for (int i = 0; i < 4; ++i) {
    D3DXVECTOR3 p;
    // Goes only as far as world space; the vertex format is untransformed, so view and projection
    // are left to the device.
    D3DXVec3TransformCoord(&p, &corners[i], &world);
    vertices[i] = {p.x, p.y, p.z, color, 0, us[i], vs[i]};
  }
  return 4;
}

bool CPrimitive::Draw() {
  PrimitiveVertex vertices[4];
  BuildVertices(vertices);
  return DrawAlone(D3DPT_TRIANGLESTRIP, 2, vertices);
}

int CTriangle::BuildVertices(void* out) {
  const EffectView& view = EffectView::Instance();
  D3DXMATRIX world = PrimitiveWorld(current, direction, align != 0, false);
  D3DXMatrixMultiply(&world, &world, &view.view_projection);
  D3DXVECTOR4 clip[3];
  for (int k = 0; k < 3; ++k) {
    D3DXVec3Transform(&clip[k], &corners[k], &world);
    // In Direct3D clip space a negative z lies before the near plane. Nothing is clipped here, so
    // one such corner drops the whole triangle.
    if (clip[k].z < 0.0f) return 0;
  }
  float uv[4];
  ScaledTextureRect(uv);
  const std::uint32_t alpha = current.color >> 24;
  auto* vertices = static_cast<ParticleVertex*>(out);
  for (int k = 0; k < 3; ++k) {
    const float r = 1.0f / clip[k].w;
    // Each corner's alpha is scaled by the particle's, rounding down: 200 with 128 gives 25600 /
    // 255 = 100. This must come before the premultiplying, which needs the final alpha.
    D3DCOLOR color = (colors[k] & 0x00FFFFFFu) | (((colors[k] >> 24) * alpha / 255) << 24);
    if (layer == PremultipliedLayer) color = premultiply_alpha(color);
    const D3DCOLOR specular = EffectView::FogOn() != 0 ? EffectView::FogFactor(clip[k].w, 0) : 0;
    // Dividing by w gives normalised coordinates, which are then shifted and scaled to pixels; y
    // changes sign because screen rows count downwards.
    vertices[k] = {(clip[k].x * r + view.x_offset) * view.half_width,
                   (view.y_offset - clip[k].y * r) * view.half_height,
                   clip[k].z * r,
                   r,
                   color,
                   specular,
                   uv[0] + uv_offsets[k].x,
                   uv[1] + uv_offsets[k].y};
  }
  // Repeating the third corner makes the second triangle (2, 1, 3) of the quad index list empty,
  // so triangles fit in a batch of quads.
  vertices[3] = vertices[2];
  return 4;
}

bool CTriangle::Draw() {
  ParticleVertex vertices[4];
  // No vertices means the triangle was dropped, so nothing is drawn.
  if (BuildVertices(vertices) == 0) return false;
  return DrawAlone(D3DPT_TRIANGLELIST, 1, vertices);
}

int C2DPlane::BuildVertices(void* out) {
  float x = current.position.x, y = current.position.y, z = current.position.z;
  if (projected != 0) {
    EffectScreenPoint point;
    // A point that cannot be projected yields no vertices at all.
    if (!EffectView::Project(current.position, point)) return 0;
    x = point.x;
    y = point.y;
    z = point.z;
  }
  // Half sizes are pixels even for a projected point, so distance does not shrink the quad.
  const float a = current.half_size.x, b = current.half_size.y;
  const float offsets[4] = {-(1.0f + current.anchor.x) * a, -(1.0f + current.anchor.y) * b,
                            (1.0f - current.anchor.x) * a, (1.0f - current.anchor.y) * b};
  float uv[4];
  ScaledTextureRect(uv);
  WriteScreenQuad(static_cast<ParticleVertex*>(out), x, y, z, 1.0f, offsets, current.angle, DrawColor(), 0, uv);
  return 4;
}

// After-images last as long as their source unless after_image_life is changed later.
CBBAfter::CBBAfter(const BillboardDesc& desc, const std::int32_t layer, const double life)
    : CBillboard(desc, layer, life), after_image_life(life) {}

// A step leaves an image when it carries the clock over a multiple of the interval: with 0.1,
// going from 0.18 to 0.23 changes the floor from 1 to 2. An interval of 0 turns this off, and a
// particle that has just ended leaves none.
bool CBBAfter::Update(const double dt) {
  const bool alive = CBillboard::Update(dt);
  // One after-image however many multiples of the interval the step passed.
  if (alive && interval != 0.0 && std::floor((clock - dt) / interval) != std::floor(clock / interval))
    SpawnAfterImage();
  return alive;
}

bool CBBAfter::SpawnAfterImage() {
  CBillboard* copy = CopyAsPlain();
  copy->life = after_image_life;
  // The copy must not inherit the source's held or owned-elsewhere marks, as it belongs to the
  // manager once added.
  copy->flags &= ~(ParticleHeld | ParticleOwnedElsewhere);
  copy->clock = 0.0;
  copy->active_channels = 0;
  // If the manager refuses the copy, it is still owned here and has to be deleted.
  if (CVertexMgr::Add(copy) == nullptr) {
    delete copy;
    return true;
  }
  copy->current.position = current.position;
  // Without a position function the copy stays at the place just given to it.
  copy->position_channel.function = efEffect::ChannelNone;
  return true;
}

std::uint32_t SpriteFrameAt(const SpriteSheet& sheet, const double clock) {
  if (sheet.frame_count == 0) return 0;
  const double count = sheet.frame_count;
  const double x = clock / sheet.duration;
  const double t = sheet.easing != nullptr ? sheet.easing(x) : x;
  // The last frame gets a double share: with 4 frames, each of the first three lasts a fifth of
  // the duration and the fourth shows from 0.6 on. A negative t, as before a delayed start, clamps
  // to frame 0.
  if (t <= 1.0) return static_cast<std::uint32_t>(std::clamp(std::floor(t * (count + 1.0)), 0.0, count - 1.0));
  if (sheet.mode == 1) {
    // Later loops give the last frame half a share: with 4 frames, t = 1.5 gives 0.5 * 3.5 = 1.75,
    // frame 1, and the last frame shows from a remainder of about 0.857.
    const double frame = std::floor(std::fmod(t, 1.0) * (count - 0.5));
    // Also catches an infinite t, whose remainder is not a number.
    return frame >= 0.0 && frame < count ? static_cast<std::uint32_t>(frame) : 0;
  }
  return sheet.mode == 2 ? sheet.frame_count - 1 : 0;
}

bool CBBSprite::Update(const double dt) {
  RestoreTextureRect(*this);
  const bool alive = CBillboard::Update(dt);
  // Runs after the base update, so that the frame matches the advanced clock.
  if (alive) ShowSpriteFrame(sheet, *this);
  return alive;
}

bool CPRSprite::Update(const double dt) {
  RestoreTextureRect(*this);
  const bool alive = CPrimitive::Update(dt);
  if (alive) ShowSpriteFrame(sheet, *this);
  return alive;
}

}  // namespace tovrane
