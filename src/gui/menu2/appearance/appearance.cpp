// The draw parameter, vertex colours, snapping and quad sets.
#include "gui/menu2/appearance/appearance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/graphic/matrices.h"
#include "device/d3d/d3d_application.h"
#include "gui/menu2/base/device_states.h"
#include "gui/menu2/widgets/object_numbering.h"

namespace menu2 {

// Turns an owner's placement and opacity into drawable geometry. A draw parameter computes its
// matrix on first use and keeps it; assignment drops the kept matrix, since it could point into
// the other object's storage. A quad set is used in order: Resize allocates corners and indices,
// SetQuad fills local positions and texture coordinates, Transform projects them into vertices,
// and ScreenBounds reads those vertices. Draw runs Transform itself, while UpdateIfDirty gives
// appearances their lazy rebuild.
draw_param_t& draw_param_t::operator=(const draw_param_t& other) {
  x = other.x;
  y = other.y;
  scale = other.scale;
  alpha = other.alpha;
  transform_ = nullptr;
  return *this;
}

// The kept matrix is returned until Invalidate or an assignment, so a field changed after the
// first call has no effect before then. The pointer may refer to this object's own storage and
// must not outlive it.
const D3DXMATRIX* draw_param_t::GetTransform() {
  if (transform_) return transform_;
  if (x == 0.0f && y == 0.0f && scale == 1.0f) {
    transform_ = tovrane::graphic::shared_view_matrix().get();
  } else {
    D3DXMATRIX scaling, translation;
    D3DXMatrixScaling(&scaling, scale, scale, 1.0f);
    D3DXMatrixTranslation(&translation, x, y, 0.0f);
    // Scaling comes first so the translation stays in screen pixels: with x = 100 and scale 2,
    // local 10 lands on 120.
    D3DXMatrixMultiply(&storage_, &scaling, &translation);
    transform_ = &storage_;
  }
  return transform_;
}

D3DCOLOR OpacityColor(const float opacity) {
  // The negated test also sends NaN to full transparency.
  if (!(opacity > 0.0f)) return 0x00FFFFFF;
  if (opacity >= 1.0f) return 0xFFFFFFFF;
  const int alpha = std::clamp(static_cast<int>(opacity * 255.0f + 0.5f), 0, 255);
  return (static_cast<D3DCOLOR>(alpha) << 24) | 0x00FFFFFF;
}

D3DCOLOR ScaleAlpha(const D3DCOLOR color, const float opacity) {
  if (opacity >= 1.0f) return color;
  if (!(opacity > 0.0f)) return color & 0x00FFFFFF;
  // Truncates where OpacityColor rounds: alpha 255 at opacity 0.5 gives 127 here and 128 there.
  const int alpha = std::clamp(static_cast<int>((color >> 24) * opacity), 0, 255);
  return (static_cast<D3DCOLOR>(alpha) << 24) | (color & 0x00FFFFFF);
}

// floor rather than trunc: left of and above an owner's origin trunc would put an edge one pixel off.
// Neighbouring pieces snap their shared edge to the same value, so each pixel is covered once.
float SnapToPixel(const float c) { return std::floor(c + 0.5f) - 0.5f; }

D3DXVECTOR3 TransformPoint(const D3DXMATRIX& m, const float x, const float y) {
  const D3DXVECTOR3 in(x, y, 0.0f);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &in, &m);
  return out;
}

void quad_set_t::Resize(const std::uint32_t quads) {
  count = quads;
  positions.assign(static_cast<std::size_t>(quads) * 4, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  vertices.assign(static_cast<std::size_t>(quads) * 4, textured_vertex_t{0, 0, 0, 1.0f, 0xFFFFFFFF, 0, 0});
  indices.clear();
  // Two triangles share the diagonal, so quad 1 gets 4, 5, 6, 6, 7, 4. Indices are 16 bits wide,
  // which limits a set to 16384 quads.
  for (std::uint32_t q = 0; q < quads; ++q)
    for (const std::uint16_t i : {0, 1, 2, 2, 3, 0}) indices.push_back(static_cast<std::uint16_t>(q * 4 + i));
}

// The index must be below the count given to Resize; nothing checks it here. Screen positions stay
// as they were until the next Transform.
void quad_set_t::SetQuad(const std::uint32_t index, const rect_f& area, const rect_f& uv) {
  const std::size_t at = static_cast<std::size_t>(index) * 4;
  const float xs[] = {area.left, area.right, area.right, area.left};
  const float ys[] = {area.top, area.top, area.bottom, area.bottom};
  const float us[] = {uv.left, uv.right, uv.right, uv.left};
  const float vs[] = {uv.top, uv.top, uv.bottom, uv.bottom};
  for (std::size_t k = 0; k < 4; ++k) {
    positions[at + k] = D3DXVECTOR3(xs[k], ys[k], 0.0f);
    vertices[at + k].u = us[k];
    vertices[at + k].v = vs[k];
  }
}

void quad_set_t::Transform(draw_param_t& param) {
  const D3DXMATRIX* const m = param.GetTransform();
  const D3DCOLOR color = OpacityColor(param.alpha);
  for (std::size_t k = 0; k < positions.size(); ++k) {
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &positions[k], m);
    textured_vertex_t& v = vertices[k];
    v.x = p.x;
    v.y = p.y;
    v.z = 0.0f;
    v.rhw = 1.0f;
    v.color = color;
  }
}

void quad_set_t::Draw(draw_param_t& param) {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  // This return comes before Transform, so after a skipped draw ScreenBounds still reports the
  // earlier vertices.
  if (!device || !picture || count == 0 || !(param.alpha > 0.0f)) return;
  Transform(param);
  const hold_texture_t texture(picture->Plain());
  device->SetFVF(kTexturedFvf);
  // One quad needs no indices, because its corner order already forms a fan.
  if (count == 1) {
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices.data(), sizeof(textured_vertex_t));
  } else {
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, count * 4, count * 2, indices.data(), D3DFMT_INDEX16,
                                   vertices.data(), sizeof(textured_vertex_t));
  }
}

rect_f quad_set_t::ScreenBounds() const {
  // Starting from inverted limits lets the first vertex replace all four sides; an empty set
  // returns the inverted rectangle, so callers check the count first.
  rect_f r{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
           std::numeric_limits<float>::lowest()};
  for (const textured_vertex_t& v : vertices) {
    r.left = std::min(r.left, v.x);
    r.top = std::min(r.top, v.y);
    r.right = std::max(r.right, v.x);
    r.bottom = std::max(r.bottom, v.y);
  }
  return r;
}

float quad_set_t::PictureWidth() const { return picture ? static_cast<float>(picture->image_width) : 0.0f; }

float quad_set_t::PictureHeight() const { return picture ? static_cast<float>(picture->image_height) : 0.0f; }

CAppearance::CAppearance() : id(TakeObjectId()) {}

CAppearance::~CAppearance() { ReturnObjectId(); }

void CAppearance::UpdateIfDirty() {
  if (!dirty) return;
  // Cleared before Update, so an Update that marks the object dirty again is honoured on the next
  // call.
  dirty = 0;
  Update();
}

}  // namespace menu2
