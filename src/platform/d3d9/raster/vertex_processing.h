// Per-vertex work of the fixed-function pipeline: reading the caller's vertex, world / view /
// projection transform, texture coordinate transforms, vertex lighting, vertex fog and the
// distances to the user clip planes.
#pragma once

#include <cstdint>

#include "platform/d3d9/raster/state.h"
#include "platform/d3d9/raster/vertex.h"

namespace platform::d3d9::raster {

struct Vec3 {
  float x, y, z;
};

// A light moved into view space, with its colours already multiplied by the material's.
struct ViewLight {
  DWORD type;
  Vec3 position, direction;  // direction points from the light into the scene, normalised
  Vec4 diffuse, specular, ambient;
  float range, falloff, att0, att1, att2, cosHalfTheta, cosHalfPhi;
};

class VertexProcessor {
 public:
  VertexProcessor(const PipelineState& state, const VertexLayout& layout);
  void Process(const std::uint8_t* vertex, ProcessedVertex& out) const;
  // A pre-transformed vertex straight onto the screen: what Project makes of Process's result.
  void ProcessScreen(const std::uint8_t* vertex, ScreenVertex& out) const;

 private:
  void ApplyLighting(const Vec3& position, const Vec3& normal, const Vec4* colors, bool hasColor[2], ProcessedVertex& out) const;
  float VertexFog(const Vec3& viewPosition) const;
  void ReadColors(const std::uint8_t* vertex, Vec4 colors[2], bool hasColor[2]) const;
  void ReadTexCoords(const std::uint8_t* vertex, float* attr) const;
  float PretransformedW(const std::uint8_t* vertex) const;
  void UserClipDistances(const Vec3& position, ProcessedVertex& out) const;

  // The texture transform of each coordinate set: its matrix, its output count (0: none) and
  // whether it is projected.
  struct SetTransform {
    const D3DMATRIX* matrix = nullptr;
    DWORD count = 0;
    bool projected = false;
  };

  const PipelineState& state_;
  const VertexLayout& layout_;
  float worldView_[4][4];
  float worldViewProj_[4][4];
  float normalMatrix_[3][3];
  ViewLight lights_[kMaxLights];
  int lightCount_ = 0;
  bool vertexFog_ = false;
  SetTransform transforms_[kMaxTexCoords];
};

}  // namespace platform::d3d9::raster
