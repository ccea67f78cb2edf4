// Appearances: exchangeable drawing objects that a menu control owns for its frame, cursor,
// scroll bars and scroll buttons. An appearance keeps the geometry it was given, rebuilds its
// screen quads lazily when dirty, and draws them under a draw parameter that carries the
// owner's translation, scale and opacity. Also the pieces every textured appearance shares:
// opacity as a vertex colour, pixel snapping and sets of textured quads.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/menu2/resources/frame_pictures.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace menu2 {

// The owner's placement of a drawing: translation in screen pixels, scale and opacity (0 to
// 1). The matrix is computed on first use; a copy computes its own.
struct draw_param_t {
  float x = 0.0f, y = 0.0f;
  float scale = 1.0f;
  float alpha = 1.0f;

  draw_param_t() = default;
  draw_param_t(float x_, float y_, float scale_, float alpha_) : x(x_), y(y_), scale(scale_), alpha(alpha_) {}
  draw_param_t(const draw_param_t& other) : x(other.x), y(other.y), scale(other.scale), alpha(other.alpha) {}
  draw_param_t& operator=(const draw_param_t& other);

  // The shared identity for no translation at scale 1, else scale then translation.
  const D3DXMATRIX* GetTransform();
  // Forgets the computed matrix (after a field changed).
  void Invalidate() { transform_ = nullptr; }

 private:
  const D3DXMATRIX* transform_ = nullptr;
  D3DXMATRIX storage_{};
};

// White with the opacity as alpha: 0x00ffffff at or below 0, 0xffffffff at or above 1.
D3DCOLOR OpacityColor(float opacity);
// Alpha scaled by the opacity (kept at or above 1, cleared at or below 0).
D3DCOLOR ScaleAlpha(D3DCOLOR color, float opacity);
// A quad edge at c lands on floor(c + 0.5) - 0.5, so texel centres fall on pixel centres (also
// left of and above an owner's origin, where local coordinates are negative).
float SnapToPixel(float c);
// Point (x, y) through a matrix.
D3DXVECTOR3 TransformPoint(const D3DXMATRIX& m, float x, float y);

struct textured_vertex_t {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(textured_vertex_t) == 28);
inline constexpr DWORD kTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct rect_f {
  float left, top, right, bottom;
};

// Textured quads in local coordinates, drawn through the draw parameter's matrix. Corners of a
// quad run top-left, top-right, bottom-right, bottom-left.
struct quad_set_t {
  std::uint32_t count = 0;
  texture_ptr picture;
  std::vector<std::uint16_t> indices;
  std::vector<D3DXVECTOR3> positions;
  std::vector<textured_vertex_t> vertices;

  void Resize(std::uint32_t quads);
  void SetQuad(std::uint32_t index, const rect_f& area, const rect_f& uv);
  // Transforms the positions by the parameter's matrix into the vertices, coloured by opacity.
  void Transform(draw_param_t& param);
  // Draws with the picture on stage 0 when there are a picture, quads and opacity.
  void Draw(draw_param_t& param);
  // The screen bounding box of the transformed positions (after Transform or Draw).
  rect_f ScreenBounds() const;
  float PictureWidth() const;
  float PictureHeight() const;
};

class CAppearance {
 public:
  CAppearance();
  virtual ~CAppearance();
  CAppearance(const CAppearance&) = delete;
  CAppearance& operator=(const CAppearance&) = delete;

  // Rebuilds the quads; owners clear dirty first.
  virtual void Update() = 0;
  virtual void Draw(draw_param_t& param) = 0;
  // Runs Update when dirty.
  void UpdateIfDirty();

  std::uint32_t id;
  std::uint8_t dirty = 1;
};

}  // namespace menu2
