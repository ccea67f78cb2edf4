// The plain particle: its channels, its vertices and its drawing alone.
#include "effect/particles/billboard.h"

#include <cmath>

#include "core/scene3d/effect_runtime.h"
#include "device/d3d/scoped_states.h"
#include "effect/view/effect_view.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {
// Unpacks to red, green, blue, alpha, each 0 to 1: 0x80FF0000 gives 1, 0, 0 and about 0.502.
void ColorToFloats(const D3DCOLOR color, float out[4]) {
  out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(color & 0xFF) / 255.0f;
  out[3] = static_cast<float>(color >> 24) / 255.0f;
}

// The function works on `current` in place, and its result tells whether the channel is still
// animating.
template <int Width>
bool RunChannel(const ParticleChannel<Width>& channel, float* current, const float* start, const double clock,
                const double life) {
  return channel.function(current, start, clock, life, channel.param, channel.x1, channel.x2);
}
}  // namespace

void InitBillboardDesc(BillboardDesc* out, const D3DXVECTOR3& position, const D3DXVECTOR2& half_size,
                       const D3DCOLOR color, const float uv[4], const float angle) {
  out->position = position;
  out->half_size = half_size;
  out->anchor = D3DXVECTOR2(0.0f, 0.0f);
  out->angle = angle;
  out->color = color;
  for (int i = 0; i < 4; ++i) out->uv[i] = uv[i];
}

// The starting alpha is also kept as a float of its own, because the alpha channel runs apart from
// the colour channel. The group is chosen once, from the join state at construction.
CBillboard::CBillboard(const BillboardDesc& desc, const std::int32_t layer, const double life)
    : layer(layer),
      start(desc),
      life(life),
      start_alpha(static_cast<float>(desc.color >> 24) / 255.0f),
      group_mask(core::effect_table_state().join_group_2 != 0 ? 2u : 1u),
      current{desc.position, desc.half_size, desc.anchor, desc.angle, desc.color,
              {desc.uv[0], desc.uv[1], desc.uv[2], desc.uv[3]}} {}

CBillboard::~CBillboard() {
  if (texture != nullptr) texture->Release();
}

// Called on a subclass, this copies only the CBillboard part, so the result builds its vertices as
// a plain quad. Both objects release the texture when destroyed, hence the extra reference. The
// slot index, flags and clock are copied too, and the caller owns the new object.
CBillboard* CBillboard::CopyAsPlain() const {
  auto* copy = new CBillboard(*this);
  if (copy->texture != nullptr) ++copy->texture->reference_count;
  return copy;
}

// Vector channels receive a pointer to the first component and treat the members after it as an
// array. Colour must run before alpha: it rewrites all four components of the current colour, and
// the alpha channel then replaces the top byte.
std::uint32_t CBillboard::RunChannels(const std::uint32_t which, const bool skip_idle_colors) {
  std::uint32_t still = 0;
  const auto note = [&still](const std::uint32_t bit, const bool result) {
    if (result) still |= bit;
  };
  if (which & ChannelBitPosition)
    note(ChannelBitPosition, RunChannel(position_channel, &current.position.x, &start.position.x, clock, life));
  if (which & ChannelBitHalfSize)
    note(ChannelBitHalfSize, RunChannel(half_size_channel, &current.half_size.x, &start.half_size.x, clock, life));
  if (which & ChannelBitAnchor)
    note(ChannelBitAnchor, RunChannel(anchor_channel, &current.anchor.x, &start.anchor.x, clock, life));
  if (which & ChannelBitAngle) note(ChannelBitAngle, RunChannel(angle_channel, &current.angle, &start.angle, clock, life));
  // Skipping an idle channel leaves the current colour untouched and saves the conversion to
  // floats and back. After the particle's life nothing is skipped, since the function's result
  // then decides whether its bit stays set.
  const bool color_idle = skip_idle_colors && color_channel.function == efEffect::ChannelNone;
  if ((which & ChannelBitColor) && !color_idle) {
    float from[4], now[4];
    ColorToFloats(start.color, from);
    ColorToFloats(current.color, now);
    note(ChannelBitColor, RunChannel(color_channel, now, from, clock, life));
    current.color = D3DXCOLOR_to_ARGB(now[0], now[1], now[2], now[3]);
  }
  const bool alpha_idle = skip_idle_colors && alpha_channel.function == efEffect::ChannelNone;
  if ((which & ChannelBitAlpha) && !alpha_idle) {
    float alpha = static_cast<float>(current.color >> 24) / 255.0f;
    note(ChannelBitAlpha, RunChannel(alpha_channel, &alpha, &start_alpha, clock, life));
    // Red, green and blue stay exactly as the colour channel left them; just the alpha byte is
    // exchanged.
    current.color = (current.color & 0x00FFFFFFu) | (D3DXCOLOR_to_ARGB(0.0f, 0.0f, 0.0f, alpha) & 0xFF000000u);
  }
  if (which & ChannelBitTextureRect)
    note(ChannelBitTextureRect, RunChannel(texture_rect_channel, current.uv, start.uv, clock, life));
  return still;
}

// Before the end of life, and during a negative start delay, all seven channels run and their
// results are ignored. Afterwards only the active ones run, and one that reports it is done drops
// out for good: if 0x60 (colour and alpha) comes back as 0x40, the next update runs alpha alone.
// With no active channels the particle ends at the first update at or past its life. The clock is
// read here, not advanced.
bool CBillboard::Update(double /*dt*/) {
  constexpr std::uint32_t AllChannels = 0xFE;
  if (clock < life) {
    RunChannels(AllChannels, true);
    return true;
  }
  if (active_channels == 0) return false;
  active_channels = RunChannels(active_channels, false);
  return active_channels != 0;
}

// The stored colour stays unmultiplied, so the channels never work from a premultiplied value.
D3DCOLOR CBillboard::DrawColor() const {
  return layer == PremultipliedLayer ? premultiply_alpha(current.color) : current.color;
}

// Texture coordinates of 0 to 1 span the used area, not the whole surface: with 200 of 256 texels
// used, a right edge of 1 becomes 0.78125. Without a texture, or with a zero surface size, the
// scale stays 1 and no division takes place.
void CBillboard::ScaledTextureRect(float uv[4]) const {
  float su = 1.0f, sv = 1.0f;
  if (texture != nullptr && texture->surface_width != 0 && texture->surface_height != 0) {
    su = static_cast<float>(texture->used_width) / static_cast<float>(texture->surface_width);
    sv = static_cast<float>(texture->used_height) / static_cast<float>(texture->surface_height);
  }
  uv[0] = current.uv[0] * su;
  uv[1] = current.uv[1] * sv;
  uv[2] = current.uv[2] * su;
  uv[3] = current.uv[3] * sv;
}

void WriteScreenQuad(ParticleVertex* out, const float x, const float y, const float z, const float rhw,
                     const float offsets[4], const float angle, const D3DCOLOR diffuse, const D3DCOLOR specular,
                     const float uv[4]) {
  const float left = offsets[0], top = offsets[1], right = offsets[2], bottom = offsets[3];
  const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  const float us[4] = {uv[0], uv[2], uv[0], uv[2]};
  const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
  // Offsets are in pixels with y pointing down, so a positive angle turns the quad clockwise about
  // the anchor point: at pi / 2 the offset (1, 0) becomes (0, 1).
  const float c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < 4; ++i) {
    float dx = corners[i][0], dy = corners[i][1];
    if (angle != 0.0f) {
      const float turned_x = c * dx - s * dy;
      dy = s * dx + c * dy;
      dx = turned_x;
    }
    out[i] = {x + dx, y + dy, z, rhw, diffuse, specular, us[i], vs[i]};
  }
}

int CBillboard::BuildVertices(void* out) {
  const EffectView& view = EffectView::Instance();
  D3DXVECTOR4 clip;
  D3DXVec3Transform(&clip, &current.position, &view.view_projection);
  // A point in front of the near plane yields no vertices. With a perspective projection this also
  // keeps clip.w positive for the division below.
  if (clip.z < 0.0f) return 0;
  // Vertices that are already transformed get no vertex fog from the device, so the fog factor
  // travels in the specular colour.
  const D3DCOLOR specular = EffectView::FogOn() != 0 ? EffectView::FogFactor(clip.w, 0) : 0;
  const float r = 1.0f / clip.w;
  const float x = (clip.x * r + view.x_offset) * view.half_width;
  // Screen y grows downwards, so the projected y is subtracted here while x is added above.
  const float y = (view.y_offset - clip.y * r) * view.half_height;
  // Dividing by w shrinks the quad with distance: scale 800, half width 0.5 and w 10 give 40
  // pixels.
  const float a = view.scale * current.half_size.x * r;
  const float b = view.scale * current.half_size.y * r;
  // The anchor shifts the quad without resizing it: for a = 40 an x anchor of 0 gives -40 and 40,
  // 0.5 gives -60 and 20, and -1 puts the left edge on the position.
  const float offsets[4] = {-(1.0f + current.anchor.x) * a, -(1.0f + current.anchor.y) * b,
                            (1.0f - current.anchor.x) * a, (1.0f - current.anchor.y) * b};
  float uv[4];
  ScaledTextureRect(uv);
  WriteScreenQuad(static_cast<ParticleVertex*>(out), x, y, clip.z * r, r, offsets, current.angle, DrawColor(),
                  specular, uv);
  return 4;
}

void SetParticleTexture(IDirect3DDevice9* device, const D3DTexture* texture) {
  const HRESULT hr = device->SetTexture(0, texture != nullptr ? texture->texture : nullptr);
  if (FAILED(hr)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(hr));
}

// Format and vertex size come from the virtual getters, so the vertices passed in must have the
// layout of the particle's own class.
bool CBillboard::DrawAlone(const D3DPRIMITIVETYPE type, const UINT primitive_count, const void* vertices) const {
  IDirect3DDevice9Ex* device = GetD3DDevice();
  if (device == nullptr) return false;
  device->SetFVF(GetFVF());
  SetParticleTexture(device, texture);
  device->DrawPrimitiveUP(type, primitive_count, vertices, GetVertexSize());
  return true;
}

bool CBillboard::Draw() {
  // Room for four ParticleVertex only: a subclass whose BuildVertices writes more or larger
  // vertices needs its own Draw.
  ParticleVertex vertices[4];
  if (BuildVertices(vertices) == 0) return false;
  return DrawAlone(D3DPT_TRIANGLESTRIP, 2, vertices);
}

// World y points up here, so the top is the larger value: y 5, half height 1 and anchor 0 give 6
// and 4. The angle is left out.
D3DFloatRect* CBillboard::GetScreenRect(D3DFloatRect* out) const {
  const ParticleValues& v = current;
  *out = {v.position.x - (1.0f + v.anchor.x) * v.half_size.x, v.position.y + (1.0f + v.anchor.y) * v.half_size.y,
          v.position.x + (1.0f - v.anchor.x) * v.half_size.x, v.position.y - (1.0f - v.anchor.y) * v.half_size.y};
  return out;
}

}  // namespace tovrane
