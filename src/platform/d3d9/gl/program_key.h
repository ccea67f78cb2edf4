// The key of one generated fixed-function program: every state that changes the program's text
// (the vertex part: position kind, the attributes present, transform, lighting, fog, texture
// coordinate transforms, clip planes; the pixel part: the stages, alpha test, specular and fog
// blend). Colours, matrices, factors and fog ranges are uniforms and never part of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/d3d9/raster/state.h"

namespace platform::d3d9::gl {

struct StageKey {
  std::uint8_t color_op, color_args[3], alpha_op, alpha_args[3];  // args: arg1, arg2, arg0
  std::uint8_t to_temp, samples, pass_color, pass_alpha, coord_set;
};

// Bytes only, so that the whole record is compared and hashed as it is.
struct ProgramKey {
  std::uint8_t pretransformed, has_normal, has_diffuse, has_specular;
  std::uint8_t tex_size[raster::kMaxTexCoords];        // floats the vertices carry (0: none)
  std::uint8_t tex_transform[raster::kMaxTexCoords];   // outputs of the set's texture transform (0: none)
  std::uint8_t tex_projected[raster::kMaxTexCoords];
  std::uint8_t lit, light_count, specular_light, local_viewer, normalize;
  std::uint8_t diffuse_source, ambient_source, specular_source, emissive_source;  // 0 material, 1 and 2 the colours
  std::uint8_t fog;           // 0 none, 1 the vertex's factor, 2 the table
  std::uint8_t vertex_fog;    // formula of the vertex factor (0: the specular alpha)
  std::uint8_t range_fog, table_fog, table_fog_w;
  std::uint8_t clip_planes;   // mask of enabled planes
  std::uint8_t flat;
  std::uint8_t stage_count;
  StageKey stages[raster::kMaxStages];
  std::uint8_t alpha_func;    // 0: no alpha test
  std::uint8_t specular_add;

  bool operator==(const ProgramKey& other) const;
};

struct ProgramKeyHash {
  std::size_t operator()(const ProgramKey& key) const;
};

// The key of a draw under a pipeline state and vertex layout; `unimplemented` is raised by the
// state values the programs do not implement (unknown stage operations, bump mapping).
ProgramKey KeyOf(const raster::PipelineState& state, const raster::VertexLayout& layout, int& unimplemented);

// The GLSL 3.30 text of the key's vertex and fragment shaders.
std::string VertexShaderText(const ProgramKey& key);
std::string FragmentShaderText(const ProgramKey& key);

}  // namespace platform::d3d9::gl
