// ISprite::draw_ex: the shown cell drawn at the sprite's 3D position inside a 3D scene. Each part
// is a screen-space quad sized by perspective, with depths taken from world points about the
// sprite's base so that it meets the depth buffer like a standing figure; lit sprites are turned
// back into world space and drawn with one normal.
#include <algorithm>
#include <cmath>

#include "core/sprite/sprite_bounds.h"
#include "core/sprite/sprite_draw.h"
#include "core/sprite/sprite_light.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "platform/d3dx/d3dx9.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

constexpr DWORD kScreenFvf3d = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(LitVertex) == 32);
static_assert(sizeof(ScreenVertex) == 28);

// A world point on the screen: pixels, depth (z / w) and reciprocal w.
struct ScreenPoint {
  float x = 0.0f, y = 0.0f, depth = 0.0f, rhw = 0.0f;
};

// False when the point has no screen position (w is 0 or not a number).
bool Project(const D3DApplication& app, const D3DXVECTOR3& p, ScreenPoint& out) {
  const D3DXVECTOR4 world(p.x, p.y, p.z, 1.0f);
  D3DXVECTOR4 clip;
  D3DXVec4Transform(&clip, &world, &app.view_projection_screen);
  if (clip.w == 0.0f || !std::isfinite(clip.w)) return false;
  const float rhw = 1.0f / clip.w;
  out = {clip.x * rhw, clip.y * rhw, clip.z * rhw, rhw};
  return true;
}

// What every part of one draw shares.
struct Draw3D {
  const D3DApplication* app = nullptr;
  IDirect3DDevice9Ex* device = nullptr;
  bool cull = true;
  bool lit = false;
  D3DXVECTOR3 anchor{};  // W
  ScreenPoint at;        // W on the screen
  bool at_valid = false;
  D3DXVECTOR3 normal{};
  D3DVIEWPORT9 viewport{};
  D3DXMATRIX projection, view, world;
  bool first = true;  // the rotation pivot is taken at the first part
  float pivot = 0.0f;

  bool InRange(const float depth) const { return depth >= app->viewport.MinZ && depth <= app->viewport.MaxZ; }
};

// A part's quad before its transforms: the rows of screen corners with their depths.
struct PartQuad {
  ScreenVertex v[6];
  int count = 0;
};

// Rows of a quad: top, then an optional middle row, then bottom; each row left then right.
void AddRow(PartQuad& q, const float l, const float r, const float y, const float depth, const float rhw,
            const D3DCOLOR colour, const float u0, const float u1, const float v) {
  q.v[q.count++] = {l, y, depth, rhw, colour, u0, v};
  q.v[q.count++] = {r, y, depth, rhw, colour, u1, v};
}

// With SPRITE_PRECISE over a ground: a bottom corner's depth is pulled in to where the line from
// the eye through the corner (back in world space) meets the level of the anchor.
void ClampToGround(const Draw3D& d, ScreenVertex& corner) {
  const D3DXVECTOR3 screen(corner.x, corner.y, corner.z);
  D3DXVECTOR3 world;
  D3DXVec3TransformCoord(&world, &screen, d.app->ground_matrix);
  const D3DXVECTOR3 along = world - d.app->eye;
  if (along.y == 0.0f) return;
  const float s = (d.anchor.y - d.app->eye.y) / along.y;
  if (!(s > 0.0f)) return;
  ScreenPoint met;
  if (Project(*d.app, d.app->eye + along * s, met)) corner.z = std::min(corner.z, met.depth);
}

void Transform(PartQuad& q, const D3DXMATRIX& m) {
  for (int i = 0; i < q.count; ++i) {
    const D3DXVECTOR3 p(q.v[i].x, q.v[i].y, 0.0f);
    D3DXVECTOR3 t;
    D3DXVec3TransformCoord(&t, &p, &m);
    q.v[i].x = t.x;
    q.v[i].y = t.y;
  }
}

// The texture coordinates of the part's (mirrored) texture rectangle: left, top, right, bottom.
void PartCoordinates(const ISprite& sprite, const SpritePart& part, float uv[4]) {
  const RECT s = PlaceSpritePart(sprite, part).source;
  const D3DFloatRect source{static_cast<float>(s.left), static_cast<float>(s.top), static_cast<float>(s.right),
                            static_cast<float>(s.bottom)};
  ScreenVertex corners[4];
  BuildTextureQuad(sprite.data->textures[part.texture], {0.0f, 0.0f, 1.0f, 1.0f}, &source, 0, 0.0f, corners);
  uv[0] = corners[0].u;
  uv[1] = corners[0].v;
  uv[2] = corners[3].u;
  uv[3] = corners[3].v;
}

// Builds the part's vertices: false when the part is skipped (outside the depth range while
// culling, or without size).
bool BuildPart(const ISprite& s, const SpritePart& part, const int k, Draw3D& d, PartQuad& q) {
  const float w = static_cast<float>(part.source.right - part.source.left);
  const float h = static_cast<float>(part.source.bottom - part.source.top);
  if (w == 0.0f || h == 0.0f || !d.at_valid || (d.cull && !d.InRange(d.at.depth))) return false;
  const float ppu = s.pixels_per_unit, wh = h / ppu * s.scale.y;  // world height
  const float f = d.at.rhw * d.app->pixel_scale / ppu, pw = f * w * s.scale.x, ph = f * h * s.scale.y;
  float ax = -static_cast<float>(part.offset_x) / w - 0.5f, ay = -static_cast<float>(part.offset_y) / h - 0.5f;
  if (s.flags & SPRITE_MIRROR_X) ax = -ax;
  if (s.flags & SPRITE_MIRROR_Y) ay = -ay;
  const float l = d.at.x + (-ax - 0.5f) * pw, r = d.at.x + (0.5f - ax) * pw;
  const float top = d.at.y + (-ay - 0.5f) * ph, bottom = d.at.y + (0.5f - ay) * ph;
  const D3DXVECTOR3 base = d.anchor - d.app->view_direction * s.camera_offset;
  const float y_top = (-ay - 0.5f) * wh, y_bottom = (0.5f - ay) * wh;
  // Higher points lean back and later parts come forward, so the parts keep their order in depth.
  const auto depth_of = [&](D3DXVECTOR3 p, ScreenPoint& out) {
    p.z += 0.15f * s.part_spacing * p.y - 1.75f * s.part_spacing * static_cast<float>(k);
    return Project(*d.app, p, out) && (!d.cull || d.InRange(out.depth));
  };
  float uv[4];
  PartCoordinates(s, part, uv);
  const D3DCOLOR c = s.colour;
  if (!(s.flags & (SPRITE_UPRIGHT | SPRITE_PRECISE))) {
    ScreenPoint t, b;
    if (!depth_of({base.x, base.y - y_top, base.z}, t) || !depth_of({base.x, base.y - y_bottom, base.z}, b))
      return false;
    AddRow(q, l, r, top, t.depth, t.rhw, c, uv[0], uv[2], uv[1]);
    AddRow(q, l, r, bottom, b.depth, t.rhw, c, uv[0], uv[2], uv[3]);
    return true;
  }
  ScreenPoint t, m;
  if (!depth_of({base.x, base.y - y_top, base.z}, t) || !depth_of(base, m)) return false;
  const float at_anchor = y_top / (y_top - y_bottom);
  const bool plain = !HasPartRotation(part) && part.scale[0] == 1.0f && part.scale[1] == 1.0f && s.rotation == 0.0f;
  if (at_anchor < 1.0f && plain) {
    ScreenPoint g;
    const float pull = (1.0f - std::fabs(d.app->view_direction.y)) * 3.1415927f * y_bottom;
    if (!depth_of({base.x, base.y, base.z - pull}, g)) return false;
    AddRow(q, l, r, top, t.depth, m.rhw, c, uv[0], uv[2], uv[1]);
    AddRow(q, l, r, d.at.y, m.depth, m.rhw, c, uv[0], uv[2], uv[1] + (uv[3] - uv[1]) * at_anchor);
    AddRow(q, l, r, bottom, g.depth, m.rhw, c, uv[0], uv[2], uv[3]);
  } else {
    AddRow(q, l, r, top, t.depth, t.rhw, c, uv[0], uv[2], uv[1]);
    AddRow(q, l, r, bottom, m.depth, t.rhw, c, uv[0], uv[2], uv[3]);
  }
  if ((s.flags & SPRITE_PRECISE) && d.app->ground_matrix && d.app->eye.y > d.anchor.y) {
    ClampToGround(d, q.v[q.count - 2]);
    ClampToGround(d, q.v[q.count - 1]);
  }
  return true;
}

// The four-vertex quad's own scale and rotation about its centre, then the sprite's rotation.
void TransformPart(const ISprite& s, const SpritePart& part, Draw3D& d, PartQuad& q) {
  if (q.count != 4) return;
  const float cx = (q.v[0].x + q.v[1].x) * 0.5f, cy = (q.v[0].y + q.v[2].y) * 0.5f;
  if (d.first && s.rotation != 0.0f) {
    const float f = d.at.rhw * d.app->pixel_scale / s.pixels_per_unit;
    const float lift = s.pivot_y * f * s.scale.y;
    d.pivot = std::isnan(s.pivot_y) ? cy : ((s.flags & SPRITE_MIRROR_Y) ? d.at.y + lift : d.at.y - lift);
  }
  d.first = false;
  if (HasPartRotation(part) || part.scale[0] != 1.0f || part.scale[1] != 1.0f) {
    D3DXMATRIX m;
    D3DXMatrixScaling(&m, part.scale[0], part.scale[1], 1.0f);
    m *= SpritePartTurn(s, part);
    Transform(q, About(cx, cy, m));
  }
  if (s.rotation != 0.0f) {
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, s.rotation);
    Transform(q, About(d.at.x, d.pivot, turn));
  }
}

void SubmitPart(const Draw3D& d, D3DTexture* texture, PartQuad& q) {
  const HRESULT bound = d.device->SetTexture(0, texture ? texture->texture : nullptr);
  if (FAILED(bound)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(bound));
  const UINT triangles = static_cast<UINT>(q.count - 2);
  if (!d.lit) {
    d.device->SetFVF(kScreenFvf3d);
    d.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, q.v, sizeof(ScreenVertex));
    return;
  }
  LitVertex lit[6];
  for (int i = 0; i < q.count; ++i) {
    const D3DXVECTOR3 screen(q.v[i].x, q.v[i].y, d.at.depth);
    D3DXVECTOR3 world;
    D3DXVec3Unproject(&world, &screen, &d.viewport, &d.projection, &d.view, &d.world);
    lit[i] = {world.x, world.y, world.z, d.normal.x, d.normal.y, d.normal.z, q.v[i].u, q.v[i].v};
  }
  d.device->SetFVF(kLitFvf);
  d.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, lit, sizeof(LitVertex));
}

// The mip filter of a 3D part: none when mipmaps are off or the sprite is drawn with point or no
// filtering.
DWORD MipFilter3D(IDirect3DDevice9Ex* device, const ISprite& sprite) {
  if (ShellGlobals().MipMapSetting == 0) return D3DTEXF_NONE;
  DWORD minification = D3DTEXF_POINT;
  device->GetSamplerState(0, D3DSAMP_MINFILTER, &minification);
  if (minification == D3DTEXF_POINT || minification == D3DTEXF_NONE) return D3DTEXF_NONE;
  return (sprite.flags & SPRITE_MIP_POINT) ? D3DTEXF_POINT : D3DTEXF_LINEAR;
}

// The material of a lit sprite: its colour times its light factor, its alpha.
D3DMATERIAL9 LitMaterial(const ISprite& s) {
  const auto channel = [&](const int shift) {
    return static_cast<float>((s.colour >> shift) & 0xFFu) / 255.0f * s.light_factor;
  };
  D3DMATERIAL9 m{};
  m.Diffuse = {channel(16), channel(8), channel(0), static_cast<float>(s.colour >> 24) / 255.0f};
  m.Ambient = m.Diffuse;
  return m;
}

}  // namespace

void ISprite::draw_ex(const int mode) {
  Draw3D d;
  d.app = GetD3DApplication();
  d.device = GetD3DDevice();
  if (!data || cell < 0 || !d.app || !d.device || !(pixels_per_unit != 0.0f) || (colour >> 24) == 0) {
    drawn = 1;
    return;
  }
  d.cull = (flags & SPRITE_NO_DEPTH_CULL) == 0;
  d.lit = (flags & SPRITE_LIT) != 0;
  d.anchor = {position_3d.x + position.x, position_3d.y + position.y, position_3d.z + depth};
  d.at_valid = Project(*d.app, d.anchor, d.at);
  D3DMATERIAL9 saved_material{};
  if (d.lit) {
    d.device->GetMaterial(&saved_material);
    d.device->GetViewport(&d.viewport);
    d.device->GetTransform(D3DTS_PROJECTION, &d.projection);
    d.device->GetTransform(D3DTS_VIEW, &d.view);
    d.device->GetTransform(D3DTS_WORLD, &d.world);
    const D3DMATERIAL9 material = LitMaterial(*this);
    d.device->SetMaterial(&material);
    d.normal = DeviceSpriteLightNormal(d.device, d.anchor, d.app->eye);
  }
  {
    const scoped_sampler_state_t mip(D3DSAMP_MIPFILTER, MipFilter3D(d.device, *this));
    const scoped_render_state_t cull_mode(D3DRS_CULLMODE, D3DCULL_NONE);
    const scoped_render_state_t lighting(D3DRS_LIGHTING, d.lit ? TRUE : FALSE);
    int k = 0;
    for (int i = 0; i < data->part_count; ++i) {
      const SpritePart& part = data->parts[i];
      if (part.cell != cell) continue;
      const int index = k++;
      const bool matches =
          mode == 5 ? data->texture_modes[part.texture] < 5 : EffectiveSpriteMode(*this, part) == mode;
      PartQuad quad;
      if (!matches || !BuildPart(*this, part, index, d, quad)) continue;
      TransformPart(*this, part, d, quad);
      SubmitPart(d, data->textures[part.texture], quad);
    }
  }
  if (d.lit) d.device->SetMaterial(&saved_material);
  drawn = 1;
}

}  // namespace tovrane
