// The particle kinds besides the plain billboard: quads lying in 3D (CPrimitive), single
// triangles (CTriangle), quads in screen pixels (C2DPlane), billboards that leave
// after-images (CBBAfter) and billboards or 3D quads that play a sprite sheet (CBBSprite,
// CPRSprite). Each is held, batched and drawn by its layer's CVertexMgr like a plain one.
#pragma once
#include <cstdint>

#include "effect/easing/effect_easing.h"
#include "effect/particles/billboard.h"

namespace tovrane {

// A vertex of the 3D kinds (format 0x1C2).
struct PrimitiveVertex {
  float x, y, z;
  D3DCOLOR diffuse;
  D3DCOLOR specular;
  float u, v;
};
static_assert(sizeof(PrimitiveVertex) == 28);
inline constexpr DWORD PrimitiveFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
static_assert(PrimitiveFVF == 0x1C2);

// A quad in its local XZ plane, turned by an angle about the direction, aligned to it, or
// facing the camera along it, then moved to the position. Never culled.
class CPrimitive : public CBillboard {
 public:
  CPrimitive(const BillboardDesc& desc, std::int32_t layer, std::uint8_t align, const D3DXVECTOR3* direction,
             std::int32_t unused, double life);
  bool Draw() override;
  int BuildVertices(void* out) override;
  DWORD GetFVF() const override { return PrimitiveFVF; }
  UINT GetVertexSize() const override { return sizeof(PrimitiveVertex); }

  D3DXVECTOR3 direction;
  std::uint8_t align;
  std::uint8_t face_camera = 0;
};

// One triangle with its own corners (relative to the position), projected on the processor;
// written as one quad whose second triangle is empty.
class CTriangle : public CBillboard {
 public:
  CTriangle(const BillboardDesc& desc, std::int32_t layer, double life) : CBillboard(desc, layer, life) {}
  bool Draw() override;
  int BuildVertices(void* out) override;

  D3DXVECTOR3 corners[3]{};
  D3DXVECTOR2 uv_offsets[3]{};
  D3DCOLOR colors[3]{};
  std::uint8_t align = 0;
  D3DXVECTOR3 direction{0.0f, 1.0f, 0.0f};
};

// A quad in screen pixels, at its position as pixels or, when projected, at the projected point.
class C2DPlane : public CBillboard {
 public:
  C2DPlane(const BillboardDesc& desc, std::int32_t layer, double life) : CBillboard(desc, layer, life) {}
  int BuildVertices(void* out) override;

  std::uint8_t projected = 0;
};

// A billboard that leaves a still copy of itself behind at every multiple of the interval.
class CBBAfter : public CBillboard {
 public:
  CBBAfter(const BillboardDesc& desc, std::int32_t layer, double life);
  bool Update(double dt) override;
  // Adds a plain copy that stays where this one is now while its other channels run.
  virtual bool SpawnAfterImage();

  double interval = 0.1;
  double after_image_life;
};

// Frames of a sprite sheet and how a clock picks one.
struct SpriteSheet {
  std::int32_t mode = 0;  // 1 loop, 2 stay on the last frame, else stay on the first
  double duration = 1.0;
  float cell_width = 0.0f;
  float cell_height = 0.0f;
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  std::uint32_t frame_count = 0;
  std::uint32_t first_frame = 0;
  EasingFunction easing = nullptr;  // null is linear
};

// The frame shown at `clock` (0 for a sheet without frames).
std::uint32_t SpriteFrameAt(const SpriteSheet& sheet, double clock);

class CBBSprite : public CBillboard {
 public:
  CBBSprite(const BillboardDesc& desc, std::int32_t layer, double life) : CBillboard(desc, layer, life) {}
  bool Update(double dt) override;
  SpriteSheet sheet;
};

class CPRSprite : public CPrimitive {
 public:
  using CPrimitive::CPrimitive;
  bool Update(double dt) override;
  SpriteSheet sheet;
};

}  // namespace tovrane
