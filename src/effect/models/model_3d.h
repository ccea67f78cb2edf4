// C3DModel: a small procedural mesh of the spells (rings, shock waves, domes, pillars) in a
// vertex and an index buffer: a grid of columns and rows bent into a ring or a sphere band,
// coloured row by row, drawn as an indexed triangle list, and breakable into flying triangle
// particles. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "effect/easing/effect_easing.h"
#include "effect/models/model_buffers.h"
#include "platform/d3dx/d3dx9_math.h"
#include "platform/kernel/types.h"

namespace tovrane {

// The most vertices a mesh may have: its indices are 16 bits wide.
inline constexpr std::int64_t ModelMaxVertices = 65536;

class C3DModel {
 public:
  C3DModel() = default;
  virtual ~C3DModel() = default;
  C3DModel(const C3DModel&) = delete;
  C3DModel& operator=(const C3DModel&) = delete;

  // New buffers for (columns + 1)(rows + 1) vertices and 6 columns rows indices, the indices
  // filled: for every cell with e = r (columns + 1) + c and f = e + columns + 1 the triangles
  // (e, e + 1, f) and (e + 1, f + 1, f). False, and no buffers, for fewer than one column or
  // row, more than 65,536 vertices, or buffers that cannot be made or locked.
  bool CreateGrid(std::int32_t columns, std::int32_t rows);
  // One row of columns: row 0 on the inner radius at height 1, row 1 on the outer radius at
  // height 0, at angles 2 pi c / columns - pi / 2; texture (c / columns, row).
  bool CreateRing(std::int32_t columns, std::int32_t unused, float outer_radius, float inner_radius);
  // A band of the unit sphere from the start to the end angle (rows rows), closed around.
  bool CreateSphere(float start_angle, std::int32_t columns, std::int32_t rows, float end_angle);
  // Row colours from `from` to `to` along the easing (components 0 to 1, rounded to bytes);
  // the model's colour becomes `from`.
  bool SetColorCurve(float from_r, float from_g, float from_b, float from_a, float to_r, float to_g, float to_b,
                     float to_a, EasingFunction easing);
  // Row alphas from + trunc(e(r / rows) (to - from)), clamped to 0 to 255.
  bool SetAlphaCurve(std::int32_t from, std::int32_t to, EasingFunction easing);
  // Every vertex and the model's colour become `color`.
  bool SetAllColors(D3DCOLOR color);
  // Every vertex's alpha (clamped to 0 to 255) and the model colour's become `alpha`.
  bool SetAllAlphas(std::int32_t alpha);
  // Draws the mesh with the current device states (lighting off for the draw: no normals).
  bool Draw() const;
  // Breaks the mesh into one flying triangle particle per triangle on the layer, each with the
  // named texture: corners and texture coordinates optionally moved by the two matrices first;
  // each flies from the mesh's centre at speed x (0.7 to 1.3), spins, and fades after 70 per
  // cent of its life of life x (0.7 to 1.3).
  bool Shatter(float speed, const WCHAR* texture_name, std::int32_t layer, const D3DXMATRIX* position_matrix,
               const D3DXMATRIX* texture_matrix, double life) const;

  const ModelBuffers* Buffers() const { return buffers_.get(); }

  std::int32_t columns = 0;
  std::int32_t rows = 0;
  D3DCOLOR color = 0xFFFFFFFFu;  // the colour generated vertices take

 private:
  // Locks the vertices; null when there are none or the lock failed.
  ModelVertex* LockVertices() const;
  void UnlockVertices() const;
  // Applies `write(row, column, vertex)` to every vertex; false without buffers.
  template <class Write>
  bool ForEachVertex(Write write) const;

  std::unique_ptr<ModelBuffers> buffers_;
};

}  // namespace tovrane
